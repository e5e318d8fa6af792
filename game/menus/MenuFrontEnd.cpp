/*
 * Runs the menus frame by frame around one current screen, named by m_screenId and held in
 * m_screen. Start sets up the input recorder, render states, shared sprites, player data and
 * sounds, then ChangeScreen builds the first screen from a table of numbers and makers. Update
 * passes the recorder's mouse state to that screen and changes screens when it reports finished,
 * while Draw paints it between the top image and the cursor. Start has to come before Update,
 * because it creates the recorder. Network reports go to the roster, together with the lobby
 * screen when that is current.
 */
#include "game/menus/MenuFrontEnd.h"

#include <cstdio>

#include "engine/core/DirectInput.h"
#include "engine/core/InputBlocks.h"
#include "engine/core/PackFile.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/data/MissionList.h"
#include "game/menus/BriefingScreen.h"
#include "game/menus/LobbyEvents.h"
#include "game/menus/MenuDisplayModels.h"
#include "game/menus/LobbyScreen.h"
#include "game/menus/MultiTopScreen.h"
#include "game/menus/NetSessionPort.h"
#include "game/menus/OpeningScreen.h"
#include "game/menus/PlayerSelectScreen.h"
#include "game/menus/ProfileFile.h"
#include "game/menus/PictureScreens.h"
#include "game/menus/ResultScreen.h"
#include "game/menus/SaveDataScreen.h"
#include "game/menus/ServerCreateScreen.h"
#include "game/menus/ServerSelectScreen.h"
#include "game/menus/SingleTopScreen.h"
#include "game/menus/OptionsScreen.h"
#include "game/menus/SquadScreen.h"
#include "game/menus/TitleScreen.h"
#include "game/net/NetGame.h"
#include "game/shell/Bgm.h"
#include "game/shell/Config.h"
#include "game/shell/InputRecorder.h"
#include "game/shell/PlayerData.h"
#include "game/shell/SoundEffect.h"
#include "game/shell/SoundEffectMgr.h"
#include "platform/encoding/Encoding.h"
#include "platform/gfx/D3D9Constants.h"

using namespace gfx;

namespace {

// Image areas as left, top, right, bottom, starting at pixel 1: the top image is 801 - 1 = 800
// wide and 601 - 1 = 600 high.
constexpr int32_t kTopRect[4] = {1, 1, 801, 601};
constexpr int32_t kBandRect[4] = {1, 710, 801, 774};
constexpr int32_t kCursorRect[4] = {1, 1, 16, 21};

// Save slots the battles read the squad from.
// The player data a battle reads: the local player's, and the second set's in network play.
constexpr int kBattleSlot = 2, kSecondBattleSlot = 3;

// A recording holds up to five minutes of changed input at 60 frames a second.
constexpr uint32_t kReplayFrames = 18000;
constexpr const char* kReplayFile = "\\MenuReplay.dat";

}  // namespace

// m_port is initialised from m_ownPort, so m_ownPort has to stay declared before it in the class.
// A null folder becomes the current directory.
CMenuFrontEnd::CMenuFrontEnd(CY3DVisualContext* visual, CY3DSoundContext* sound, CDirectInput* input, CImeEdit* ime,
                             CNetGame* net, const char* folder)
    : m_visual(visual), m_sound(sound), m_input(input), m_ime(ime), m_net(net),
      m_ownPort(std::make_unique<CNetGamePort>(net)), m_port(m_ownPort.get()), m_folder(folder ? folder : ".") {
    m_missions = std::make_unique<CMissionList>();
    m_missions->Load((m_folder + SJIS("\\Data\\Mission\\ミッションリスト.dat")).c_str());
    for (auto& player : m_players) player = std::make_unique<CPlayerData>(m_folder.c_str());
    m_config = std::make_unique<CConfig>(m_folder.c_str());
    // The settings are loaded before the music and effect managers exist, because their on/off
    // switches and the sound quality are read from them.
    m_config->Load();
    const ConfigBlock* settings = m_config->GetSettings();
    m_bgmMgr = std::make_unique<BgmMgr>(m_sound, m_folder.c_str());
    m_bgmMgr->SetEnable(settings->music != 0);
    m_effectMgr = std::make_unique<SoundEffectMgr>(m_sound, settings->quality, m_folder.c_str());
    m_effectMgr->SetEnable(settings->soundEffects != 0);
    m_pack = std::make_unique<CPackFile>();
    m_pack->Open((m_folder + kSpritePack).c_str());
    m_unitModels = std::make_unique<MenuUnitMgr>(m_visual, m_folder.c_str());
    m_weaponModels = std::make_unique<MenuWeaponMgr>(m_visual, m_folder.c_str());
}

CMenuFrontEnd::~CMenuFrontEnd() {
    // The mode is remembered from Start. Only a recording is written out, and this happens while
    // the recorder still exists.
    if (m_recorder && m_replayMode == kRecorderRecord) SaveReplay();
    End();
    // Detached while the roster and the current screen are still alive, so a report arriving
    // during the call finds both.
    if (m_net) m_net->Detach();
    // The sounds and the music are given back in the destructor body, before the managers that
    // made them are destroyed as members.
    for (CSoundEffect*& sound : m_sounds) {
        if (sound) sound->Release();
        sound = nullptr;
    }
    if (m_bgm) m_bgm->Release();
    m_bgm = nullptr;
    // The screen is destroyed explicitly first. Left to member order it would go after the display
    // models, managers, settings and player data, which are declared later and so destroyed
    // earlier.
    m_screen.reset();
    m_weaponModels.reset();
    m_unitModels.reset();
}

void CMenuFrontEnd::SetNetPort(CNetSessionPort* port) { m_port = port ? port : m_ownPort.get(); }

// Only 0 and 1 name a set; any other index gives null instead of reading outside the array.
CPlayerData* CMenuFrontEnd::GetPlayerData(int index) const {
    return index == 0 || index == 1 ? m_players[index].get() : nullptr;
}

bool CMenuFrontEnd::Start(int32_t screen, int32_t replayMode) {
    m_replayMode = replayMode;
    m_recorder = std::make_unique<CInputRecorder>(m_input);
    // The replay is checked before anything is drawn or loaded, so a failure returns with no
    // screen opened.
    if (!StartReplay()) return false;
    SetRenderStates();
    CreateCommonSprites();
    // The result screen and the single-play top continue from slot 2, where SaveForBattle put the
    // squad. Other screens start from slot 0.
    m_players[0]->Load(screen == kResult || screen == kSingleTop ? kBattleSlot : 0);
    m_unitModels->PreloadAll();
    m_weaponModels->PreloadAll();
    for (int32_t i = 0; i < 4; ++i) {
        // Sound numbers run from 1 to 4 for indexes 0 to 3. A slot already filled is kept, so
        // calling Start again does not lose a reference.
        if (!m_sounds[i]) m_sounds[i] = m_effectMgr->CreateSoundEffect(SoundKey{0, i + 1, 0});
    }
    return ChangeScreen(screen);
}

// Recording reserves its frames at once and playback needs the whole file. Any other mode succeeds
// without touching the recorder, which then supplies live input.
bool CMenuFrontEnd::StartReplay() {
    if (m_replayMode == kRecorderRecord) return m_recorder->StartRecording(kReplayFrames);
    if (m_replayMode != kRecorderPlay) return true;
    const std::string path = m_folder + kReplayFile;
    if (m_recorder->LoadWholeReplay(path.c_str())) return true;
    std::fprintf(stderr, "glenmarrow: the menu replay %s is missing, damaged or cut short; the menus do not start\n",
                 platform::Cp932ToUtf8(path).c_str());
    return false;
}

// Called from the destructor, so a failed write can only be reported, not returned.
void CMenuFrontEnd::SaveReplay() {
    const std::string path = m_folder + kReplayFile;
    if (m_recorder->SaveReplay(path.c_str())) return;
    std::fprintf(stderr, "glenmarrow: the menu replay %s could not be written\n", platform::Cp932ToUtf8(path).c_str());
}

// Releases the shared sprite batches and clears the pointers, so it can be called repeatedly;
// CreateCommonSprites and the destructor both do. The current screen is left alone.
void CMenuFrontEnd::End() {
    for (CSprite** batch : {&m_top, &m_cursor}) {
        if (*batch) (*batch)->Release();
        *batch = nullptr;
    }
}

void CMenuFrontEnd::SetRenderStates() {
    if (!m_visual || !m_visual->GetDevice()) return;
    m_visual->SetClearColor(0xFF000000);
    m_visual->SetClearZ(1.0f);
    // In Direct3D 9 each operation is followed by its two arguments: COLOROP is 1 with arguments 2
    // and 3, ALPHAOP is 4 with arguments 5 and 6. Hence op + 1 and op + 2 make texture times
    // diffuse for both colour and alpha.
    for (uint32_t op : {D3DTSS_COLOROP, D3DTSS_ALPHAOP}) {
        m_visual->SetTextureStageState(0, op, D3DTOP_MODULATE);
        m_visual->SetTextureStageState(0, op + 1, D3DTA_TEXTURE);
        m_visual->SetTextureStageState(0, op + 2, D3DTA_DIFFUSE);
    }
    const D3DCAPS9* caps = m_visual->GetCaps();
    if (caps->RasterCaps & D3DPRASTERCAPS_ANISOTROPY) {
        m_visual->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
        m_visual->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
        // Mip filtering stays linear here too, since anisotropic filtering applies to magnifying
        // and minifying only.
        m_visual->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        m_visual->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, caps->MaxAnisotropy);
    } else {
        for (uint32_t filter : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER})
            m_visual->SetSamplerState(0, filter, D3DTEXF_LINEAR);
    }
    m_visual->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    m_visual->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // With depth testing and depth writes off, the order of drawing decides what lies on top.
    m_visual->SetRenderState(D3DRS_ZENABLE, 0);
    m_visual->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    m_visual->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    m_visual->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // The reference and the comparison have no effect until something enables the alpha test,
    // which is switched off here.
    m_visual->SetRenderState(D3DRS_ALPHAREF, 0x90);
    m_visual->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    m_visual->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
}

void CMenuFrontEnd::CreateCommonSprites() {
    // Old batches are released first, so building the sprites again does not leak them.
    End();
    if (!m_visual || !m_visual->GetSpriteMgr()) return;
    TextureMgr* textures = m_visual->GetTextureMgr();
    // Room for two sprites: the top image and the loading band.
    m_top = m_visual->GetSpriteMgr()->CreateSprite(2, 0);
    if (m_top) {
        CTexture* texture = textures->CreateTexture(m_pack.get(), "top_kyoutuu01.bmp", false, false);
        m_top->SetTexture(texture);
        if (texture) texture->Release();
        m_topSprite = m_top->AddSprite(kTopRect, 0, 0, 1, true);
        // The band is 774 - 710 = 64 high, so placing it at y 268 leaves 600 - 268 - 64 = 268 rows
        // below and centres it on the 600-high top image.
        m_bandSprite = m_top->AddSprite(kBandRect, 0, 268, 1, false);
    }
    m_cursor = m_visual->GetSpriteMgr()->CreateSprite(1, 1);
    if (m_cursor) {
        CTexture* texture = textures->CreateTexture(m_pack.get(), "Cursor.tga", false, false);
        m_cursor->SetTexture(texture);
        if (texture) texture->Release();
        m_cursorSprite = m_cursor->AddSprite(kCursorRect, 0, 0, 0, true);
    }
}

void CMenuFrontEnd::ShowLoadingBand(bool show) {
    if (m_top) m_top->SetVisible(m_bandSprite, show);
    if (show && m_cursor) m_cursor->SetVisible(m_cursorSprite, false);
}

bool CMenuFrontEnd::IsLoadingBandShown() const { return m_top && m_top->IsVisible(m_bandSprite); }

bool CMenuFrontEnd::Update() {
    // The recorder goes first because the mouse state used below comes from it, whether live or
    // played back.
    m_recorder->Update();
    const MouseBlock* mouse = m_recorder->GetMouseState();
    if (m_cursor) m_cursor->SetPosition(m_cursorSprite, mouse->clientX, mouse->clientY);
    // The network runs before the screen, so reports it delivers now are already in the roster
    // when the screen updates.
    if (m_net) m_net->Update(0);
    if (m_screen) {
        m_screen->Update(mouse);
        // The next number is fetched before ChangeScreen destroys the screen that supplies it, and
        // the screen's own Update has returned by then.
        if (m_screen->GetState() == CMenuScreen::kFinished) ChangeScreen(m_screen->GetNextScreen());
    }
    return true;
}

bool CMenuFrontEnd::Draw() {
    m_visual->ClearScreen();
    m_visual->ClearZBuffer();
    // When rendering cannot begin, the frame is skipped and still counts as drawn.
    if (!m_visual->BeginRender()) return true;
    if (m_top) m_top->Draw(1, 1);
    if (m_screen) m_screen->Draw();
    if (m_cursor) m_cursor->Draw(0, 1);
    m_visual->EndRender();
    return true;
}

namespace {

using ScreenMaker = std::unique_ptr<CMenuScreen> (*)(CMenuFrontEnd*);

// Gives every screen class a maker of the same signature, so the table can hold plain function
// pointers.
template <class Screen>
std::unique_ptr<CMenuScreen> Make(CMenuFrontEnd* menus) {
    return std::make_unique<Screen>(menus);
}

// Several numbers may share one class, as kSquad and kNetworkSquad do; the number in m_screenId is
// what tells them apart.
struct ScreenEntry {
    int32_t id;
    ScreenMaker make;
};

// The screens this program has, by number.
constexpr ScreenEntry kScreens[] = {
    {CMenuFrontEnd::kTitle, Make<CTitleScreen>},
    {CMenuFrontEnd::kSquad, Make<CSquadScreen>},
    {CMenuFrontEnd::kNetworkSquad, Make<CSquadScreen>},
    {CMenuFrontEnd::kBriefing, Make<CBriefingScreen>},
    {CMenuFrontEnd::kBriefingNet, Make<CBriefingScreen>},
    {CMenuFrontEnd::kSingleTop, Make<CSingleTopScreen>},
    {CMenuFrontEnd::kChapterCard, Make<CChapterCardScreen>},
    {CMenuFrontEnd::kStill, Make<CStillScreen>},
    {CMenuFrontEnd::kOpening, Make<COpeningScreen>},
    {CMenuFrontEnd::kResult, Make<CResultScreen>},
    {CMenuFrontEnd::kLastScreen, Make<CResultScreen>},
    {CMenuFrontEnd::kSaveLoad, Make<CSaveDataScreen>},
    {CMenuFrontEnd::kOptions, Make<COptionsScreen>},
    {CMenuFrontEnd::kNetworkOptions, Make<COptionsScreen>},
    {CMenuFrontEnd::kMultiTop, Make<CMultiTopScreen>},
    {CMenuFrontEnd::kPlayerSelect, Make<CPlayerSelectScreen>},
    {CMenuFrontEnd::kServerCreate, Make<CServerCreateScreen>},
    {CMenuFrontEnd::kServerSelect, Make<CServerSelectScreen>},
    {CMenuFrontEnd::kLobby, Make<CLobbyScreen>},
};

// Null for a number without an entry, which includes the battles 7 and 19.
const ScreenEntry* FindScreen(int32_t screen) {
    for (const ScreenEntry& entry : kScreens)
        if (entry.id == screen) return &entry;
    return nullptr;
}

}  // namespace

std::unique_ptr<CMenuScreen> CMenuFrontEnd::CreateScreen(int32_t screen) {
    const ScreenEntry* entry = FindScreen(screen);
    return entry ? entry->make(this) : nullptr;
}

// Answered from the list: building a screen may act on the session (the server list closes it).
bool CMenuFrontEnd::HasScreen(int32_t screen) const { return FindScreen(screen) != nullptr; }

bool CMenuFrontEnd::ChangeScreen(int32_t screen) {
    m_screen.reset();
    // Set before the screen is built, so a constructor asking GetScreenId already sees its own
    // number.
    m_screenId = screen;
    // Numbers outside 0 to 20 leave no screen but count as success, and m_screenId keeps the
    // number.
    if (screen < 0 || screen > kLastScreen) return true;
    if (screen == kSingleBattle || screen == kNetworkBattle) {
        SaveForBattle(screen == kNetworkBattle);
        return true;
    }
    m_screen = CreateScreen(screen);
    // Apart from the two battles, every number from 0 to 20 is in kScreens, so this is reached
    // when an overriding CreateScreen returns null. Such an override still has to build the title.
    if (!m_screen) {
        // Screens this program does not have keep the player on the title screen.
        m_screenId = kTitle;
        m_screen = CreateScreen(kTitle);
        screen = kTitle;
    }
    const bool loaded = m_screen->Load();
    switch (screen) {
    case kTitle: PlayMenuMusic(0, false); break;
    case kSingleTop:
        // Coming back to the single-play top leaves the network session.
        if (m_net) m_net->Detach();
        PlayMenuMusic(0, false);
        break;
    case kBriefing: PlayMenuMusic(1, true); break;
    case kResult:
    // 8 + 12 = 20, which is kLastScreen, the other number that builds the result screen. Music
    // already playing goes on, whichever track it is.
    case kResult + 12:
        if (!m_bgm) PlayMenuMusic(0, false);
        break;
    case kMultiTop:
        PlayMenuMusic(0, false);
        // Both sets are read from their slots before the profile file is applied to set 0; the
        // other order would put the slot's data over the profile.
        m_players[0]->Load(0);
        m_players[1]->Load(1);
        // Network play's profiles come from their own file, never from a campaign save.
        profile_file::Load(m_folder, *m_players[0]);
        break;
    default: break;
    }
    return loaded;
}

// Plays menu track index, looped; a track already playing is kept unless restart is asked.
void CMenuFrontEnd::PlayMenuMusic(int32_t index, bool restart) {
    // Going from the title to the single-play top asks for track 0 twice, so it plays on unbroken.
    // A briefing asks for a restart, so track 1 begins again each time.
    if (m_bgm && m_bgm->GetIndex() == index && !restart) return;
    if (m_bgm) m_bgm->Release();
    // If no track could be made, m_bgm stays null and the next call tries again.
    m_bgm = m_bgmMgr->CreateBgm(BgmKey{0, index, -1});
    if (m_bgm) m_bgm->Play();
}

// Slot 2 is written for both kinds of battle and slot 3 for a network battle only; Start reads
// slot 2 back for the result screen.
void CMenuFrontEnd::SaveForBattle(bool network) {
    m_players[0]->Save(kBattleSlot);
    if (network) m_players[1]->Save(kSecondBattleSlot);
    m_config->Save();
}

CLobbyEvents* CMenuFrontEnd::Lobby() const {
    // While ChangeScreen is still building the lobby, the number already matches but m_screen is
    // null, and the cast of a null pointer gives null.
    return m_screenId == kLobby ? dynamic_cast<CLobbyEvents*>(m_screen.get()) : nullptr;
}

// The roster is told whether or not the lobby is showing, so it stays current during other
// screens. It gets a null lobby then, as in the reports below.
bool CMenuFrontEnd::OnPlayerEnter(SessionPlayer* player) { return m_roster.OnPlayerEnter(player, Lobby()); }

bool CMenuFrontEnd::OnPlayerLeave(SessionPlayer* player) { return m_roster.OnPlayerLeave(player, Lobby()); }

bool CMenuFrontEnd::OnJoinSquad(SessionPlayer* player, int32_t squad, int32_t slot) {
    return m_roster.OnJoinSquad(player, squad, slot, Lobby());
}

bool CMenuFrontEnd::OnLeaveSquad(int32_t squad, int32_t slot) { return m_roster.OnLeaveSquad(squad, slot, Lobby()); }

bool CMenuFrontEnd::OnStatus(SessionPlayer* player, int32_t status) {
    return m_roster.OnStatus(player, status, Lobby());
}

bool CMenuFrontEnd::OnReady(SessionPlayer* player, uint8_t ready) { return m_roster.OnReady(player, ready, Lobby()); }

// Nothing is stored: without a current lobby screen the start of the mission is passed to no one.
bool CMenuFrontEnd::OnMissionStart() {
    if (CLobbyEvents* lobby = Lobby()) lobby->OnMissionStart();
    return true;
}

bool CMenuFrontEnd::OnServerClosed() {
    if (CLobbyEvents* lobby = Lobby()) lobby->OnServerClosed();
    return true;
}

bool CMenuFrontEnd::OnSessionListChanged() {
    // Other screens need no refresh, so the change is acknowledged and dropped.
    if (m_screenId != kServerSelect) return true;
    if (auto* list = dynamic_cast<CSessionListEvents*>(m_screen.get())) list->RefreshSessions();
    return true;
}

bool CMenuFrontEnd::OnChat(const ChatEntry* line) { return m_roster.OnChat(line, Lobby()); }

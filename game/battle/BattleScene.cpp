/*
 * Runs one battle as a screen of its own, from loaded player data to a scored result. A start call
 * makes the input recorder, reads settings and player data, fills two squad setups and hands them
 * to Enter, which builds the world first and then the console, HUD and map mode that point at it.
 * Each frame Update reads input, advances the world and moves the camera, and Render draws
 * whichever view m_view selects. A null m_world is the shared sign that no battle stands, and most
 * steps test it. Teardown releases things in dependency order and writes the replay files.
 */
#include "game/battle/BattleScene.h"

#include <cstdio>
#include <cstring>

#include "engine/core/DirectInput.h"
#include "engine/core/InputBlocks.h"
#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleFog.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionMgr.h"
#include "game/battle/PlayerController.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/HudSystem.h"
#include "game/interface/MapMode.h"
#include "game/shell/Config.h"
#include "game/shell/InputRecorder.h"
#include "game/shell/PlayerData.h"
#include "game/units/Unit.h"
#include "game/units/UnitNumbers.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/input/KeyCodes.h"

using namespace gfx;
using namespace platform;

namespace {

constexpr int32_t kSinglePlaySection = 0;
// Every network battle is the versus section's first mission.
constexpr int32_t kNetworkSection = 2, kNetworkMission = 0;
constexpr int32_t kPlayerDataA = 2;  // SaveData_A.dat
constexpr int32_t kPlayerDataB = 3;  // SaveData_B.dat
constexpr int32_t kMapLayout = 1;
// Frames drawn while the battle loads (WarmUpRenderer).
constexpr int kWarmUpFrames = 2;
// The fade to black runs over the last 255 frames of the count-down.
constexpr int32_t kFadeFrames = 256;
constexpr int32_t kObjectiveAchieved = 3;
// The end-screen strip: texture rectangles {left, top, right, bottom}, centred on 800 x 600.
constexpr int32_t kStripWidth = 210;
// The strip's left edge runs from 0 up to 511, then jumps to -302 and climbs again, so after the
// first pass a full cycle takes 814 frames.
constexpr int32_t kStripLast = 511;
constexpr int32_t kStripRestart = -302;
// Centres a 210 x 128 picture on 800 x 600: 295 + 210 + 295 = 800 and 236 + 128 + 236 = 600.
constexpr int32_t kEndX = 295, kEndY = 236;
constexpr int32_t kStripRect[4] = {0, 128, kStripWidth, 256};
constexpr int32_t kFrameRect[4] = {0, 0, kStripWidth, 128};
// Fox 1 of a network battle always drives this power loader of country 0.
constexpr int32_t kFoxLeaderReg = 3;

// DirectInput sets the high bit of a key's byte while the key is held, so this is true on every
// frame of a press, not just the first.
bool Down(const KeyboardBlock& keys, int key) { return (keys.keys[key] & 0x80) != 0; }

// Text that does not fit is cut and still ends in a null character; a null text gives an empty
// string.
void CopyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

}  // namespace

CBattleScene::CBattleScene(CY3DVisualContext* visual, CY3DSoundContext* sound, CDirectInput* input, CImeEdit* ime,
                           CNetGame* net, const char* baseDirectory)
    : m_visual(visual),
      m_sound(sound),
      m_input(input),
      m_ime(ime),
      m_net(net),
      m_baseDirectory(baseDirectory ? baseDirectory : "."),
      m_camera(visual, sound) {}

CBattleScene::~CBattleScene() { Teardown(); }

// ---- start

void CBattleScene::Begin(int32_t startMode) {
    m_view = kBattleView;
    // Must be cleared before Enter runs, since Enter sets it again when the world cannot be built.
    m_withdrawn = false;
    m_startMode = startMode;
}

// The recorder comes first because OpenReplays and LoadSettings both use it, and the player data
// must be loaded before FillSingleSquad reads it. When a replay or recording cannot be opened, the
// return comes before any world is built, so Update then answers false.
bool CBattleScene::StartSingle(int32_t startMode) {
    Begin(startMode);
    m_recorder = std::make_unique<CInputRecorder>(m_input);
    if (!OpenReplays(startMode)) return false;
    CreateResources();
    m_playerA = std::make_unique<CPlayerData>(m_baseDirectory.c_str());
    m_playerA->Load(kPlayerDataA);
    LoadSettings(true);
    // Zeroed here, and only the first is filled in single play; the second goes to Enter as zeros.
    SquadSetup squads[2] = {};
    FillSingleSquad(squads[0]);
    // The saved progress value serves directly as the mission's index within the section.
    Enter(kSinglePlaySection, m_playerA->GetProgress()->progress, squads);
    return true;
}

bool CBattleScene::OpenReplays(int32_t startMode) {
    const std::string replay = m_baseDirectory + "\\Replay.dat";
    switch (startMode) {
    // Recording returns from here and keeps the overlays as they are; only the two replay modes go
    // on to hide the console and HUD below.
    case kRecordInput: return m_recorder->StartRecording(kRecordFrames);
    case kReplayInput:
        if (!m_recorder->LoadWholeReplay(replay.c_str())) return false;
        // Room for one recording's length of camera frames, which Teardown writes out before it
        // frees them.
        m_camera.AllocCameraReplay(int32_t(kRecordFrames));
        break;
    case kReplayAll:
        if (!m_recorder->LoadWholeReplay(replay.c_str()) ||
            !m_camera.ReadCameraReplay((m_baseDirectory + "\\CameraReplay.dat").c_str()))
            return false;
        break;
    default: return true;
    }
    m_overlays.consoleShown = 0;
    m_overlays.hudShown = 0;
    return true;
}

bool CBattleScene::StartMulti(const int32_t (&foxIds)[kMissionSquadMembers], const int32_t (&houndIds)[kMissionSquadMembers],
                              int32_t localId) {
    Begin(kPlay);
    CreateResources();
    m_recorder = std::make_unique<CInputRecorder>(m_input);
    m_playerA = std::make_unique<CPlayerData>(m_baseDirectory.c_str());
    m_playerA->Load(kPlayerDataA);
    m_playerB = std::make_unique<CPlayerData>(m_baseDirectory.c_str());
    m_playerB->Load(kPlayerDataB);
    // No replay or recording is opened for a network battle; the recorder only delivers live input
    // through the key settings. False leaves the visual context's shadow setting untouched.
    LoadSettings(false);
    SquadSetup squads[2] = {};
    FillNetworkSquads(squads, foxIds, houndIds, localId);
    Enter(kNetworkSection, kNetworkMission, squads);
    return true;
}

// Needs m_recorder to exist already, since the key settings are handed to it without a test.
void CBattleScene::LoadSettings(bool setShadows) {
    m_config = std::make_unique<CConfig>(m_baseDirectory.c_str());
    m_config->Load();
    m_recorder->SetKeyConfig(m_config->GetSettings()->keys);
    if (setShadows && m_visual) m_visual->SetShadowEnable(m_config->GetSettings()->shadows != 0);
}

// Weapons, controller and crew of the player data's member.
void CBattleScene::FillEquipment(MemberSetup& member, const CPlayerData& data, int32_t slot) const {
    for (int32_t w = 0; w < kUnitWeaponSlots; ++w) {
        const WeaponKey* weapon = data.GetMemberWeapon(slot, w);
        member.Weapons[w] = weapon ? MissionWeaponSlot{weapon->Country, weapon->Type, weapon->Reg} : MissionWeaponSlot{0, -1, -1};
    }
    // Only a default: FillNetworkSquads overwrites it with local or remote afterwards, while
    // single play leaves it on each member that has a machine.
    member.ControllerKind = kControllerPlayer;
    const ListKey* crew = data.GetMemberCrew(slot);
    member.AiNumber = crew ? crew->index : 0;
    // A crew entry that names no crew record gives an empty name.
    const CrewRecord* record = crew && crew->index >= 0 ? data.GetCrew(uint32_t(crew->index)) : nullptr;
    CopyText(member.CrewName, sizeof(member.CrewName), record ? record->Name : "");
    member.AiParam = 0;
}

// Type -1 marks a member without a machine. Both squad fillers test for it before they hand out
// equipment.
void CBattleScene::SetMachine(MemberSetup& member, const CPlayerData& data, int32_t slot) const {
    const UnitKey* unit = data.GetMemberUnit(slot);
    member.Country = unit ? unit->Country : 0;
    member.Type = unit ? unit->Type : -1;
    member.Reg = unit ? unit->Reg : 0;
}

void CBattleScene::FillSingleSquad(SquadSetup& squad) const {
    CopyText(squad.Name, sizeof(squad.Name), "Fox");
    for (int32_t m = 0; m < kMissionSquadMembers; ++m) {
        MemberSetup& member = squad.Members[m];
        std::snprintf(member.Name, sizeof(member.Name), "Fox %d", m + 1);
        SetMachine(member, *m_playerA, m);
        // A member without a machine keeps only its name, its Type of -1 and zeros.
        if (member.Type != -1) FillEquipment(member, *m_playerA, m);
    }
}

void CBattleScene::FillNetworkSquads(SquadSetup (&squads)[2], const int32_t (&foxIds)[kMissionSquadMembers],
                                     const int32_t (&houndIds)[kMissionSquadMembers], int32_t localId) const {
    const char* names[2] = {"Fox", "Hound"};
    const CPlayerData* data[2] = {m_playerA.get(), m_playerB.get()};
    const int32_t* ids[2] = {foxIds, houndIds};
    for (int32_t side = 0; side < 2; ++side) {
        SquadSetup& squad = squads[side];
        squad.Side = side;
        CopyText(squad.Name, sizeof(squad.Name), names[side]);
        for (int32_t m = 0; m < kMissionSquadMembers; ++m) {
            MemberSetup& member = squad.Members[m];
            std::snprintf(member.Name, sizeof(member.Name), "%s %d", names[side], m + 1);
            SetMachine(member, *data[side], m);
            // Only Hound 1 keeps the player data's machine number; Fox 1 and Fox 2 are fixed.
            if (side == 0 && m < 2) {
                // Set before the empty test below, so these two members always have a machine,
                // whatever the player data holds: Fox 1 gets Reg 3 and Fox 2 gets Reg 0.
                member.Country = 0, member.Type = 0, member.Reg = m == 0 ? kFoxLeaderReg : 0;
            } else if (!(side == 1 && m == 0)) {
                // The other members keep the country and type from the player data but take Reg 0.
                member.Reg = 0;
            }
            if (member.Type == -1) {
                // Nobody drives an empty member: were it a player's, it would take the place of
                // the machine's own player when it comes first.
                member.ControllerKind = kControllerInert;
                // Skips the equipment and the NetSlot as well, so the id given for this slot is
                // not used.
                continue;
            }
            // Has to run before the lines below, which replace the weapons and controller kind it
            // writes.
            FillEquipment(member, *data[side], m);
            if (side == 0 && m == 0) {
                // Fox 1 carries a fixed load instead of the player data's: each slot is emptied
                // first, then slots 1 and 2 are filled, so slot 0 stays empty.
                for (MissionWeaponSlot& weapon : member.Weapons) weapon = MissionWeaponSlot{0, -1, -1};
                member.Weapons[1] = MissionWeaponSlot{0, 0, 0};
                member.Weapons[2] = MissionWeaponSlot{0, 7, 0};
            }
            member.NetSlot = ids[side][m];
            // With localId 7 and foxIds starting 7, 9, Fox 1 is driven here and Fox 2 is remote. A
            // player id given for several slots makes each of those with a machine a player
            // machine.
            member.ControllerKind = ids[side][m] == localId ? kControllerPlayer : kControllerRemote;
        }
    }
}

// Builds the world and what the scene makes around it; a world that cannot be built ends the
// battle at once.
void CBattleScene::Enter(int32_t section, int32_t index, const SquadSetup* setups) {
    // On failure m_world stays null and the console, HUD and map mode are never made, so code that
    // uses them must first know that a world stands.
    m_world = BuildWorld(section, index, setups);
    if (!m_world) {
        RequestWithdraw();
        return;
    }
    m_console = std::make_unique<ConsoleSystem>(m_world, m_baseDirectory.c_str());
    m_console->Init();
    m_hud = std::make_unique<HudSystem>(m_world, m_baseDirectory.c_str());
    m_hud->Init(0);
    // Takes the raw console pointer, so the console must be made before the map mode and outlive
    // it.
    m_mapMode = std::make_unique<MapMode>(m_world, m_console.get());
    m_mapMode->Open(kMapLayout);
    m_world->SetConsole(m_console.get());
    m_world->SetMapMode(m_mapMode.get());
    // Comes last because it draws a full battle frame, which needs the world, HUD and console in
    // place.
    WarmUpRenderer();
}

// A software renderer does much of its work at the first use of a thing: it takes in each
// texture when it is first drawn with, and makes a shading program for each new combination
// of states. Done in the battle's first frames, that stalls them for seconds; here it is done
// while the battle still loads: every texture is handed over, and the first view is drawn and
// shown twice (the second frame draws what the first one set up).
void CBattleScene::WarmUpRenderer() {
    if (!m_visual || !m_visual->GetDevice()) return;
    if (const TextureMgr* textures = m_visual->GetTextureMgr()) textures->PreloadAll();
    // No Update has run yet, so the camera is placed here for the first view.
    m_camera.Update(m_world);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        Render();
        m_visual->Present();
    }
}

// The returned world belongs to m_missionMgr and is only borrowed by the scene; it ends when the
// manager is reset. An override that supplies its own world decides its lifetime itself.
CBattleWorld* CBattleScene::BuildWorld(int32_t section, int32_t index, const SquadSetup* setups) {
    m_missionMgr = std::make_unique<CMissionMgr>(m_visual, m_sound, m_net, m_baseDirectory.c_str());
    return m_missionMgr->BuildMission(section, index, setups);
}

void CBattleScene::CreateResources() {
    // Without a device nothing is created, and m_endSprite stays null, which DrawEndScreen and
    // Teardown allow for.
    if (!m_visual || !m_visual->GetDevice()) return;
    m_visual->SetClearColor(0xFF000000);
    m_visual->SetClearZ(1.0f);
    m_camera.Create();
    SetRenderStates();
    CreateEndSprite();
}

void CBattleScene::SetRenderStates() {
    // Relies on Direct3D numbering the two argument states right after each operation: COLOROP is
    // 1 with arguments 2 and 3, ALPHAOP is 4 with arguments 5 and 6. Both colour and alpha thus
    // become texture times current.
    for (uint32_t op : {D3DTSS_COLOROP, D3DTSS_ALPHAOP}) {
        m_visual->SetTextureStageState(0, op, D3DTOP_MODULATE);
        m_visual->SetTextureStageState(0, op + 1, D3DTA_TEXTURE);
        m_visual->SetTextureStageState(0, op + 2, D3DTA_CURRENT);
    }
    m_visual->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_visual->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    const D3DCAPS9* caps = m_visual->GetCaps();
    // Magnification and minification fall back to linear when the device lacks anisotropic
    // filtering; MAXANISOTROPY is set only when it has it.
    const bool anisotropic = (caps->RasterCaps & D3DPRASTERCAPS_ANISOTROPY) != 0;
    m_visual->SetSamplerState(0, D3DSAMP_MAGFILTER, anisotropic ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR);
    m_visual->SetSamplerState(0, D3DSAMP_MINFILTER, anisotropic ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR);
    m_visual->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    if (anisotropic) m_visual->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, caps->MaxAnisotropy);
    m_visual->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    m_visual->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    m_visual->SetRenderState(D3DRS_ZENABLE, 1);
    m_visual->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    m_visual->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    m_visual->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // Together with the GREATER test below, a pixel is drawn only with alpha above 0x90: 144 is
    // dropped, 145 passes.
    m_visual->SetRenderState(D3DRS_ALPHAREF, 0x90);
    m_visual->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    m_visual->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    m_visual->SetFogEnable(true);
    // Linear fog is shaped by the start and end distances; in Direct3D the density matters only to
    // the exponential modes.
    m_visual->SetFog(D3DFOG_LINEAR, battle_fog::kColour, battle_fog::kStart, battle_fog::kEnd, battle_fog::kDensity);
}

void CBattleScene::CreateEndSprite() {
    if (!m_visual->GetSpriteMgr()) return;
    m_endSprite = m_visual->GetSpriteMgr()->CreateSprite(2, 1);
    if (!m_endSprite) return;
    CTexture* texture = m_visual->GetTextureMgr()->CreateTexture((m_baseDirectory + "\\Data\\Failed.dds").c_str(),
                                                                 false, false);
    m_endSprite->SetTexture(texture);
    // Gives back the reference received at creation, now that the sprite has been given the
    // texture. A failed load leaves null and nothing to release.
    if (texture) texture->Release();
    // Index 0 must be the moving strip, as DrawEndScreen shifts the rectangle of m_endParts[0].
    m_endParts[0] = m_endSprite->AddSprite(kStripRect, kEndX, kEndY, 1, true);
    m_endParts[1] = m_endSprite->AddSprite(kFrameRect, kEndX, kEndY, 0, true);
    m_scroll = 0;
}

// ---- per frame

bool CBattleScene::Update() {
    // Input comes first, so a view change or withdrawal made this frame already decides the
    // pointer, the count-down and which parts are updated.
    if (!m_world) return false;
    ProcessInput();
    HoldPointer();
    // The end screen stops the world, but input was still read above, so Return can withdraw.
    if (m_view == kEndView) return true;
    // The decrement sits behind the failure test, so the count falls only on failed frames. From
    // 300, the first leaves 299 and the battle goes on; the 300th reaches 0 and switches to the
    // end screen.
    if (m_world->GetEndState() == kEndFailure && --m_countDown <= 0) {
        SetView(kEndView);
        StopSounds();
        return true;
    }
    m_world->Update();
    m_camera.Update(m_world);
    if (m_view == kBattleView) {
        m_console->Update(false);
    } else if (m_view == kMapView) {
        m_mapMode->Update();
        m_console->Update(true);
    }
    if (SoundMgr* sound = m_sound ? m_sound->GetSoundMgr() : nullptr) sound->Update();
    return true;
}

const KeyboardBlock& CBattleScene::LiveKeyboard() const {
    // Static because a reference to it is returned; with no input device every key reads as up.
    static const KeyboardBlock kNoKeys{};
    return m_input ? *m_input->GetKeyboardState() : kNoKeys;
}

void CBattleScene::ProcessInput() {
    // Live keys serve the end screen, the first Ctrl+Q test and the camera; everything after the
    // recorder's update uses its input instead, so a replay can steer the battle and map mode.
    const KeyboardBlock& live = LiveKeyboard();
    if (m_view == kEndView) {
        if (Down(live, DIK_RETURN)) RequestWithdraw();
        return;
    }
    const bool paused = m_world->IsPaused();
    // Read from the live keyboard and ahead of the pause test, so it also works during a replay
    // and while the battle is paused.
    if ((Down(live, DIK_LCONTROL) || Down(live, DIK_RCONTROL)) && WasKeyPressed(live, DIK_Q)) RequestWithdraw();
    m_camera.ProcessInput(m_startMode, live, paused, m_world, m_overlays);
    // Returns before the recorder's update, so a paused battle uses up no recorded frames and
    // recording stays in step with the world. Map mode is let through, although SetView pauses the
    // world for it.
    if (m_view == kBattleView && paused) return;

    m_recorder->Update();
    ActionState actions{};
    KeyFlags keys{};
    m_recorder->GetActionState(actions);
    m_recorder->GetKeyFlags(keys);
    // The change takes effect at once: the branches below test the new view, so the frame that
    // opens the map already sends its input to map mode.
    if (keys.keys[kKeyTab]) SetView(m_view == kBattleView ? kMapView : kBattleView);
    if (keys.keys[kKeyCtrlQ]) RequestWithdraw();

    // The cast is unchecked, so the world must return either null or a CPlayerController here.
    auto* player = static_cast<CPlayerController*>(m_world->GetPlayerController());
    if (m_view == kBattleView) {
        if (player) {
            player->SetInput(actions);
            player->SetToggles(keys);
        }
    } else if (m_view == kMapView) {
        m_mapMode->SetInput(m_recorder->GetKeyboardState(), m_recorder->GetMouseState());
        // In map mode the controller gets the toggles but not the actions, which are passed on
        // only in the battle view.
        if (player) player->SetToggles(keys);
    }
}

// The mouse turns the machine however far it moves while the battle view takes the live
// input; map mode, the end screen and replays give the pointer back.
void CBattleScene::HoldPointer() {
    const bool live = m_startMode == kPlay || m_startMode == kRecordInput;
    if (m_input) m_input->CaptureMouse(live && m_view == kBattleView && !m_withdrawn);
}

void CBattleScene::StopSounds() {
    if (SoundMgr* sound = m_sound ? m_sound->GetSoundMgr() : nullptr) sound->StopAll();
}

// The view is stored even without a world; with one, the battle view resumes it, and map mode and
// the end screen pause it.
void CBattleScene::SetView(int32_t view) {
    m_view = view;
    if (!m_world) return;
    if (view == kBattleView) m_world->SetPause(false);
    if (view == kMapView || view == kEndView) m_world->SetPause(true);
}

void CBattleScene::SetPause(bool paused) {
    if (m_world) m_world->SetPause(paused);
}

void CBattleScene::ResetHud() {
    // The new HUD is built before the assignment destroys the old one, so both exist for a moment.
    m_hud = std::make_unique<HudSystem>(m_world, m_baseDirectory.c_str());
    m_hud->Init(0);
}

// ---- drawing

bool CBattleScene::Render() {
    // A missing device or a frame that cannot begin still counts as success; the frame is just not
    // drawn.
    if (!m_visual || !m_visual->GetDevice()) return true;
    m_visual->ClearZBuffer();
    if (!m_visual->BeginRender()) return true;
    m_visual->SetBlendMode(0);
    m_visual->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    if (m_view == kBattleView && m_world) {
        DrawBattle();
    } else if (m_view == kMapView && m_world) {
        m_mapMode->Draw();
        m_console->Draw(true);
        // Drawn last so that the cursor lies over both the map and the console.
        m_mapMode->DrawCursor();
    } else if (m_view == kEndView) {
        DrawEndScreen();
    }
    m_visual->EndRender();
    return true;
}

void CBattleScene::DrawBattle() {
    // The console's opaque panels hide the scene under them: it need not be shaded there.
    if (m_visual->IsQuickDrawing() && m_overlays.consoleShown) m_visual->MaskDepth(m_console->OpaqueRects());
    // The world goes first, as shadow volumes are tested against the depth it leaves. The HUD,
    // console and fade follow, each over what was drawn before.
    m_world->Render();
    m_visual->DrawShadowVolumes();
    m_visual->DrawShadow();
    // Updated even while hidden; only the drawing depends on the overlay flag.
    m_hud->Update();
    if (m_overlays.hudShown) m_hud->Draw();
    if (m_overlays.consoleShown) m_console->Draw(false);
    // A count of 255 gives strength 0 and a count of 1 gives 254. At 256 and above, including the
    // untouched 300, no fade is drawn.
    if (m_countDown < kFadeFrames) m_visual->DrawFade(0, 0, 0, uint32_t(255 - m_countDown));
}

void CBattleScene::DrawEndScreen() {
    m_visual->ClearScreen();
    // Advances once per drawn frame, not per Update: 511 becomes 512, which exceeds the limit and
    // wraps to -302.
    if (++m_scroll > kStripLast) m_scroll = kStripRestart;
    if (!m_endSprite) return;
    // Only left and right move: scroll 0 reads columns 0 to 210, and -302 reads -302 to -92,
    // wholly left of the texture.
    const int32_t rect[4] = {m_scroll, kStripRect[1], m_scroll + kStripWidth, kStripRect[3]};
    m_endSprite->SetRect(m_endParts[0], rect);
    m_endSprite->Draw(0, 1);
}

// ---- result and end

int32_t CBattleScene::ScoreObjectives(const std::vector<ObjectiveEntry>& objectives, const int32_t* states,
                                      std::vector<ObjectiveResult>& out) {
    // When states is given it must hold at least one entry per objective, as its length is not
    // checked. Earlier contents of out are replaced.
    int32_t points = 0;
    out.assign(objectives.size(), ObjectiveResult{});
    for (size_t i = 0; i < objectives.size(); ++i) {
        CopyText(out[i].text, sizeof(out[i].text), objectives[i].Text);
        out[i].achieved = states && states[i] == kObjectiveAchieved ? 1 : 0;
        if (out[i].achieved) points += objectives[i].Points;
    }
    return points;
}

bool CBattleScene::GetResult(MissionResult* result) const {
    if (!result) return false;
    *result = MissionResult{};
    if (!m_world) {
        // Nothing was fought: an incomplete result of zeros.
        result->complete = false;
        return true;
    }
    result->elapsedSeconds = int32_t(m_world->GetElapsedSeconds());
    if (const CMissionData* data = m_world->GetMissionData()) {
        // Each call fills its own list and returns its own points, so the order in which the two
        // run does not matter.
        result->points = ScoreObjectives(data->Script().Primary, m_world->GetPrimaryStates(), result->primary) +
                         ScoreObjectives(data->Script().Secondary, m_world->GetSecondaryStates(), result->secondary);
    }
    CSquad* squad = m_world->GetPlayerSquad();
    if (squad) CopyText(result->squadName, sizeof(result->squadName), squad->GetName());
    for (int32_t slot = 0; squad && slot < kMissionSquadMembers; ++slot) {
        const CSquadMember* member = squad->GetMember(slot);
        const CUnit* unit = member ? member->GetUnit() : nullptr;
        // A slot without a member or unit keeps its default entry, so the results stay indexed by
        // squad slot.
        if (!unit) continue;
        if (const CUnitController* controller = member->GetController()) result->members[slot].crew = controller->GetAiNumber();
        result->members[slot].kills = member->GetKills();
        // The lost share of life in percent with the fraction dropped: a life ratio of 0.75 gives
        // 25.
        result->members[slot].damagePercent = TruncateToInt((1.0f - unit->GetLifeRatio()) * 100.0f);
    }
    return true;
}

// The map mode, HUD and console hold the world's pointer, so they go before the mission manager
// that owns it, and the map mode goes before the console it points at.
void CBattleScene::Teardown() {
    if (m_input) m_input->CaptureMouse(false);
    m_mapMode.reset();
    m_hud.reset();
    m_console.reset();
    m_missionMgr.reset();
    m_world = nullptr;
    // Must come before the recorder is reset, since the recorded input is lost with it.
    if (m_recorder && m_startMode == kRecordInput) m_recorder->SaveReplay((m_baseDirectory + "\\Replay.dat").c_str());
    m_recorder.reset();
    m_playerA.reset();
    m_playerB.reset();
    m_config.reset();
    if (m_startMode == kReplayInput) m_camera.WriteCameraReplay((m_baseDirectory + "\\CameraReplay.dat").c_str());
    m_camera.FreeCameraReplay();
    if (m_endSprite) {
        for (int32_t& part : m_endParts) {
            // A negative handle means the part was never added or is already removed; resetting it
            // to -1 keeps it from being removed twice.
            if (part >= 0) m_endSprite->RemoveSprite(part);
            part = -1;
        }
        m_endSprite->Release();
        m_endSprite = nullptr;
    }
}

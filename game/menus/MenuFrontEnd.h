#pragma once
// Runs the menus between battles: owns the current menu screen and switches screens by
// number, the common top image and mouse cursor, the image pack Data\Sprite.dat, the mission
// list, the settings, both player-data sets, the input recorder, and the music and sound-effect
// managers with the four menu sounds, and the lobby roster that the network game manager
// reports to (on the application thread, from its update). Screens 7 and 19 build no screen:
// they end the menus for a single-play or a network battle, after the player data and the
// settings are saved.
#include <cstdint>
#include <memory>
#include <string>

#include "game/menus/LobbyRoster.h"
#include "game/net/NetMenuLink.h"
#include "game/shell/BgmMgr.h"
#include "game/shell/MissionResult.h"

class CBgm;
class CConfig;
class CDirectInput;
class CImeEdit;
class CInputRecorder;
class CMenuScreen;
class MenuUnitMgr;
class MenuWeaponMgr;
class CLobbyEvents;
class CMissionList;
class CNetGame;
class CNetGamePort;
class CNetSessionPort;
class CPackFile;
class CPlayerData;
class CSoundEffect;
class CSprite;
class CY3DSoundContext;
class CY3DVisualContext;
class SoundEffectMgr;

class CMenuFrontEnd : public CNetMenuLink {
public:
    enum Screen : int32_t {
        kOpening = 0, kTitle = 1, kSingleTop = 2, kBriefing = 3, kSquad = 4, kSingleBattle = 7, kResult = 8,
        kMultiTop = 11, kServerSelect = 14, kLobby = 15, kNetworkSquad = 17, kNetworkBattle = 19, kLastScreen = 20,
        kBriefingNet = 16,
        kSaveLoad = 5,
        kChapterCard = 9,
        kStill = 10,
        kOptions = 6,
        kNetworkOptions = 18,
        kPlayerSelect = 12,
        kServerCreate = 13,
    };

    CMenuFrontEnd(CY3DVisualContext* visual, CY3DSoundContext* sound, CDirectInput* input, CImeEdit* ime,
                  CNetGame* net, const char* folder);
    ~CMenuFrontEnd() override;
    CMenuFrontEnd(const CMenuFrontEnd&) = delete;
    CMenuFrontEnd& operator=(const CMenuFrontEnd&) = delete;

    // The sprite pack every screen draws from, below the front end's folder.
    static constexpr const char* kSpritePack = "\\Data\\Sprite.dat";

    // Replay mode 1 records the menus' input into MenuReplay.dat in the folder (written when
    // the front end is deleted), 2 plays that file back in place of the live input. Start and
    // ChangeScreen: false, and no screen, when the replay cannot be played or the screen
    // opened could not load what it shows.
    bool Start(int32_t screen, int32_t replayMode);
    void End();
    bool Update();
    bool Draw();
    bool ChangeScreen(int32_t screen);
    // True when this program has the screen of the number (the battles 7 and 19 are none).
    bool HasScreen(int32_t screen) const;
    // Shows or hides the loading band; showing it hides the cursor for good.
    void ShowLoadingBand(bool show);
    bool IsLoadingBandShown() const;

    int32_t GetScreenId() const override { return m_screenId; }
    CMenuScreen* GetScreen() const { return m_screen.get(); }
    CY3DVisualContext* GetVisualContext() const { return m_visual; }
    CY3DSoundContext* GetSoundContext() const { return m_sound; }
    CImeEdit* GetImeContext() const { return m_ime; }
    BgmMgr* GetBgmMgr() const { return m_bgmMgr.get(); }
    SoundEffectMgr* GetSoundEffectMgr() const { return m_effectMgr.get(); }
    CPlayerData* GetPlayerData(int index) const override;
    CConfig* GetConfig() const { return m_config.get(); }
    CInputRecorder* GetInputRecorder() const { return m_recorder.get(); }
    CMissionList* GetMissionList() const { return m_missions.get(); }
    const char* GetDirectory() const { return m_folder.c_str(); }
    CPackFile* GetSpritePack() const { return m_pack.get(); }
    CBgm* GetCurrentBgm() const { return m_bgm; }
    SessionSettings GetSessionSettings() const override { return m_session; }
    void SetSessionSettings(const SessionSettings& settings) override { m_session = settings; }
    CSoundEffect* GetOpenSound() const { return m_sounds[0]; }
    CSoundEffect* GetHoverSound() const { return m_sounds[1]; }
    CSoundEffect* GetDecideSound() const { return m_sounds[2]; }
    CSoundEffect* GetCancelSound() const { return m_sounds[3]; }
    CNetGame* GetNetGame() const { return m_net; }
    // What the network screens ask of the network game manager (tests give their own port).
    CNetSessionPort* GetNetPort() const { return m_port; }
    // Null goes back to the program's manager.
    void SetNetPort(CNetSessionPort* port);
    // The squad screen's display models.
    MenuUnitMgr* GetMenuUnitMgr() const { return m_unitModels.get(); }
    MenuWeaponMgr* GetMenuWeaponMgr() const { return m_weaponModels.get(); }
    // Set before Start when the menus follow a network battle: its result screen then leaves
    // the campaign alone and leads back to the multiplayer top.
    void SetAfterNetworkBattle(bool after) { m_afterNetworkBattle = after; }
    bool IsAfterNetworkBattle() const { return m_afterNetworkBattle; }
    // The last battle's result, for the result screen.
    void SetResult(const MissionResult& result) { m_result = result; }
    const MissionResult& GetResult() const { return m_result; }

    // The network's reports, each also written to the lobby log and shown on the lobby screen
    // (or the server-select screen) when it is current.
    bool OnPlayerEnter(SessionPlayer* player) override;
    bool OnPlayerLeave(SessionPlayer* player) override;
    bool OnJoinSquad(SessionPlayer* player, int32_t squad, int32_t slot) override;
    bool OnLeaveSquad(int32_t squad, int32_t slot) override;
    bool OnNetEvent2(int32_t, const char*) override { return true; }
    bool OnNetEvent3(SessionPlayer*, const void*, const void*) override { return true; }
    bool OnStatus(SessionPlayer* player, int32_t status) override;
    bool OnReady(SessionPlayer* player, uint8_t ready) override;
    bool OnMissionStart() override;
    bool OnServerClosed() override;
    bool OnSessionListChanged() override;
    bool OnChat(const ChatEntry* line) override;

    // What the network game manager reads back of the roster.
    void SetLocalPlayer(SessionPlayer* player) override { m_roster.SetLocalPlayer(player); }
    SessionPlayer* GetSlotPlayerId(int32_t squad, int32_t slot) const override { return m_roster.GetSlotPlayerId(squad, slot); }
    uint8_t GetSlotReady(int32_t squad, int32_t slot) const override { return m_roster.GetSlotReady(squad, slot); }

    CLobbyRoster& GetRoster() { return m_roster; }
    const CLobbyRoster& GetRoster() const { return m_roster; }
    bool IsAllReady() const { return m_roster.IsAllReady(m_session.mode); }

protected:
    // The screen of a number, or null for the numbers whose screens this program does not have.
    virtual std::unique_ptr<CMenuScreen> CreateScreen(int32_t screen);

private:
    bool StartReplay();
    void SaveReplay();
    void SetRenderStates();
    void CreateCommonSprites();
    void PlayMenuMusic(int32_t index, bool restart);
    void SaveForBattle(bool network);
    // The lobby screen when it is current, else null.
    CLobbyEvents* Lobby() const;

    CY3DVisualContext* m_visual;
    CY3DSoundContext* m_sound;
    CDirectInput* m_input;
    CImeEdit* m_ime;
    CNetGame* m_net;
    std::unique_ptr<CNetGamePort> m_ownPort;
    CNetSessionPort* m_port = nullptr;
    std::string m_folder;
    std::unique_ptr<CPackFile> m_pack;
    int32_t m_screenId = -1;
    std::unique_ptr<CMenuScreen> m_screen;
    CSprite* m_top = nullptr;
    int32_t m_topSprite = -1, m_bandSprite = -1;
    CSprite* m_cursor = nullptr;
    int32_t m_cursorSprite = -1;
    std::unique_ptr<CMissionList> m_missions;
    SessionSettings m_session{};
    CLobbyRoster m_roster;
    std::unique_ptr<CPlayerData> m_players[2];
    std::unique_ptr<CConfig> m_config;
    std::unique_ptr<CInputRecorder> m_recorder;
    int32_t m_replayMode = 0;
    std::unique_ptr<BgmMgr> m_bgmMgr;
    CBgm* m_bgm = nullptr;
    std::unique_ptr<SoundEffectMgr> m_effectMgr;
    CSoundEffect* m_sounds[4] = {};  // open, hover, decide, cancel
    MissionResult m_result;
    bool m_afterNetworkBattle = false;
    std::unique_ptr<MenuUnitMgr> m_unitModels;
    std::unique_ptr<MenuWeaponMgr> m_weaponModels;
};

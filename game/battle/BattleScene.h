#pragma once
// The screen of a battle. The game flow makes one in place of the menus, starts it for single
// or network play, updates and draws it once a frame, and takes its result once the player
// has withdrawn. The scene owns everything around the world: the mission manager (which owns
// the world and the map), the console, the HUD, the map mode, the input recorder, the player
// data and settings, the camera and the end-screen picture. It turns the frame's input into
// the player controller's or the map mode's input, keeps the view (battle, map mode, end
// screen) and counts down after a failure.
//
// Threads: the application thread, except SetPause and RequestWithdraw, which the network
// layer may call from its own thread; both only store a flag.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/battle/BattleCamera.h"
#include "game/battle/SquadSetup.h"
#include "game/shell/MissionResult.h"

class CBattleWorld;
class CConfig;
class CDirectInput;
class CImeEdit;
class CInputRecorder;
class CMissionMgr;
class CNetGame;
class CPlayerData;
class CSprite;
class CY3DSoundContext;
class CY3DVisualContext;
class ConsoleSystem;
class HudSystem;
class MapMode;
struct KeyboardBlock;
struct ObjectiveEntry;

class CBattleScene {
public:
    enum View : int32_t { kBattleView = 0, kMapView = 1, kEndView = 2 };
    // 1 records the input into Replay.dat, 2 replays it and records the camera into
    // CameraReplay.dat, 3 replays both.
    enum StartMode : int32_t { kPlay = 0, kRecordInput = 1, kReplayInput = 2, kReplayAll = 3 };
    static constexpr int32_t kCountDownFrames = 300;
    static constexpr uint32_t kRecordFrames = 18000;

    CBattleScene(CY3DVisualContext* visual, CY3DSoundContext* sound, CDirectInput* input, CImeEdit* ime,
                 CNetGame* net, const char* baseDirectory);
    virtual ~CBattleScene();
    CBattleScene(const CBattleScene&) = delete;
    CBattleScene& operator=(const CBattleScene&) = delete;

    // False when the recording cannot start or a replay file is not whole (missing, damaged,
    // cut short or out of order), as the menus take it. A battle whose
    // world cannot be built is withdrawn at once (its result is incomplete).
    bool StartSingle(int32_t startMode);
    // The lobby's player ids by squad slot (Fox, Hound) and the local player's id; the battle
    // is the versus section's first mission. A battle whose world cannot be built is withdrawn
    // at once.
    bool StartMulti(const int32_t (&foxIds)[kMissionSquadMembers], const int32_t (&houndIds)[kMissionSquadMembers], int32_t localId);
    // False when there is no world.
    bool Update();
    bool Render();
    bool GetResult(MissionResult* result) const;
    void SetPause(bool paused);
    void RequestWithdraw() { m_withdrawn = true; }
    bool IsWithdrawn() const { return m_withdrawn; }
    void SetView(int32_t view);
    // A new HUD in place of the old one.
    void ResetHud();

    int32_t GetView() const { return m_view; }
    int32_t GetCountDown() const { return m_countDown; }
    int32_t GetScroll() const { return m_scroll; }
    int32_t GetStartMode() const { return m_startMode; }
    CBattleWorld* GetWorld() const { return m_world; }
    MapMode* GetMapMode() const { return m_mapMode.get(); }
    // The cockpit console, null while no world stands.
    ConsoleSystem* GetConsole() const { return m_console.get(); }
    CBattleCamera& GetCamera() { return m_camera; }
    const OverlayFlags& GetOverlays() const { return m_overlays; }
    CInputRecorder* GetRecorder() const { return m_recorder.get(); }

    // One result per objective, achieved when its script state is 3 (no states: none is);
    // returns the points of the achieved ones.
    static int32_t ScoreObjectives(const std::vector<ObjectiveEntry>& objectives, const int32_t* states,
                                   std::vector<ObjectiveResult>& out);

protected:
    // The world of a mission-list entry built with the players' squads (setups: one or two),
    // or null when it cannot be built.
    virtual CBattleWorld* BuildWorld(int32_t section, int32_t index, const SquadSetup* setups);

private:
    void Begin(int32_t startMode);
    bool OpenReplays(int32_t startMode);
    void CreateResources();
    void SetRenderStates();
    void CreateEndSprite();
    void LoadSettings(bool setShadows);
    void SetMachine(MemberSetup& member, const CPlayerData& data, int32_t slot) const;
    void FillEquipment(MemberSetup& member, const CPlayerData& data, int32_t slot) const;
    void FillSingleSquad(SquadSetup& squad) const;
    void FillNetworkSquads(SquadSetup (&squads)[2], const int32_t (&foxIds)[kMissionSquadMembers],
                           const int32_t (&houndIds)[kMissionSquadMembers], int32_t localId) const;
    void Enter(int32_t section, int32_t index, const SquadSetup* setups);
    void WarmUpRenderer();
    void ProcessInput();
    void HoldPointer();
    const KeyboardBlock& LiveKeyboard() const;
    void StopSounds();
    void DrawBattle();
    void DrawEndScreen();
    void Teardown();

    CY3DVisualContext* m_visual;
    CY3DSoundContext* m_sound;
    CDirectInput* m_input;
    CImeEdit* m_ime;
    CNetGame* m_net;
    std::string m_baseDirectory;
    int32_t m_view = kBattleView;
    std::atomic<bool> m_withdrawn{false};
    std::unique_ptr<CConfig> m_config;
    std::unique_ptr<CPlayerData> m_playerA;
    std::unique_ptr<CPlayerData> m_playerB;
    CBattleCamera m_camera;
    std::unique_ptr<CMissionMgr> m_missionMgr;
    CBattleWorld* m_world = nullptr;
    int32_t m_countDown = kCountDownFrames;
    OverlayFlags m_overlays;
    std::unique_ptr<ConsoleSystem> m_console;
    std::unique_ptr<HudSystem> m_hud;
    std::unique_ptr<MapMode> m_mapMode;
    CSprite* m_endSprite = nullptr;
    int32_t m_endParts[2] = {-1, -1};
    int32_t m_scroll = 0;
    std::unique_ptr<CInputRecorder> m_recorder;
    int32_t m_startMode = kPlay;
};

#pragma once
// Switches the game between the menus and a battle; at any time it owns at most one of the
// two. The game main object calls Update once a frame and Render unless the frame is skipped.
// A battle ends when the player has withdrawn: its result goes to new menus, which open the
// result screen (or, in single play, the single-play top menu when an objective of the first
// list was not achieved or the battle could not be built).
#include <cstdint>
#include <memory>

#include "game/menus/LobbyRoster.h"

class CBattleScene;
class CDirectInput;
class CGameMain;
class CImeEdit;
class CMenuFrontEnd;
class CNetGame;
class CY3DSoundContext;
class CY3DVisualContext;

class CGameFlow {
public:
    CGameFlow();
    virtual ~CGameFlow();
    CGameFlow(const CGameFlow&) = delete;
    CGameFlow& operator=(const CGameFlow&) = delete;

    void SetOwner(CGameMain* owner) { m_owner = owner; }
    // Stores the contexts and opens the menus at the title screen; false when the title screen
    // could not load its picture (the game has nothing to show).
    bool Initialize(CY3DVisualContext* visual, CY3DSoundContext* sound, CDirectInput* input, CImeEdit* ime,
                    CNetGame* net);
    void Release();
    void Update();
    bool Render();

    CImeEdit* GetImeContext() const { return m_ime; }
    CMenuFrontEnd* GetFrontEnd() const { return m_frontEnd.get(); }
    CBattleScene* GetBattleScene() const { return m_battle.get(); }
    int32_t GetNetworkTick() const { return m_networkTick; }
    int32_t GetNetworkMode() const { return m_networkMode; }
    // The roster's local-player entry and squad slots as they were when the network battle
    // was asked for.
    const RosterEntry& GetLobbyLocal() const { return m_lobbyLocal; }
    const RosterEntry& GetLobbySlot(int32_t squad, int32_t slot) const { return m_lobbySlots[squad][slot]; }

protected:
    // A new front end on the contexts (tests give their own).
    virtual std::unique_ptr<CMenuFrontEnd> CreateFrontEnd();
    // Starts the battle the front end asked for; false when no battle could be started.
    virtual bool StartBattle(bool network);
    // A new battle scene on the contexts (tests give their own).
    virtual std::unique_ptr<CBattleScene> CreateBattleScene();
    // The pause between a network battle's end and the result screen.
    virtual void WaitAfterNetworkBattle();

private:
    bool OpenMenus(int32_t screen);
    void CopyLobby();
    void UpdateMenus();
    void UpdateBattle();
    void EndSingleBattle();
    void EndNetworkBattle();

    CGameMain* m_owner = nullptr;
    CY3DVisualContext* m_visual = nullptr;
    CY3DSoundContext* m_sound = nullptr;
    CDirectInput* m_input = nullptr;
    CImeEdit* m_ime = nullptr;
    CNetGame* m_net = nullptr;
    int32_t m_networkMode = 0;
    RosterEntry m_lobbyLocal{};
    RosterEntry m_lobbySlots[CLobbyRoster::kSquads][CLobbyRoster::kSlots]{};
    std::unique_ptr<CMenuFrontEnd> m_frontEnd;
    std::unique_ptr<CBattleScene> m_battle;
    // Frames of network battles, never reset: it goes on counting across battles.
    int32_t m_networkTick = 0;
};

#pragma once
// Switches the game between the menus and a battle; at any time it owns at most one of the
// two. The game main object calls Update once a frame and Render unless the frame is skipped.
#include <cstdint>
#include <memory>

#include "game/menus/LobbyRoster.h"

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
    // Stores the contexts and opens the menus at the title screen.
    bool Initialize(CY3DVisualContext* visual, CY3DSoundContext* sound, CDirectInput* input, CImeEdit* ime,
                    CNetGame* net);
    void Release();
    void Update();
    bool Render();

    CImeEdit* GetImeContext() const { return m_ime; }
    CMenuFrontEnd* GetFrontEnd() const { return m_frontEnd.get(); }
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

private:
    void OpenMenus(int32_t screen);
    void CopyLobby();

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
};

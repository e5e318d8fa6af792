/*
 * Switches the game between two objects it owns, the menu front end and the battle scene. Update
 * advances the front end while there is one, and otherwise the battle. When the menus reach a
 * battle screen, the lobby is copied if the battle is a network one, the front end is destroyed
 * and the battle started; when the battle reports itself withdrawn, its result goes to a new front
 * end. m_networkMode, set as the menus are left, decides which way a battle is updated and ended.
 */
#include "game/program/GameFlow.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/DebugLog.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleScene.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/net/NetGame.h"
#include "game/net/SessionPlayer.h"
#include "game/shell/PlayerData.h"

CGameFlow::CGameFlow() = default;

CGameFlow::~CGameFlow() { Release(); }

bool CGameFlow::Initialize(CY3DVisualContext* visual, CY3DSoundContext* sound, CDirectInput* input, CImeEdit* ime,
                           CNetGame* net) {
    DebugLog.Write("\n============================================== Initialize GlenMarrow");
    m_visual = visual, m_sound = sound, m_input = input, m_ime = ime, m_net = net;
    if (m_visual) m_visual->SetShadowEnable(true);
    return OpenMenus(CMenuFrontEnd::kTitle);
}

void CGameFlow::Release() {
    m_frontEnd.reset();
    m_battle.reset();
}

std::unique_ptr<CMenuFrontEnd> CGameFlow::CreateFrontEnd() {
    // The process runs in the program folder.
    return std::make_unique<CMenuFrontEnd>(m_visual, m_sound, m_input, m_ime, m_net, ".");
}

std::unique_ptr<CBattleScene> CGameFlow::CreateBattleScene() {
    return std::make_unique<CBattleScene>(m_visual, m_sound, m_input, m_ime, m_net, ".");
}

void CGameFlow::WaitAfterNetworkBattle() { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); }

namespace {

// An entry without a player gives 0, an id the session refuses to list.
int32_t PlayerId(const RosterEntry& entry) { return entry.player ? int32_t(entry.player->id) : 0; }

}  // namespace

// A network battle takes its ids from m_lobbySlots and m_lobbyLocal, so CopyLobby has to run
// first. False means that no scene was made, and the caller then reopens the menus.
bool CGameFlow::StartBattle(bool network) {
    m_battle = CreateBattleScene();
    if (!m_battle) return false;
    if (!network) {
        m_battle->StartSingle(CBattleScene::kPlay);
        return true;
    }
    int32_t fox[kMissionSquadMembers], hound[kMissionSquadMembers];
    for (int32_t slot = 0; slot < kMissionSquadMembers; ++slot) {
        fox[slot] = PlayerId(m_lobbySlots[0][slot]);
        hound[slot] = PlayerId(m_lobbySlots[1][slot]);
    }
    m_battle->StartMulti(fox, hound, PlayerId(m_lobbyLocal));
    // Attached after StartMulti, so the network receives a battle that already has its players.
    if (m_net) m_net->AttachBattle(m_battle.get());
    return true;
}

bool CGameFlow::OpenMenus(int32_t screen) {
    // The old front end is destroyed before its successor is made, so the two never exist
    // together.
    m_frontEnd.reset();
    m_frontEnd = CreateFrontEnd();
    return m_frontEnd->Start(screen, 0);
}

// The battle is given these entries, which outlive the front end and its roster.
void CGameFlow::CopyLobby() {
    CLobbyRoster& roster = m_frontEnd->GetRoster();
    m_lobbyLocal = *roster.GetLocalEntry();
    for (int32_t squad = 0; squad < CLobbyRoster::kSquads; ++squad)
        for (int32_t slot = 0; slot < CLobbyRoster::kSlots; ++slot) m_lobbySlots[squad][slot] = *roster.GetSlotEntry(squad, slot);
}

void CGameFlow::Update() {
    // While the device is lost neither menus nor battle advance here, and the network tick stands
    // still too.
    if (m_visual && m_visual->IsDeviceLost()) return;
    if (m_frontEnd) {
        UpdateMenus();
    } else if (m_battle) {
        UpdateBattle();
    }
}

void CGameFlow::UpdateMenus() {
    m_frontEnd->Update();
    const int32_t screen = m_frontEnd->GetScreenId();
    if (screen != CMenuFrontEnd::kSingleBattle && screen != CMenuFrontEnd::kNetworkBattle) return;
    const bool network = screen == CMenuFrontEnd::kNetworkBattle;
    m_networkMode = 0;
    if (network) {
        // Shifted by one so that 0 is left to mean a single battle: mode 0 becomes 1. Without a
        // network object 1 is used.
        m_networkMode = m_net ? m_net->GetMode() + 1 : 1;
        // The roster belongs to the front end, so it is copied before the reset below.
        CopyLobby();
    }
    m_frontEnd.reset();
    // A battle that cannot start returns to the menus rather than leaving a dead screen.
    if (StartBattle(network)) return;
    if (network && m_net) m_net->Detach();
    OpenMenus(network ? CMenuFrontEnd::kResult : CMenuFrontEnd::kSingleTop);
}

// The scene's withdraw flag is looked at after each of its updates.
void CGameFlow::UpdateBattle() {
    // In a network battle the network's peers run the frame between their messages.
    if (m_networkMode == 0 || !m_net || !m_net->RunsBattle()) m_battle->Update();
    if (m_networkMode != 0) {
        if (m_net) m_net->Update(m_networkTick);
        ++m_networkTick;
    }
    if (!m_battle->IsWithdrawn()) return;
    if (m_networkMode == 0)
        EndSingleBattle();
    else
        EndNetworkBattle();
}

void CGameFlow::EndSingleBattle() {
    MissionResult result;
    // Copied out first, as the scene is destroyed on the next line.
    m_battle->GetResult(&result);
    m_battle.reset();
    m_frontEnd = CreateFrontEnd();
    m_frontEnd->SetResult(result);
    // Start reads the battle slot's player data again, which replaces this sum whenever the
    // save file can be read.
    m_frontEnd->GetPlayerData(0)->GetProgress()->playTime += result.elapsedSeconds;
    // A completed mission with even one primary objective unachieved goes back to kSingleTop, not
    // to the result screen.
    const bool won = result.complete && std::all_of(result.primary.begin(), result.primary.end(),
                                                    [](const ObjectiveResult& o) { return o.achieved != 0; });
    m_frontEnd->Start(won ? CMenuFrontEnd::kResult : CMenuFrontEnd::kSingleTop, 0);
}

void CGameFlow::EndNetworkBattle() {
    // Detached while the battle still exists, so the network is let go of the scene before it is
    // destroyed.
    if (m_net) m_net->Detach();
    MissionResult result;
    m_battle->GetResult(&result);
    m_frontEnd = CreateFrontEnd();
    m_frontEnd->SetResult(result);
    m_frontEnd->SetAfterNetworkBattle(true);
    m_frontEnd->Start(CMenuFrontEnd::kResult, 0);
    WaitAfterNetworkBattle();
    // Render prefers a battle to a front end, so the menus are drawn only once the scene is gone.
    m_battle.reset();
}

bool CGameFlow::Render() {
    if (!m_visual) return true;
    if (!m_visual->IsDeviceLost() && m_battle) {
        m_battle->Render();
    } else if (!m_visual->IsDeviceLost() && m_frontEnd) {
        // The opening movie plays over the cleared frame.
        if (m_frontEnd->GetScreenId() == CMenuFrontEnd::kOpening)
            m_visual->ClearScreen();
        else
            m_frontEnd->Draw();
    }
    m_visual->Present();
    return true;
}

#include "game/program/GameFlow.h"

#include "engine/core/DebugLog.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/net/NetGame.h"

CGameFlow::CGameFlow() = default;

CGameFlow::~CGameFlow() { Release(); }

bool CGameFlow::Initialize(CY3DVisualContext* visual, CY3DSoundContext* sound, CDirectInput* input, CImeEdit* ime,
                           CNetGame* net) {
    DebugLog.Write("\n============================================== Initialize GlenMarrow");
    m_visual = visual, m_sound = sound, m_input = input, m_ime = ime, m_net = net;
    if (m_visual) m_visual->SetShadowEnable(true);
    OpenMenus(CMenuFrontEnd::kTitle);
    return true;
}

void CGameFlow::Release() { m_frontEnd.reset(); }

std::unique_ptr<CMenuFrontEnd> CGameFlow::CreateFrontEnd() {
    // The process runs in the program folder.
    return std::make_unique<CMenuFrontEnd>(m_visual, m_sound, m_input, m_ime, m_net, ".");
}

// Battles come with the battle scene; until then none can start.
bool CGameFlow::StartBattle(bool) { return false; }

void CGameFlow::OpenMenus(int32_t screen) {
    m_frontEnd.reset();
    m_frontEnd = CreateFrontEnd();
    m_frontEnd->Start(screen, 0);
}

// The battle is given these entries, which outlive the front end and its roster.
void CGameFlow::CopyLobby() {
    CLobbyRoster& roster = m_frontEnd->GetRoster();
    m_lobbyLocal = *roster.GetLocalEntry();
    for (int32_t squad = 0; squad < CLobbyRoster::kSquads; ++squad)
        for (int32_t slot = 0; slot < CLobbyRoster::kSlots; ++slot) m_lobbySlots[squad][slot] = *roster.GetSlotEntry(squad, slot);
}

void CGameFlow::Update() {
    if (!m_frontEnd || (m_visual && m_visual->IsDeviceLost())) return;
    m_frontEnd->Update();
    const int32_t screen = m_frontEnd->GetScreenId();
    if (screen != CMenuFrontEnd::kSingleBattle && screen != CMenuFrontEnd::kNetworkBattle) return;
    const bool network = screen == CMenuFrontEnd::kNetworkBattle;
    m_networkMode = 0;
    if (network) {
        m_networkMode = m_net ? m_net->GetMode() + 1 : 1;
        CopyLobby();
    }
    m_frontEnd.reset();
    // A battle that cannot start returns to the menus rather than leaving a dead screen.
    if (StartBattle(network)) return;
    if (network && m_net) m_net->Detach();
    OpenMenus(network ? CMenuFrontEnd::kResult : CMenuFrontEnd::kSingleTop);
}

bool CGameFlow::Render() {
    if (!m_visual) return true;
    if (!m_visual->IsDeviceLost() && m_frontEnd) {
        if (m_frontEnd->GetScreenId() == CMenuFrontEnd::kOpening) return true;
        m_frontEnd->Draw();
    }
    m_visual->Present();
    return true;
}

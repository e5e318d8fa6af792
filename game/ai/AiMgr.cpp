#include "game/ai/AiMgr.h"

#include <string>

#include "game/ai/AiHold.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/NullController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/RemoteController.h"
#include "platform/encoding/Encoding.h"

CAiMgr::CAiMgr(CBattleWorld* world) : m_world(world) {
    const std::string path = std::string(world->GetBaseDirectory()) + SJIS("\\Data\\AI\\ＡＩリスト.dat");
    m_aiData.Load(path.c_str());
}

void CAiMgr::Fill(CUnitController* controller, const ControllerSetup& setup) const {
    controller->SetKind(setup.Kind);
    controller->SetSide(setup.Side);
    controller->SetSquad(setup.Squad);
    controller->SetMember(setup.Member);
    controller->SetUnit(setup.Unit);
    controller->SetAiNumber(setup.AiNumber);
}

void CAiMgr::CopySkills(CUnitController* controller, const ControllerSetup& setup) const {
    if (const AiRecord* crew = m_aiData.GetData(ListKey{setup.Side, setup.AiNumber})) {
        controller->SetSkills(crew->Skills);
    }
}

CNullController* CAiMgr::CreateNullController(const ControllerSetup& setup) {
    auto* controller = new CNullController(m_world);
    Fill(controller, setup);
    return controller;
}

CPlayerController* CAiMgr::CreatePlayerController(const ControllerSetup& setup) {
    auto* controller = new CPlayerController(m_world);
    Fill(controller, setup);
    CopySkills(controller, setup);
    return controller;
}

CRemoteController* CAiMgr::CreateRemoteController(const ControllerSetup& setup) {
    auto* controller = new CRemoteController(m_world);
    Fill(controller, setup);
    return controller;
}

CAiBase* CAiMgr::CreateAi(const ControllerSetup& setup, bool withSkills) {
    auto* controller = new CAiHold(m_world);
    Fill(controller, setup);
    if (withSkills) {
        CopySkills(controller, setup);
    }
    return controller;
}

CAiBase* CAiMgr::CreateAiPowerLoader(const ControllerSetup& setup) { return CreateAi(setup, setup.Side != 1); }

CAiBase* CAiMgr::CreateAiTank(const ControllerSetup& setup) { return CreateAi(setup, false); }

CAiBase* CAiMgr::CreateAiWheelVehicle(const ControllerSetup& setup) { return CreateAi(setup, false); }

CAiBase* CAiMgr::CreateAiTrack(const ControllerSetup& setup) { return CreateAi(setup, false); }

CAiBase* CAiMgr::CreateAiGGHoudai(const ControllerSetup& setup) { return CreateAi(setup, false); }

CAiBase* CAiMgr::CreateAiTrain(const ControllerSetup& setup) { return CreateAi(setup, false); }

CAiBase* CAiMgr::CreateAiCombatHeri(const ControllerSetup& setup) { return CreateAi(setup, false); }

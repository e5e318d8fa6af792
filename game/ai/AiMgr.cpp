/*
 * Builds the controller for each squad member from its set-up. CreateController chooses a factory
 * by kind and, for computer players, by unit type. The factories share Fill for the common fields
 * and CopySkills for the crew record, and FillAi joins both with the AI setting. The crew list is
 * loaded in the constructor, before any factory can look up skills.
 */
#include "game/ai/AiMgr.h"

#include <string>

#include "game/ai/AiCombatHeri.h"
#include "game/ai/AiGGHoudai.h"
#include "game/ai/AiPowerLoader.h"
#include "game/ai/AiTank.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/NullController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/RemoteController.h"
#include "game/units/Unit.h"
#include "platform/encoding/Encoding.h"

CAiMgr::CAiMgr(CBattleWorld* world) : m_world(world) {
    const std::string path = std::string(world->GetBaseDirectory()) + SJIS("\\Data\\AI\\ＡＩリスト.dat");
    m_aiData.Load(path.c_str());
}

// The AI setting is not among these fields because it is set through CAiBase; FillAi adds it.
void CAiMgr::Fill(CUnitController* controller, const ControllerSetup& setup) const {
    controller->SetKind(setup.Kind);
    controller->SetSide(setup.Side);
    controller->SetSquad(setup.Squad);
    controller->SetMember(setup.Member);
    controller->SetUnit(setup.Unit);
    controller->SetAiNumber(setup.AiNumber);
}

void CAiMgr::CopySkills(CUnitController* controller, const ControllerSetup& setup) const {
    // Records are found by side and AI number together, so the same number on two sides means two
    // crews. Without a record the controller keeps the skills it was built with.
    if (const AiRecord* crew = m_aiData.GetData(ListKey{setup.Side, setup.AiNumber})) {
        controller->SetSkills(crew->Skills);
    }
}

CUnitController* CAiMgr::CreateController(const ControllerSetup& request) {
    // A copy, because the power loader case changes AiParam and the caller's request is const.
    ControllerSetup setup = request;
    switch (setup.Kind) {
        case kControllerInert: return CreateNullController(setup);
        case kControllerPlayer: return CreatePlayerController(setup);
        case kControllerRemote: return CreateRemoteController(setup);
        case kControllerAi: break;
        default: return nullptr;
    }
    // Only the AI kind needs a unit here, since its type picks the class. The other kinds have
    // already returned and pass even a null unit on to Fill.
    if (!setup.Unit) {
        return nullptr;
    }
    switch (setup.Unit->GetType()) {
        case kUnitPowerLoader:
            setup.AiParam = 0;
            return CreateAiPowerLoader(setup);
        case kUnitTank:
        case kUnitCaterpillar:
        case kUnitTrackedCarrier:
            return CreateAiTank(setup);
        case kUnitWheelVehicle:
        case kUnitMlrs:
            return CreateAiWheelVehicle(setup);
        case kUnitTruck:
            return CreateAiTrack(setup);
        case kUnitGunBattery:
            return CreateAiGGHoudai(setup);
        case kUnitTrain:
            return CreateAiTrain(setup);
        case kUnitCombatHeri:
            return CreateAiCombatHeri(setup);
        default:
            // The inert controller still receives kind kControllerAi from the set-up, so its kind
            // does not show that nothing drives the unit.
            return CreateNullController(setup);  // aircraft, submarines, map objects and the rest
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

// The crew's skills as the player's own machine takes them: every machine of a network battle
// builds a player's machine alike (its durability, speed and sensors), whoever drives it.
CRemoteController* CAiMgr::CreateRemoteController(const ControllerSetup& setup) {
    auto* controller = new CRemoteController(m_world);
    Fill(controller, setup);
    CopySkills(controller, setup);
    return controller;
}

// Takes a newly made controller and returns the same pointer, so a factory can create and fill in
// one expression.
CAiBase* CAiMgr::FillAi(CAiBase* controller, const ControllerSetup& setup, bool withSkills) const {
    Fill(controller, setup);
    if (withSkills) {
        CopySkills(controller, setup);
    }
    controller->SetAiSetting(setup.AiSetting);
    return controller;
}

CAiBase* CAiMgr::CreateAiPowerLoader(const ControllerSetup& setup) {
    // On side 1 the lookup is skipped even if the list holds a matching record; on other sides the
    // record's skills are copied.
    return FillAi(new CAiPowerLoader(m_world), setup, setup.Side != 1);
}

// False means the crew list is not consulted, so a record for this side and number has no effect
// on the tank.
CAiBase* CAiMgr::CreateAiTank(const ControllerSetup& setup) { return FillAi(new CAiTank(m_world), setup, false); }

CAiBase* CAiMgr::CreateAiWheelVehicle(const ControllerSetup& setup) {
    return FillAi(new CAiWheelVehicle(m_world), setup, false);
}

CAiBase* CAiMgr::CreateAiTrack(const ControllerSetup& setup) { return FillAi(new CAiTrack(m_world), setup, false); }

CAiBase* CAiMgr::CreateAiGGHoudai(const ControllerSetup& setup) {
    return FillAi(new CAiGGHoudai(m_world), setup, false);
}

CAiBase* CAiMgr::CreateAiTrain(const ControllerSetup& setup) { return FillAi(new CAiTrain(m_world), setup, false); }

CAiBase* CAiMgr::CreateAiCombatHeri(const ControllerSetup& setup) {
    // The constructor already sets the attack-run mode; the AI setting added here decides whether
    // Think takes on the nearest known enemy (above 0) or only answers a unit that has hit it.
    return FillAi(new CAiCombatHeri(m_world), setup, false);
}

/*
 * Drives one member slot each frame and keeps its status in step with the unit. While the unit
 * lives, the controller acts first, the status is read from it, and the unit then steps on what it
 * was given. Orders pass through to the controller, except the two switch codes, which act on the
 * unit itself. The slot releases its controller but not its unit.
 */
#include "game/battle/SquadMember.h"

#include <cstring>

#include "game/ai/AiBase.h"
#include "game/battle/UnitController.h"
#include "game/units/PowerLoader.h"

CSquadMember::CSquadMember(CBattleWorld* world, CSquad* squad, int32_t slot, int32_t country)
    : Country(country), Squad(squad), Slot(slot) {}

CSquadMember::~CSquadMember() {
    if (Controller) {
        Controller->Release();
    }
}

bool CSquadMember::Update() {
    if (!Controller || !Unit) {
        return true;
    }
    if (Unit->IsAlive()) {
        Controller->Update();
        UpdateStatus();
    } else {
        // A unit can be not alive with durability left, for instance after a switch-off message;
        // that counts as out of action, not destroyed.
        Status = Unit->GetDurability() > 0 ? kStatusOutOfAction : kStatusDestroyed;
    }
    // Runs for a dead unit too; only the controller's step is skipped.
    Unit->Update();
    return true;
}

// The two ranges have different offsets, so 5 gives 6 but 6 gives 8, and 7 is never produced here.
int32_t CSquadMember::StatusFromOrderState(int32_t state, int32_t current) {
    if (state >= 0 && state <= 5) {
        return state + 1;
    }
    if (state >= 6 && state <= 10) {
        return state + 2;
    }
    return current;
}

void CSquadMember::UpdateStatus() {
    if (Controller->GetKind() != kControllerAi) {
        Status = kStatusActive;
    } else if (const auto* ai = dynamic_cast<const CAiBase*>(Controller)) {
        Status = StatusFromOrderState(ai->GetOrderState(), Status);
    }
}

bool CSquadMember::Deliver(const CMessage& message) {
    if (message.Code == kMsgSwitchOn || message.Code == kMsgSwitchOff) {
        if (Unit) {
            const bool on = message.Code == kMsgSwitchOn;
            Unit->SetAlive(on);
            Unit->SetVisible(on);
        }
    } else if (Controller) {
        Controller->HandleOrder(message);
    }
    return true;
}

void CSquadMember::AttachController(CUnitController* controller) {
    HandOverController(controller);
    ApplyCrewSkill();
}

void CSquadMember::HandOverController(CUnitController* controller) {
    // Attaching the controller already held must not release it, or the slot would keep a pointer
    // to an object it gave up.
    if (Controller && Controller != controller) {
        Controller->Release();
    }
    Controller = controller;
}

// Needs both controller and unit in place, so a controller attached before SetUnit brings no skill
// factors.
void CSquadMember::ApplyCrewSkill() {
    if (!Controller || !Unit || Unit->GetType() != kUnitPowerLoader || Country != 0) {
        return;
    }
    auto* loader = dynamic_cast<CPowerLoader*>(Unit);
    if (!loader) {
        return;
    }
    float factors[kCrewSkills];
    for (int i = 0; i < kCrewSkills; ++i) {
        const float v = static_cast<float>(Controller->GetSkills()[i]);
        // Maps skill 50 to 1.0, 0 to 0.8 and 100 to 1.2; values outside 0-100 go on along the same
        // line.
        factors[i] = (v - 50.0f) * 0.2f / 50.0f + 1.0f;
    }
    loader->ApplyCrewSkill(factors);
}

void CSquadMember::SetName(const char* name) {
    std::memset(Name, 0, sizeof(Name));
    if (name) {
        std::strncpy(Name, name, sizeof(Name) - 1);
    }
}

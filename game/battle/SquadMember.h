#pragma once
// One of a squad's four member slots: ties a unit to the controller that drives it, keeps
// the member's status code for the console and its kill count. Owns its controller.
#include <cstdint>

#include "engine/core/RefObject.h"
#include "game/battle/Message.h"

class CBattleWorld;
class CSquad;
class CUnit;
class CUnitController;

// Status codes shown for a member (2-6 and 8-12 are AI order states 1-5 and 6-10).
enum MemberStatus : int32_t {
    kStatusNone = 0,
    kStatusActive = 1,
    kStatusFollowing = 2,
    kStatusDestroyed = 13,
    kStatusOutOfAction = 14,
};

class CSquadMember : public CRefObject {
public:
    CSquadMember(CBattleWorld* world, CSquad* squad, int32_t slot, int32_t country);
    ~CSquadMember() override;

    // Controller step (while the unit is alive), status, then the unit's step.
    bool Update();
    // Codes 10 and 11 switch the unit on and off; any other goes to the controller.
    bool Deliver(const CMessage& message);
    void AddKill(CUnit* victim) { ++Kills; }
    void OnDestroyed(CUnit* attacker) {}
    // Takes ownership (a controller attached before is released); a power loader of
    // country 0 gets its crew's skill factors.
    void AttachController(CUnitController* controller);
    // The same mid-battle, for a new driver of the crew aboard: the skill factors, applied at
    // set-up, are not applied again.
    void HandOverController(CUnitController* controller);
    void SetName(const char* name);

    const char* GetName() const { return Name; }
    int32_t GetSlot() const { return Slot; }
    CSquad* GetSquad() const { return Squad; }
    CUnitController* GetController() const { return Controller; }
    CUnit* GetUnit() const { return Unit; }
    void SetUnit(CUnit* unit) { Unit = unit; }
    int32_t GetStatus() const { return Status; }
    int32_t GetCountry() const { return Country; }
    int32_t GetKills() const { return Kills; }

    // Status for an AI order state: 0-5 give 1-6, 6-10 give 8-12, others keep `current`.
    static int32_t StatusFromOrderState(int32_t state, int32_t current);

private:
    void UpdateStatus();
    void ApplyCrewSkill();

    char Name[64]{};
    int32_t Country = 0;
    CSquad* Squad = nullptr;
    int32_t Slot = 0;
    CUnitController* Controller = nullptr;
    CUnit* Unit = nullptr;
    int32_t Status = kStatusNone;
    int32_t Kills = 0;
};

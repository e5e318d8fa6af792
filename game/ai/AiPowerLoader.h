#pragma once
// The computer driver of a power loader (the player's squad mates and every enemy power
// loader): takes the squad orders, answers them by radio in the player's message log, thinks
// every 60 frames and drives in formation, along routes, as an escort and toward targets.
#include <cstdint>

#include "game/ai/AiBase.h"

class CWeapon;

// Radio replies by index.
enum AiReply : int32_t {
    kReplyAttack = 0,
    kReplySnipe = 1,
    kReplyEscort = 2,
    kReplyScan = 3,
    kReplyJamming = 4,
    kReplyCeaseFire = 5,
    kReplyRadarOn = 6,
    kReplyRadarOff = 7,
    kReplyFormation = 8,
    kReplyRoute = 10,
    kReplyHold = 11,
    kReplyProbe = 12,
    kReplyArrived = 13,
    kReplyScanDone = 14,
    kReplyProbePlaced = 15,
    kReplyEnemyFound = 16,
    kReplyCounterAttack = 19,
    kReplyNoAmmo = 23,
    kReplyNoProbe = 24,
    kReplyCount = 32,
};

// Attack modes of the power loader.
enum AiAttackMode : int32_t {
    kAttackCeaseFire = 0,
    kAttackSnipe = 1,
    kAttackSnipeAlt = 9,
    kAttackNormal = 6,
    kAttackMines = 10,
};

class CAiPowerLoader : public CAiBase {
public:
    static constexpr int32_t kReplyBytes = 127;

    explicit CAiPowerLoader(CBattleWorld* world);

    // Clears the frame's actions, thinks when due, runs the step of the active state and
    // hands the control block to the unit.
    bool Update() override;
    bool HandleOrder(const CMessage& order) override;
    bool SetControl(const ControlBlock* control) override;
    ControlBlock* GetControl() override { return &Control; }
    bool UpdateReverseFlag(int32_t, int32_t, int32_t) override { return true; }
    bool HoldStep() override { return true; }
    // In single play and for the player's own squad only: "<member> : <reply>" in the
    // message log. Always true.
    bool Report(int32_t reply) override;
    void ForgetUnit(const CUnit* unit) override;

    // Some weapon has ammunition.
    bool HasAmmo() const;
    // Some probe launcher has ammunition.
    bool HasProbe() const;
    // Selects the last loaded probe launcher and fires it when it is not already firing.
    void PlaceProbe();
    // Two draws from the world's generator (strafe pick the second), or both picks 0.
    void PickStrafe(bool draw);
    // After a decision to attack: snipers stay snipers, mine layers stay mine layers, any
    // other mode becomes a normal attack; the strafe pick is drawn again except for mines.
    void ResetAttackMode();

    // The reply text of an index (CP932); empty outside the table.
    static const char* GetReplyText(int32_t reply);

    int32_t GetStrafePick() const { return StrafePick; }
    int32_t GetSparePick() const { return SparePick; }
    // The radar state the controller wants its unit to have.
    bool WantsRadar() const { return RadarWanted != 0; }

    // The decision step, every 60 updates.
    void Think();
    // The per-frame steps of the states.
    void MoveStep();
    void AttackStep();
    void SnipeStep();

private:
    // Report when the unit is on side 0 and alive.
    void Reply(int32_t reply);
    // order := state, task := 0.
    void SetOrder(int32_t state);
    // The order when none stands, else a task on top of it.
    void SetOrderOrTask(int32_t state);
    // The state that holds `state` (the task when it does, else the order) becomes 0.
    void EndState(int32_t state);
    void StartAttack(CUnit* target);
    void StartScan(const CMessage& order);
    void StartProbe(const CMessage& order);
    void StartRoute(const CMessage& order);
    void SetAttackModeOrder(int32_t param);
    void SetRadarOrder(int32_t param);
    // The radar toggle of this frame: only when the unit's radar differs from the wanted one.
    void RequestRadar();
    // The attack ends when its target is gone; true while the target is still worth shooting.
    bool CheckTarget();

    // Movement steps (per phase) and thinking's upkeep.
    void DriveStep();
    // At the goal: a real route point advances the route index (true); a detour point does not.
    bool PassGoal();
    void DriveFormation(float dist);
    void DriveRoute(float dist, int32_t state);
    void EndRoute(int32_t state);
    void DriveEscort(float dist);
    void DriveApproach(float dist);
    void TurnStep();
    void TurnTowardGoal();
    void ScanWaitStep();
    void Drive();
    void Stand();
    void KeepMovementOnCourse();
    void CheckHeading(float tolerance);

    int32_t SparePick = 0;
    int32_t StrafePick = 0;
    CUnit* LastFoundEnemy = nullptr;
    CUnit* LastAttacker = nullptr;
    uint8_t RadarWanted = 0;
};

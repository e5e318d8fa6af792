#pragma once
// The computer driver of a power loader (the player's squad mates and every enemy power
// loader): takes the squad orders, answers them by radio in the player's message log, thinks
// every 60 frames and drives in formation, along routes, as an escort and toward targets.
#include <cstdint>

#include "game/ai/AiBase.h"

class CWeapon;
struct UnitContact;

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

// Weapon classes of the attack's weapon choice; 1 to 3 are also the weapon preferences.
enum AiWeaponClass : int32_t {
    kClassNone = 0,
    kClassClose = 1,
    kClassMiddle = 2,
    kClassLong = 3,
    kClassSniping = 4,
};

class CAiPowerLoader : public CAiBase {
public:
    static constexpr int32_t kReplyBytes = 127;

    explicit CAiPowerLoader(CBattleWorld* world);

    bool HandleOrder(const CMessage& order) override;
    bool UpdateReverseFlag(int32_t, int32_t, int32_t) override { return true; }
    bool HoldStep() override { return true; }
    // In single play and for the player's own squad only: "<member> : <reply>" in the
    // message log. Always true.
    bool Report(int32_t reply) override;
    void ForgetUnit(const CUnit* unit) override;

    // Some weapon has rounds left.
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
    // The attack's class of a weapon type.
    static int32_t WeaponClass(int32_t type);
    // How much higher a grenade launcher aims at a target that far away.
    static float GrenadeBias(float distance);

    int32_t GetStrafePick() const { return StrafePick; }
    int32_t GetSparePick() const { return SparePick; }
    // The radar state the controller wants its unit to have.
    bool WantsRadar() const { return RadarWanted != 0; }

    // The decision step, every 60 updates.
    void Think() override;
    // The per-frame steps of the states.
    void MoveStep() override;
    void AttackStep();
    void SnipeStep();

protected:
    // Every action lasts one frame unless set again: the block is cleared but for the range
    // key, and the radar toggle is requested while the unit's radar differs from the wanted one.
    void BeginFrame() override;
    // Formation, route, escort, scan, probe and approach.
    bool MovesIn(int32_t state) const override;
    // Cease fire ends the attack; snipe and normal attack run their steps; other modes wait.
    void AttackModeStep() override;

private:
    // Report when the unit is on side 0 and alive.
    void Reply(int32_t reply);
    void StartAttack(CUnit* target);
    void StartScan(const CMessage& order);
    void StartProbe(const CMessage& order);
    // The route order with its radio reply.
    void StartReportedRoute(const CMessage& order);
    void SetAttackModeOrder(int32_t param);
    void SetRadarOrder(int32_t param);
    // The radar toggle of this frame: only when the unit's radar differs from the wanted one.
    void RequestRadar();
    // The attack ends when its target is gone; true while the target is still worth shooting.
    bool CheckTarget();

    // Thinking: an approach turns into an attack once the line to the target is clear.
    void CheckApproach();
    // The last enemy in the table that has hit the unit (only those the squad knows, when
    // knownOnly), or null.
    CUnit* FindAttacker(bool knownOnly) const;
    // Attacks the enemy, as a task when keeping formation or escorting; drives toward it first
    // when the unit cannot see it itself.
    void Engage(const UnitContact& enemy);
    // Turns on the attacker when answering fire; false when not.
    bool AnswerAttacker(CUnit* attacker, bool returnFire);

    // The attack steps' common start: the target check, the rounds check (nothing left to fire
    // ends the attack), the line check (blocked: an approach when approachWhenBlocked) and the
    // target's contact entry; null when there is nothing to shoot at this frame.
    const UnitContact* BeginAttack(bool approachWhenBlocked);
    // Loaded and reaching that far.
    static bool IsUsable(const CWeapon* weapon, float distance);
    // Whether the normal attack picks a weapon of this class.
    bool FitsPreference(int32_t weaponClass) const;
    // Pitches the aim toward the target's centre, lowered a little and raised by bias.
    void AimPitch(float bias);
    // Turns by the target's sideways component l (f forward): fully beyond fullTurn, finely
    // within it; a target on the left is turned to only with leftTurn.
    void TurnBody(float l, float f, float fullTurn, bool leftTurn);
    // Fires when the line of fire is clear, else steps aside.
    void FireWhenClear(CWeapon* weapon);
    // Fires the weapon of the chosen slot (-1 none) as its type allows, once it is raised and
    // the target lies within the window ahead.
    void FireInWindow(int32_t slot, float l, float f, float window, bool sniping);

    // Movement steps (per phase) and thinking's upkeep.
    void DriveStep();
    void DriveRoute(float dist, int32_t state);
    void EndRoute(int32_t state);
    void DriveEscort(float dist);
    void DriveApproach(float dist);
    void TurnStep();
    void ScanWaitStep();
    void Stand();
    void KeepMovementOnCourse();

    int32_t SparePick = 0;
    int32_t StrafePick = 0;
    CUnit* LastFoundEnemy = nullptr;
    CUnit* LastAttacker = nullptr;
    uint8_t RadarWanted = 0;
};

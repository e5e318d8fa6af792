#pragma once
// The local player's controller: turns the frame's actions into the unit's control block,
// serves the player's target, radar and zoom keys, turns the function keys into delayed
// quick orders for the other members, and shows and tracks the orders the player receives
// on the console's order lines.
#include <cstdint>

#include "game/battle/ControlBlock.h"
#include "game/battle/UnitController.h"

class ConsoleSystem;
class MapMode;
struct ActionState;
struct KeyFlags;

// Quick-order state of one member slot.
struct PendingMemberOrder {
    int32_t MoveDelay = -1;  // -1 idle, else frames until the move order is sent
    int32_t MoveOrder = 2;   // 0 return to the formation, 1 follow a route, 2 stop
    int32_t ModeDelay = -1;  // -1 idle, else frames until the attack-mode order is sent
    int32_t AttackMode = 0;  // 0 normal attack, 1 sniping, 3 stop attacking
};

// Bytes of KeyFlags::keys.
enum FixedKey { kKeyF = 0, kKeyP = 1, kKeyF1 = 2, kKeyTab = 14, kKeyCtrlQ = 15 };

enum MemberMoveOrder : int32_t { kMoveFormation = 0, kMoveRoute = 1, kMoveStop = 2 };
enum MemberAttackMode : int32_t { kModeNormal = 0, kModeSniping = 1, kModeHoldFire = 3 };
enum TargetSelection : int32_t { kSelectNextEnemy = 2, kSelectNextFriend = 3, kSelectNearestEnemy = 4 };

class CPlayerController : public CUnitController {
public:
    static constexpr int32_t kOrderDelay = 60;
    static constexpr float kWaypointReach = 3.0f;

    explicit CPlayerController(CBattleWorld* world);

    // Route, target, scan and radar orders, delayed member orders, the default target, then
    // the control block to the unit.
    bool Update() override;
    bool HandleOrder(const CMessage& order) override;

    // Builds the control block and runs the player's battle keys.
    bool SetInput(const ActionState& actions);
    // Quick orders for the other members of the squad.
    bool SetToggles(const KeyFlags& keys);

    void SetConsole(ConsoleSystem* console) { Console = console; }
    void SetMapMode(MapMode* mapMode) { m_mapMode = mapMode; }
    // The map mode sent a route (1) or a stop (2) to a member; the delay is left alone.
    void SetMoveOrder(int32_t slot, int32_t order);
    // The member records as the map mode and the console read them (null slot: 0).
    int32_t GetMemberOrder(int32_t slot) const;
    void SetMemberOrder(int32_t slot, int32_t order) { SetMoveOrder(slot, order); }
    int32_t GetMemberAttackMode(int32_t slot) const;
    void SetMemberAttackMode(int32_t slot, int32_t mode);
    const PendingMemberOrder* GetPendingOrder(int32_t slot) const;

    const ControlBlock& GetControl() const { return Control; }
    int32_t GetRouteCount() const { return RouteCount; }
    const RoutePoint* GetRoute() const { return Route; }
    CUnit* GetAttackTarget() const { return AttackTarget; }
    CUnit* GetScanTarget() const { return ScanTarget; }
    int32_t GetRadarOrder() const { return RadarOrder; }

    // Picks the unit's target among the contacts known to the squad.
    void SelectTarget(int32_t mode);

private:
    void ClearOrders();
    void RunBattleKeys(const ActionState& actions);
    void CycleFormation(const int32_t others[3]);
    void OrderAgainstTarget(int32_t slot);
    void ToggleMoveOrder(int32_t slot);
    void ToggleAttackMode(int32_t slot);
    void SendToMember(int32_t slot, int32_t code, int32_t param, int32_t issuer);
    void SendDelayedOrders(int32_t slot);

    void TrackRoute();
    void TrackTargets();
    void TrackRadarOrder();
    void TakeRoute(const CMessage& order);
    void ShowRadioChain(int32_t first);
    CUnit* UnitOfIndex(int32_t index) const;
    bool MemberHasUnit(int32_t slot) const;
    bool IsCandidate(const struct UnitContact& entry) const;
    bool IsEnemy(const CUnit* other) const;

    // Console and map mode parts, each a no-op when that part is not attached.
    void SetOrderLine(int32_t line, const char* text);
    void AchieveOrderLine(int32_t line);
    void ShowMarker(const CVector3& point);
    void HideMarker();
    void ClearOwnRoute();
    int32_t OwnSlot() const;

    ControlBlock Control;
    PendingMemberOrder MemberOrders[4];
    int32_t RouteCount = 0;
    RoutePoint Route[kRoutePoints];
    CUnit* AttackTarget = nullptr;
    CUnit* ScanTarget = nullptr;
    int32_t RadarOrder = -1;
    ConsoleSystem* Console = nullptr;
    MapMode* m_mapMode = nullptr;
};

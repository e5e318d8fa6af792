#pragma once
// Base of every unit on the battle map. Holds the shared state that controllers, squads
// and the battle world read; the unit classes implement the operations.
#include <cstdint>

#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"
#include "game/battle/ControlBlock.h"
#include "game/units/UnitContact.h"

class CSquad;
class CSquadMember;
class CWeapon;

// The unit's copy of its unit-list values.
struct UnitSpec {
    char Name[64]{};
    float Weight = 0.0f;
    float RadarRange = 0.0f;
    float SensorRange = 0.0f;
    float SensorAngle = 0.0f;
    float Gravity = 0.0f;
    int32_t MaxDurability = 0;
    int32_t Armour[5]{};
    float ForwardSpeed = 0.0f;
    float ReverseSpeed = 0.0f;
    float DriveForce = 0.0f;
    int32_t BodyTurnSpeed = 0;
    int32_t WaistTurnSpeed = 0;
    int32_t Decoy = 0;
    int32_t Smoke = 0;
    int32_t Concealment = 0;
    int32_t Load = 0;
    int32_t SlotMode[11]{};
};

enum UnitType : int32_t { kUnitPowerLoader = 0 };

class CUnit : public CRefObject {
public:
    // The unit's step of one frame; run for every unit, destroyed or not.
    virtual bool Update() = 0;
    // Copies the block into Control.
    virtual bool SetControl(const ControlBlock* control) = 0;
    virtual void SetVisible(bool visible) = 0;
    // The next slot after the selected one that holds a weapon, or -1.
    virtual int32_t NextWeapon() = 0;
    // PrevTarget = Target; Target = unit.
    virtual bool SetTarget(CUnit* unit) = 0;

    int32_t GetCountry() const { return Country; }
    int32_t GetType() const { return Type; }
    int32_t GetReg() const { return Reg; }
    int32_t GetSide() const { return Side; }
    CSquad* GetSquad() const { return Squad; }
    CSquadMember* GetMember() const { return Member; }
    UnitContact* GetContacts() { return Contacts; }
    const UnitContact* GetContacts() const { return Contacts; }
    const UnitSpec* GetParam() const { return &Spec; }
    CUnit* GetTarget() const { return Target; }
    const ControlBlock& GetControl() const { return Control; }
    // Null for an empty slot or a slot outside 0-10.
    CWeapon* GetWeapon(int32_t slot) const { return slot >= 0 && slot < kWeaponSlots ? Weapons[slot] : nullptr; }
    int32_t GetSelectedWeapon() const { return SelectedWeapon; }
    bool IsAlive() const { return Alive != 0; }
    void SetAlive(bool alive) { Alive = alive ? 1 : 0; }
    const CVector3& GetPosition() const { return Position; }
    int32_t GetDurability() const { return Durability; }
    uint8_t GetRadarState() const { return RadarOn; }
    bool IsZoomed() const { return Zoomed != 0; }
    float GetZoomFactor() const { return ZoomFactor; }
    // While zoomed: ZoomFactor + delta, kept within 1 to 5.
    void AdjustZoom(float delta);

protected:
    int32_t Country = 0;
    int32_t Type = 0;
    int32_t Reg = 0;
    int32_t Side = 0;
    CSquad* Squad = nullptr;
    CSquadMember* Member = nullptr;
    UnitContact Contacts[kMaxUnits]{};
    UnitSpec Spec;
    CUnit* Target = nullptr;
    CUnit* PrevTarget = nullptr;
    ControlBlock Control;
    CWeapon* Weapons[kWeaponSlots]{};
    uint8_t Alive = 1;
    CVector3 Position;
    int32_t SelectedWeapon = -1;
    int32_t Durability = 0;
    uint8_t RadarOn = 0;
    uint8_t Zoomed = 0;
    float ZoomFactor = 1.0f;
};

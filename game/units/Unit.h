#pragma once
// Base of every unit on the battle map. Holds the state that controllers, squads, weapons and
// the battle world read; the unit classes implement the operations. Units are made only by
// UnitMgr, which fills the identity, the unit values (UnitSpec), the model and the sounds
// after construction.
#include <cstdint>
#include <span>

#include "engine/core/Matrix.h"
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"
#include "game/battle/ControlBlock.h"
#include "game/units/UnitContact.h"

class CBattleMap;
class CBullet;
class CCamera;
class CEffect;
class CFrame;
class CMesh;
class CModel;
class CSquad;
class CSquadMember;
class CWeapon;
class UnitMgr;

constexpr int kIncomingMissiles = 16;
constexpr int kWarningLamps = 7;
constexpr int kAttackedLamp = 6;
constexpr float kUnitGravity = 0.01f;

// Unit types: the sections of the unit list.
enum UnitType : int32_t {
    kUnitPowerLoader = 0,
    kUnitTank = 1,
    kUnitCaterpillar = 2,
    kUnitWheelVehicle = 3,
    kUnitTrackedCarrier = 4,
    kUnitTruck = 5,
    kUnitGunBattery = 6,
    kUnitMlrs = 8,
    kUnitTrain = 13,
    kUnitCargoPlane = 17,
    kUnitCombatHeri = 18,
    kUnitSubmarine = 23,
    kUnitMapObject = 24,
};

// The unit's copy of its unit-list values.
struct UnitSpec {
    char Name[64]{};
    float Weight = 0.0f;
    float RadarRange = 0.0f;
    float SensorRange = 0.0f;
    float SensorAngle = 0.0f;  // full opening angle, radians
    float Gravity = 0.0f;
    int32_t MaxDurability = 0;
    int32_t Armour[5]{};  // front, rear, side, top, bottom
    float ForwardSpeed = 0.0f;
    float ReverseSpeed = 0.0f;
    float DriveForce = 0.0f;
    int32_t BodyTurnSpeed = 0;
    int32_t WaistTurnSpeed = 0;
    int32_t Decoy = 0;
    int32_t Smoke = 0;
    int32_t Concealment = 0;
    int32_t Load = 0;
    int32_t SlotMode[kWeaponSlots]{};
};

// One missile flying near the unit in the current frame; rebuilt every frame by the
// projectile manager.
struct IncomingMissile {
    CBullet* Pool = nullptr;  // null for a free record
    CVector3 LocalDir;        // x lateral, y up, z forward
    float Distance = 0.0f;
    uint8_t InRange = 0;
    uint8_t AimedAtMe = 0;
};

class CUnit : public CRefObject {
public:
    CUnit() = default;
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;

    // Writes the class's defaults; called by the class's constructor.
    virtual bool Init() = 0;
    // Reads the frame-information file beside the model.
    virtual bool LoadFrameInfo(const char* path) = 0;
    // The unit's step of one frame; run for every unit, destroyed or not.
    virtual bool Update() = 0;
    // The unit's own model, then what it carries.
    virtual bool Draw() {
        DrawModel();
        DrawCarried();
        return true;
    }
    // The battle's quick drawing draws the models of every unit first and what they carry
    // (weapons and their rounds) after the battlefield.
    void DrawModel();
    virtual void DrawCarried() {}
    // Copies the block into Control.
    virtual bool SetControl(const ControlBlock* control) = 0;
    virtual void SetVisible(bool visible) = 0;
    // A hit of amount points at point from the projectile pool source (null: unknown).
    virtual bool Damage(int32_t amount, const CVector3* point, CBullet* source) = 0;
    // Pushes the unit out of buildings and map objects; false for classes that do not collide.
    virtual bool CollideMapObjects() = 0;
    virtual int32_t SetupViewCamera(CCamera* camera) = 0;
    virtual int32_t SetupZoomCamera(CCamera* camera) = 0;
    virtual bool SetWeapon(int32_t slot, CWeapon* weapon) = 0;
    // The next slot after the selected one that holds a weapon, or -1.
    virtual int32_t NextWeapon() = 0;
    // The world matrix whose third row is the aiming axis.
    virtual CMatrix* GetAimMatrix() = 0;
    // PrevTarget = Target; Target = unit.
    virtual bool SetTarget(CUnit* unit) = 0;

    const char* GetTypeName() const { return TypeName; }
    int32_t GetCountry() const { return Country; }
    int32_t GetType() const { return Type; }
    int32_t GetReg() const { return Reg; }
    int32_t GetSide() const { return Side; }
    CSquad* GetSquad() const { return Squad; }
    CSquadMember* GetMember() const { return Member; }
    void SetSquad(CSquad* squad, CSquadMember* member, int32_t side);
    UnitContact* GetContacts() { return Contacts; }
    const UnitContact* GetContacts() const { return Contacts; }
    // The first entry of the table that names the unit; null when none does.
    UnitContact* ContactOf(const CUnit* unit);
    const UnitContact* ContactOf(const CUnit* unit) const;
    // Whether the unit's squad knows the other unit (its entry says so).
    bool SquadKnows(const CUnit* unit) const;
    const UnitSpec* GetParam() const { return &Spec; }
    // Writable for the sensors that widen the unit's detection while they work.
    UnitSpec* GetParam() { return &Spec; }
    IncomingMissile* GetIncomingMissiles() { return IncomingMissiles; }
    CUnit* GetTarget() const { return Target; }
    CUnit* GetPrevTarget() const { return PrevTarget; }
    int32_t GetTargetLock() const { return TargetLock; }
    const ControlBlock& GetControl() const { return Control; }
    const ControlBlock& GetPrevControl() const { return PrevControl; }
    CModel* GetModel() const { return Model; }
    // Null for an empty slot or a slot outside 0-10.
    CWeapon* GetWeapon(int32_t slot) const { return ValidSlot(slot) ? Weapons[slot] : nullptr; }
    CFrame* GetWeaponFrame(int32_t slot) const { return ValidSlot(slot) ? WeaponFrames[slot] : nullptr; }
    CFrame* GetGripFrame(int32_t i) const { return i == 0 || i == 1 ? GripFrames[i] : nullptr; }
    CBattleMap* GetMap() const { return Map; }
    void SetMap(CBattleMap* map) { Map = map; }
    CEffect* GetKillEffect() const { return KillEffect; }
    int32_t GetSelectedWeapon() const { return SelectedWeapon; }
    bool IsAlive() const { return Alive != 0; }
    void SetAlive(bool alive) { Alive = alive ? 1 : 0; }
    const CVector3& GetPosition() const { return Position; }
    void SetPosition(const CVector3& position) { Position = position; }
    const CVector3& GetFront() const { return Front; }
    const CVector3& GetRight() const { return Right; }
    const CVector3& GetUp() const { return Up; }
    const CVector3& GetGroundNormal() const { return GroundNormal; }
    int32_t GetYaw() const { return Yaw; }
    int32_t GetYaw2() const { return Yaw2; }
    void SetYaw(int32_t yaw) { Yaw = yaw; }
    void SetYaw2(int32_t yaw) { Yaw2 = yaw; }
    // Puts the unit at the position and heading at once (a state from another machine), its
    // model with it: what the next step reads of the model (the axes it walks along, the centre
    // it collides with) is where the unit now stands, not where it stood.
    void MoveTo(const CVector3& position, int32_t yaw, int32_t yaw2);
    int32_t GetDurability() const { return Durability; }
    float GetLifeRatio() const { return LifeRatio; }
    // Durability = value; LifeRatio follows (0 when the maximum is not above 0).
    void SetDurability(int32_t value);
    uint8_t GetRadarState() const { return RadarOn; }
    void SetRadarState(uint8_t on) { RadarOn = on; }
    const uint8_t* GetWarnings() const { return Warnings; }
    void ClearWarning(int32_t lamp);
    bool IsZoomed() const { return Zoomed != 0; }
    float GetZoomFactor() const { return ZoomFactor; }
    // While zoomed: ZoomFactor + delta, kept within 1 to 5.
    void AdjustZoom(float delta);
    int32_t GetState() const { return State; }
    // The world-space centre of the model's bounds; the position without a model.
    CVector3 GetCenter() const;

protected:
    friend class UnitMgr;
    friend class ContactTables;

    static bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kWeaponSlots; }
    // The defaults every class writes first: type, side, -1 state, everything else zero.
    void InitBase(int32_t type, int32_t state = -1);
    // The UnitSpec defaults of the classes whose creators may copy no record values.
    void InitSpecDefaults();
    // LifeRatio from Durability and UnitSpec::MaxDurability.
    void UpdateLifeRatio();
    // The hit that every class shares. keepAlive: the unit's own update clears Alive later
    // and no attacker mark is made.
    bool ApplyDamage(int32_t amount, CBullet* source, bool keepAlive);
    // Reads a frame-information file: version 1, the class's own values, then the 11 mount
    // frames; bytes after them are not read. A file that ends early sets what it holds: the
    // class values past its end keep what the caller put in, the mount frames past it are
    // none. False (and nothing changed) for a missing file or one without version 1.
    bool ReadFrameInfo(const char* path, std::span<int32_t> classValues);
    // What a frame-information file that ends early leaves in the class values: the animation
    // ranges as they are, -1 (no frame) for the rest.
    static void PresetFrameInfo(std::span<int32_t> values, std::span<const int32_t> animStart,
                                std::span<const int32_t> animEnd);
    // Model frame at a 0-based position of the frame list; null for -1 or outside.
    CFrame* FrameAt(int32_t position) const;
    // Chase camera: behind the frame (null: the model's first frame), eyeHeight above the model.
    int32_t SetupChaseCamera(CCamera* camera, float eyeHeight, const CFrame* behind = nullptr) const;
    // Model draw flags for every frame.
    void ShowModel(bool visible);
    // Front, Right and Up from the model's matrix, after the model was placed.
    void TakeModelAxes();

    char TypeName[64]{};
    int32_t Country = 0;
    int32_t Type = 0;
    int32_t Reg = 0;
    int32_t Side = 0;
    CSquad* Squad = nullptr;
    CSquadMember* Member = nullptr;
    UnitContact Contacts[kMaxUnits]{};
    IncomingMissile IncomingMissiles[kIncomingMissiles]{};
    UnitSpec Spec;
    CUnit* Target = nullptr;
    CUnit* PrevTarget = nullptr;
    int32_t TargetLock = 0;
    ControlBlock PrevControl;
    ControlBlock Control;
    CModel* Model = nullptr;
    CWeapon* Weapons[kWeaponSlots]{};
    CFrame* WeaponFrames[kWeaponSlots]{};
    CFrame* GripFrames[2]{};
    CMesh* GripFrameData[2]{};
    CBattleMap* Map = nullptr;
    CEffect* KillEffect = nullptr;
    uint8_t Alive = 1;
    CVector3 Position;
    CVector3 PrevPosition;
    CVector3 Motion;
    CVector3 Front;
    CVector3 Right;
    CVector3 Up;
    CVector3 GroundNormal;
    int32_t Yaw = 0;
    int32_t Yaw2 = 0;
    int32_t YawDelta = 0;
    float VerticalSpeed = 0.0f;
    float Speed = 0.0f;
    float PrevSpeed = 0.0f;
    int32_t SelectedWeapon = -1;
    int32_t Durability = 0;
    float LifeRatio = 0.0f;
    uint8_t RadarOn = 0;
    uint8_t Warnings[kWarningLamps]{};
    uint8_t OnGround = 0;
    uint8_t Zoomed = 0;
    float ZoomFactor = 1.0f;
    int32_t State = -1;
};

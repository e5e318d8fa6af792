#pragma once
// A weapon a unit carries in one of its slots. The weapon manager makes one per equipped slot
// from the weapon list; the unit selects it, pulls and releases its trigger, and steps and
// draws it every frame. This base keeps what every weapon shares: the parameters, the model
// with its frames, the pools, the ammunition and the trigger, with the shared trigger, fire
// step and line-of-fire check that the firing classes use.
#include <atomic>
#include <cstdint>

#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"

class CBullet;
class CCartridge;
class CFrame;
class CMesh;
class CModel;
class CSoundEffect;
class CUnit;
class CY3DVisualContext;

// Weapon type codes: the weapon list's sections within a country.
enum WeaponType : int32_t {
    kWeaponAssaultRifle = 0,
    kWeaponSubMachineGun = 1,
    kWeaponGrenadeLauncher = 2,
    kWeaponHandSensor = 3,
    kWeaponSniperRifle = 4,
    kWeaponHandCannon = 5,
    kWeaponShoulderCannon = 6,
    kWeaponShoulderMissile = 7,
    kWeaponShoulderRocket = 8,
    kWeaponShoulderMachineGun = 9,
    kWeaponShoulderGrenade = 10,
    kWeaponProbe = 11,
    kWeaponPassiveSensor = 12,
    kWeaponMultiSensor = 13,
    kWeaponHandGrenade = 14,
    kWeaponSpareMagazine = 15,
    kWeaponTankCannon = 16,
    kWeaponBodyCannon = 17,
    kWeaponHowitzer = 18,
    kWeaponBodyMachineGun = 19,
    kWeaponAutoCannon = 20,
    kWeaponBodyMissile = 21,
    kWeaponBodyRocket = 22,
    kWeaponBallisticMissile = 23,
    kWeaponTypeCount = 24,
};

// The raise state a unit gives its weapon.
enum WeaponReady : int32_t {
    kWeaponStowed = 0,
    kWeaponRaising = 2,
    kWeaponRaised = 4,
};

// How a weapon aims: along its muzzle, or at the owner's target.
enum WeaponAimMode : int32_t {
    kAimMuzzle = 0,
    kAimTarget = 3,
};

constexpr int kWeaponFrames = 8;     // frame 0 is the muzzle
constexpr int kEjectionFrames = 2;   // left-side port, right-side port
constexpr int32_t kNoMountSlot = -1;  // vehicle-body weapons
constexpr int32_t kRightHandSlot = 1;
constexpr int32_t kLeftShoulderSlot = 2;
constexpr int32_t kRightShoulderSlot = 3;

// The weapon's parameters, copied from its list record.
struct WeaponParam {
    char Name[64]{};
    float Weight = 0.0f;
    int32_t ShotsPerPull = 0;
    int32_t Capacity = 0;      // projectiles in flight at once; sizes the pools
    int32_t FireInterval = 0;  // frames between shots
    float MuzzleVelocity = 0.0f;
    float Range = 0.0f;
    int32_t AttackPower = 0;  // the record's attack times the power factor
    int32_t BulletType = -1;
    int32_t BulletNumber = 0;
    int32_t Magazine = 0;  // rounds loaded by Reload
    uint32_t SensorCorrection = 0;
    uint32_t RadarCorrection = 0;
};

class CWeapon : public CRefObject {
public:
    explicit CWeapon(CY3DVisualContext* visual = nullptr);
    // A weapon of the type and record with nothing else set.
    CWeapon(int32_t type, int32_t reg);
    ~CWeapon() override;
    CWeapon(const CWeapon&) = delete;
    CWeapon& operator=(const CWeapon&) = delete;

    // Reads the frame-information file (the model's path with the extension "PRM"): version
    // 1, then eight frame positions and two ejection-port positions, -1 for none; bytes after
    // them are not read. A file that ends early sets the frames it holds and the others are
    // none. False, with every frame none, for a missing or other-version file.
    virtual bool LoadFrameInfo(const char* path);
    // Full magazine, the class's aim mode, firing, ready and class state cleared.
    virtual void Reload();
    // One frame; the unit calls it for every slot, alive or destroyed.
    virtual bool Update() { return true; }
    // The model, then the projectile and cartridge pools.
    virtual bool Draw();
    // Called every frame the fire input is held. False for a new pull of an empty weapon.
    virtual bool PullTrigger() { return true; }
    virtual bool ReleaseTrigger();
    // False when a squad mate's box lies on the line from the muzzle to the end of the range.
    virtual bool CheckLineOfFire();
    // A WeaponReady value, set by the unit.
    virtual void SetReady(int32_t ready) { m_ready = ready; }
    // The class's shot logic of one frame, run by its own Update.
    virtual void FireStep() {}

    int32_t GetType() const { return m_type; }
    int32_t GetReg() const { return m_reg; }
    int32_t GetCountry() const { return m_country; }
    void SetKey(int32_t country, int32_t type, int32_t reg);
    // The unit slot the weapon was built for (0 LH ... 5 RP), -1 for vehicle-body weapons.
    int32_t GetMountSlot() const { return m_mountSlot; }
    void SetMountSlot(int32_t slot) { m_mountSlot = slot; }
    float GetPowerFactor() const { return m_powerFactor; }
    void SetPowerFactor(float factor) { m_powerFactor = factor; }

    // Ammunition may be written by the network while the battle runs.
    uint32_t GetAmmo() const { return m_ammo.load(std::memory_order_relaxed); }
    void SetAmmo(uint32_t ammo) { m_ammo.store(ammo, std::memory_order_relaxed); }
    // Adds the rounds of a spare magazine fed into the weapon.
    void Feed(uint32_t rounds);
    bool IsFiring() const { return m_firing != 0; }
    int32_t GetAimMode() const { return m_aimMode; }
    int32_t GetReady() const { return m_ready; }
    bool IsTriggerHeld() const { return m_triggerHeld != 0; }

    CUnit* GetOwner() const { return m_owner; }
    void SetOwner(CUnit* owner) { m_owner = owner; }
    // The owner's frame for the weapon's slot; the model follows it.
    void SetMountFrame(CFrame* frame) { m_mountFrame = frame; }
    CFrame* GetMountFrame() const { return m_mountFrame; }

    const WeaponParam& GetData() const { return m_param; }
    WeaponParam& GetData() { return m_param; }
    void SetData(const WeaponParam& param) { m_param = param; }
    // Changes the attack power after creation; the projectile pool deals it from then on.
    void SetAttackPower(int32_t power);
    // The point the reticle shows.
    const CVector3* GetAimPoint() const { return &m_aimPoint; }

    // The weapon takes over the one reference of each object it is given.
    CModel* GetModel() const { return m_model; }
    void SetModel(CModel* model);
    CModel* GetMountModel() const { return m_mountModel; }
    void SetMountModel(CModel* model);
    CBullet* GetBulletPool() const { return m_bulletPool; }
    void SetBulletPool(CBullet* pool);
    CCartridge* GetCartridgePool() const { return m_cartridgePool; }
    void SetCartridgePool(CCartridge* pool);

    // Frame i of the frame-information file (0 the muzzle), null when none or out of range.
    CFrame* GetFrame(int32_t index) const;
    // Ejection port 0 (left side) or 1 (right side), null when none.
    CFrame* GetEjectionFrame(int32_t index) const;
    int32_t GetMuzzleCount() const { return m_muzzleCount; }
    void SetMuzzleCount(int32_t count) { m_muzzleCount = count; }
    // The first mesh of the mounting bracket, which a power loader shows on its grip frame.
    CMesh* GetShoulderMountMesh() const;

protected:
    // Standard parts shared by the firing classes.
    // The standard trigger: firing once there are rounds or the trigger is held; an empty
    // weapon's new pull plays the click (when given) and fails.
    bool StandardPull(CSoundEffect* click);
    // The model on the mount frame, its animation and matrices advanced.
    void PlaceModel();
    // One frame of the projectile pool, then of the cartridge pool, each when present.
    void UpdatePools();
    // Aim point = muzzle position + muzzle forward x (range x factor).
    void UpdateAimPoint(float rangeFactor);
    // Frames since the last shot go up, capped at the fire interval, which ends firing.
    void CountShotFrame(int32_t& shotCounter);
    // Reads the frame-information file; without ejectionPorts the two port positions are left
    // unread and both ports stay none.
    bool ReadFrameInfo(const char* path, bool ejectionPorts);
    // The cartridge pool throws a case: from the right-side port when the weapon sits in
    // rightPortSlot and that port exists, else from the left-side port.
    void EjectCase(int32_t rightPortSlot = kRightHandSlot);
    // Plays the sound once at the sound model's position on any free channel; the channel,
    // -1 when nothing plays (no sound or no model).
    int32_t PlayAtModel(CSoundEffect* sound) const;
    // The model whose position the weapon's sounds take: its own.
    virtual const CModel* SoundModel() const { return m_model; }
    // Releases and nulls one owned object.
    template <class T>
    static void Drop(T*& object);
    // Releases the object held and keeps the one reference of the new one.
    template <class T>
    static void Replace(T*& held, T* object) {
        Drop(held);
        held = object;
    }

    WeaponParam m_param;
    int32_t m_type = 0;
    int32_t m_reg = 0;
    int32_t m_country = 0;
    int32_t m_mountSlot = kNoMountSlot;
    CModel* m_model = nullptr;
    CUnit* m_owner = nullptr;
    int32_t m_muzzleCount = 0;
    CFrame* m_mountFrame = nullptr;
    CFrame* m_frames[kWeaponFrames]{};
    CFrame* m_ejectionFrames[kEjectionFrames]{};
    float m_powerFactor = 1.0f;
    CBullet* m_bulletPool = nullptr;
    CCartridge* m_cartridgePool = nullptr;
    CModel* m_mountModel = nullptr;
    CVector3 m_aimPoint;
    std::atomic<uint32_t> m_ammo{0};
    int32_t m_aimMode = kAimMuzzle;
    int32_t m_firing = 0;
    int32_t m_ready = kWeaponStowed;
    int32_t m_classState[3]{};
    uint8_t m_triggerHeld = 0;
    CY3DVisualContext* m_visual = nullptr;
};

template <class T>
void CWeapon::Drop(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

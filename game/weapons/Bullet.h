#pragma once
// A weapon's projectile pool: a fixed number of entries, made with the weapon, fired by it,
// flown and drawn by it, and hit-tested by the bullet manager once per frame. An ended entry
// is free for a later shot; nothing is allocated while a battle runs. Made by
// BulletMgr::CreateBullet; the weapon holds the one reference and the manager's list links it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"
#include "game/weapons/FlightBounds.h"
#include "game/weapons/PoolCost.h"

class BulletMgr;
class CBattleMap;
class CBuildingObject;
class CFrame;
class CUnit;
class CWeapon;
class CY3DVisualContext;
struct BulletRecord;

// Bullet types: the sections of the bullet list.
enum BulletType : int32_t {
    kBulletRifle = 0,
    kBulletCannon = 1,
    kBulletGrenade = 2,
    kBulletMissile = 3,
    kBulletRocket = 4,
    kBulletProbe = 5,
    kBulletTypeCount = 6,
};

// The request a weapon's creator hands to BulletMgr::CreateBullet.
struct BulletSetup {
    int32_t Type = 0;        // bullet type 0-5
    int32_t Number = 0;      // record within the type's section
    int32_t EntryCount = 0;  // projectiles the pool can have at once
    int32_t Damage = 0;
    float Speed = 0.0f;  // world units per frame
    float Range = 0.0f;  // world units; a probe's detection radius
    CWeapon* Weapon = nullptr;
};

enum ProjectileState : int32_t {
    kProjectileFree = 0,
    kProjectileFlying = 3,
    kProjectilePlaced = 6,     // probes on the ground
    kProjectileFinishing = 7,  // ended; waits for its impact effect and trail
};

// One projectile of a pool. Matrix rows 1-3 are its right, up and forward axes, row 4 its
// position. The words after State are used by the pool classes as they need them.
struct ProjectileEntry {
    CMatrix Matrix;
    int32_t State = kProjectileFree;
    float Distance = 0.0f;            // flown so far
    float ListenerDistance = -1.0f;   // squared, at the last near-miss check; -1 none yet
    uint8_t WhizDone = 0;
    CUnit* Target = nullptr;
    float FallSpeed = 0.0f;  // negative: down
};

// What an entry's record and its previous and current positions take in every pool.
constexpr size_t kProjectileEntryBytes = sizeof(ProjectileEntry) + 2 * sizeof(CVector3);

// Whether a projectile or a case landing on the ground under (x, z) makes its landing sound:
// ground kinds 0-4 and 7 do; the other kinds and points off the cell grid are silent.
bool HasLandingSound(const CBattleMap& map, float x, float z);

// Whether the unbounded ray meets one of the object's collision faces. Faces naming a vertex
// the collision data does not have are skipped.
bool RayHitsObject(const CBuildingObject& object, const CVector3& origin, const CVector3& direction);

// A unit as the hit tests see it: its model's box, centre and radius.
struct UnitTarget {
    CUnit* Unit = nullptr;
    BoxVolume Box{};
    CVector3 Centre;
    float Radius = 0.0f;
};

// The unit's target; false (target untouched) for a unit without a model, which cannot be hit.
bool TakeUnitTarget(CUnit* unit, UnitTarget* target);

class CBullet : public CRefObject {
public:
    // The weapon may also come later with Configure.
    CBullet(int32_t type, CY3DVisualContext* context, CWeapon* weapon = nullptr)
        : m_type(type), m_weapon(weapon), m_context(context) {}

    // Called once by the creator when the pool is complete.
    virtual bool Init() = 0;
    // Launches one entry from the muzzle frame's world matrix toward the target (may be null);
    // false when no entry is free.
    virtual bool Fire(CFrame* muzzle, CUnit* target) = 0;
    // One frame of flight of every flying entry.
    virtual bool Update() = 0;
    virtual bool Draw() = 0;
    // Every flying entry whose last step starts or ends inside the unit's box hits it; damages
    // it only when damage is non-zero. True when any entry hit.
    virtual bool HitTestUnit(CUnit* unit, uint8_t damage) = 0;
    // Every flying entry whose last step runs right through target boxes, both its ends outside
    // them, hits the first of them along the step, where it meets it; true when any entry hit.
    // Nothing for pools whose entries never hit units.
    virtual bool HitTestPassing(const UnitTarget* targets, size_t count, uint8_t damage) { return false; }
    // Every flying entry against the ground and the map objects; true when any entry hit.
    virtual bool HitTestMap(CBattleMap* map) = 0;
    // Whizzes of projectiles passing the listener; nothing for most pools.
    virtual bool NearMissSound(const CVector3& listener) { return true; }

    // Missile pools: each flying entry takes the unit's first free incoming-missile record
    // (direction in the unit's axes, distance, whether in radar or sensor range, whether aimed
    // at it); none once the 16 are taken. An entry exactly at the unit's centre is recorded
    // with no direction. Nothing for a unit without a model.
    void MarkIncoming(CUnit* unit) const;

    // Copies the request and the record's name, trajectory and guidance (record may be null)
    // and sizes the position and entry arrays; every entry free with an identity matrix.
    void Configure(const BulletSetup& setup, const BulletRecord* record);

    int32_t GetType() const { return m_type; }
    int32_t GetNumber() const { return m_number; }
    const char* GetName() const { return m_name; }
    int32_t GetTrajectory() const { return m_trajectory; }
    int32_t GetGuidance() const { return m_guidance; }
    uint32_t GetEntryCount() const { return m_entryCount; }
    // What the pool's entries were counted at against its manager's budget (PoolCost.h).
    size_t GetCountedBytes() const { return m_countedBytes; }
    void SetCountedBytes(size_t bytes) { m_countedBytes = bytes; }
    int32_t GetActiveCount() const { return m_activeCount; }
    int32_t GetDamage() const { return m_damage; }
    void SetDamage(int32_t damage) { m_damage = damage; }
    float GetSpeed() const { return m_speed; }
    float GetRange() const { return m_range; }
    // The weapon that owns the pool; its owner is the firing unit.
    CWeapon* GetWeapon() const { return m_weapon; }
    // The firing unit, or null.
    CUnit* GetShooter() const;
    // Null for an index outside the pool.
    const ProjectileEntry* GetEntry(int32_t index) const;
    // The box around the previous and current positions of every flying entry; empty when
    // none flies.
    FlightBounds GetFlightBounds() const;
    const CVector3& GetPreviousPosition(int32_t index) const { return m_previous[size_t(index)]; }
    const CVector3& GetCurrentPosition(int32_t index) const { return m_current[size_t(index)]; }

protected:
    // Launch steps every class shares: the first free entry takes the muzzle's world matrix
    // and flies. Returns its index, or -1 when the pool is full or there is no muzzle.
    int32_t LaunchEntry(CFrame* muzzle, CUnit* target);
    // One straight step of a flying entry along its forward axis.
    void StepEntry(int32_t index);
    // The unit test every flying entry goes through: an entry whose last step, from its previous
    // to its current position, has an end inside the unit's box hits it (OnUnitHit without a
    // point). False for a unit without a model.
    bool TestUnitEntries(CUnit* unit, uint8_t damage);
    // An entry whose last step passes right through target boxes hits the first along the step
    // (OnUnitHit at the point where it meets that box).
    bool TestPassingEntries(const UnitTarget* targets, size_t count, uint8_t damage);
    // The ground and map-object test of every flying entry (OnGroundHit, OnObjectHit). After
    // the first hit of a call the later entries are tested against the ground only.
    bool TestMapEntries(CBattleMap* map);
    // Where the entry is for the units' missile records: its position, or its model's centre.
    virtual CVector3 GetEntryCentre(int32_t index) const { return m_current[size_t(index)]; }
    // through: where a step that passed right through the unit met its box; null for a step
    // that ends (or starts) inside it, which strikes where the pool's class says.
    virtual void OnUnitHit(int32_t index, CUnit* unit, uint8_t damage, const CVector3* through) {}
    virtual void OnGroundHit(int32_t index, CBattleMap* map, const CVector3& point) {}
    virtual void OnObjectHit(int32_t index, CBuildingObject* object) {}

    int32_t m_type;
    int32_t m_number = 0;
    char m_name[64] = {};
    int32_t m_trajectory = 0;
    int32_t m_guidance = 0;
    uint32_t m_entryCount = 0;
    int32_t m_damage = 0;
    float m_speed = 0.0f;
    float m_range = 0.0f;
    CWeapon* m_weapon = nullptr;
    CY3DVisualContext* m_context;
    int32_t m_activeCount = 0;
    size_t m_countedBytes = 0;
    std::vector<CVector3> m_previous;
    std::vector<CVector3> m_current;
    std::vector<ProjectileEntry> m_entries;
};


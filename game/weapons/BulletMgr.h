#pragma once
// The projectile side of a battle: makes every weapon's projectile pool from the bullet list
// and links it in its list (the weapon holds the reference), and once per frame hit-tests every
// pool against the units and the map and rebuilds the units' incoming-missile records. It also
// deals blast damage. On a network client the damage flag is off: projectiles still fly and
// hit, but the host decides the damage to units.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/RefList.h"
#include "game/weapons/Bullet.h"

class CBattleWorld;
class CBulletData;
class CModelBullet;
class CSoundEffect;
class CUnit;
class CVector3;
class CY3DVisualContext;
class EffectMgr;
class SoundEffectMgr;
struct BulletRecord;

class BulletMgr : public CRefList {
public:
    static constexpr int32_t kWeaponSoundCategory = 2;

    // Takes the world's visual context, sound-effect and effect managers (which may be null)
    // and loads the bullet list; with a list that failed to load every pool request yields
    // null. The damage flag starts on.
    explicit BulletMgr(CBattleWorld* world);
    BulletMgr(const BulletMgr&) = delete;
    BulletMgr& operator=(const BulletMgr&) = delete;
    // Releases the pools still linked.
    ~BulletMgr();

    // A new pool of the setup's type with the caller holding its one reference; null for a
    // type outside 0-5, a record the list does not have, or a pool that cannot be made of the
    // setup's entries within the room left (then WasTooLarge answers true until the next request).
    CBullet* CreateBullet(const BulletSetup& setup);
    bool WasTooLarge() const { return m_tooLarge; }
    // The bytes the battle's projectile and cartridge pools held at once may be counted at
    // (kPoolBudgetBytes unless set), and what of it the pools held now leave.
    void SetPoolBudget(size_t bytes) { m_poolBudget = bytes; }
    size_t GetPoolRoom() const;
    // Once per battle frame, after the contact update: near-miss whizzes, every pool against
    // every live unit other than its shooter, every pool against the map, then the incoming-
    // missile records of every live unit.
    void CheckHits();
    // With the damage flag on: Damage(damage, point, source) on every live unit within radius
    // of the point, the full amount at any distance inside it.
    void BlastDamage(const CVector3& point, int32_t damage, float radius, CBullet* source);
    void SetDamageFlag(bool on) { m_damageFlag = on ? 1 : 0; }
    uint8_t GetDamageFlag() const { return m_damageFlag; }

    const CBulletData* GetBulletData() const { return m_bulletData.get(); }
    const std::string& GetBulletFolder() const { return m_bulletFolder; }
    CY3DVisualContext* GetVisualContext() const { return m_visual; }
    SoundEffectMgr* GetSoundEffectMgr() const { return m_sounds; }
    EffectMgr* GetEffectMgr() const { return m_effects; }

private:
    CBullet* CreateRifleBullet(const BulletSetup& setup);
    CBullet* CreateCannonBullet(const BulletSetup& setup);
    CBullet* CreateGrenade(const BulletSetup& setup);
    CBullet* CreateMissileBullet(const BulletSetup& setup);
    CBullet* CreateRocketBullet(const BulletSetup& setup);
    CBullet* CreateProveBullet(const BulletSetup& setup);
    // The list record the setup names, after the creator's trace line; null when there is none.
    const BulletRecord* FindRecord(const BulletSetup& setup, const char* creator) const;
    // A weapon sound (sound category 2) of the number; null for a number below 0 or none made.
    CSoundEffect* CreateSound(int32_t number);
    // Init, link last, hand over.
    CBullet* Adopt(CBullet* pool);
    // Configures a shell, grenade, missile or rocket pool and builds its entries' models,
    // trails, impacts and sounds; null, the pool released, when its entries cannot be made.
    CBullet* BuildModelPool(CModelBullet* pool, const BulletSetup& setup, const BulletRecord& record, bool groundSound);
    // Logs that a pool of the setup's entries cannot be made and remembers it; the pool, when
    // given, is released; null.
    CBullet* RefuseTooLarge(const BulletSetup& setup, CBullet* pool);
    void ListenForWhizzes();
    void HitTestUnits();
    void HitTestMap();
    void RebuildIncomingMissiles();

    std::string m_bulletFolder;  // the program folder followed by "\Data\Bullet\"
    CY3DVisualContext* m_visual;
    SoundEffectMgr* m_sounds;
    CBattleWorld* m_world;
    EffectMgr* m_effects;
    std::unique_ptr<CBulletData> m_bulletData;
    uint8_t m_damageFlag = 1;
    bool m_tooLarge = false;  // the last request asked for more than its pool can be
    size_t m_poolBudget = kPoolBudgetBytes;
    struct UnitReach {
        UnitTarget target;
        FlightBounds reach;  // where its box can take a hit
    };
    struct PoolFlight {
        CBullet* pool;
        FlightBounds bounds;  // around its flying entries' last steps
    };
    std::vector<PoolFlight> m_flights;      // pools with entries in flight, in list order, during the unit hit tests
    std::vector<UnitReach> m_units;         // the units with a model that had their turn, in list order
    std::vector<UnitTarget> m_poolTargets;  // those one pool's flights may reach, its shooter aside
    std::vector<CBullet*> m_missilePools;  // missile pools in list order, while the incoming records are rebuilt
};

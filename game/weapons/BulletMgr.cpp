/*
 * Makes projectile pools on request and settles, once per frame, what their entries have hit.
 * CreateBullet picks the maker for the type, and Adopt links the finished pool into the list that
 * CheckHits then walks. Pools report their own hits; this class decides which pools meet which
 * units and in what order. CheckHits reads the last step of each flying entry, so the pools must
 * have flown before it runs.
 */
#include "game/weapons/BulletMgr.h"

#include <algorithm>

#include "engine/core/DebugLog.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Model.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleWorld.h"
#include "game/data/BulletData.h"
#include "game/units/Unit.h"
#include "game/units/UnitMgr.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/weapons/CartridgeMgr.h"
#include "game/weapons/ProveBullet.h"
#include "game/weapons/RifleBullet.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"

namespace {

// The next link is read after the call, so the callback must not unlink or free the pool it is
// given. The cast relies on the list holding nothing but CBullet objects.
template <class F>
void ForEachPool(const CRefList& pools, F&& f) {
    for (CRefObject* o = pools.GetHead(); o; o = o->GetNext()) {
        f(static_cast<CBullet*>(o));
    }
}

template <class F>
void ForEachLiveUnit(CBattleWorld* world, F&& f) {
    UnitMgr* units = world ? world->GetUnitMgr() : nullptr;
    if (!units) {
        return;
    }
    for (CRefObject* o = units->GetUnitList().GetHead(); o; o = o->GetNext()) {
        auto* unit = static_cast<CUnit*>(o);
        // Asked when the walk reaches the unit, so one wrecked by an earlier callback of the same
        // walk is skipped.
        if (unit->IsAlive()) {
            f(unit);
        }
    }
}

}  // namespace

BulletMgr::BulletMgr(CBattleWorld* world)
    : m_bulletFolder(std::string(world->GetBaseDirectory()) + "\\Data\\Bullet\\"),
      m_visual(world->GetVisualContext()),
      m_sounds(world->GetSoundEffectMgr()),
      m_world(world),
      m_effects(world->GetEffectMgr()),
      m_bulletData(std::make_unique<CBulletData>()) {
    DebugPrint("\n============================================== %s", "Initialize BulletMgr");
    m_bulletData->Load((m_bulletFolder + SJIS("弾リスト.dat")).c_str());
}

BulletMgr::~BulletMgr() {
    DebugPrint("\n============================================== %s", "Release BulletMgr");
    ReleaseAllAndUnlink();
}

CBullet* BulletMgr::CreateBullet(const BulletSetup& setup) {
    // Cleared before the type is looked at, so a null for an unknown type or a missing record is
    // not mistaken for a size refusal.
    m_tooLarge = false;
    switch (setup.Type) {
        case kBulletRifle: return CreateRifleBullet(setup);
        case kBulletCannon: return CreateCannonBullet(setup);
        case kBulletGrenade: return CreateGrenade(setup);
        case kBulletMissile: return CreateMissileBullet(setup);
        case kBulletRocket: return CreateRocketBullet(setup);
        case kBulletProbe: return CreateProveBullet(setup);
        default: return nullptr;
    }
}

CBullet* BulletMgr::CreateRifleBullet(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateRifleBullet");
    if (!record) {
        return nullptr;
    }
    const uint32_t entries = setup.EntryCount > 0 ? uint32_t(setup.EntryCount) : 0;
    // Size is checked before anything is built, so a refusal here has no pool to release.
    if (entries > CRifleBullet::kMostEntries || !PoolFits(entries, CRifleBullet::kEntryBytes, GetPoolRoom())) {
        return RefuseTooLarge(setup, nullptr);
    }
    auto* pool = new CRifleBullet(m_visual);
    pool->Configure(setup, record);
    // GetPoolRoom adds up these counts over the linked pools, so this one must carry its own
    // before Adopt links it.
    pool->SetCountedBytes(size_t(entries) * CRifleBullet::kEntryBytes);
    if (!pool->CreateBuffers()) {
        pool->Release();
        return nullptr;
    }
    CSoundEffect* whiz[CRifleBullet::kWhizSounds];
    for (int32_t k = 0; k < CRifleBullet::kWhizSounds; ++k) {
        // The whiz sounds have consecutive numbers from the first; an entry is null where no sound
        // could be made.
        whiz[k] = CreateSound(CRifleBullet::kFirstWhizSound + k);
    }
    pool->SetSounds(CreateSound(record->ImpactSoundUnit), CreateSound(record->ImpactSoundGround), whiz);
    return Adopt(pool);
}

CBullet* BulletMgr::RefuseTooLarge(const BulletSetup& setup, CBullet* pool) {
    DebugPrint("BulletMgr::CreateBullet 同時表示可能弾数 エラー(%d)(%d)", setup.Type, setup.EntryCount);
    if (pool) pool->Release();
    m_tooLarge = true;
    return nullptr;
}

const BulletRecord* BulletMgr::FindRecord(const BulletSetup& setup, const char* creator) const {
    DebugPrint("○ %s Start", creator);
    return m_bulletData->GetData(ListKey{setup.Type, setup.Number});
}

CSoundEffect* BulletMgr::CreateSound(int32_t number) {
    if (!m_sounds || number < 0) {
        return nullptr;
    }
    return m_sounds->CreateSoundEffect(SoundKey{kWeaponSoundCategory, number, 0});
}

size_t BulletMgr::GetPoolRoom() const {
    const CartridgeMgr* cases = m_world ? m_world->GetCartridgeMgr() : nullptr;
    const size_t used = CountedPoolBytes<CBullet>(*this) + (cases ? cases->GetCountedBytes() : 0);
    // With a budget of 1000 and 1200 in use the room is 0; a plain subtraction would wrap to a
    // huge unsigned value.
    return used < m_poolBudget ? m_poolBudget - used : 0;
}

CBullet* BulletMgr::Adopt(CBullet* pool) {
    // Init runs before linking, so the list does not hold a pool that has yet to be initialised.
    pool->Init();
    AddTail(pool);
    return pool;
}

void BulletMgr::CheckHits() {
    // Listening comes before the hit tests, while rounds about to strike this frame still count as
    // flying. The missile records come last, so they show the entries as the hits left them.
    ListenForWhizzes();
    HitTestUnits();
    HitTestMap();
    ForEachPool(*this, [](CBullet* pool) {
        if (pool->GetType() == kBulletProbe) {
            static_cast<CProveBullet*>(pool)->Detect();
        }
    });
    RebuildIncomingMissiles();
}

void BulletMgr::ListenForWhizzes() {
    CameraMgr* cameras = m_visual ? m_visual->GetCameraMgr() : nullptr;
    CCamera* camera = cameras ? cameras->GetCamera() : nullptr;
    if (!camera) {
        return;  // no view, no listener
    }
    const CVector3 listener = *camera->GetPosition();
    ForEachPool(*this, [&](CBullet* pool) {
        if (pool->GetType() == kBulletRifle) {
            pool->NearMissSound(listener);
        }
    });
}

// The units take their turns in list order, each one that is alive when its turn comes: every
// pool but its own tests it, and a round whose step ends (or starts) inside its box hits it, a
// unit wrecked earlier in its own turn included. The rounds still flying then hit the first unit
// still alive whose box their step ran right through. Pools and units whose boxes lie apart
// cannot meet and are passed over.
void BulletMgr::HitTestUnits() {
    // Each pool's bounds are taken once, before any hit. Entries that end during the tests leave
    // them wider than needed, which costs a few extra tests but misses nothing.
    m_flights.clear();
    ForEachPool(*this, [this](CBullet* pool) {
        const FlightBounds bounds = pool->GetFlightBounds();
        if (!bounds.IsEmpty()) m_flights.push_back({pool, bounds});
    });
    m_units.clear();
    if (m_flights.empty()) {
        return;
    }
    ForEachLiveUnit(m_world, [this](CUnit* unit) {
        UnitReach unitReach;
        if (!TakeUnitTarget(unit, &unitReach.target)) {
            return;
        }
        unitReach.reach = FlightBounds::AroundVolume(unitReach.target.Box);
        // Stored before the unit's own tests, which may wreck it; that is why the second pass asks
        // about life again.
        m_units.push_back(unitReach);
        for (const PoolFlight& flight : m_flights) {
            // A pool without a shooter returns null here, which equals no unit, so it is tested
            // against all that its bounds may reach.
            if (flight.pool->GetShooter() != unit && unitReach.reach.MayMeet(flight.bounds)) {
                flight.pool->HitTestUnit(unit, m_damageFlag);
            }
        }
    });
    // This pass waits until the units have had their turns, so a round that ended its flight
    // inside a box is no longer there to strike another it crossed on the way.
    for (const PoolFlight& flight : m_flights) {
        const CUnit* shooter = flight.pool->GetShooter();
        m_poolTargets.clear();
        for (const UnitReach& unitReach : m_units) {
            const CUnit* unit = unitReach.target.Unit;
            if (unit != shooter && unit->IsAlive() && unitReach.reach.MayMeet(flight.bounds)) {
                m_poolTargets.push_back(unitReach.target);
            }
        }
        if (!m_poolTargets.empty()) {
            flight.pool->HitTestPassing(m_poolTargets.data(), m_poolTargets.size(), m_damageFlag);
        }
    }
}

void BulletMgr::HitTestMap() {
    CBattleMap* map = m_world ? m_world->GetMap() : nullptr;
    // The map may be null here and is passed on as it is; TestMapEntries answers false for it.
    ForEachPool(*this, [map](CBullet* pool) { pool->HitTestMap(map); });
}

void BulletMgr::RebuildIncomingMissiles() {
    m_missilePools.clear();
    ForEachPool(*this, [this](CBullet* pool) {
        if (pool->GetType() == kBulletMissile) m_missilePools.push_back(pool);
    });
    ForEachLiveUnit(m_world, [this](CUnit* unit) {
        IncomingMissile* records = unit->GetIncomingMissiles();
        // Blank records have a null Pool, the mark MarkIncoming looks for, so without this the
        // last frame's missiles would keep their places. Pools earlier in the list fill the
        // records first.
        std::fill(records, records + kIncomingMissiles, IncomingMissile{});
        for (CBullet* pool : m_missilePools) pool->MarkIncoming(unit);
    });
}

void BulletMgr::BlastDamage(const CVector3& point, int32_t damage, float radius, CBullet* source) {
    if (m_damageFlag == 0) {
        return;
    }
    ForEachLiveUnit(m_world, [&](CUnit* unit) {
        // Squared lengths avoid a square root, and the edge counts as inside: with radius 10, a
        // unit offset by (6, 0, 8) gives 100 against 100 and takes the full damage. The shooter's
        // own unit is not left out.
        if ((unit->GetPosition() - point).LengthSq() <= radius * radius) {
            unit->Damage(damage, &point, source);
        }
    });
}

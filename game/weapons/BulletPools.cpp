// The creators of the shell, grenade, missile, rocket and probe pools.
#include "game/battle/BattleWorld.h"
#include "game/data/BulletData.h"
#include "game/weapons/BulletMgr.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/MissileBullet.h"
#include "game/weapons/ModelBullet.h"
#include "game/weapons/ProveBullet.h"

namespace {

// Configures the new pool and builds its entries' models, trails, impacts and sounds.
template <class Pool>
Pool* BuildModelPool(BulletMgr& mgr, Pool* pool, const BulletSetup& setup, const BulletRecord& record,
                     bool groundSound) {
    pool->Configure(setup, &record);
    pool->Build(mgr, record, groundSound);
    return pool;
}

}  // namespace

CBullet* BulletMgr::CreateCannonBullet(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateCannonBullet");
    if (record == nullptr) {
        return nullptr;
    }
    return Adopt(BuildModelPool(*this, new CCannonBullet(m_visual), setup, *record, false));
}

CBullet* BulletMgr::CreateGrenade(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateGrenade");
    if (record == nullptr) {
        return nullptr;
    }
    return Adopt(BuildModelPool(*this, new CGrenade(m_visual, this), setup, *record, true));
}

CBullet* BulletMgr::CreateMissileBullet(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateMissileBullet");
    if (record == nullptr) {
        return nullptr;
    }
    return Adopt(BuildModelPool(*this, new CMissileBullet(m_visual), setup, *record, true));
}

CBullet* BulletMgr::CreateRocketBullet(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateRocketBullet");
    if (record == nullptr) {
        return nullptr;
    }
    return Adopt(BuildModelPool(*this, new CRocketBullet(m_visual), setup, *record, true));
}

CBullet* BulletMgr::CreateProveBullet(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateProveBullet");
    if (record == nullptr) {
        return nullptr;
    }
    auto* pool = new CProveBullet(m_visual);
    pool->Configure(setup, record);
    pool->Build((m_bulletFolder + record->FileName).c_str());
    Adopt(pool);
    pool->SetUnitMgr(m_world != nullptr ? m_world->GetUnitMgr() : nullptr);
    return pool;
}

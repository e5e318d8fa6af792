// The creators of the shell, grenade, missile, rocket and probe pools.
#include "game/battle/BattleWorld.h"
#include "game/data/BulletData.h"
#include "game/weapons/BulletMgr.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/MissileBullet.h"
#include "game/weapons/ModelBullet.h"
#include "game/weapons/ProveBullet.h"

namespace {

// The setup's entries, none for a count below 1.
uint32_t EntriesOf(const BulletSetup& setup) { return setup.EntryCount > 0 ? uint32_t(setup.EntryCount) : 0; }

}  // namespace

// Takes the new pool from the creator and passes it on to Adopt, or to RefuseTooLarge when it
// cannot be made. A failed Build is reported in the same way as a lack of room.
CBullet* BulletMgr::BuildModelPool(CModelBullet* pool, const BulletSetup& setup, const BulletRecord& record,
                                   bool groundSound) {
    // The bare entries are tested first, so a count that cannot fit is refused before Configure
    // and Build run. A count of -3 is tested as 0 entries.
    if (!PoolFits(EntriesOf(setup), CModelBullet::kEntryBytes, GetPoolRoom())) {
        return RefuseTooLarge(setup, pool);
    }
    pool->Configure(setup, &record);
    if (!pool->Build(*this, record, groundSound)) {
        return RefuseTooLarge(setup, pool);
    }
    return Adopt(pool);
}

CBullet* BulletMgr::CreateCannonBullet(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateCannonBullet");
    // The record is looked up before the pool is allocated, so this return has nothing to release.
    if (record == nullptr) {
        return nullptr;
    }
    // Of the four pools made through BuildModelPool, the shell's alone passes false for
    // groundSound.
    return BuildModelPool(new CCannonBullet(m_visual), setup, *record, false);
}

CBullet* BulletMgr::CreateGrenade(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateGrenade");
    if (record == nullptr) {
        return nullptr;
    }
    return BuildModelPool(new CGrenade(m_visual, this), setup, *record, true);
}

CBullet* BulletMgr::CreateMissileBullet(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateMissileBullet");
    if (record == nullptr) {
        return nullptr;
    }
    return BuildModelPool(new CMissileBullet(m_visual), setup, *record, true);
}

CBullet* BulletMgr::CreateRocketBullet(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateRocketBullet");
    if (record == nullptr) {
        return nullptr;
    }
    return BuildModelPool(new CRocketBullet(m_visual), setup, *record, true);
}

// Goes through the steps of BuildModelPool itself, because this pool's Build takes a file path and
// the room left instead of the manager and the record.
CBullet* BulletMgr::CreateProveBullet(const BulletSetup& setup) {
    const BulletRecord* record = FindRecord(setup, "CreateProveBullet");
    if (record == nullptr) {
        return nullptr;
    }
    auto* pool = new CProveBullet(m_visual);
    // The pool already exists at this point, so a refusal has to hand it to RefuseTooLarge.
    if (!PoolFits(EntriesOf(setup), CProveBullet::kEntryBytes, GetPoolRoom())) {
        return RefuseTooLarge(setup, pool);
    }
    pool->Configure(setup, record);
    if (!pool->Build((m_bulletFolder + record->FileName).c_str(), GetPoolRoom())) {
        return RefuseTooLarge(setup, pool);
    }
    Adopt(pool);
    // Without a world the pool is given a null unit manager.
    pool->SetUnitMgr(m_world != nullptr ? m_world->GetUnitMgr() : nullptr);
    return pool;
}

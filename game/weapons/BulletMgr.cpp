#include "game/weapons/BulletMgr.h"

#include <algorithm>

#include "engine/core/DebugLog.h"
#include "game/battle/BattleWorld.h"
#include "game/data/BulletData.h"
#include "game/units/Unit.h"
#include "game/units/UnitMgr.h"
#include "platform/encoding/Encoding.h"

BulletMgr::BulletMgr(CBattleWorld* world)
    : m_units(&world->GetUnitMgr()->GetUnitList()), m_bulletData(std::make_unique<CBulletData>()) {
    DebugPrint("\n============================================== %s", "Initialize BulletMgr");
    const std::string path = std::string(world->GetBaseDirectory()) + SJIS("\\Data\\Bullet\\弾リスト.dat");
    m_bulletData->Load(path.c_str());
}

BulletMgr::~BulletMgr() { DebugPrint("\n============================================== %s", "Destroy BulletMgr"); }

void BulletMgr::CheckHits() {
    for (CRefObject* o = m_units->GetHead(); o; o = o->GetNext()) {
        auto* unit = static_cast<CUnit*>(o);
        if (unit->IsAlive()) {
            IncomingMissile* records = unit->GetIncomingMissiles();
            std::fill(records, records + kIncomingMissiles, IncomingMissile{});
        }
    }
}

void BulletMgr::BlastDamage(const CVector3& point, int32_t amount, float radius, CBullet* source) {
    if (!m_damageEnabled) {
        return;
    }
    for (CRefObject* o = m_units->GetHead(); o; o = o->GetNext()) {
        auto* unit = static_cast<CUnit*>(o);
        if (unit->IsAlive() && (unit->GetPosition() - point).Length() <= radius) {
            unit->Damage(amount, &point, source);
        }
    }
}

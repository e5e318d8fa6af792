/*
 * Builds a weapon's pool of cartridge cases and keeps the pools linked for the ground test. A
 * request passes a type check, a record lookup and a budget check on the bare entries, then a
 * second one once the first model shows its size; after that the pool is counted, initialised and
 * linked. The room left comes from the world's bullet manager when there is one, otherwise from
 * the counts of the linked pools.
 */
#include "game/weapons/CartridgeMgr.h"

#include "engine/core/DebugLog.h"
#include "game/battle/BattleWorld.h"
#include "game/weapons/BulletMgr.h"
#include "game/data/CartridgeData.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/weapons/PoolCost.h"
#include "game/weapons/RifleCartridge.h"
#include "platform/encoding/Encoding.h"

#include <cstdio>

// The world must not be null, as it is dereferenced here; its visual context and sound manager may
// be, and CreateRifleCartridge tests both.
CartridgeMgr::CartridgeMgr(CBattleWorld* world)
    : m_cartridgeFolder(std::string(world->GetBaseDirectory()) + "\\Data\\Cartridge\\"),
      m_visual(world->GetVisualContext()),
      m_sounds(world->GetSoundEffectMgr()),
      m_world(world),
      m_cartridgeData(std::make_unique<CCartridgeData>()) {
    DebugPrint("\n============================================== %s", "Initialize CartridgeMgr");
    m_cartridgeData->Load((m_cartridgeFolder + SJIS("薬莢リスト.dat")).c_str());
}

CartridgeMgr::~CartridgeMgr() {
    DebugPrint("\n============================================== %s", "Release CartridgeMgr");
    ReleaseAllAndUnlink();
}

CCartridge* CartridgeMgr::CreateCartridge(const CartridgeRequest& request) {
    // Cleared first, so that a null for a bad type or an unknown record is not taken for a pool
    // that was too large.
    m_tooLarge = false;
    if (request.Type < 0 || request.Type >= kCartridgeTypeCount) {
        return nullptr;
    }
    // The three types share one pool class; the type picks the section in the record lookup.
    return CreateRifleCartridge(request);
}

CCartridge* CartridgeMgr::CreateRifleCartridge(const CartridgeRequest& request) {
    DebugPrint("○ CreateRifleCartridge Start");
    const CartridgeRecord* record = m_cartridgeData->GetData(ListKey{request.Type, request.Number});
    if (!record) {
        return nullptr;
    }
    const uint32_t count = request.EntryCount > 0 ? uint32_t(request.EntryCount) : 0;
    if (!PoolFits(count, CRifleCartridge::kEntryBytes, GetPoolRoom())) {
        return RefuseTooLarge(request, nullptr);
    }
    auto* pool = new CRifleCartridge(count, request.Owner);
    CModelMgr* models = m_visual ? m_visual->GetModelMgr() : nullptr;
    if (models) {
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "%s%s", m_cartridgeFolder.c_str(), record->FileName);
        desc.userValue = kCaseModelUserValue;
        desc.animationChannels = 1;
        for (uint32_t i = 0; i < count; ++i) {
            pool->SetModel(i, models->CreateModel(desc));
            // The first model is measured for all of them: with 50 cases, a pool that cannot fit
            // is given up after one model, not fifty. If the first is null, this check is skipped.
            const CModel* first = i == 0 ? pool->GetModel(0) : nullptr;
            if (first && !PoolFits(count, CRifleCartridge::kEntryBytes + first->GetInstanceBytes(), GetPoolRoom())) {
                return RefuseTooLarge(request, pool);
            }
        }
    }
    const CModel* first = count > 0 ? pool->GetModel(0) : nullptr;
    // The same sum as in the check above: 20 entries of 100 bytes with a 400-byte model count as
    // 10000. It is set before linking, because GetCountedBytes adds up the linked pools.
    pool->SetCountedBytes(size_t(count) * (CRifleCartridge::kEntryBytes + (first ? first->GetInstanceBytes() : 0)));
    // A negative sound number means the cases land without a sound.
    if (m_sounds && record->FallSoundGround >= 0) {
        pool->SetLandingSound(m_sounds->CreateSoundEffect(SoundKey{kLandingSoundCategory, record->FallSoundGround, 0}));
    }
    pool->Init();
    // Linked last, so a refused pool is released without having been in the list.
    AddTail(pool);
    return pool;
}

size_t CartridgeMgr::GetPoolRoom() const {
    if (const BulletMgr* bullets = m_world ? m_world->GetBulletMgr() : nullptr) {
        return bullets->GetPoolRoom();
    }
    const size_t used = GetCountedBytes();
    // Clamped because size_t would wrap: with 120 used of a budget of 100, the subtraction would
    // give a huge room instead of 0.
    return used < kPoolBudgetBytes ? kPoolBudgetBytes - used : 0;
}

CCartridge* CartridgeMgr::RefuseTooLarge(const CartridgeRequest& request, CCartridge* pool) {
    DebugPrint("CartridgeMgr::CreateCartridge 同時表示可能弾数 エラー(%d)(%d)", request.Type, request.EntryCount);
    if (pool) pool->Release();
    m_tooLarge = true;
    return nullptr;
}

void CartridgeMgr::CheckHits() {
    CBattleMap* map = m_world->GetMap();
    for (CRefObject* o = GetHead(); o; o = o->GetNext()) {
        static_cast<CCartridge*>(o)->HitTestMap(map);
    }
}

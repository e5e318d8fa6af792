/*
 * Drops probes that fall straight down, come to rest on the ground or at an object, and then mark
 * the units around them for their shooter. Fire launches an entry, Update lets it fall, and
 * HitTestMap changes it from flying to placed. Detect works from placed entries and writes into
 * the shooter's contacts. None of these steps frees a placed entry, so it goes on being drawn and
 * detecting.
 */
#include "game/weapons/ProveBullet.h"

#include <cstdio>

#include "engine/render/BoxMath.h"
#include "engine/render/Frame.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BuildingObject.h"
#include "game/units/Unit.h"
#include "game/units/UnitMgr.h"

CProveBullet::~CProveBullet() {
    for (CModel* model : m_models) {
        if (model != nullptr) {
            model->Release();
        }
    }
}

bool CProveBullet::Build(const char* modelPath, size_t room) {
    // For a probe the range is its detection radius, squared here so that DetectAround needs no
    // square root. The range must therefore be set before Build.
    m_radiusSq = m_range * m_range;
    m_models.assign(m_entryCount, nullptr);
    CModelMgr* models = m_context != nullptr ? m_context->GetModelMgr() : nullptr;
    for (uint32_t i = 0; models != nullptr && i < m_entryCount; ++i) {
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "%s", modelPath);
        desc.userValue = 512;
        desc.animationChannels = 1;
        if (CModel* model = models->CreateModel(desc)) {
            model->SetFog(true, -1);
            model->SetCullingEnabled(true);
            m_models[i] = model;
        }
        // The first model's size decides for the whole pool before the others are made. On false,
        // the destructor releases that one model.
        if (i == 0 && m_models[0] && !PoolFits(m_entryCount, kEntryBytes + m_models[0]->GetInstanceBytes(), room)) {
            return false;
        }
    }
    // Without a first model the pool is counted at the bare size of its entries.
    const size_t modelBytes = !m_models.empty() && m_models[0] ? m_models[0]->GetInstanceBytes() : 0;
    m_countedBytes = size_t(m_entryCount) * (kEntryBytes + modelBytes);
    return true;
}

bool CProveBullet::Fire(CFrame* muzzle, CUnit*) {
    // The caller's target is dropped, as a probe falls without steering.
    const int32_t i = LaunchEntry(muzzle, nullptr);
    if (i < 0) {
        return false;
    }
    PlaceModel(i);
    return true;
}

void CProveBullet::PlaceModel(int32_t index) {
    if (CModel* model = m_models[size_t(index)]) {
        model->SetFromMatrix(&m_entries[size_t(index)].Matrix);
        model->UpdateAnimation();
    }
}

bool CProveBullet::Update() {
    if (m_activeCount <= 0) {
        return true;
    }
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        ProjectileEntry& entry = m_entries[i];
        if (entry.State != kProjectileFlying) {
            continue;
        }
        const CVector3 p = boxmath::Row(entry.Matrix, 4);
        m_previous[i] = p;
        // The speed changes before the move, so from rest three frames lower the probe by 1 + 2 +
        // 3 = 6 times kGravity. Only the height is written; x and z stay as launched.
        entry.FallSpeed -= kGravity;
        entry.Matrix.Set(4, 2, p.y + entry.FallSpeed);
        m_current[i] = boxmath::Row(entry.Matrix, 4);
        PlaceModel(int32_t(i));
    }
    return true;
}

bool CProveBullet::Draw() {
    if (m_activeCount <= 0) {
        return true;
    }
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        const int32_t state = m_entries[i].State;
        // Placed probes are drawn too, since they stay in the world after landing.
        if ((state == kProjectileFlying || state == kProjectilePlaced) && m_models[i] != nullptr) {
            m_models[i]->Draw(true);
        }
    }
    return true;
}

bool CProveBullet::HitTestMap(CBattleMap* map) {
    if (map == nullptr) {
        return false;
    }
    bool hit = false;
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        ProjectileEntry& entry = m_entries[i];
        if (entry.State != kProjectileFlying) {
            continue;
        }
        // This is a reference, so the assignments below change m_current but not the matrix, which
        // is what Detect and GetProbePosition read.
        CVector3& at = m_current[i];
        const float ground = map->GetGroundHeight(at.x, at.z);
        if (at.y < ground) {
            entry.State = kProjectilePlaced;
            at.y = ground;  // the matrix keeps the last fall step
            hit = true;
            continue;
        }
        // After the first hit of a call the remaining entries still get the ground test, but their
        // object test waits for a later call.
        if (hit) {
            continue;
        }
        for (const SectorObjectNode* node = map->GetSectorObjects(at.x, at.z); node != nullptr; node = node->Next) {
            CBuildingObject* object = node->Object;
            // The ray points straight down, the way probes fall, and starts from the place before
            // the last step, so an object entered during that step can still be met from above.
            // Objects with no durability left are passed over.
            if (object != nullptr && object->GetDurability() > 0 && RayHitsObject(*object, m_previous[i], CVector3(0.0f, -1.0f, 0.0f))) {
                object->Damage(m_damage);
                entry.State = kProjectilePlaced;
                at = m_previous[i];
                hit = true;
                break;
            }
        }
    }
    return hit;
}

bool CProveBullet::Detect() {
    if (m_activeCount <= 0 || m_units == nullptr) {
        return true;
    }
    CUnit* owner = GetShooter();
    if (owner == nullptr) {
        return true;  // nobody to tell
    }
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (m_entries[i].State == kProjectilePlaced) {
            DetectAround(boxmath::Row(m_entries[i].Matrix, 4), owner);
        }
    }
    return true;
}

void CProveBullet::DetectAround(const CVector3& probe, CUnit* owner) {
    UnitContact* contacts = owner->GetContacts();
    int32_t index = 0;
    // The contact index is the unit's position in the list, so it also advances past units that
    // are skipped. Units beyond kContactCount have no slot and are not looked at.
    for (CRefObject* o = m_units->GetUnitList().GetHead(); o != nullptr && index < kContactCount;
         o = o->GetNext(), ++index) {
        auto* unit = static_cast<CUnit*>(o);
        const CModel* model = unit->GetModel();
        if (unit == owner || model == nullptr) {
            continue;
        }
        CVector3 centre;
        model->GetCenter(&centre);
        // The comparison is strict: with a radius of 50, a unit 30 and 40 away on two axes gives
        // 2500 against 2500 and is not detected.
        if ((centre - probe).LengthSq() < m_radiusSq) {
            // The flag is only raised here; a unit that moves out of the radius keeps it as far as
            // this method goes.
            contacts[index].Detected = 1;
        }
    }
}

// The position is given whatever state the entry is in, and out is left untouched on false.
bool CProveBullet::GetProbePosition(CVector3& out, int32_t n) const {
    const ProjectileEntry* entry = GetEntry(n);
    if (entry == nullptr) {
        return false;
    }
    out = boxmath::Row(entry->Matrix, 4);
    return true;
}

int32_t CProveBullet::GetProbeState(int32_t n) const {
    const ProjectileEntry* entry = GetEntry(n);
    // An entry that does not exist reads as free, so the caller cannot tell the two apart by this
    // value.
    return entry != nullptr ? entry->State : kProjectileFree;
}

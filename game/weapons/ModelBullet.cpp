/*
 * Runs pools of model projectiles from building to retirement. Build fills three parallel vectors
 * with a model, a trail and an impact effect per entry, and a slot may stay null, so users of a
 * slot test it first. Fire launches an entry, Update moves the flying ones through the virtual
 * Fly, and the range end and the hit handlers meet in Finish. A finished entry still counts as
 * active until RetireEntry finds its effects idle.
 */
#include "game/weapons/ModelBullet.h"

#include <cstdio>
#include <cstring>

#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BuildingObject.h"
#include "game/data/BulletData.h"
#include "game/data/ByteCodec.h"
#include "game/shell/SoundEffect.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/units/Unit.h"
#include "game/weapons/BulletMgr.h"
#include "game/weapons/Effect.h"
#include "game/weapons/EffectMgr.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

namespace {

constexpr int32_t kPoolParamVersion = 1;
// The parameter record: version and trail frame index; what follows it is not read.
constexpr size_t kPoolParamBytes = 8;
constexpr uint32_t kBulletModelUserValue = 512;
constexpr int32_t kWeaponSounds = 2;

template <class T>
void ReleaseEntries(std::vector<T*>& objects) {
    for (T*& o : objects) {
        if (o != nullptr) {
            o->Release();
            o = nullptr;
        }
    }
}

void ReleasePoolSound(CSoundEffect*& sound) {
    if (sound != nullptr) {
        sound->Release();
        sound = nullptr;
    }
}

// A negative number in the record, or no manager, gives null, which PlayPoolSound takes as
// silence.
CSoundEffect* MakePoolSound(SoundEffectMgr* sounds, int32_t number) {
    return sounds != nullptr && number >= 0 ? sounds->CreateSoundEffect(SoundKey{kWeaponSounds, number, 0}) : nullptr;
}

// What an entry's model, trail and impact effect hold of their own (any may be null).
size_t ObjectBytes(const CModel* model, const CEffect* trail, const CEffect* impact) {
    return (model ? model->GetInstanceBytes() : 0) + (trail ? trail->GetInstanceBytes() : 0) +
           (impact ? impact->GetInstanceBytes() : 0);
}

CEffect* MakePoolEffect(EffectMgr* effects, int32_t kind, int32_t index) {
    return effects != nullptr && index >= 0 ? effects->CreateEffect(ListKey{kind, index}) : nullptr;
}

// The parameter file beside a model: everything after the last "." becomes "PRM".
std::string PoolParamPath(const std::string& modelPath) {
    // The dot itself is kept, so "shell.abc" becomes "shell.PRM"; a path without a dot comes back
    // unchanged.
    const size_t dot = modelPath.find_last_of('.');
    return dot == std::string::npos ? modelPath : modelPath.substr(0, dot + 1) + "PRM";
}

void PlayPoolSound(CSoundEffect* sound, const CVector3& at) {
    if (sound != nullptr) {
        sound->Play3D(-1, at);
    }
}

void FaceFlameToCamera(CModel* model) {
    // The loop goes on after a match, so if several frames bear the name they all turn to the
    // camera.
    for (CFrame* f = model->GetFirstFrame(); f != nullptr; f = static_cast<CFrame*>(f->GetNext())) {
        if (std::strcmp(f->GetName(), "Frame3_000bMFlare_Layer1") == 0) {
            f->SetBillboard(CFrame::kFaceCamera);
        }
    }
}

}  // namespace

CModelBullet::~CModelBullet() {
    ReleaseEntries(m_models);
    ReleaseEntries(m_trails);
    ReleaseEntries(m_impacts);
    ReleasePoolSound(m_hitSound);
    ReleasePoolSound(m_groundSound);
}

bool CModelBullet::Build(BulletMgr& manager, const BulletRecord& record, bool groundSound) {
    const std::string path = manager.GetBulletFolder() + record.FileName;
    CModelMgr* models = m_context != nullptr ? m_context->GetModelMgr() : nullptr;
    // The slots are set to null before any object is made, so an early return leaves vectors the
    // destructor can walk.
    m_models.assign(m_entryCount, nullptr);
    m_trails.assign(m_entryCount, nullptr);
    m_impacts.assign(m_entryCount, nullptr);
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (models != nullptr) {
            ModelDesc desc;
            // A path longer than the name field is cut to fit, with its terminator kept.
            std::snprintf(desc.name, sizeof desc.name, "%s", path.c_str());
            desc.userValue = kBulletModelUserValue;
            desc.animationChannels = 1;
            if (CModel* model = models->CreateModel(desc)) {
                model->SetFog(true, -1);
                model->SetCullingEnabled(true);
                if (HasFlame()) {
                    FaceFlameToCamera(model);
                }
                m_models[i] = model;
            }
        }
        m_trails[i] = MakePoolEffect(manager.GetEffectMgr(), EffectMgr::kTrail, record.FlightEffect);
        m_impacts[i] = MakePoolEffect(manager.GetEffectMgr(), EffectMgr::kImpact, record.ImpactEffect);
        // The first entry stands for the rest: once its objects exist their size is known, and the
        // whole pool is weighed before more are made. For 100 entries of 2000 bytes the room must
        // be at least 200000.
        if (i == 0) {
            const size_t entryBytes = kEntryBytes + ObjectBytes(m_models[0], m_trails[0], m_impacts[0]);
            if (!PoolFits(m_entryCount, entryBytes, manager.GetPoolRoom())) {
                return false;
            }
            // The product cannot overflow, because PoolFits has just shown that it is no larger
            // than the room.
            m_countedBytes = size_t(m_entryCount) * entryBytes;
        }
    }
    // The sounds are made once per pool and shared by its entries, unlike the models and effects.
    m_hitSound = MakePoolSound(manager.GetSoundEffectMgr(), record.ImpactSoundUnit);
    if (groundSound) {
        m_groundSound = MakePoolSound(manager.GetSoundEffectMgr(), record.ImpactSoundGround);
    }
    // The result is not used: a pool without a readable parameter file still builds and keeps its
    // trail frame index, 0 by default.
    LoadParam(PoolParamPath(path).c_str());
    return true;
}

bool CModelBullet::LoadParam(const char* path) {
    auto resolved = platform::ResolveGamePath(path != nullptr ? path : "", platform::PathUse::Read);
    std::string bytes;
    if (!resolved || !platform::ReadFileStart(*resolved, kPoolParamBytes, bytes)) {
        return false;
    }
    CByteReader in(bytes);
    int32_t version = 0;
    int32_t frame = 0;
    // The index is stored only after both reads and the version check pass, so a bad file leaves
    // m_trailFrame as it was.
    if (!in.I32(version) || version != kPoolParamVersion || !in.I32(frame)) {
        return false;
    }
    m_trailFrame = frame;
    return true;
}

bool CModelBullet::Fire(CFrame* muzzle, CUnit* target) {
    const int32_t i = LaunchEntry(muzzle, target);
    if (i < 0) {
        return false;
    }
    // The model is placed before the trail starts, so that the frame the trail follows already
    // stands at the launch position.
    PlaceModel(i);
    CModel* model = m_models[size_t(i)];
    CEffect* trail = m_trails[size_t(i)];
    // A negative index, or no such frame, means the trail is not started; the projectile flies all
    // the same.
    CFrame* follow = model != nullptr && m_trailFrame >= 0 ? model->GetFrame(m_trailFrame) : nullptr;
    if (trail != nullptr && follow != nullptr) {
        trail->StartAttached(follow);
    }
    return true;
}

void CModelBullet::PlaceModel(int32_t index) {
    if (CModel* model = m_models[size_t(index)]) {
        model->SetFromMatrix(&m_entries[size_t(index)].Matrix);
        model->UpdateAnimation();
    }
}

bool CModelBullet::Update() {
    if (m_activeCount <= 0) {
        return true;
    }
    for (uint32_t u = 0; u < m_entryCount; ++u) {
        const auto i = int32_t(u);
        ProjectileEntry& entry = m_entries[u];
        if (entry.State == kProjectileFlying) {
            // The range is tested before the step. At distance 90 of a range of 100 the entry
            // still flies a whole step, and if that brings it to 120 it ends in the next Update.
            if (EndsAtRange() && entry.Distance >= m_range) {
                Finish(i, GetEntryCentre(i), EndSound());
                continue;
            }
            Fly(i);
            PlaceModel(i);
            if (m_trails[u] != nullptr) {
                m_trails[u]->Update();
            }
        } else if (entry.State == kProjectileFinishing) {
            RetireEntry(i);
        }
    }
    return true;
}

void CModelBullet::Fly(int32_t index) { StepEntry(index); }

void CModelBullet::RetireEntry(int32_t index) {
    bool done = true;
    // Both effects are updated even when the first is still running, and the state is read after
    // the update, so an effect that ends in this call counts as done. An entry with neither effect
    // is freed at once.
    for (CEffect* effect : {m_impacts[size_t(index)], m_trails[size_t(index)]}) {
        if (effect != nullptr) {
            effect->Update();
            done = done && effect->GetState() == kEffectIdle;
        }
    }
    if (done) {
        // State and count must change together: Update and Draw skip the pool at a count of 0, so
        // a count that fell too early would leave entries waiting in the finishing state.
        m_entries[size_t(index)].State = kProjectileFree;
        --m_activeCount;
    }
}

bool CModelBullet::Draw() {
    if (m_activeCount <= 0) {
        return true;
    }
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        // The model disappears as soon as its entry is finishing; the trail and impact effects are
        // not drawn here.
        if (m_entries[i].State == kProjectileFlying && m_models[i] != nullptr) {
            m_models[i]->Draw(true);
        }
    }
    return true;
}

CVector3 CModelBullet::GetEntryCentre(int32_t index) const {
    CVector3 centre = m_current[size_t(index)];  // an entry without a model: where it is
    if (const CModel* model = m_models[size_t(index)]) {
        model->GetCenter(&centre);
    }
    return centre;
}

// Leaves m_activeCount alone, because Update must keep visiting the entry until its effects have
// run out.
void CModelBullet::Finish(int32_t index, const CVector3& point, CSoundEffect* sound) {
    m_entries[size_t(index)].State = kProjectileFinishing;
    if (CEffect* impact = m_impacts[size_t(index)]) {
        impact->StartAt(point);
    }
    PlayPoolSound(sound, point);
    if (CEffect* trail = m_trails[size_t(index)]) {
        trail->Stop(true);
    }
}

void CModelBullet::OnUnitHit(int32_t index, CUnit* unit, uint8_t damage, const CVector3* through) {
    const CVector3 point = HitPoint(index, through);
    // The damage argument serves as a flag and m_damage is the amount. With 0 the unit is spared,
    // but the projectile still ends with its effect and sound.
    if (damage != 0) {
        unit->Damage(m_damage, &point, this);
    }
    Finish(index, point, m_hitSound);
}

void CModelBullet::OnGroundHit(int32_t index, CBattleMap*, const CVector3& point) { Finish(index, point, EndSound()); }

void CModelBullet::OnObjectHit(int32_t index, CBuildingObject* object) {
    object->Damage(m_damage);
    // The effect goes to the place before the last step. The ground sound is used directly, not
    // through EndSound, so a pool built without one is silent here.
    Finish(index, m_previous[size_t(index)], m_groundSound);
}

/*
 * Turns a list key into a prepared effect and draws the linked ones. CreateEffect picks a creator
 * by the key's section, and each creator goes through Make, which looks up the record, loads the
 * model, prepares the effect and links it. The constructor loads the list once, and later requests
 * read their records from it.
 */
#include "game/weapons/EffectMgr.h"

#include <cstdio>

#include "engine/core/DebugLog.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/data/EffectData.h"
#include "game/weapons/BulletMoveEffect.h"
#include "game/weapons/Explosion.h"
#include "game/weapons/MFlushEffect.h"
#include "platform/encoding/Encoding.h"

namespace {
constexpr uint32_t kBlendUsual = 0;  // source alpha, inverse source alpha
}

// A null folder is taken as an empty one, since a std::string must not be built from a null
// pointer.
EffectMgr::EffectMgr(CY3DVisualContext* context, const char* folder)
    : m_context(context),
      m_folder(std::string(folder != nullptr ? folder : "") + "\\Data\\Effect\\"),
      m_list(std::make_unique<CEffectData>()) {
    DebugPrint("\n============================================== %s", "Initialize EffectMgr");
    m_list->Load((m_folder + SJIS("エフェクトリスト.dat")).c_str());
}

EffectMgr::~EffectMgr() {
    DebugPrint("\n============================================== %s", "Release EffectMgr");
    m_effects.ReleaseAllAndUnlink();
}

CEffect* EffectMgr::CreateEffect(const ListKey& key) {
    switch (key.section) {
        case kMuzzleFlash: return CreateMFlushEffect(key);
        case kImpact: return CreateBulletHit(key);
        case kTrail: return CreateBulletMoveEffect(key);
        case kExplosion: return CreateExplosion(key);
        default: return nullptr;
    }
}

CEffect* EffectMgr::CreateMFlushEffect(const ListKey& key) { return Make<CMFlushEffect>(key, "CreateMFlushEffect", true); }

CEffect* EffectMgr::CreateBulletHit(const ListKey& key) { return Make<CBulletHit>(key, "CreateBulletHit", true); }

CEffect* EffectMgr::CreateBulletMoveEffect(const ListKey& key) {
    // The trail turns culling off: its segments are placed in the world one by one through their
    // own matrices, while the model itself is not moved along.
    return Make<CBulletMoveEffect>(key, "CreateBulletMoveEffect", false);
}

CEffect* EffectMgr::CreateExplosion(const ListKey& key) { return Make<CExplosion>(key, "CreateExplosion", true); }

template <class Effect>
CEffect* EffectMgr::Make(const ListKey& key, const char* creator, bool culling) {
    DebugPrint("○ %s Start", creator);
    const EffectRecord* record = m_list->GetData(key);
    // Tested before the effect is allocated, so an unknown record leaves nothing to free.
    if (record == nullptr) {
        return nullptr;
    }
    auto* effect = new Effect(m_context);
    CModelMgr* models = m_context != nullptr ? m_context->GetModelMgr() : nullptr;
    if (models != nullptr) {
        ModelDesc desc;
        // snprintf cuts off a path that does not fit desc.name instead of writing past its end.
        std::snprintf(desc.name, sizeof desc.name, "%s%s", m_folder.c_str(), record->FileName);
        desc.animationChannels = 1;
        if (CModel* model = models->CreateModel(desc)) {
            model->SetFog(false, -1);
            model->SetCullingEnabled(culling);
            // The reference from CreateModel passes to the effect, whose destructor releases it.
            effect->SetModel(model);
        }
    }
    effect->SetKey(key);
    // Must come after SetModel: Prepare walks the model's mesh frames to allocate their texture
    // offsets, and would find none without the model.
    effect->Prepare();
    m_effects.AddTail(effect);
    return effect;
}

void EffectMgr::Draw() {
    for (CRefObject* o = m_effects.GetHead(); o != nullptr; o = o->GetNext()) {
        static_cast<CEffect*>(o)->Draw();
    }
    // DrawEffectModel leaves the additive mode set, which would otherwise carry over to whatever
    // is drawn after the effects.
    if (m_context != nullptr) {
        m_context->SetBlendMode(kBlendUsual);
    }
}

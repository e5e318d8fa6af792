#include "game/weapons/EffectMgr.h"

#include "engine/core/DebugLog.h"
#include "game/weapons/Explosion.h"

EffectMgr::EffectMgr(CY3DVisualContext* context, const char* folder)
    : m_context(context), m_folder(folder != nullptr ? folder : "") {
    DebugPrint("\n============================================== %s", "Initialize EffectMgr");
}

EffectMgr::~EffectMgr() {
    DebugPrint("\n============================================== %s", "Destroy EffectMgr");
    m_effects.ReleaseAllAndUnlink();
}

CEffect* EffectMgr::CreateEffect(const ListKey& key) {
    if (key.section != kExplosion || key.index < 0) {
        return nullptr;
    }
    auto* effect = new CExplosion;
    m_effects.AddTail(effect);
    return effect;
}

void EffectMgr::Draw() {
    for (CRefObject* o = m_effects.GetHead(); o != nullptr; o = o->GetNext()) {
        static_cast<CEffect*>(o)->Draw();
    }
}

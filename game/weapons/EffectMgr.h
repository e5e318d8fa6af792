#pragma once
// Makes the effects of the effect list by kind and index and keeps them in its list; the
// caller holds the reference an effect is born with, and the manager releases what is left
// when it goes.
#include "engine/core/RefList.h"
#include "game/data/ListKey.h"

#include <string>

class CEffect;
class CY3DVisualContext;

class EffectMgr {
public:
    static constexpr int32_t kExplosion = 3;

    EffectMgr(CY3DVisualContext* context, const char* folder);
    ~EffectMgr();
    EffectMgr(const EffectMgr&) = delete;
    EffectMgr& operator=(const EffectMgr&) = delete;

    // Kind 3 makes an explosion; the other kinds make nothing yet (null).
    CEffect* CreateEffect(const ListKey& key);
    void Draw();

    int32_t GetCount() const { return m_effects.GetCount(); }

private:
    CY3DVisualContext* m_context;
    std::string m_folder;
    CRefList m_effects;
};

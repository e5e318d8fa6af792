#pragma once
// Loads the effect list, makes effects by {kind, record} and draws them all. The caller holds
// the reference an effect is born with; the list only links it, and the manager releases what
// is still linked when it goes. Owners update their effects themselves.
#include <memory>
#include <string>

#include "engine/core/RefList.h"
#include "game/data/ListKey.h"

class CEffect;
class CEffectData;
class CY3DVisualContext;

class EffectMgr {
public:
    static constexpr int32_t kMuzzleFlash = 0;
    static constexpr int32_t kImpact = 1;
    static constexpr int32_t kTrail = 2;
    static constexpr int32_t kExplosion = 3;

    // folder: the program folder; the list is read from its Data\Effect. With a list that
    // failed to load every request yields null.
    EffectMgr(CY3DVisualContext* context, const char* folder);
    ~EffectMgr();
    EffectMgr(const EffectMgr&) = delete;
    EffectMgr& operator=(const EffectMgr&) = delete;

    // A new effect of kinds 0-3 with the caller holding its reference; null for another kind
    // or a record the list does not have. A model that fails to load leaves the effect
    // without one.
    CEffect* CreateEffect(const ListKey& key);
    // Every linked effect in list order, then the usual blend mode again.
    void Draw();

    int32_t GetCount() const { return m_effects.GetCount(); }
    const CRefList& GetList() const { return m_effects; }
    const std::string& GetFolder() const { return m_folder; }

private:
    CEffect* CreateMFlushEffect(const ListKey& key);
    CEffect* CreateBulletHit(const ListKey& key);
    CEffect* CreateBulletMoveEffect(const ListKey& key);
    CEffect* CreateExplosion(const ListKey& key);
    // The shared steps: record, model (fog off, frustum test as asked), key, Prepare, link.
    template <class Effect>
    CEffect* Make(const ListKey& key, const char* creator, bool culling);

    CY3DVisualContext* m_context;
    std::string m_folder;  // the program folder followed by "\Data\Effect\"
    std::unique_ptr<CEffectData> m_list;
    CRefList m_effects;
};

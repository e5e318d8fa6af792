#pragma once
// Makes the battle map's building objects from the placements of its map data file and the
// items of its map-object list, and owns them. Objects of the same category and item stand
// next to each other in the list, in creation order: the map data file's sector object lists
// count positions in that order.
#include "engine/core/RefList.h"

#include <string>

class CBuildingObject;
class CModel;
class CModelMgr;
class CMapObjectList;
class CY3DVisualContext;
class EffectMgr;
class SoundEffectMgr;
struct MapObjectPlacement;

class MapObjectMgr {
public:
    // The destruction sound: sound-list category 1, number 63.
    static constexpr int32_t kDestructionSoundCategory = 1;
    static constexpr int32_t kDestructionSoundNumber = 63;

    // Models come from the context's model manager, or from `models` without a context
    // (headless runs: the buildings still stand and collide).
    MapObjectMgr(CY3DVisualContext* context, EffectMgr* effects, SoundEffectMgr* sounds, CModelMgr* models = nullptr);
    ~MapObjectMgr();
    MapObjectMgr(const MapObjectMgr&) = delete;
    MapObjectMgr& operator=(const MapObjectMgr&) = delete;

    // The catalogue (not owned) and the map folder followed by "\" (a game path).
    void SetSource(const CMapObjectList* list, const char* folder);

    // Null when the placement names no list item or its model cannot be made.
    CBuildingObject* CreateBuildingObject(const MapObjectPlacement& placement);
    // Takes the object out of the list and drops the list's reference (destroying it unless
    // someone else still holds one). An object of no manager's list or of another is left alone.
    void ReleaseBuildingObject(CBuildingObject* object);
    void Clear();

    CBuildingObject* GetHead() const;
    // Null outside the list.
    CBuildingObject* GetAt(int32_t index) const;
    int32_t GetCount() const { return m_objects.GetCount(); }

private:
    CBuildingObject* Build(const MapObjectPlacement& placement);
    CModel* MakeModel(const std::string& path) const;
    void Insert(CBuildingObject* object);

    CRefList m_objects;
    std::string m_folder;
    EffectMgr* m_effects;
    SoundEffectMgr* m_sounds;
    CY3DVisualContext* m_context;
    CModelMgr* m_models;
    const CMapObjectList* m_list = nullptr;
};

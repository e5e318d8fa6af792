/*
 * Turns map placements into building objects with loaded, positioned models and keeps them in one
 * reference-counted list. A placement's Type and Reg select a list item, the item's file name
 * gives the model path, and the finished object goes in beside others of its kind. SetSource has
 * to run before the first creation, because Build finds no item without a list.
 */
#include "game/battle/MapObjectMgr.h"

#include "engine/core/DebugLog.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/MapData.h"
#include "game/data/MapObjectList.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/weapons/EffectMgr.h"

#include <cstring>

namespace {

// The broken model's file: everything from the last '.' replaced by "_B.yxf".
std::string BrokenModelPath(const std::string& intact) {
    const size_t dot = intact.rfind('.');
    return (dot == std::string::npos ? intact : intact.substr(0, dot)) + "_B.yxf";
}

bool AnyFrameAnimated(const CModel& model) {
    for (CRefObject* o = model.GetFirstFrame(); o != nullptr; o = o->GetNext()) {
        if (static_cast<CFrame*>(o)->HasAnimation()) {
            return true;
        }
    }
    return false;
}

// Starting from a reset transform, yaw and position alone decide the result, so the intact and the
// broken model, both placed here, stand on the same spot.
void Place(CModel* model, const CBuildingObject& object) {
    model->ResetTransform();
    model->RotateY(object.GetYaw());
    const CVector3& p = object.GetPosition();
    model->Move(p.x, p.y, p.z);
    model->UpdateMatrix(0);
}

}  // namespace

MapObjectMgr::MapObjectMgr(CY3DVisualContext* context, EffectMgr* effects, SoundEffectMgr* sounds, CModelMgr* models)
    : m_effects(effects), m_sounds(sounds), m_context(context), m_models(models) {
    DebugPrint("\n============================================== %s", "Initialize MapObjectMgr");
}

MapObjectMgr::~MapObjectMgr() {
    DebugPrint("\n============================================== %s", "Destroy MapObjectMgr");
    m_objects.ReleaseAllAndUnlink();
}

void MapObjectMgr::SetSource(const CMapObjectList* list, const char* folder) {
    m_list = list;
    // Assigning a null pointer to a std::string is undefined, so null becomes an empty folder.
    m_folder = folder != nullptr ? folder : "";
}

CModel* MapObjectMgr::MakeModel(const std::string& path) const {
    CModelMgr* models = m_context != nullptr && m_context->GetModelMgr() ? m_context->GetModelMgr() : m_models;
    ModelDesc desc;
    // The path must leave room for the terminating zero, which the copy below includes; a longer
    // one is refused rather than cut.
    if (models == nullptr || path.size() >= sizeof desc.name) {
        return nullptr;
    }
    std::memcpy(desc.name, path.c_str(), path.size() + 1);
    desc.userValue = 0;
    desc.unique = false;
    desc.animationChannels = 1;
    desc.shadow = false;
    return models->CreateModel(desc);
}

CBuildingObject* MapObjectMgr::CreateBuildingObject(const MapObjectPlacement& placement) {
    DebugPrint("○ CreateBuildingObject / (Type : %d, Reg : %d) Start", placement.Type, placement.Reg);
    CBuildingObject* object = Build(placement);
    if (object == nullptr) {
        DebugPrint("○ CreateBuildingObject(Type : %d, Reg : %d) エラー\n", placement.Type, placement.Reg);
        return nullptr;
    }
    Insert(object);
    DebugPrint("○ CreateBuildingObject / ID [0x%08X] (Type : %d, Reg : %d) Finish\n",
               RenderObjectId(object), placement.Type, placement.Reg);
    return object;
}

CBuildingObject* MapObjectMgr::Build(const MapObjectPlacement& placement) {
    // Type is range-checked before the lookup; Reg is passed on as it is, and a null item ends the
    // call.
    const bool known = m_list != nullptr && placement.Type >= 0 && placement.Type < CMapObjectList::kCategories;
    const CMapObjectListItem* item = known ? m_list->GetAt(placement.Type, placement.Reg) : nullptr;
    if (item == nullptr) {
        return nullptr;
    }
    const std::string path = m_folder + "MapObject\\" + item->GetFileName();
    CModel* model = MakeModel(path);
    if (model == nullptr) {
        return nullptr;
    }
    auto* object = new CBuildingObject(placement, model);
    object->SetAnimated(AnyFrameAnimated(*model));
    // Any of the three parts may be null: a missing manager or a broken model that cannot be made
    // does not stop the building from being created.
    if (object->IsDestructible()) {
        CEffect* effect = m_effects != nullptr ? m_effects->CreateEffect({EffectMgr::kExplosion, 0}) : nullptr;
        CSoundEffect* sound = m_sounds != nullptr
            ? m_sounds->CreateSoundEffect({kDestructionSoundCategory, kDestructionSoundNumber, 0})
            : nullptr;
        object->SetDestructionParts(MakeModel(BrokenModelPath(path)), effect, sound);
    }
    model->SetFog(true, -1);
    model->SetCullingEnabled(true);
    Place(model, *object);
    if (CModel* broken = object->GetBrokenModel()) {
        Place(broken, *object);
    }
    return object;
}

// The scan does not stop at a match, so lastOfKind ends as the last of its kind. With (0,1), (0,2)
// in the list, a new (0,1) lands between them and (0,2) moves from index 1 to 2.
void MapObjectMgr::Insert(CBuildingObject* object) {
    CBuildingObject* lastOfKind = nullptr;
    for (CRefObject* o = m_objects.GetHead(); o != nullptr; o = o->GetNext()) {
        auto* each = static_cast<CBuildingObject*>(o);
        if (each->GetType() == object->GetType() && each->GetReg() == object->GetReg()) {
            lastOfKind = each;
        }
    }
    if (lastOfKind != nullptr) {
        m_objects.InsertAfter(object, lastOfKind);
    } else {
        m_objects.AddTail(object);
    }
}

void MapObjectMgr::ReleaseBuildingObject(CBuildingObject* object) {
    if (object == nullptr) {
        DebugPrint("ReleaseModel 引数エラー");
        return;
    }
    if (object->GetOwner() != &m_objects) {
        return;
    }
    // Unlinked first, because Release may destroy the object.
    m_objects.Erase(object);
    object->Release();
}

// Folder and list stay set, so creation can go on without another SetSource.
void MapObjectMgr::Clear() { m_objects.ReleaseAllAndUnlink(); }

CBuildingObject* MapObjectMgr::GetHead() const { return static_cast<CBuildingObject*>(m_objects.GetHead()); }

CBuildingObject* MapObjectMgr::GetAt(int32_t index) const {
    // The cast holds because Insert, the one place that adds to the list, takes only building
    // objects. An insertion or removal may shift the index of later objects.
    return static_cast<CBuildingObject*>(m_objects.GetAt(index));
}

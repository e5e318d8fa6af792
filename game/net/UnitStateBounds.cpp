#include "game/net/UnitStateBounds.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/BattleWorld.h"
#include "game/net/GameProtocol.h"
#include "game/units/Unit.h"

namespace {

constexpr float kMapUnit = 1024.0f;  // a map's breadth per size class
constexpr float kDashStep = 0.4f;    // a power loader's sidestep, per frame
// Above or below the surface it stands on, besides the unit's own size: a push off a steep
// slope, a wall's push sideways over sloping ground.
constexpr float kHeightSlack = 2.0f;

// The heights a unit at (x, z) can have, besides the ground there.
struct HeightRange {
    float low, high;
};

// Widens range by what a map object the unit can stand on allows at (x, z): anywhere within the
// object's bounds (and the unit's own reach) over its floors; beyond them, as high as a unit
// can be that walked off its top at its fastest and has fallen since.
void AddMapObject(const CBuildingObject& object, float x, float z, float reach, float step, float gravity,
                  HeightRange& range) {
    const CModel* model = object.GetModel();
    const CFrame* frame = model ? model->GetCollisionFrame() : nullptr;
    if (frame == nullptr || !frame->HasCollision()) return;
    CVector3 centre;
    model->GetCenter(&centre);
    const float radius = model->GetRadius() + reach;
    const float distance = std::hypot(x - centre.x, z - centre.z);
    const float top = centre.y + model->GetRadius();
    if (distance <= radius) {
        range.low = std::min(range.low, centre.y - model->GetRadius());
        range.high = std::max(range.high, top);
        return;
    }
    const float frames = (distance - radius) / step;
    range.high = std::max(range.high, top - 0.5f * gravity * frames * frames);
}

bool Flies(const CUnit& unit) { return unit.GetType() == kUnitCombatHeri || unit.GetType() == kUnitCargoPlane; }

}  // namespace

bool IsOnBattlefield(const CBattleWorld& world, const NetUnitState& state) {
    const CBattleMap* map = world.GetMap();
    if (map == nullptr) return true;
    const float size =
        std::max({map->GetWorldSizeX(), map->GetWorldSizeZ(), kMapUnit * float(map->GetSizeClass() + 1)});
    const auto within = [](float v, float low, float high) { return v >= low && v <= high; };
    return within(state.X, -size, 2.0f * size) && within(state.Z, -size, 2.0f * size) && within(state.Y, -size, size);
}

bool IsAtPossibleHeight(const CBattleWorld& world, const CUnit& unit, const NetUnitState& state) {
    const CBattleMap* map = world.GetMap();
    const float gravity = unit.GetParam()->Gravity;
    // Without gravity nothing brings a unit down from where it was: only the battlefield bounds it.
    if (map == nullptr || Flies(unit) || !(gravity > 0.0f)) return true;
    const float ground = map->GetGroundHeight(state.X, state.Z);
    HeightRange range{ground, ground};
    const float reach = unit.GetModel() != nullptr ? unit.GetModel()->GetRadius() : 0.0f;
    const float step = FastestStep(unit);
    for (const CBuildingObject* object = map->GetFirstMapObject(); object != nullptr;
         object = static_cast<const CBuildingObject*>(object->GetNext())) {
        AddMapObject(*object, state.X, state.Z, reach, step, gravity, range);
    }
    const float slack = kHeightSlack + reach;
    return state.Y >= range.low - slack && state.Y <= range.high + slack;
}

float FastestStep(const CUnit& unit) {
    const UnitSpec& spec = *unit.GetParam();
    return std::max({2.0f * spec.ForwardSpeed, 2.0f * spec.ReverseSpeed, kDashStep});
}

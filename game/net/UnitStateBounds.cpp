#include "game/net/UnitStateBounds.h"

#include <algorithm>

#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/net/GameProtocol.h"
#include "game/units/Unit.h"

namespace {

constexpr float kMapUnit = 1024.0f;  // a map's breadth per size class
constexpr float kDashStep = 0.4f;    // a power loader's sidestep, per frame

}  // namespace

bool IsOnBattlefield(const CBattleWorld& world, const NetUnitState& state) {
    const CBattleMap* map = world.GetMap();
    if (map == nullptr) return true;
    const float size =
        std::max({map->GetWorldSizeX(), map->GetWorldSizeZ(), kMapUnit * float(map->GetSizeClass() + 1)});
    const auto within = [](float v, float low, float high) { return v >= low && v <= high; };
    return within(state.X, -size, 2.0f * size) && within(state.Z, -size, 2.0f * size) && within(state.Y, -size, size);
}

float FastestStep(const CUnit& unit) {
    const UnitSpec& spec = *unit.GetParam();
    return std::max({2.0f * spec.ForwardSpeed, 2.0f * spec.ReverseSpeed, kDashStep});
}

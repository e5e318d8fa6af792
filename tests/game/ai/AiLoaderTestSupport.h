#pragma once
// A power-loader AI on a hand-built world without data: the controller comes from the AI
// manager's factory and drives a stand-in unit whose axes and weapons the tests set.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/ai/AiMgr.h"
#include "game/ai/AiPowerLoader.h"
#include "game/battle/ControllerSetup.h"
#include "tests/game/battle/BattleTestSupport.h"

namespace ai_test {

// A stand-in power loader whose heading the tests set.
class AxisUnit : public FakeUnit {
public:
    explicit AxisUnit(int32_t side) : FakeUnit(side) {
        SetFacing(CVector3(0, 0, 1));
        Spec.ForwardSpeed = 1.0f;
    }
    // Front = f (horizontal, unit length); right is f turned a quarter clockwise seen from above.
    void SetFacing(const CVector3& f) {
        Front = f;
        Right = CVector3(f.z, 0.0f, -f.x);
    }
    void SetTopSpeed(float speed) { Spec.ForwardSpeed = speed; }
};

inline CMessage Order(int32_t code, int32_t param = 0, std::vector<CVector3> points = {}) {
    CMessage m;
    m.Code = code;
    m.Param = param;
    for (size_t i = 0; i < points.size() && i < size_t(kRoutePoints); ++i) {
        m.Route[i].Used = 1;
        m.Route[i].Position = points[i];
    }
    return m;
}

class AiLoaderTest : public WorldTest {
protected:
    AiLoaderTest() { squad = AddSquad(1, 0); }

    // A unit in the squad's slot with its controller from the factory, attached to the member
    // (which releases the slot's previous controller).
    CAiPowerLoader* AddLoader(int32_t slot, const CVector3& at, int32_t side = 0) {
        auto* unit = new AxisUnit(side);
        world.GetUnitMgr()->AddUnit(unit);
        squad->GetMember(slot)->SetUnit(unit);
        unit->SetPosition(at.x, at.y, at.z);
        ControllerSetup setup;
        setup.Kind = kControllerAi;
        setup.Side = side;
        setup.Squad = squad;
        setup.Member = squad->GetMember(slot);
        setup.Unit = unit;
        auto* ai = static_cast<CAiPowerLoader*>(world.GetAiMgr()->CreateAiPowerLoader(setup));
        squad->GetMember(slot)->AttachController(ai);
        return ai;
    }
    static AxisUnit* UnitOf(const CAiPowerLoader* ai) { return static_cast<AxisUnit*>(ai->GetUnit()); }

    CSquad* squad = nullptr;
};

}  // namespace ai_test

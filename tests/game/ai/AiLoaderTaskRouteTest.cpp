// A computer loader's task laid over a standing route: the probe, the scan and the approach to a
// target behind a building take the route table for their own point, and when the task ends the
// route resumes where it was.
#include <gtest/gtest.h>

#include "tests/game/ai/AiArmedLoaderSupport.h"
#include "tests/game/ai/AiFlatMapSupport.h"

namespace {

const CVector3 kStart(100, 0, 100);  // where the loader stands, facing +z: route point 0
const CVector3 kNext(300, 0, 100);   // route point 1, to its right

enum class Task { Probe, Scan, Approach };

class TaskOverRoute : public ArmedLoader {
protected:
    // A loader that answers only fire, on a route of two points (parameter 2 plain, 7 looping),
    // past the first.
    CAiPowerLoader* OnRoute(const std::vector<Gun*>& guns, int32_t param) {
        CAiPowerLoader* ai = Armed(1, kStart, guns);
        ai->SetAiSetting(0);
        ai->HandleOrder(Order(kMsgRoute, param, {kStart, kNext}));
        ai->Update();
        ai->Update();
        return ai;
    }
    void Run(CAiPowerLoader* ai, int frames, bool* fired = nullptr) {
        for (int i = 0; i < frames; ++i) {
            ai->Update();
            if (fired && ai->GetControl()->Fire) *fired = true;
        }
    }
};

TEST_F(TaskOverRoute, TheRouteResumesWhenTheTaskEnds) {
    FlatMap flat;
    ASSERT_TRUE(flat.loaded);
    // A wall across the line from the loader to a target 60 ahead of it.
    flat.Block({{23, 36}, {24, 36}, {25, 36}, {26, 36}, {27, 36}});
    world.AttachMap(&flat.map);
    struct TaskCase {
        const char* what;
        Task task;
        int32_t taskState;
    };
    const TaskCase cases[] = {
        {"a probe placed where the loader stands", Task::Probe, kAiProbe},
        {"a scan of a unit 30 ahead", Task::Scan, kAiScan},
        {"an attack on a target behind a wall, which dies during the approach", Task::Approach, kAiApproach},
    };
    for (const bool looping : {false, true}) {
        for (const TaskCase& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(looping ? "a looping route" : "a plain route");
            Gun probe(kWeaponProbe, 800.0f), rifle(kWeaponAssaultRifle, kRifleRange);
            CAiPowerLoader* ai = OnRoute({&probe, &rifle}, looping ? 7 : 2);
            ASSERT_EQ(ai->GetRouteIndex(), 1);
            FakeUnit* other = nullptr;
            switch (c.task) {
                case Task::Probe:
                    ai->HandleOrder(Order(kMsgProbe, 0, {kStart}));
                    break;
                case Task::Scan: {
                    other = AddUnit(nullptr, 1);
                    other->SetPosition(kStart.x, 0, kStart.z + 30);
                    UnitContact& entry = UnitOf(ai)->GetContacts()[world.GetUnitIndex(other)];
                    entry.Unit = other;
                    entry.ScanProgress = 1000;
                    ai->HandleOrder(Order(kMsgScan, world.GetUnitIndex(other)));
                    break;
                }
                case Task::Approach:
                    other = EnemyAhead(ai, 60);
                    ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(other)));
                    ai->Update();
                    break;
            }
            EXPECT_EQ(ai->GetOrderState(), kAiRoute);
            EXPECT_EQ(ai->GetTaskState(), c.taskState);
            EXPECT_EQ(ai->GetRouteCount(), 1) << "the task's own point";
            EXPECT_FALSE(ai->IsLooping());
            if (c.task == Task::Approach) other->SetAlive(false);

            bool fired = false;
            Run(ai, 70, &fired);
            EXPECT_EQ(fired, c.task == Task::Probe) << "only the probe is fired";
            EXPECT_EQ(ai->GetOrderState(), kAiRoute);
            EXPECT_EQ(ai->GetTaskState(), kAiNone);
            EXPECT_EQ(ai->GetRouteCount(), 2);
            EXPECT_EQ(ai->IsLooping(), looping);
            EXPECT_EQ(ai->GetRouteIndex(), 1);
            EXPECT_EQ(ai->GetGoal().x, kNext.x);
            EXPECT_EQ(ai->GetGoal().z, kNext.z);
            const ControlBlock& sent = *ai->GetControl();
            EXPECT_TRUE(sent.Turn == 1.0f || sent.Forward == 1.0f) << "sets out for the next route point";

            if (other) {
                ai->ForgetUnit(other);
                UnitOf(ai)->SetTarget(nullptr);
            }
            Disarm(ai);
        }
    }
    world.AttachMap(nullptr);
}

// Without a standing route the task is the order, and it ends with the unit standing.
TEST_F(TaskOverRoute, AProbeOrderWithoutARouteEndsStanding) {
    Gun probe(kWeaponProbe, 800.0f);
    CAiPowerLoader* ai = Armed(1, kStart, {&probe});
    ai->SetAiSetting(0);
    ai->HandleOrder(Order(kMsgProbe, 0, {kStart}));
    EXPECT_EQ(ai->GetOrderState(), kAiProbe);
    Run(ai, 70);
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
    EXPECT_EQ(ai->GetTaskState(), kAiNone);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseEnded);
    EXPECT_EQ(ai->GetControl()->Forward, 0.0f);
    Disarm(ai);
}

}  // namespace

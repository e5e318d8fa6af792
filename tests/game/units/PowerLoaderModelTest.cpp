// The sample loader model as the loader drives it: its size and the height of its mounts, a
// raised weapon pointing along the upper body's aim (so that a round aimed by the AI's rule
// meets its target), and the walk, dash and destruction poses moving the limbs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/units/LoaderTestSupport.h"

using namespace loader_test;

namespace {

CVector3 Origin(const CFrame* frame) {
    const float* m = frame->GetWorldMatrix().GetData();
    return {m[12], m[13], m[14]};
}

CVector3 Axis(const CFrame* frame, int row) {
    const float* m = frame->GetWorldMatrix().GetData() + (row - 1) * 4;
    return {m[0], m[1], m[2]};
}

class LoaderModelTest : public LoaderFixture {
protected:
    CModel* Model() const { return loader->GetModel(); }
    CFrame* Frame(int32_t position) const { return Model()->GetFrame(position); }
    CFrame* Mount(int slot) const { return Frame(loader_model::kFirstMountFrame + slot); }
    CFrame* Named(const char* name) const {
        for (int32_t i = 0; i < Model()->GetFrameCount(); ++i)
            if (Frame(i)->IsName(name)) return Frame(i);
        return nullptr;
    }
    // Every channel held at the tick, the model rebuilt.
    void Hold(float tick) {
        Model()->SetAnimationTime(-1, tick);
        Model()->UpdateMatrix();
    }
    // The height of a frame above the upper-body frame, in the upper body's own space.
    float AboveWaist(const CFrame* frame) const {
        const CVector3 d = Origin(frame) - Origin(loader->GetUpperBodyFrame());
        return d.Dot(Axis(loader->GetUpperBodyFrame(), 2));
    }
};

// Short legs under a full-height upper body: the head stays about the view camera's target
// (8 above the feet) and the machine is slim, so the player sees past it, and the mounts stand
// where the attack aim expects them.
TEST_F(LoaderModelTest, ASlimMachineWithItsHeadAtTheViewCameraAndTheMountsSixAboveTheWaist) {
    MakeLoader(kStart);
    const CVector3* low = Model()->GetBoxMin();
    const CVector3* high = Model()->GetBoxMax();
    EXPECT_NEAR(low->y, 0.0f, 0.01f);
    EXPECT_GT(high->y, 9.0f);  // the sensor mast stands above the cockpit
    EXPECT_LT(high->y, 10.5f);
    EXPECT_GT(high->x - low->x, 2.5f);  // arms and shoulders a little wider than the chest
    EXPECT_LT(high->x - low->x, 3.6f);  // and no wider than a third of the height
    EXPECT_NEAR(Origin(loader->GetUpperBodyFrame()).y, 2.62f, 0.01f);
    // The frame information's positions name the frames the loader drives.
    EXPECT_STREQ(loader->GetUpperBodyFrame()->GetName(), "UpperBody");
    EXPECT_STREQ(loader->GetLegFrame()->GetName(), "Legs");
    EXPECT_STREQ(loader->GetWeaponFrame(10)->GetName(), "Mount10");
    EXPECT_EQ(Frame(loader_model::kGripFrames[0])->GetId(), 351);
    EXPECT_EQ(Frame(loader_model::kGripFrames[1])->GetId(), 352);

    const struct {
        int slot;
        float tick;  // the end of the slot's raise
    } raised[] = {{0, 400}, {1, 430}, {2, 460}, {3, 490}, {1, 520}};
    for (const auto& r : raised) {
        Hold(r.tick);
        EXPECT_GT(AboveWaist(Mount(r.slot)), 5.0f) << r.slot;
        EXPECT_LT(AboveWaist(Mount(r.slot)), 7.0f) << r.slot;
    }
}

// Raised, the hand and shoulder weapons point where the upper body points, at any aim pitch and
// twist; a round from the raised right hand, aimed 6 below a target's centre as the AI aims,
// passes through that target's box, facing or side-on, near or far.
TEST_F(LoaderModelTest, ARaisedWeaponPointsAlongTheAimAndMeetsItsTarget) {
    TestLoader& l = MakeLoader(kStart);
    l.AimPitch = -0.3f;
    Step(Axes(0, 0));
    const struct {
        int slot;
        float tick;
    } raised[] = {{0, 400}, {1, 430}, {2, 460}, {3, 490}, {1, 520}};
    for (const auto& r : raised) {
        Hold(r.tick);
        for (int row = 1; row <= 3; ++row) {
            const CVector3 d = Axis(Mount(r.slot), row) - Axis(l.GetUpperBodyFrame(), row);
            EXPECT_LT(d.LengthSq(), 1e-8f) << "slot " << r.slot << " row " << row;
        }
    }

    Hold(430);
    CModelMgr others{nullptr};
    ModelDesc desc;
    std::snprintf(desc.name, sizeof desc.name, "%s", kModel);
    CModel* target = others.CreateModel(desc);
    ASSERT_NE(target, nullptr);
    const CVector3 hand = Origin(Mount(1));
    const CVector3 waist = Origin(l.GetUpperBodyFrame());
    for (float distance : {40.0f, 150.0f, 400.0f}) {
        for (int yaw : {0, 16384, 8192}) {
            target->ResetTransform();
            target->RotateY(yaw);
            const CVector3 place(kStart.x + 3.0f, kStart.y, kStart.z + distance);
            target->SetPosition(&place);
            target->UpdateMatrix();
            CVector3 centre;
            target->GetCenter(&centre);
            CVector3 aim(centre.x - waist.x, centre.y - 6.0f - waist.y, centre.z - waist.z);
            aim.Normalize();
            // The round's path, parallel to the aim, at the target's distance.
            const float along = (centre - hand).Dot(aim);
            const CVector3 at(hand.x + aim.x * along, hand.y + aim.y * along, hand.z + aim.z * along);
            CVector3 corners[8];
            float planes[6][4];
            target->GetBoxCornersAndPlanes(corners, planes);
            // Inside: on the centre's side of every face.
            for (const auto& p : planes) {
                const float side = p[0] * at.x + p[1] * at.y + p[2] * at.z + p[3];
                const float inner = p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3];
                EXPECT_GT(side * inner, 0.0f) << distance << " yaw " << yaw;
            }
        }
    }
    others.ReleaseModel(target);
}

TEST_F(LoaderModelTest, WalkingDashingAndDestructionMoveTheLimbs) {
    MakeLoader(kStart);
    const CFrame* footL = Named("FootL");
    const CFrame* footR = Named("FootR");
    const CFrame* hips = Frame(loader_model::kHipsFrame);
    const CFrame* handL = Named("HandL");
    ASSERT_TRUE(footL && footR && handL);
    Hold(30);  // standing: the feet side by side under the hips
    const float standingHips = Origin(hips).y;
    EXPECT_NEAR(Origin(footL).z, Origin(footR).z, 0.01f);
    EXPECT_NEAR(Origin(footL).y, 0.275f, 0.01f);

    Hold(40);  // the left foot strikes ahead, the right trails, the left hand swings back
    EXPECT_GT(Origin(footL).z - Origin(footR).z, 1.5f);
    const float handBack = Origin(handL).z;
    Hold(70);  // half a stride later the other way round
    EXPECT_GT(Origin(footR).z - Origin(footL).z, 1.5f);
    EXPECT_GT(Origin(handL).z - handBack, 1.0f);
    Hold(55);  // mid-stride, the legs pass each other and the body rides highest
    EXPECT_GT(Origin(hips).y, standingHips - 0.1f);
    Hold(110);  // walking back, a shorter stride
    const float apart = Origin(footL).z - Origin(footR).z;
    EXPECT_GT(std::fabs(apart), 1.0f);
    Hold(140);
    EXPECT_LT((Origin(footL).z - Origin(footR).z) * apart, 0.0f);

    Hold(315);  // the left dash crouches and throws the left arm out
    EXPECT_LT(Origin(hips).y, standingHips - 0.4f);
    EXPECT_LT(Origin(handL).x, kStart.x - 4.0f);
    Hold(590);  // destroyed: down on its knees
    EXPECT_LT(Origin(hips).y, standingHips - 0.9f);
}

}  // namespace

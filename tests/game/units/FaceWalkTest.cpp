// Machines walk up a face they can climb and back down it. Over the face they never stand above
// its surface (on the way up they step into it and are set back onto it), on the way down they
// stand on it, they never sink under the ground, and past the face's foot they are on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/units/Tank.h"
#include "tests/game/units/LeaningWallFixture.h"
#include "tests/game/units/VehicleTestSupport.h"

using namespace loader_test;

namespace {

class FaceWalkTest : public LeaningWallFixture {
protected:
    struct Case {
        float up;    // the face normal's height
        float foot;  // the height of the face's lowest edge
    };

    // Where a machine was on its walk up the face and back down.
    struct Track {
        float highest = 0.0f;  // its height at the top of the walk
        float lowest = 0.0f;   // its lowest height, both ways
        float aboveUp = 0.0f, belowUp = 0.0f;      // the most it stood above / below the face on the way up
        float aboveDown = 0.0f, belowDown = 0.0f;  // the same on the way down
        float last = 0.0f;     // its height after the walk down
        float lastX = 0.0f;
    };

    // The height of the face's plane at x.
    static float PlaneAt(float up, float x) { return (x - kFaceX) / Lean(up, 1.0f); }
    // Whether x lies over the face, a step inside its foot and its top.
    static bool OverFace(const Case& c, float x) {
        const float height = PlaneAt(c.up, x);
        return height > std::max(c.foot, 0.0f) + 0.5f && height < kTop - 0.5f;
    }

    void BuildFace(const Case& c) {
        loader.reset();
        map.reset();
        mapData = CMapData();
        BuildLeaningWall(c.up, "face" + std::to_string(++faces) + ".yxf", c.foot);
    }

    static void Note(Track& track, const Case& c, const CVector3& position, bool down) {
        track.lowest = std::min(track.lowest, position.y);
        if (!OverFace(c, position.x)) return;
        const float gap = position.y - PlaneAt(c.up, position.x);
        float& above = down ? track.aboveDown : track.aboveUp;
        float& below = down ? track.belowDown : track.belowUp;
        above = std::max(above, gap);
        below = std::max(below, -gap);
    }

    // Up to height 6, then back down past the face's foot.
    static void ExpectWalkedOnTheSurface(const Track& track, float stride) {
        EXPECT_GE(track.highest, 6.0f) << "it climbed the face";
        EXPECT_EQ(track.lowest, 0.0f) << "it never sank under the ground";
        EXPECT_LE(track.aboveUp, 0.01f) << "it never stood above the face on the way up";
        EXPECT_LE(track.belowUp, stride) << "it stepped into the face no deeper than a few strides";
        EXPECT_LE(track.aboveDown, 0.01f) << "it walked down on the face";
        EXPECT_LE(track.belowDown, 0.01f) << "it walked down on the face";
        EXPECT_EQ(track.last, 0.0f) << "and on the ground past its foot";
        EXPECT_LT(track.lastX, kFaceX - 20.0f);
    }

    int faces = 0;
};

// The faces a loader climbs at 0.3 units a frame, rising from the ground, standing on a kerb or
// reaching under the ground; 0.9 is a floor, the others are faces it climbs by being set onto
// their planes. It walks up, turns round and walks down.
TEST_F(FaceWalkTest, ALoaderWalksUpAndDownTheFacesItClimbs) {
    const Case cases[] = {{0.9f, 0.0f}, {0.6f, 0.0f}, {0.5f, 0.0f}, {0.45f, 0.0f}, {0.6f, 1.0f},
                          {0.5f, 2.0f}, {0.45f, -3.0f}, {0.9f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal height " << c.up << ", foot at " << c.foot);
        BuildFace(c);
        TestLoader& l = MakeLoader(CVector3(540, 0, 500), 0.3f);
        l.SetPlace(l.Position, kQuarterTurn);
        Track track;
        for (int i = 0; i < 300 && l.Position.y < 6.0f; ++i) {
            Step(Axes(1, 0));
            Note(track, c, l.Position, false);
        }
        track.highest = l.Position.y;
        l.SetPlace(l.Position, -kQuarterTurn);
        for (int i = 0; i < 150; ++i) {
            Step(Axes(1, 0));
            Note(track, c, l.Position, true);
        }
        track.last = l.Position.y;
        track.lastX = l.Position.x;
        ExpectWalkedOnTheSurface(track, 2.5f);
    }
}

// A tank whose bounding sphere (radius 2.45) has its centre 2 above its base, like the tank of
// the face tables, drives up the faces it climbs and backs down them.
TEST_F(FaceWalkTest, ATankDrivesUpAndDownTheFacesItClimbs) {
    CModelCache image;
    FillModelParts(image, {ModelPart{.name = "Root"}, BoxPart("Body", 0, 0, 3, 0, 2, 1, 2), ModelPart{.name = "Mount", .parent = 0}});
    ASSERT_TRUE(WriteModelImage(folder.Path() / "Data" / "Unit" / "Box.yxf", image));
    const Case cases[] = {{0.9f, 0.0f}, {0.6f, 0.0f}, {0.5f, 0.0f}, {0.45f, 0.0f},
                          {0.6f, 1.0f}, {0.45f, 2.0f}, {0.5f, -3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal height " << c.up << ", foot at " << c.foot);
        BuildFace(c);
        using Tank = vehicle_test::Rig<CTank>;
        const std::unique_ptr<Tank, void (*)(Tank*)> tank{
            new Tank(models, map.get(), CVector3(540, 0, 500), kQuarterTurn), [](Tank* unit) { unit->Release(); }};
        tank->Values().ForwardSpeed = 0.3f;
        tank->Values().ReverseSpeed = 0.3f;
        Track track;
        for (int i = 0; i < 500 && tank->GetPosition().y < 6.0f; ++i) {
            tank->Step(vehicle_test::Input(1));
            Note(track, c, tank->GetPosition(), false);
        }
        track.highest = tank->GetPosition().y;
        for (int i = 0; i < 150; ++i) {
            tank->Step(vehicle_test::Input(-1));
            Note(track, c, tank->GetPosition(), true);
        }
        track.last = tank->GetPosition().y;
        track.lastX = tank->GetPosition().x;
        ExpectWalkedOnTheSurface(track, 2.5f);
    }
}

// A flat roof at height 5 from x 530 to 560 and, at its east edge, a face leaning back that
// rises 10 more (the building's body, which the machines must be near to be tested against
// it, stands at the roof's east edge). A machine walks east on the roof into the face: a steep one only pushes it
// and it stays on the roof (the face's plane runs under the roof there); one it climbs it walks
// up and back down onto the roof.
class RoofFaceWalkTest : public FaceWalkTest {
protected:
    static constexpr float kRoof = 5.0f;
    static constexpr float kEdge = 560.0f;

    void BuildRoofAndFace(float up) {
        loader.reset();
        map.reset();
        mapData = CMapData();
        CModelCache building;
        FillModelParts(building, {ModelPart{.name = "Root"}, ModelPart{.name = "Box", .parent = 0, .size = {1, 10, 20}}});
        const float rise = 10.0f, lean = Lean(up, rise);
        CModelCache::Level& level = building.groups[0].levels[0];
        level.collisionVertices = {-30, kRoof, -10, -30, kRoof, 10, 0,    kRoof,        -10,
                                   0,   kRoof, 10,  lean, kRoof + rise, -10, lean, kRoof + rise, 10};
        level.collisionFaces = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};  // the roof, then the face
        BuildBuilding(building, "roof" + std::to_string(++faces) + ".yxf", 48);
    }

    struct RoofCase {
        float up;
        bool climbs;
    };
    static constexpr RoofCase kCases[] = {{0.05f, false}, {0.2f, false}, {0.3f, false}, {0.5f, true}, {0.6f, true}};

    // Where a machine went over the roof (from the fifth frame, once it has settled) and up the face.
    struct RoofTrack {
        float lowestOnRoof = kRoof, highest = kRoof, aboveDown = 0.0f, belowDown = 0.0f, last = 0.0f, lastX = 0.0f;
    };
    static void NoteRoof(RoofTrack& track, float up, const CVector3& p, bool down) {
        if (p.x < kEdge) track.lowestOnRoof = std::min(track.lowestOnRoof, p.y);
        track.highest = std::max(track.highest, p.y);
        const float plane = kRoof + (p.x - kEdge) / Lean(up, 1.0f);
        if (down && plane > kRoof + 0.5f && plane < kRoof + 9.5f) {
            track.aboveDown = std::max(track.aboveDown, p.y - plane);
            track.belowDown = std::max(track.belowDown, plane - p.y);
        }
    }
    static void ExpectStayedOnTheRoof(const RoofCase& c, const RoofTrack& track) {
        EXPECT_EQ(track.lowestOnRoof, kRoof) << "it never sank into the roof";
        if (c.climbs) {
            EXPECT_GE(track.highest, kRoof + 6.0f) << "it climbed the face";
            EXPECT_LE(track.aboveDown, 0.01f) << "it walked down on the face";
            EXPECT_LE(track.belowDown, 0.01f) << "it walked down on the face";
        } else {
            EXPECT_EQ(track.highest, kRoof) << "the face only pushed it";
            EXPECT_GT(track.lastX, kEdge - 3.0f) << "it stands pressed against the face";
        }
        EXPECT_EQ(track.last, kRoof) << "it ends on the roof";
    }
};

TEST_F(RoofFaceWalkTest, ALoaderOnARoofIsNotSunkIntoItByTheFaceItWalksInto) {
    for (const RoofCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "normal height " << c.up);
        BuildRoofAndFace(c.up);
        TestLoader& l = MakeLoader(CVector3(553, kRoof, 500), 0.3f, 0.3f);
        l.SetPlace(l.Position, kQuarterTurn);
        RoofTrack track;
        for (int i = 0; i < 200 && l.Position.y < kRoof + 6.0f; ++i) {
            Step(Axes(1, 0));
            if (i >= 4) NoteRoof(track, c.up, l.Position, false);
        }
        track.lastX = l.Position.x;
        if (c.climbs) {
            l.SetPlace(l.Position, -kQuarterTurn);
            for (int i = 0; i < 30; ++i) {
                Step(Axes(1, 0));
                NoteRoof(track, c.up, l.Position, true);
            }
        }
        track.last = l.Position.y;
        ExpectStayedOnTheRoof(c, track);
    }
}

TEST_F(RoofFaceWalkTest, ATankOnARoofIsNotSunkIntoItByTheFaceItDrivesInto) {
    CModelCache image;
    FillModelParts(image, {ModelPart{.name = "Root"}, BoxPart("Body", 0, 0, 3, 0, 2, 1, 2), ModelPart{.name = "Mount", .parent = 0}});
    ASSERT_TRUE(WriteModelImage(folder.Path() / "Data" / "Unit" / "Box.yxf", image));
    for (const RoofCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "normal height " << c.up);
        BuildRoofAndFace(c.up);
        using Tank = vehicle_test::Rig<CTank>;
        const std::unique_ptr<Tank, void (*)(Tank*)> tank{
            new Tank(models, map.get(), CVector3(553, kRoof, 500), kQuarterTurn), [](Tank* unit) { unit->Release(); }};
        tank->Values().ForwardSpeed = 0.3f;
        tank->Values().ReverseSpeed = 0.3f;
        RoofTrack track;
        for (int i = 0; i < 200 && tank->GetPosition().y < kRoof + 6.0f; ++i) {
            tank->Step(vehicle_test::Input(1));
            if (i >= 4) NoteRoof(track, c.up, tank->GetPosition(), false);
        }
        track.lastX = tank->GetPosition().x;
        if (c.climbs) {
            for (int i = 0; i < 30; ++i) {
                tank->Step(vehicle_test::Input(-1));
                NoteRoof(track, c.up, tank->GetPosition(), true);
            }
        }
        track.last = tank->GetPosition().y;
        ExpectStayedOnTheRoof(c, track);
    }
}

}  // namespace

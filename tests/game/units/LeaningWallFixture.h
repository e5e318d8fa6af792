#pragma once
// A building whose only collision face rises to height 10 at the west, crossing the ground at
// x = 559.5, and leans back so that its unit normal's height is `up`; a loader walks into it
// from the west. The face may reach below the ground (its foot lower than 0), as foundations do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "tests/game/units/LoaderTestSupport.h"

namespace loader_test {

class LeaningWallFixture : public LoaderFixture {
protected:
    static constexpr float kFaceX = 559.5f;  // where the face crosses the ground
    static constexpr float kTop = 10.0f;

    // How far east of kFaceX the face stands at height y.
    static float Lean(float up, float y) { return y * up / std::sqrt(1.0f - up * up); }

    void BuildLeaningWall(float up, const std::string& file, float foot = 0.0f) {
        CModelCache wall;
        FillModelParts(wall, {ModelPart{.name = "Root"}, ModelPart{.name = "Box", .parent = 0, .size = {1, 10, 20}}});
        const float low = kFaceX - 560.0f + Lean(up, foot), high = kFaceX - 560.0f + Lean(up, kTop);
        CModelCache::Level& level = wall.groups[0].levels[0];
        level.collisionVertices = {low, foot, -10, low, foot, 10, high, kTop, -10, high, kTop, 10};
        level.collisionFaces = {0, 1, 2, 1, 3, 2};
        BuildBuilding(wall, file, 32);
    }

    // The map with one building of the model, placed at (560, 0, 500) and listed in the sectors
    // within `reach` of it along x and 32 along z.
    void BuildBuilding(const CModelCache& building, const std::string& file, int32_t reach) {
        mapData.SetGrid(kSide, kSide);
        mapData.SectorObjects().assign(size_t(mapData.GetSectorCount()), {});
        mapData.SectorWalls().assign(size_t(mapData.GetSectorCount()), {});
        ASSERT_TRUE(WriteModelImage(folder.Path() / "Data" / "Map" / "Test" / "MapObject" / file, building));
        MapObjectPlacement p;
        std::strcpy(p.Name, "building");
        p.Type = 2;
        p.Position = CVector3(560, 0, 500);
        mapData.Placements().push_back(p);
        for (int32_t row = (500 - 32) / 16; row <= (500 + 32) / 16; ++row)
            for (int32_t col = (560 - reach) / 16; col <= (560 + reach) / 16; ++col)
                mapData.SectorObjects()[size_t(row * (kSide / 4) + col)].push_back(0);
        const std::string list = "＜フリーオブジェクト＞\n総数 : 0\n＜木オブジェクト＞\n総数 : 0\n"
                                 "＜建物オブジェクト＞\n総数 : 1\n(1)\n名称       : building\nファイル名 : " +
                                 file + "\n＜橋オブジェクト＞\n総数 : 0\n";
        folder.Write("Data/Map/Test/MapObject/" + platform::Utf8ToCp932("マップオブジェクトリスト.txt"),
                     platform::Utf8ToCp932(list));
        LoadMap();
        ASSERT_EQ(map->GetMapObjectCount(), 1);
    }

    // Where a loader that walked east into the face went.
    struct Walk {
        float lowest = 0.0f, highest = 0.0f;  // its height
        float furthest = 0.0f, last = 0.0f;   // its x
    };
    // A new wall (the file a name not used before) and a loader walking into it from x = 540
    // for the frames.
    Walk WalkIntoFace(float up, const std::string& file, int frames, float foot = 0.0f) {
        loader.reset();
        map.reset();
        mapData = CMapData();
        BuildLeaningWall(up, file, foot);
        TestLoader& l = MakeLoader(CVector3(540, 0, 500));
        l.SetPlace(l.Position, kQuarterTurn);
        Walk walk;
        for (int i = 0; i < frames; ++i) {
            Step(Axes(1, 0));
            walk.lowest = std::min(walk.lowest, l.Position.y);
            walk.highest = std::max(walk.highest, l.Position.y);
            walk.furthest = std::max(walk.furthest, l.Position.x);
        }
        walk.last = l.Position.x;
        return walk;
    }

    // A loader that can climb the face rides up it and goes over; one that cannot stands
    // pressed against its foot, on the ground. Either way it never sinks.
    static void ExpectClimbedOrStopped(const Walk& walk, float up, bool climbs) {
        EXPECT_EQ(walk.lowest, 0.0f) << "it never sinks into the ground";
        if (climbs) {
            EXPECT_GT(walk.highest, 0.7f * kTop) << "it rode up the face";
            EXPECT_LE(walk.highest, kTop);
            EXPECT_GT(walk.furthest, kFaceX + Lean(up, kTop)) << "and went over";
        } else {
            EXPECT_EQ(walk.highest, 0.0f);
            EXPECT_LT(walk.furthest, kFaceX + 0.5f) << "it stands at the face's foot";
            EXPECT_GT(walk.last, kFaceX - 5.0f) << "pressed against it";
        }
    }

    static constexpr int32_t kQuarterTurn = 16384;  // heading +x
};

}  // namespace loader_test

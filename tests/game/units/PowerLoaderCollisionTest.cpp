// The power loader against the map: building faces stop it and floors carry it, a nearly
// vertical face pushes it aside without lifting it, and a wall it crosses puts it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "game/battle/BuildingObject.h"
#include "tests/game/units/LoaderTestSupport.h"

using namespace loader_test;

namespace {

constexpr int32_t kSectorsPerRow = 256 / 4;
constexpr int32_t kQuarterTurn = 16384;  // heading +x

class LoaderCollisionTest : public LoaderFixture {
protected:
    void SetUp() override {
        LoaderFixture::SetUp();
        mapData.SetGrid(kSide, kSide);
        mapData.SectorObjects().assign(size_t(mapData.GetSectorCount()), {});
        mapData.SectorWalls().assign(size_t(mapData.GetSectorCount()), {});
    }

    // A building of the map-object list's building section, placed at (x, 0, z) and listed in
    // every sector within reach of it.
    void AddBuilding(const std::string& file, const CModelCache& image, float x, float z) {
        ASSERT_TRUE(WriteModelImage(folder.Path() / "Data" / "Map" / "Test" / "MapObject" / file, image));
        buildingFiles.push_back(file);
        MapObjectPlacement p;
        std::strcpy(p.Name, "building");
        p.Type = 2;
        p.Reg = int32_t(buildingFiles.size()) - 1;
        p.Position = CVector3(x, 0.0f, z);
        const int32_t index = int32_t(mapData.Placements().size());
        mapData.Placements().push_back(p);
        ListInSectors(mapData.SectorObjects(), index, x - 32, z - 32, x + 32, z + 32);
    }

    void AddWall(float x1, float z1, float x2, float z2) {
        const int32_t index = int32_t(mapData.Walls().size());
        mapData.Walls().push_back({x1, z1, x2, z2});
        ListInSectors(mapData.SectorWalls(), index, std::min(x1, x2) - 16, std::min(z1, z2) - 16,
                      std::max(x1, x2) + 16, std::max(z1, z2) + 16);
    }

    void LoadWithObjects() {
        std::string list = "＜フリーオブジェクト＞\n総数 : 0\n＜木オブジェクト＞\n総数 : 0\n＜建物オブジェクト＞\n総数 : " +
                           std::to_string(buildingFiles.size()) + "\n";
        for (size_t i = 0; i < buildingFiles.size(); ++i) {
            list += "(" + std::to_string(i + 1) + ")\n名称       : building\nファイル名 : " + buildingFiles[i] + "\n";
        }
        list += "＜橋オブジェクト＞\n総数 : 0\n";
        folder.Write("Data/Map/Test/MapObject/" + platform::Utf8ToCp932("マップオブジェクトリスト.txt"),
                     platform::Utf8ToCp932(list));
        LoadMap();
        ASSERT_EQ(map->GetMapObjectCount(), int32_t(buildingFiles.size()));
    }

    static void ListInSectors(SectorTable& table, int32_t index, float x0, float z0, float x1, float z1) {
        for (int32_t row = int32_t(z0 / 16); row <= int32_t(z1 / 16); ++row)
            for (int32_t col = int32_t(x0 / 16); col <= int32_t(x1 / 16); ++col)
                table[size_t(row * kSectorsPerRow + col)].push_back(index);
    }

    static void Box(CModelCache& image, float width, float height, float depth) {
        FillModelParts(image, {ModelPart{.name = "Root"}, ModelPart{.name = "Box", .parent = 0, .size = {width, height, depth}}});
    }
    void AddBox(const std::string& file, float width, float height, float depth, float x, float z) {
        CModelCache image;
        Box(image, width, height, depth);
        AddBuilding(file, image, x, z);
    }

    // Turns the loader east and walks it for the frames; the furthest x it reached.
    float WalkEast(TestLoader& l, int frames) {
        l.SetPlace(l.Position, kQuarterTurn);
        float furthest = 0;
        for (int i = 0; i < frames; ++i) {
            Step(Axes(1, 0));
            furthest = std::max(furthest, l.Position.x);
        }
        return furthest;
    }

    std::vector<std::string> buildingFiles;
};

TEST_F(LoaderCollisionTest, WalkingIntoABuildingStopsAtItsFace) {
    AddBox("house.yxf", 10, 10, 10, 560, 500);  // faces at x = 555 and 565
    LoadWithObjects();
    TestLoader& l = MakeLoader(CVector3(530, 0, 500));
    const float furthest = WalkEast(l, 200);
    EXPECT_LT(furthest, 555.0f - 1.0f);  // half the bounding radius stays between them
    EXPECT_GT(l.Position.x, 550.0f);
    EXPECT_NEAR(l.Position.z, 500.0f, 1e-3);
    EXPECT_EQ(l.Position.y, 0.0f);
    EXPECT_TRUE(l.CollideMapObjects());
}

TEST_F(LoaderCollisionTest, ALoaderDescendingOntoARoofStandsOnIt) {
    AddBox("shed.yxf", 10, 4, 10, 560, 500);
    LoadWithObjects();
    TestLoader& l = MakeLoader(CVector3(560, 8, 500));
    Steps(Axes(0, 0), 30);
    EXPECT_EQ(l.Position.y, 4.0f);
    EXPECT_TRUE(l.IsOnGround());
    EXPECT_EQ(l.VerticalSpeed, 0.0f);
}

// A face of no area, or one with a corner that is no number, has no plane: it stops nothing and
// hides neither the wall's faces nor the sector's walls from the loader walking into them.
TEST_F(LoaderCollisionTest, AFaceWithoutAPlaneHidesNoOtherFace) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<uint16_t> faces;
    } cases[] = {
        {"the wall alone", {0, 1, 2, 1, 3, 2}},
        {"a face of no area before it", {0, 0, 1, 0, 1, 2, 1, 3, 2}},
        {"a face of no area after it", {0, 1, 2, 1, 3, 2, 0, 0, 1}},
        {"a face with a corner that is no number before it", {4, 0, 1, 0, 1, 2, 1, 3, 2}},
        {"a face of the wall's plane a hundredth across, alone", {5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buildingFiles.clear();
        mapData = CMapData();
        mapData.SetGrid(kSide, kSide);
        mapData.SectorObjects().assign(size_t(mapData.GetSectorCount()), {});
        mapData.SectorWalls().assign(size_t(mapData.GetSectorCount()), {});
        CModelCache wall;
        Box(wall, 1, 10, 20);
        CModelCache::Level& level = wall.groups[0].levels[0];
        level.collisionVertices = {-0.5f, 0,     -10,   -0.5f, 0,     10,    -0.5f, 10,   -10, -0.5f, 10, 10,
                                   nan,   5,     0,     -0.5f, 5,     -0.005f, -0.5f, 5, 0.005f,
                                   -0.5f, 5.01f, -0.005f};
        level.collisionFaces = c.faces;
        AddBuilding("wall" + std::to_string(buildingFiles.size()) + ".yxf", wall, 560, 500);  // faces -x at 559.5
        loader.reset();
        map.reset();
        LoadWithObjects();
        TestLoader& l = MakeLoader(CVector3(540, 0, 500));
        EXPECT_LT(WalkEast(l, 200), 559.5f) << "the wall stopped it";
        EXPECT_GT(l.Position.x, 550.0f);
        EXPECT_EQ(l.Position.y, 0.0f);
        EXPECT_NEAR(l.Position.z, 500.0f, 1e-3);
    }
}

// A face leaning back by a thousandth has a normal whose height is about 1e-4: it pushes the
// loader aside and never lifts it (standing on it would divide by that height).
TEST_F(LoaderCollisionTest, ANearlyVerticalFaceOnlyPushes) {
    CModelCache wall;
    Box(wall, 1, 10, 20);
    CModelCache::Level& level = wall.groups[0].levels[0];
    level.collisionVertices = {-0.5f, 0, -10, -0.5f, 0, 10, -0.499f, 10, -10, -0.499f, 10, 10};
    level.collisionFaces = {0, 1, 2, 1, 3, 2};
    AddBuilding("lean.yxf", wall, 560, 500);  // the face at x = 559.5 faces -x
    LoadWithObjects();
    TestLoader& l = MakeLoader(CVector3(540, 0, 500));
    l.SetPlace(l.Position, kQuarterTurn);
    float highest = 0, lowest = 0, furthest = 0;
    for (int i = 0; i < 200; ++i) {
        Step(Axes(1, 0));
        highest = std::max(highest, l.Position.y);
        lowest = std::min(lowest, l.Position.y);
        furthest = std::max(furthest, l.Position.x);
    }
    EXPECT_EQ(highest, 0.0f);
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_LT(furthest, 559.5f - 1.0f);
    EXPECT_GT(l.Position.x, 555.0f);
}

TEST_F(LoaderCollisionTest, CrossingAWallPutsTheLoaderThreeUnitsBack) {
    AddWall(540, 480, 540, 520);
    LoadWithObjects();
    TestLoader& l = MakeLoader(CVector3(530, 0, 500));
    l.SetPlace(l.Position, kQuarterTurn);
    float furthest = 0;
    bool stopped = false;
    for (int i = 0; i < 100; ++i) {
        const float before = l.Position.x;
        Step(Axes(1, 0));
        furthest = std::max(furthest, l.Position.x);
        if (l.Position.x < before) {
            stopped = true;
            EXPECT_NEAR(l.Position.x, 537.0f, 1e-3);  // back from the crossing at 540
        }
    }
    EXPECT_TRUE(stopped);
    EXPECT_LE(furthest, 540.0f);
    // A walk along the wall never crosses it.
    TestLoader& along = MakeLoader(CVector3(538, 0, 470));
    Steps(Axes(1, 0), 100);
    EXPECT_NEAR(along.Position.z, 470.0f + 100 * 0.3f, 1e-2);
}

}  // namespace

/*
 * Loads a map that has a graphics device, so that placements in the map data become buildings with
 * models. SetUp writes the terrain, an object list and one model file, and each test calls Load
 * itself. Two of the four placements yield a house; the other two fail at the list or at the model
 * file. The tests follow the houses through sector lists, patches, damage and clearing.
 */
#include "BattleMapFixture.h"

#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "game/battle/BuildingObject.h"
#include "platform/encoding/Encoding.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/engine/render/model/ModelTestSupport.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

namespace {

// Type 2 is the third section, buildings, and Reg counts its items from 0: Reg 0 is house.yxf, and
// Reg 1 is missing.yxf, which is never written.
constexpr const char* kObjectList = R"(＜フリーオブジェクト＞
総数 : 0
＜木オブジェクト＞
総数 : 0
＜建物オブジェクト＞
総数 : 2
(1)
名称       : 家
ファイル名 : house.yxf
(2)
名称       : 無い
ファイル名 : missing.yxf
＜橋オブジェクト＞
総数 : 0
)";

// Each placement bears the same name, so type and reg alone tell which list item is meant.
MapObjectPlacement Placement(int32_t type, int32_t reg, float x, float z) {
    MapObjectPlacement p;
    std::strcpy(p.Name, "house");
    p.Type = type;
    p.Reg = reg;
    p.Destructible = 1;
    p.Position = CVector3(x, 0.0f, z);
    return p;
}

// A map with a device: buildings are made from the map's object list.
class MapObjectsTest : public BattleMapFixture {
protected:
    // The base SetUp comes first because it makes the temporary folder the program folder, which
    // the relative map and model paths depend on.
    void SetUp() override {
        BattleMapFixture::SetUp();
        ASSERT_TRUE(gfx.Initialize(ContextFixture::GameDesc()));
        deviceMap = std::make_unique<CBattleMap>(gfx.context.get(), nullptr, "");
        WriteFlatTerrain();
        folder.Write("Data/Map/Test/MapObject/" + platform::Utf8ToCp932("マップオブジェクトリスト.txt"),
                     platform::Utf8ToCp932(kObjectList));
        CModelCache image;
        model_test::FillSample(image, "NONE");
        // Frame 1 drops its animation index before the list is emptied, so that it names no entry
        // that is gone.
        image.frames[1].animation = -1;
        image.animations.clear();
        ASSERT_TRUE(image.Write("Data\\Map\\Test\\MapObject\\house.yxf"));
        // In order: a house, item 7 that the list lacks, item 1 whose model is missing, and a
        // house in the last cell (1020 / 4 = 255).
        data.Placements() = {Placement(2, 0, 100.0f, 300.0f), Placement(2, 7, 50.0f, 50.0f),
                             Placement(2, 1, 60.0f, 60.0f), Placement(2, 0, 1020.0f, 1020.0f)};
    }
    // The map goes first, while the device context it was given and the program folder are still
    // there.
    void TearDown() override {
        deviceMap.reset();
        BattleMapFixture::TearDown();
    }

    int32_t ModelCount() { return gfx.context->GetModelMgr()->GetModelList().GetCount(); }

    ContextFixture gfx;
    std::unique_ptr<CBattleMap> deviceMap;
};

TEST_F(MapObjectsTest, PlacementsBecomeBuildingsListedByTheirSectors) {
    data.SetGrid(kSide, kSide);
    data.SectorObjects().assign(size_t(data.GetSectorCount()), {});
    // A sector is 16 units wide, 64 to a row: 300 / 16 = 18 and 100 / 16 = 6 give 18 * 64 + 6 =
    // 1158.
    const size_t sector = size_t(300 / 16) * (kSide / 4) + size_t(100 / 16);
    // Entries count the objects made, not the placements: 1 is the house of placement 3, since
    // placements 1 and 2 make nothing.
    data.SectorObjects()[sector] = {1, 9, -2, 0};  // 9 and -2 name no object
    ASSERT_TRUE(deviceMap->Load(data, false));

    EXPECT_EQ(deviceMap->GetMapObjectCount(), 2);  // no item 7, and item 1's model is missing
    EXPECT_EQ(deviceMap->GetPlacementCount(2, 0), 2);
    EXPECT_EQ(deviceMap->GetPlacementCount(2, 1), 0);
    EXPECT_EQ(deviceMap->GetPlacementCount(2, 7), 0);
    EXPECT_NE(deviceMap->GetCatalogueModel(2, 0), nullptr);
    EXPECT_EQ(deviceMap->GetCatalogueModel(2, 1), nullptr);
    ASSERT_NE(deviceMap->GetListItem(2, 1), nullptr);
    EXPECT_EQ(deviceMap->GetListItem(3, 0), nullptr);

    const CBuildingObject* first = deviceMap->GetFirstMapObject();
    const auto* second = static_cast<const CBuildingObject*>(first->GetNext());
    const SectorObjectNode* node = deviceMap->GetSectorObjects(100.0f, 300.0f);
    ASSERT_NE(node, nullptr);
    // The list keeps the table's order, 1 then 0, with the unknown numbers dropped. The far house
    // is listed here because the table says so, whatever its position.
    EXPECT_EQ(node->Object, second);
    ASSERT_NE(node->Next, nullptr);
    EXPECT_EQ(node->Next->Object, first);
    EXPECT_EQ(node->Next->Next, nullptr);
    EXPECT_EQ(deviceMap->GetSectorObjects(500.0f, 500.0f), nullptr);
    EXPECT_EQ(deviceMap->GetSectorObjects(-100.0f, 300.0f), nullptr);

    // Patches: the first lies in patch (0, 1); the one at the far corner reaches past the
    // terrain, and the patches beyond it are left out.
    ASSERT_EQ(first->GetPatchCount(), 1);
    // Patches are 256 units wide, 4 to a row: z = 300 gives row 1 and x = 100 column 0. The far
    // corner is row 3, column 3, so 15.
    EXPECT_EQ(first->GetPatches()[0], 1 * 4 + 0);
    ASSERT_GE(second->GetPatchCount(), 1);
    for (int32_t i = 0; i < second->GetPatchCount(); ++i) EXPECT_EQ(second->GetPatches()[i], 15);

    EXPECT_TRUE(deviceMap->Update());
    EXPECT_TRUE(deviceMap->Draw());
}

// A placement makes its object whatever its position holds (a house at a position that is not a
// number stands nowhere and has no patch); one that names no item 7, or item 1 whose model is
// missing, makes nothing.
TEST_F(MapObjectsTest, PlacementsMakeTheirObjectsWhateverTheirPositionsHold) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        size_t placement;
        CVector3 position;
    } cases[] = {
        {"a house at x NaN", 0, {kNaN, 0.0f, 300.0f}},
        {"a house at z infinity", 3, {1020.0f, 0.0f, kInf}},
        {"a house at the largest float", 0, {3.4e38f, 0.0f, 300.0f}},
        {"no item 7 at x NaN", 1, {kNaN, kNaN, kNaN}},
        {"item 1, whose model is missing, at x NaN", 2, {kNaN, 0.0f, 60.0f}},
        {"item 1, whose model is missing, at y -infinity", 2, {60.0f, -kInf, 60.0f}},
    };
    const std::vector<MapObjectPlacement> placements = data.Placements();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Start from the good placements again, so that each case has one odd position. Loading
        // over the loaded map replaces its objects, and the count stays 2.
        data.Placements() = placements;
        data.Placements()[c.placement].Position = c.position;
        ASSERT_TRUE(deviceMap->Load(data, false));
        EXPECT_EQ(deviceMap->GetMapObjectCount(), 2);
        EXPECT_TRUE(deviceMap->Draw());
    }
}

TEST_F(MapObjectsTest, ABuildingIsDestroyedOnce) {
    ASSERT_TRUE(deviceMap->Load(data, false));
    CBuildingObject* house = deviceMap->GetFirstMapObject();
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(deviceMap->GetSectorObjects(100.0f, 300.0f), nullptr);  // no object table in the file
    ASSERT_EQ(house->GetDurability(), 50);
    house->Damage(30);
    EXPECT_FALSE(house->IsDestroyed());
    house->Damage(20);
    EXPECT_TRUE(house->IsDestroyed());
    EXPECT_EQ(house->GetDurability(), 0);
    // 50 - 30 - 20 has already reached 0, and a further hit does not take the durability below it.
    house->Damage(20);
    EXPECT_EQ(house->GetDurability(), 0);
    EXPECT_TRUE(deviceMap->Update());
    EXPECT_TRUE(deviceMap->Draw());
}

TEST_F(MapObjectsTest, ClearGivesEveryModelBack) {
    // Counted before Load, so that models the context may hold by itself do not matter to the
    // comparison after Clear.
    const int32_t before = ModelCount();
    ASSERT_TRUE(deviceMap->Load(data, false));
    EXPECT_GT(ModelCount(), before);
    deviceMap->Clear();
    EXPECT_EQ(deviceMap->GetMapObjectCount(), 0);
    EXPECT_EQ(deviceMap->GetFirstMapObject(), nullptr);
    EXPECT_EQ(ModelCount(), before);
    ASSERT_TRUE(deviceMap->Load(data, false));  // loads again from scratch
    EXPECT_EQ(deviceMap->GetMapObjectCount(), 2);
}

}  // namespace

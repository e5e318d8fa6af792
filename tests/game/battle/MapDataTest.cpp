/*
 * Checks the map file format from both sides: what Encode writes at which offset, and what Decode
 * accepts or refuses. Most tests build a small map in memory, encode it, change either the map or
 * its bytes, and decode the result into another map. Comparing encoded images stands in for
 * comparing maps field by field. The offset constants follow the layout of SampleMap, so its
 * placements, grid, lists and walls must change together with them. The file tests also point the
 * global program folder at a temporary one while they run.
 */
#include "game/battle/MapData.h"

#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/game/battle/FloatValues.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace float_values;

// Reads four bytes with the lowest first, whatever the byte order of the host: 08 00 00 00 gives
// 8. An offset past the end throws from at() instead of reading stray memory.
int32_t MapI32At(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // The cast to unsigned char matters: a byte such as 0xFF would otherwise be sign-extended
        // and overwrite the bytes already gathered.
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    }
    return static_cast<int32_t>(value);
}

// The counterpart of MapI32At, writing the lowest byte first, so -1 becomes four 0xFF bytes. It
// overwrites in place and never grows the string, so all four bytes must already exist.
void PutMapI32(std::string& bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

constexpr size_t kGrid = 8;  // 2 x 2 sectors
// The final 8 bytes are the grid's width and height, which come just before the cells.
constexpr size_t kCellsAt = CMapData::kHeaderBytes + 2 * CMapData::kPlacementBytes + 8;
constexpr size_t kObjectListsAt = kCellsAt + kGrid * kGrid * CMapData::kCellBytes;
// Sector object lists {2: 0, 1}, {0}, {1: 1}, {-3}.
constexpr size_t kWallCountAt = kObjectListsAt + 4 + 12 + 4 + 8 + 4;
// The 4 bytes are the wall count itself, which is followed by the two walls and then the table of
// wall lists.
constexpr size_t kSectorWallsAt = kWallCountAt + 4 + 2 * CMapData::kWallBytes;

// Two placements, an 8 x 8 grid, object lists in two sectors, two walls and one wall list.
CMapData SampleMap() {
    CMapData map;
    map.SetName("Sample");
    map.SetMapFolder("Data\\Map\\T1");
    map.Environment().FogMode = 1;
    map.Placements().resize(2);
    std::strcpy(map.Placements()[1].Name, "Tower");
    map.Placements()[1].Type = 2;
    map.Placements()[1].Destructible = 1;
    map.Placements()[1].Position = CVector3(12.0f, 3.0f, -4.0f);
    map.Placements()[1].Extra2 = 77;
    // The grid comes before the cells are filled, because it decides how many there are.
    map.SetGrid(kGrid, kGrid);
    for (size_t i = 0; i < map.Cells().size(); ++i) {
        // Every cell gets a different height, so a cell stored in the wrong place changes the
        // image.
        map.Cells()[i].Height = static_cast<int32_t>(i);
    }
    map.Cells()[9].Flags = 0x10000;
    map.Cells()[9].Obstacle = 3;
    map.SectorObjects() = {{0, 1}, {}, {1}, {}};
    map.Walls() = {{0.0f, 0.0f, 4.0f, 0.0f}, {4.0f, 0.0f, 4.0f, 4.0f}};
    // One list for each of the four sectors, holding indices into the two walls above. Decode
    // refuses a table with another number of lists or an index of 2 or more.
    map.SectorWalls() = {{1}, {}, {}, {0, 1}};
    return map;
}

TEST(MapDataTest, DefaultMapIsHeaderAndEmptyBlocks) {
    CMapData map;
    const std::string bytes = map.Encode();
    // 445 header bytes, 8 for the grid size, 4 for the count of object lists and 4 for the wall
    // count make 461.
    ASSERT_EQ(bytes.size(), 461u);
    EXPECT_EQ(MapI32At(bytes, 0), 1);
    EXPECT_EQ(bytes.substr(4, 7), platform::Utf8ToCp932("未設定") + '\0');
    EXPECT_EQ(bytes[416], 1);
    // The fog mode lies at 417, right after a single byte, so the fields are packed and not
    // aligned to four bytes.
    EXPECT_EQ(MapI32At(bytes, 417), 3);
    // The placement count is the last field of the header.
    EXPECT_EQ(MapI32At(bytes, 441), 0);
}

TEST(MapDataTest, RecordsLieAtTheirFileOffsets) {
    const std::string bytes = SampleMap().Encode();
    EXPECT_EQ(bytes.substr(132, 12), std::string("Data\\Map\\T1") + '\0');
    EXPECT_EQ(MapI32At(bytes, 417), 1);
    // The second placement is the one SampleMap fills in, and using it also checks the size of a
    // placement record.
    const size_t placement1 = CMapData::kHeaderBytes + CMapData::kPlacementBytes;
    EXPECT_EQ(MapI32At(bytes, placement1 + 64), 2);
    EXPECT_EQ(bytes[placement1 + 73], 1);
    EXPECT_EQ(MapI32At(bytes, placement1 + 98), 77);
    EXPECT_EQ(MapI32At(bytes, kCellsAt - 8), 8);
    // Cells take 12 bytes, and the obstacle value starts 4 bytes into cell 9.
    EXPECT_EQ(MapI32At(bytes, kCellsAt + 9 * 12 + 4), 3);
    EXPECT_EQ(MapI32At(bytes, kObjectListsAt), 4);
    EXPECT_EQ(MapI32At(bytes, kWallCountAt), 2);
    EXPECT_EQ(MapI32At(bytes, kSectorWallsAt), 4);
    // The wall table {1}, {}, {}, {0, 1} takes 4 bytes for its list count, then 8, 4, 4 and 12: a
    // length for each list and 4 bytes for each index.
    EXPECT_EQ(bytes.size(), kSectorWallsAt + 4 + 8 + 4 + 4 + 12);
}

// Gives each test a program folder of its own, so that bare names such as "First.map" are files in
// it. The setting is taken back before the folder is removed.
class MapFileTest : public ::testing::Test {
protected:
    MapFileTest() { platform::SetProgramFolder(m_folder.Path()); }
    ~MapFileTest() override { platform::SetProgramFolder({}); }

    CTempFolder m_folder;
};

TEST_F(MapFileTest, WriteReadWriteIsByteForByte) {
    CMapData source = SampleMap();
    ASSERT_TRUE(source.WriteTo("First.map"));
    CMapData copy;
    ASSERT_TRUE(copy.Read("First.map"));
    EXPECT_EQ(copy.GetMapFolder(), "Data\\Map\\T1");
    EXPECT_EQ(copy.Placements()[1].Position.x, 12.0f);
    EXPECT_EQ(copy.SectorObjects(), SampleMap().SectorObjects());
    EXPECT_EQ(copy.SectorWalls(), SampleMap().SectorWalls());
    ASSERT_TRUE(copy.WriteTo("Second.map"));
    const std::string first = CTempFolder::Read(m_folder.Path() / "First.map");
    EXPECT_EQ(first, CTempFolder::Read(m_folder.Path() / "Second.map"));
    // The file holds exactly what Encode returns, so what the tests in memory show about the
    // layout holds for files too.
    EXPECT_EQ(first, source.Encode());
}

TEST_F(MapFileTest, FailedReadKeepsThePreviousMap) {
    std::string bytes = SampleMap().Encode();
    // Two bytes less cut the last wall index in half.
    bytes.resize(bytes.size() - 2);
    m_folder.Write("Short.map", bytes);
    CMapData map = SampleMap();
    EXPECT_FALSE(map.Read(nullptr));
    EXPECT_FALSE(map.Read("Missing.map"));
    EXPECT_FALSE(map.Read("Short.map"));
    // A failed read still changes the path to the file that was tried, while the map's contents
    // stay those of the last good one.
    EXPECT_EQ(map.GetPath(), "Short.map");
    EXPECT_EQ(map.Encode(), SampleMap().Encode());
    EXPECT_FALSE(map.WriteTo(nullptr));
}

// SampleMap's wall lists are still set here, but without walls Encode leaves them out, and they
// are gone after decoding.
TEST(MapDataTest, WithoutWallsTheFileEndsAfterTheWallCount) {
    CMapData map = SampleMap();
    map.Walls().clear();
    const std::string bytes = map.Encode();
    ASSERT_EQ(bytes.size(), kWallCountAt + 4);
    CMapData copy;
    ASSERT_TRUE(copy.Decode(bytes));
    EXPECT_TRUE(copy.Walls().empty());
    EXPECT_TRUE(copy.SectorWalls().empty());
    EXPECT_EQ(copy.Encode(), bytes);
}

TEST(MapDataTest, AbsentSectorTablesAreWrittenAsEmptyLists) {
    CMapData map;
    map.SetGrid(kGrid, kGrid);
    // A wall is added but no wall lists, so the four empty lists in the file come from Encode.
    map.Walls().resize(1);
    const std::string bytes = map.Encode();
    CMapData copy;
    ASSERT_TRUE(copy.Decode(bytes));
    EXPECT_EQ(copy.SectorObjects(), SectorTable(4));
    EXPECT_EQ(copy.SectorWalls(), SectorTable(4));
    EXPECT_EQ(copy.Encode(), bytes);
}

// A table count below one ends its block: the map has no such table, also for a grid with
// sectors. Without sectors there is none either.
TEST(MapDataTest, TableCountsBelowOneLeaveTheTableAbsent) {
    CMapData map;
    map.SetGrid(kGrid, kGrid);
    std::string bytes = map.Encode();
    const size_t objectLists = CMapData::kHeaderBytes + 8 + kGrid * kGrid * CMapData::kCellBytes;
    bytes.resize(objectLists);
    // These are an object list count of -1 and a wall count of 0. No lists follow the first, so
    // the wall count is read directly after it.
    bytes += std::string("\xFF\xFF\xFF\xFF", 4) + std::string(4, '\0');
    CMapData copy;
    ASSERT_TRUE(copy.Decode(bytes));
    EXPECT_TRUE(copy.SectorObjects().empty());
    EXPECT_EQ(copy.GetWidth(), int32_t(kGrid));
    CMapData empty;
    // The same object is decoded into again, and the default map, which has no sectors, replaces
    // the 8 x 8 one.
    ASSERT_TRUE(copy.Decode(empty.Encode()));
    EXPECT_TRUE(copy.SectorObjects().empty());
}

// A count is bounded by the bytes the file holds, not by a guess at the largest map: placements
// past 65536 (a tree in each 16-unit sector of the largest map, and one more), walls past 2^20
// and a sector list past 2^20 indices are read, and the file cut by one byte is still refused.
struct LargeMap {
    const char* what;
    std::function<void(CMapData&)> fill;
};

// The long sector lists repeat index 1 throughout, so a list may name the same object or wall more
// than once. Only the range of an index and the bytes present limit it.
TEST(MapDataTest, CountsTheFileHoldsAreReadWhateverTheirSize) {
    const LargeMap cases[] = {
        {"65536 placements", [](CMapData& m) { m.Placements().resize(65536); }},
        {"65537 placements", [](CMapData& m) { m.Placements().resize(65537); }},
        {"2^20 + 1 walls", [](CMapData& m) { m.Walls().resize((1 << 20) + 1); m.SectorWalls() = {{0}, {}, {}, {}}; }},
        {"a sector of 2^20 + 1 objects",
         [](CMapData& m) { m.SectorObjects() = {std::vector<int32_t>((1 << 20) + 1, 1), {}, {}, {}}; }},
        {"a sector of 2^20 + 1 walls",
         [](CMapData& m) { m.SectorWalls() = {{}, {}, {}, std::vector<int32_t>((1 << 20) + 1, 1)}; }},
    };
    for (const LargeMap& c : cases) {
        SCOPED_TRACE(c.what);
        CMapData map = SampleMap();
        c.fill(map);
        // Marks the last placement, so that reading it back shows that every record before it had
        // the right size.
        map.Placements().back().Extra2 = 91;
        const std::string bytes = map.Encode();
        CMapData read;
        const bool whole = read.Decode(bytes);
        EXPECT_TRUE(whole);
        // Leaves out the comparisons of a map that was not read but still runs the remaining
        // cases, which an ASSERT would not.
        if (!whole) continue;
        EXPECT_EQ(read.Placements().size(), map.Placements().size());
        EXPECT_EQ(read.Placements().back().Extra2, 91);
        EXPECT_EQ(read.Walls().size(), map.Walls().size());
        EXPECT_EQ(read.SectorObjects(), map.SectorObjects());
        EXPECT_EQ(read.SectorWalls(), map.SectorWalls());
        EXPECT_EQ(read.Encode(), bytes);
        EXPECT_FALSE(read.Decode(bytes.substr(0, bytes.size() - 1)));
    }
}

// The damage is done to the encoded bytes, since a map in memory cannot have a negative count or a
// count that disagrees with its data.
struct DamagedMap {
    const char* what;
    std::function<void(std::string&)> damage;
};

// Each case spoils the good image in one place. At kObjectListsAt come the list count, then the
// first list's length at +4 and its indices at +8 and +12. With two placements and two walls,
// index 2 is the first one out of range. The width of 2048 is paired with a height of 0, so no
// cells are needed and only the limit on the width can refuse it. Counts of 0x7FFFFFFF would
// overflow 32 bits when multiplied by a record size.
TEST(MapDataTest, DamagedImagesAreRefusedAndChangeNothing) {
    const std::string good = SampleMap().Encode();
    const size_t placementCount = 441;
    const size_t width = kCellsAt - 8;
    const DamagedMap cases[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"header cut", [](std::string& b) { b.resize(420); }},
        {"negative placements", [=](std::string& b) { PutMapI32(b, placementCount, -1); }},
        {"more placements than bytes", [=](std::string& b) { PutMapI32(b, placementCount, 400); }},
        {"huge placement count", [=](std::string& b) { PutMapI32(b, placementCount, 0x7FFFFFFF); }},
        {"placement cut", [](std::string& b) { b.resize(CMapData::kHeaderBytes + 150); }},
        {"negative width", [=](std::string& b) { PutMapI32(b, width, -8); }},
        {"grid too wide", [=](std::string& b) { PutMapI32(b, width, 2048); PutMapI32(b, width + 4, 0); }},
        {"more cells than bytes", [=](std::string& b) { PutMapI32(b, width, 1024); PutMapI32(b, width + 4, 1024); }},
        {"cells cut", [](std::string& b) { b.resize(kCellsAt + 100); }},
        {"object table not one list per sector", [](std::string& b) { PutMapI32(b, kObjectListsAt, 3); }},
        {"huge object table", [](std::string& b) { PutMapI32(b, kObjectListsAt, 0x7FFFFFFF); }},
        {"sector list longer than bytes", [](std::string& b) { PutMapI32(b, kObjectListsAt + 4, 0x10000000); }},
        {"object index past the placements", [](std::string& b) { PutMapI32(b, kObjectListsAt + 8, 2); }},
        {"negative object index", [](std::string& b) { PutMapI32(b, kObjectListsAt + 12, -1); }},
        {"wall count missing", [](std::string& b) { b.resize(kWallCountAt + 2); }},
        {"more walls than bytes", [](std::string& b) { PutMapI32(b, kWallCountAt, 50); }},
        {"huge wall count", [](std::string& b) { PutMapI32(b, kWallCountAt, 0x7FFFFFFF); }},
        {"wall table not one list per sector", [](std::string& b) { PutMapI32(b, kSectorWallsAt, 5); }},
        {"wall index past the walls", [](std::string& b) { PutMapI32(b, kSectorWallsAt + 8, 2); }},
        {"wall lists cut", [](std::string& b) { b.resize(b.size() - 4); }},
    };
    for (const DamagedMap& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        CMapData map;
        map.Environment().FogStart = 1.0f;
        // The image taken before the attempt would differ from the later one if Decode had stored
        // the header or a block before finding the damage.
        const std::string before = map.Encode();
        EXPECT_FALSE(map.Decode(bytes));
        EXPECT_EQ(map.Encode(), before);
    }
}

// Unlike DamagedMap, this changes the data before it is encoded. The counts and lengths in the
// image stay right, and only the spoilt value can be the reason for a refusal.
template <class Data>
struct SpoilCase {
    const char* name;
    std::function<void(Data&)> spoil;
};

// The image of make() reads back as it was; each case's spoilt image is refused and leaves the
// data it was read into as it was.
template <class Data, size_t N>
void ExpectEachRefused(Data (*make)(), const SpoilCase<Data> (&cases)[N]) {
    const std::string good = make().Encode();
    Data copy;
    // The unspoilt image has to be accepted first, or the refusals below would prove nothing.
    ASSERT_TRUE(copy.Decode(good));
    EXPECT_EQ(copy.Encode(), good);
    for (const SpoilCase<Data>& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that the changes do not add up.
        Data spoilt = make();
        c.spoil(spoilt);
        Data read = make();
        EXPECT_FALSE(read.Decode(spoilt.Encode()));
        EXPECT_EQ(read.Encode(), good) << "a refused image leaves the data as it was";
    }
}

// A 4 x 4-cell map with one building and one wall in its one sector.
CMapData SmallMap() {
    CMapData map;
    map.Placements().resize(1);
    map.Placements()[0].Position = CVector3(8.0f, 0.0f, 8.0f);
    // Four cells by four make exactly one sector, so each table below holds a single list.
    map.SetGrid(4, 4);
    map.SectorObjects() = {{0}};
    map.Walls() = {{1.0f, 1.0f, 9.0f, 1.0f}};
    map.SectorWalls() = {{0}};
    return map;
}

TEST(MapFileFloats, ASettingThatIsNotFiniteMakesTheFileDamaged) {
    const SpoilCase<CMapData> cases[] = {
        {"height scale", [](CMapData& m) { m.Environment().HeightScale = kInf; }},
    };
    // Encode writes the infinite scale as it is; the refusal comes from Decode.
    ExpectEachRefused(SmallMap, cases);
}

// Positions and walls are read as they are: an object is made wherever it stands, and a
// wall whose ends are not numbers is crossed by no movement. A building's damage is taken to its
// nearest end where it is used; fog and sky values are checked where they would reach the picture;
// a light angle that is not a number turns the light by angle 0.
TEST(MapFileFloats, PositionsWallsAndDamageAreReadWhateverTheyHold) {
    const SpoilCase<CMapData> cases[] = {
        {"light angle a", [](CMapData& m) { m.Environment().LightAngleA = kInf; }},
        {"light angle b", [](CMapData& m) { m.Environment().LightAngleB = kNegativeNaN; }},
        {"placement x", [](CMapData& m) { m.Placements()[0].Position.x = kNegativeNaN; }},
        {"placement y", [](CMapData& m) { m.Placements()[0].Position.y = kInf; }},
        {"placement z", [](CMapData& m) { m.Placements()[0].Position.z = -kInf; }},
        {"wall start", [](CMapData& m) { m.Walls()[0].X1 = kNegativeNaN; }},
        {"wall end", [](CMapData& m) { m.Walls()[0].Z2 = -kInf; }},
        {"wall the largest floats", [](CMapData& m) { m.Walls()[0] = {1.0f, -3.0e38f, 1.0f, 3.0e38f}; }},
        {"building damage", [](CMapData& m) { m.Placements()[0].Damage = kNegativeNaN; }},
    };
    for (const SpoilCase<CMapData>& c : cases) {
        SCOPED_TRACE(c.name);
        CMapData spoilt = SmallMap();
        c.spoil(spoilt);
        CMapData copy;
        ASSERT_TRUE(copy.Decode(spoilt.Encode()));
        // The images are compared and not the fields, because a NaN never equals itself. The bytes
        // also show that the sign of the negative NaN is kept.
        EXPECT_EQ(copy.Encode(), spoilt.Encode());
    }
}

}  // namespace

/*
 * Turns mission data into bytes and back, and checks how an initial scan value becomes a whole
 * number. Most tests build a CMissionData in memory, encode it, then cut, patch or save the bytes
 * and read them again; a second encoding equal to the first shows that nothing was lost. The
 * offsets rest on one layout: a 157-byte header ending in the squad count, the squads, then lists
 * A and B, each led by its own count. A refused Decode leaves the object as it was, while a Read
 * of a damaged file leaves it without squads and not loaded.
 */
#include "game/battle/MissionData.h"

#include "game/battle/FileFields.h"

#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/game/battle/FloatValues.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace float_values;

// Reads a little-endian number byte by byte, from the highest down, so it works at odd offsets
// such as 129 and on any host. The cast to unsigned char keeps bytes above 0x7F from spreading
// their sign over the higher bits. An offset past the end throws, because of at().
int32_t I32At(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    }
    return static_cast<int32_t>(value);
}

// Counterpart of I32At: -5 is stored as FB FF FF FF. Shifting the unsigned form keeps negative
// values well defined. There is no bounds check here, so the four bytes must already exist in the
// string.
void PutI32(std::string& bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

// Two squads with distinct values in every record, and two entries in list A.
CMissionData SampleMission() {
    CMissionData data;
    data.SetTitle("Sample");
    data.SetMissionType(kMissionCooperative);
    data.SetEnvironment(3);
    data.SetBgmNumber(4);
    data.Squads().resize(2);
    // A running number makes swapped fields visible. The first squad gets country 1 and type 2,
    // and its first member AiNumber 3, AiSetting 4, NetSlot 5, Reg 6 and Spare 7. Only the country
    // is reduced, to stay within 0 to 2.
    int32_t next = 1;
    for (MissionSquad& squad : data.Squads()) {
        std::strcpy(squad.Name, "Squad");
        squad.Country = next++ % 3;
        squad.Type = next++;
        squad.Order.Code = kMsgRoute;
        squad.Order.Route[4].Position = CVector3(1.5f, 2.5f, 3.5f);
        for (MissionMember& member : squad.Members) {
            std::strcpy(member.Name, "Member");
            std::strcpy(member.ControllerName, "Pilot");
            member.ControllerKind = kControllerAi;
            member.AiNumber = next++;
            member.AiSetting = next++;
            member.InitialScan = 0.25f;
            member.NetSlot = next++;
            member.Unit.Reg = next++;
            member.Unit.Weapons[10].Type = -1;
            member.Unit.Position = CVector3(10.0f, 0.0f, -20.0f);
            member.Unit.Yaw = 16384;
            member.Unit.Spare = next++;
        }
    }
    data.ListA().resize(2);
    // This is the last byte of list A, so finding it at its offset proves both the entry size of
    // 16 and the start of the list.
    data.ListA()[1].Bytes[15] = 0x7F;
    return data;
}

TEST(MissionDataTest, NewObjectWritesHeaderAndEmptyLists) {
    CMissionData data;
    const std::string bytes = data.Encode();
    // The 8 bytes after the header are the counts of lists A and B, both written even when the
    // lists are empty.
    ASSERT_EQ(bytes.size(), CMissionData::kHeaderBytes + 8);
    // The title's three characters take two bytes each in CP932, so with the terminator it fills
    // the first 7 bytes.
    EXPECT_EQ(bytes.substr(0, 7), platform::Utf8ToCp932("未設定") + '\0');
    EXPECT_EQ(I32At(bytes, 129), kMissionSingle);
    EXPECT_EQ(I32At(bytes, 149), -1);
    EXPECT_EQ(I32At(bytes, 153), 0);
    EXPECT_FALSE(data.IsLoaded());
}

TEST(MissionDataTest, RecordsLieAtTheirFileOffsets) {
    const std::string bytes = SampleMission().Encode();
    const size_t squadBytes = CMissionData::kSquadBytes;
    // After the two squads come the count of list A, its two entries of 16 bytes, and the count of
    // list B, which has no entries.
    ASSERT_EQ(bytes.size(), CMissionData::kHeaderBytes + 2 * squadBytes + 4 + 32 + 4);
    EXPECT_EQ(I32At(bytes, 137), 3);
    EXPECT_EQ(I32At(bytes, 145), 4);
    EXPECT_EQ(I32At(bytes, 153), 2);
    const size_t squad1 = CMissionData::kHeaderBytes + squadBytes;
    // A squad's members start 72 bytes in, after its name, country and type. Within a member the
    // unit starts at 144; within the unit, Reg lies at 72 and the weapons start at 76, 12 bytes
    // apiece with the type 4 bytes in.
    const size_t member2 = squad1 + 72 + 2 * CMissionData::kMemberBytes;
    // The mission is kept in a variable because member refers into it; a reference into a
    // temporary would dangle after the statement.
    const CMissionData sample = SampleMission();
    const MissionMember& member = sample.Squads()[1].Members[2];
    EXPECT_EQ(I32At(bytes, squad1 + 68), sample.Squads()[1].Type);
    EXPECT_EQ(I32At(bytes, member2 + 136), member.AiNumber);
    EXPECT_EQ(I32At(bytes, member2 + 144 + 72), member.Unit.Reg);
    EXPECT_EQ(I32At(bytes, member2 + 144 + 76 + 10 * 12 + 4), -1);
    EXPECT_EQ(I32At(bytes, member2 + 144 + 224), 16384);
    EXPECT_EQ(I32At(bytes, member2 + 492), member.NetSlot);
    EXPECT_EQ(I32At(bytes, squad1 + 2056), kMsgRoute);
    EXPECT_EQ(I32At(bytes, squad1 + squadBytes), 2);
    EXPECT_EQ(static_cast<unsigned char>(bytes[squad1 + squadBytes + 4 + 31]), 0x7F);
}

// Paths given to Save and Read are resolved against the program folder, so it is pointed at a
// temporary folder for the length of a test. The destructor resets it while m_folder still exists;
// otherwise later tests would inherit a folder that is gone.
class MissionFileTest : public ::testing::Test {
protected:
    MissionFileTest() { platform::SetProgramFolder(m_folder.Path()); }
    ~MissionFileTest() override { platform::SetProgramFolder({}); }

    CTempFolder m_folder;
};

TEST_F(MissionFileTest, WriteReadWriteIsByteForByte) {
    // This file is written for the sake of its folder, so that Data/Mission exists before the
    // first Save.
    m_folder.Write("Data/Mission/keep", "");
    CMissionData source = SampleMission();
    ASSERT_TRUE(source.Save(".\\Data\\Mission\\First.dat"));
    CMissionData copy;
    ASSERT_TRUE(copy.Read(".\\Data\\Mission\\First.dat"));
    EXPECT_TRUE(copy.IsLoaded());
    EXPECT_EQ(copy.GetFolder(), ".\\Data\\Mission");
    EXPECT_EQ(copy.GetSquadCount(), 2);
    EXPECT_EQ(copy.ListA().size(), 2u);
    EXPECT_TRUE(copy.ListB().empty());
    ASSERT_TRUE(copy.Save(".\\Data\\Mission\\Second.dat"));
    const std::string first = CTempFolder::Read(m_folder.Path() / "Data/Mission/First.dat");
    EXPECT_EQ(first, CTempFolder::Read(m_folder.Path() / "Data/Mission/Second.dat"));
    // The file is exactly the encoded image, with nothing added before or after it.
    EXPECT_EQ(first, source.Encode());
}

TEST_F(MissionFileTest, PathWithoutBackslashIsItsOwnFolder) {
    CMissionData source;
    ASSERT_TRUE(source.Save("Plain.dat"));
    CMissionData copy;
    ASSERT_TRUE(copy.Read("Plain.dat"));
    // With no separator to cut at, the whole path is returned, file name included.
    EXPECT_EQ(copy.GetFolder(), "Plain.dat");
    EXPECT_EQ(copy.GetSquadCount(), 0);
}

TEST_F(MissionFileTest, TheFolderEndsAtARealBackslash) {
    // "表" is 0x95 0x5C in CP932: its second byte is no folder separator.
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {{"Data\\表.dat", "Data"}, {"表\\表ソ.dat", "表"}, {"表ソ.dat", "表ソ.dat"}};
    m_folder.Write("Data/keep", "");
    m_folder.Write("表/keep", "");
    for (const auto& c : cases) {
        // Save and Read take CP932 paths. A plain search for the last 0x5C byte would cut the
        // first path in the middle of its file name; the second byte of "ソ" is 0x5C as well, so
        // the third path has two such bytes and still no separator.
        const std::string path = platform::Utf8ToCp932(c.path);
        ASSERT_TRUE(CMissionData().Save(path.c_str())) << c.path;
        CMissionData copy;
        ASSERT_TRUE(copy.Read(path.c_str())) << c.path;
        EXPECT_EQ(copy.GetFolder(), platform::Utf8ToCp932(c.folder)) << c.path;
    }
}

TEST_F(MissionFileTest, NullAndMissingPathsFail) {
    CMissionData data;
    EXPECT_FALSE(data.Read(nullptr));
    EXPECT_FALSE(data.Save(nullptr));
    EXPECT_FALSE(data.Read("Missing.dat"));
    EXPECT_FALSE(data.IsLoaded());
}

TEST_F(MissionFileTest, DamagedFileLeavesNoSquadsAndIsNotLoaded) {
    CMissionData source = SampleMission();
    ASSERT_TRUE(source.Save("Good.dat"));
    std::string bytes = source.Encode();
    bytes.resize(bytes.size() - 1);
    m_folder.Write("Short.dat", bytes);
    CMissionData data;
    // A good file is read first so that there is something to lose: the failed Read after it must
    // drop the two squads and the loaded state, not keep the old mission.
    ASSERT_TRUE(data.Read("Good.dat"));
    EXPECT_FALSE(data.Read("Short.dat"));
    EXPECT_FALSE(data.IsLoaded());
    EXPECT_EQ(data.GetSquadCount(), 0);
}

TEST(MissionDataTest, ListCountsBelowOneReadAsEmptyLists) {
    std::string bytes = CMissionData().Encode();
    // Without squads the list counts lie at 157 and 161. A negative count takes no entry bytes, so
    // the count of list B is still found right after that of list A. A negative squad count, by
    // contrast, is refused.
    PutI32(bytes, 157, -5);
    PutI32(bytes, 161, -1);
    CMissionData data;
    ASSERT_TRUE(data.Decode(bytes));
    EXPECT_TRUE(data.ListA().empty());
    EXPECT_TRUE(data.ListB().empty());
}

// One way to spoil a good image: the function edits a copy of the bytes in place, and the text
// names the case in a failure.
struct DamagedMission {
    const char* what;
    std::function<void(std::string&)> damage;
};

TEST(MissionDataTest, DamagedImagesAreRefusedAndChangeNothing) {
    const std::string good = SampleMission().Encode();
    constexpr size_t listA = CMissionData::kHeaderBytes + 2 * CMissionData::kSquadBytes;
    // The cuts fall inside a particular part: 150 ends before the squad count at 153, and 155 ends
    // in the middle of it. The raised counts promise more than is there: 4 entries in list A need
    // 64 bytes, but only its 32 and the 4 of list B's count follow. A count of 0x7FFFFFFF would
    // also overflow a 32-bit size once multiplied by a record size.
    const DamagedMission cases[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"header cut", [](std::string& b) { b.resize(150); }},
        {"squad count missing", [](std::string& b) { b.resize(155); }},
        {"squad cut", [](std::string& b) { b.resize(157 + 3000); }},
        {"negative squads", [](std::string& b) { PutI32(b, 153, -1); }},
        {"more squads than bytes", [](std::string& b) { PutI32(b, 153, 3); }},
        {"huge squad count", [](std::string& b) { PutI32(b, 153, 0x7FFFFFFF); }},
        {"list A count missing", [](std::string& b) { b.resize(listA + 2); }},
        {"list A longer than bytes", [](std::string& b) { PutI32(b, listA, 4); }},
        {"huge list A", [](std::string& b) { PutI32(b, listA, 0x7FFFFFFF); }},
        {"list B count missing", [](std::string& b) { b.resize(b.size() - 4); }},
        {"list B longer than bytes", [](std::string& b) { PutI32(b, b.size() - 4, 1); }},
    };
    for (const DamagedMission& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        CMissionData data;
        // The number differs from the sample's 4, so a Decode that took over the header before
        // finding the damage would show in the comparison below.
        data.SetBgmNumber(9);
        const std::string before = data.Encode();
        EXPECT_FALSE(data.Decode(bytes));
        EXPECT_EQ(data.Encode(), before);
    }
}

// The squad count is bounded by the bytes the file holds: a mission of more than 1024 squads
// (most of them empty) is read whole, and the same file cut by one byte is refused.
TEST(MissionDataTest, SquadsTheFileHoldsAreReadWhateverTheirCount) {
    for (size_t squads : {size_t(1024), size_t(1025), size_t(3000)}) {
        SCOPED_TRACE(squads);
        CMissionData data;
        data.Squads().resize(squads);
        for (MissionSquad& squad : data.Squads()) {
            for (MissionMember& member : squad.Members) member.Unit.Reg = -1;
        }
        // A mark in the last squad shows that reading went to the end and stayed in step.
        data.Squads().back().Type = 7;
        const std::string bytes = data.Encode();
        CMissionData read;
        const bool whole = read.Decode(bytes);
        EXPECT_TRUE(whole);
        // Skipping to the next size, instead of an assertion that ends the test, lets the
        // remaining sizes run too.
        if (!whole) continue;
        EXPECT_EQ(read.GetSquadCount(), int32_t(squads));
        EXPECT_EQ(read.Squads().back().Type, 7);
        EXPECT_EQ(read.Encode(), bytes);
        // Both lists are empty here, so the missing byte belongs to the count of list B, after all
        // squads have been read.
        EXPECT_FALSE(read.Decode(bytes.substr(0, bytes.size() - 1)));
    }
}

// Unterminated texts are kept whole (the file is written back byte for byte) and, where they
// are used, end with their fields.
TEST(MissionDataTest, UnterminatedTextsEndInsideTheirFields) {
    std::string bytes = SampleMission().Encode();
    // This fills the whole title field, leaving no terminator. The mission type follows directly,
    // so a text read up to the next zero byte could run on into it.
    std::memset(bytes.data(), 'A', 129);
    // The name of the first squad starts right after the 157-byte header and is filled to its last
    // byte in the same way.
    std::memset(bytes.data() + 157, 'B', 64);
    CMissionData data;
    ASSERT_TRUE(data.Decode(bytes));
    EXPECT_EQ(data.GetTitle(), std::string(129, 'A'));
    EXPECT_EQ(FieldText(data.Squads()[0].Name), std::string(64, 'B'));
    EXPECT_EQ(data.Encode(), bytes);
}

// Lists A and B are carried whole, however many entries they hold; a count that promises more
// entries than the file holds is still refused.
TEST(MissionDataTest, ListsOfAnyLengthTheFileHoldsAreCarried) {
    for (size_t entries : {size_t(0), size_t(65536), size_t(65537), size_t(300000)}) {
        SCOPED_TRACE(entries);
        CMissionData data;
        data.ListA().resize(entries);
        // List B gets a different length wherever there are entries, so mixing up the two counts
        // would be noticed.
        data.ListB().resize(entries / 2);
        // The guard is needed because back() on an empty vector is undefined.
        if (entries) data.ListA().back().Bytes[15] = 0x5A;
        const std::string bytes = data.Encode();
        CMissionData read;
        ASSERT_TRUE(read.Decode(bytes));
        EXPECT_EQ(read.ListA().size(), entries);
        EXPECT_EQ(read.ListB().size(), entries / 2);
        EXPECT_EQ(read.Encode(), bytes);
        EXPECT_FALSE(read.Decode(bytes.substr(0, bytes.size() - 1)));
    }
}

// Inside 0 to 1 the value times 1000.0, truncated: a thousandth the float holds a little
// below its written value gives one less.
TEST(InitialScanTest, ValuesInsideZeroToOneGiveTheirThousandthsTruncated) {
    // The product has to be taken in double precision. 0.7f holds about 0.69999999, which gives
    // 699.99999 and so 699; a float product would round to 700 first. 0.3f lies slightly above its
    // written value and gives 300.
    const struct {
        float value;
        int32_t progress;
    } cases[] = {{0.5f, 500},   {0.25f, 250},  {0.7f, 699},     {0.001f, 1},       {0.0009999f, 0},
                 {0.125f, 125}, {0.3f, 300},   {0.999f, 999},   {0.99999994f, 999}, {0.1f, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(InitialScanProgress(c.value), c.progress) << c.value;
    }
}

// Outside 0 to 1 the same thousandths; only a product beyond the i32 range (from about
// +-2147483.65) gives the range's nearest end, and NaN gives 0.
TEST(InitialScanTest, ValuesOutsideZeroToOneGiveTheirThousandthsWithinTheI32Range) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    // The limit must be applied before the conversion, since casting a float outside the integer's
    // range is undefined. Floats of this size are 0.25 apart: 2147483.5 gives 2147483500, which
    // still fits, and 2147483.75 would give 2147483750, above the maximum of 2147483647.
    // Truncation goes towards zero on both sides, so -0.0015 gives -1.
    const struct {
        float value;
        int32_t progress;
    } cases[] = {{kNaN, 0},          {-kInf, kMin},       {-1e30f, kMin},     {-0.5f, -500},
                 {-0.0015f, -1},     {0.0f, 0},           {0.0004f, 0},       {0.0015f, 1},
                 {0.9999f, 999},     {1.0f, 1000},        {1.5f, 1500},       {1000.0f, 1000000},
                 {2147483.5f, 2147483500},                {2147483.75f, kMax},
                 {-2147483.5f, -2147483500},              {-2147483.75f, kMin},
                 {1e30f, kMax},      {kInf, kMax},        {2.2e9f, kMax}};
    for (const auto& c : cases) {
        EXPECT_EQ(InitialScanProgress(c.value), c.progress) << c.value;
    }
}

// One squad with a member whose unit and orders are set, as the campaign's files have them.
CMissionData SmallMission() {
    // Only member 0, its first route point and one route point of the squad's order are set; the
    // rest keeps its defaults. Tests spoil single values of this mission.
    CMissionData data;
    MissionSquad squad;
    squad.Members[0].Unit.Reg = 0;
    squad.Members[0].Unit.Position = CVector3(100.0f, 5.0f, 200.0f);
    squad.Members[0].Order.Route[0] = {1, CVector3(120.0f, 0.0f, 220.0f)};
    squad.Order.Route[3] = {1, CVector3(300.0f, 0.0f, 400.0f)};
    data.Squads().push_back(squad);
    return data;
}

// A unit position is checked where the unit would be made, not where the file is read.
TEST(MissionFileFloats, UnitPositionsAreReadWhateverTheyHold) {
    // The return type is spelled out because a plain lambda would return a copy, and the cases
    // would then spoil that copy instead of the mission.
    const auto squad = [](CMissionData& data) -> MissionSquad& { return data.Squads()[0]; };
    const struct {
        const char* name;
        std::function<void(CMissionData&)> spoil;
    } cases[] = {
        {"unit x a negative NaN", [&](CMissionData& d) { squad(d).Members[0].Unit.Position.x = kNegativeNaN; }},
        {"unit y infinite", [&](CMissionData& d) { squad(d).Members[0].Unit.Position.y = kInf; }},
        {"unit z minus infinity", [&](CMissionData& d) { squad(d).Members[0].Unit.Position.z = -kInf; }},
        {"unit x the largest float", [&](CMissionData& d) { squad(d).Members[0].Unit.Position.x = -3.0e38f; }},
        {"an empty member",
         [&](CMissionData& d) {
             // A Reg of -1 marks a slot without a unit. Its position is still part of the record
             // and must come back unchanged.
             squad(d).Members[3].Unit.Reg = -1;
             squad(d).Members[3].Unit.Position.x = kNegativeNaN;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMissionData spoilt = SmallMission();
        c.spoil(spoilt);
        CMissionData read;
        ASSERT_TRUE(read.Decode(spoilt.Encode()));
        // Encoded bytes are compared, not floats: a NaN is unequal even to itself, and the bytes
        // also show whether its sign survived.
        EXPECT_EQ(read.Encode(), spoilt.Encode());
    }
    CMissionData copy;
    // Damage and scan values outside their ranges are read (they are taken to their nearest
    // ends where used); the stored orders are carried, never used, whatever their route points
    // hold.
    CMissionData odd = SmallMission();
    odd.Squads()[0].Members[0].Unit.Damage = kNegativeNaN;
    odd.Squads()[0].Members[0].InitialScan = kInf;
    odd.Squads()[0].Members[0].Order.Route[0].Position.z = kInf;
    // Member 1 was not filled in by SmallMission, so this covers the order of a member left at its
    // defaults.
    odd.Squads()[0].Members[1].Order.Route[4].Position.x = kNegativeNaN;
    odd.Squads()[0].Order.Route[3].Position.y = -kInf;
    EXPECT_TRUE(copy.Decode(odd.Encode()));
    EXPECT_EQ(copy.Encode(), odd.Encode());
}

}  // namespace

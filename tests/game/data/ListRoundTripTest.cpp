// Every sample list: text to .dat to reload gives the same records, and saving again gives the
// same bytes. Record codecs have the sizes of the file layout.
#include "tests/game/data/ListTestSupport.h"

namespace {

template <class Case>
class ListRoundTrip : public ::testing::Test {};
TYPED_TEST_SUITE(ListRoundTrip, AllLists);

template <class List>
size_t RecordCount(const List& list) {
    size_t count = 0;
    for (int s = 0; s < List::kSectionCount; ++s) {
        count += list.GetSection(s).size();
    }
    return count;
}

TYPED_TEST(ListRoundTrip, TextToDatToReloadKeepsEveryRecordAndBytes) {
    using List = typename TypeParam::List;
    using Traits = typename List::ListTraits;
    CListFolder folder;
    const std::string text = folder.WriteText("list.txt", SampleListText(TypeParam::kName));

    List fromText;
    ASSERT_TRUE(fromText.Load(text.c_str()));
    EXPECT_EQ(fromText.GetLoadState(), 1);
    EXPECT_GT(RecordCount(fromText), 0u);
    ASSERT_TRUE(fromText.Save("list.dat"));

    const std::string bytes = folder.ReadBytes("list.dat");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x00\x00", 4));

    List fromDat;
    ASSERT_TRUE(fromDat.Load("list.dat"));
    ExpectSameRecords(fromText, fromDat);
    ASSERT_TRUE(fromDat.Save("again.dat"));
    EXPECT_EQ(folder.ReadBytes("again.dat"), bytes);

    // Each record keeps its file size.
    for (int s = 0; s < List::kSectionCount; ++s) {
        for (const auto& record : fromDat.GetSection(s)) {
            size_t size = Traits::kRecordBytes;
            if constexpr (requires { record.Units; }) {
                size += 12 * record.Units.size();
            }
            EXPECT_EQ(EncodeRecord<Traits>(record).size(), size);
        }
    }
}

TEST(ListRecordSizes, MatchTheFileLayouts) {
    EXPECT_EQ(EncodeRecord<UnitListTraits>(UnitRecord{}).size(), 964u);
    EXPECT_EQ(EncodeRecord<MissionListTraits>(MissionListRecord{}).size(), 1282u);
    EXPECT_EQ(EncodeRecord<AiListTraits>(AiRecord{}).size(), 540u);
    EXPECT_EQ(EncodeRecord<BulletListTraits>(BulletRecord{}).size(), 644u);
    EXPECT_EQ(EncodeRecord<CartridgeListTraits>(CartridgeRecord{}).size(), 600u);
    EXPECT_EQ(EncodeRecord<EffectListTraits>(EffectRecord{}).size(), 612u);
    EXPECT_EQ(EncodeRecord<SoundListTraits>(SoundRecord{}).size(), 532u);
    EXPECT_EQ(EncodeRecord<BgmListTraits>(BgmRecord{}).size(), 328u);
    EXPECT_EQ(EncodeRecord<SmokeListTraits>(ChargeRecord{}).size(), 628u);
    WeaponRecord weapon{};
    EXPECT_EQ(EncodeRecord<WeaponListTraits>(weapon).size(), 920u);
    weapon.Units.resize(3);
    EXPECT_EQ(EncodeRecord<WeaponListTraits>(weapon).size(), 956u);
}

// Fields sit at the offsets of the file layout (spot checks across each record).
TEST(ListRecordSizes, FieldsSitAtTheirOffsets) {
    UnitRecord unit{};
    unit.Durability = 0x11223344;
    unit.Slots[10].Reg = 0x55;
    unit.Sounds[11] = 0x66;
    const std::string u = EncodeRecord<UnitListTraits>(unit);
    EXPECT_EQ(u.substr(660, 4), "\x44\x33\x22\x11");
    EXPECT_EQ(u[724 + 10 * 12 + 8], 0x55);
    EXPECT_EQ(u[960], 0x66);

    WeaponRecord weapon{};
    weapon.RadarBonus = 7;
    weapon.Units = {UnitKey{1, 2, 3}};
    const std::string w = EncodeRecord<WeaponListTraits>(weapon);
    EXPECT_EQ(w[912], 7);
    EXPECT_EQ(w[916], 1);
    EXPECT_EQ(w[920], 1);
    EXPECT_EQ(w[928], 3);

    MissionListRecord mission{};
    mission.HoundClear[2][0] = 'x';
    EXPECT_EQ(EncodeRecord<MissionListTraits>(mission)[1159 + 82], 'x');

    SoundRecord sound{};
    sound.MaxDistance = 1.0f;
    EXPECT_EQ(EncodeRecord<SoundListTraits>(sound).substr(528, 4), std::string("\x00\x00\x80\x3f", 4));
}

}  // namespace

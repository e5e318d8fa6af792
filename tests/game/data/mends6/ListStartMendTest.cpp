// A list's .dat is read by its counts: bytes after its last section are not read, however many
// there are, so a file longer than the most that is read loads as the file without them. A
// .dat whose records lie past that much, and a text list longer than it, are still refused.
#include "game/data/MapObjectList.h"
#include "tests/game/data/ListTestSupport.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr size_t kMostRead = 64u << 20;

template <class Case>
class ListStartMendTest : public ::testing::Test {
protected:
    using List = typename Case::List;

    // The bytes, then zeros up to size (a sparse tail: long without being written).
    std::string WriteLong(const std::string& name, const std::string& bytes, size_t size) {
        m_folder.WriteBytes(name, bytes);
        std::filesystem::resize_file(m_folder.Path() / name, std::max(size, bytes.size()));
        return name;
    }

    CListFolder m_folder;
};
using SomeLists = ::testing::Types<ListCase<CWeaponData, kWeapon>, ListCase<CBulletData, kBullet>,
                                   ListCase<CSoundData, kSound>, ListCase<CMissionList, kMission>>;
TYPED_TEST_SUITE(ListStartMendTest, SomeLists);

TYPED_TEST(ListStartMendTest, ADatLongerThanTheMostReadLoadsWhatItsStartHolds) {
    using List = typename TestFixture::List;
    const std::string text = SampleListText(TypeParam::kName);
    List sample;
    ASSERT_TRUE(sample.LoadText(this->m_folder.WriteText("sample.txt", text).c_str()));
    ASSERT_TRUE(sample.Save("sample.dat"));
    const std::string dat = this->m_folder.ReadBytes("sample.dat");

    ::testing::internal::CaptureStderr();
    for (size_t size : {dat.size() + 1, kMostRead, kMostRead + 1, kMostRead + (1u << 20)}) {
        SCOPED_TRACE(size);
        List list;
        ASSERT_TRUE(list.LoadBin(this->WriteLong("long.dat", dat, size).c_str()));
        ExpectSameRecords(list, sample);
    }
    // Records that lie past what is read: the file's own start promises more than it holds.
    std::string promising = dat;
    const size_t firstCount = std::is_same_v<List, CSoundData> || std::is_same_v<List, CWeaponData> ? 8 : 4;
    const uint32_t many = uint32_t(kMostRead / 512);
    for (int i = 0; i < 4; ++i) promising[firstCount + size_t(i)] = char(many >> (8 * i));
    List cut;
    EXPECT_FALSE(cut.LoadBin(this->WriteLong("promising.dat", promising, kMostRead * 2).c_str()));
    // A text is read whole or not at all.
    List longText;
    EXPECT_FALSE(longText.LoadText(this->WriteLong("long.txt", platform::Utf8ToCp932(text), kMostRead + 1).c_str()));
    List shortText;
    EXPECT_TRUE(shortText.LoadText(this->WriteLong("short.txt", platform::Utf8ToCp932(text), kMostRead).c_str()));
    ::testing::internal::GetCapturedStderr();
}

// A map-object category whose count is more than the text holds keeps the missing items as
// empty ones in their places, as a malformed item is kept; only a count far beyond any
// catalogue that the text could not hold even at the least bytes an item takes is refused.
TEST(MapObjectCountMendTest, ACountAboveTheItemsPresentGivesEmptyItems) {
    const std::string header = "＜フリーオブジェクト＞\n総数 : ";
    const std::string item = "(1)\n名称       : 缶\nファイル名 : c.yxf\n";
    const struct {
        const char* what;
        int32_t count;
        bool withItem;
        int32_t items;  // -1: refused
    } cases[] = {
        {"one item, as counted", 1, true, 1},
        {"one item, counted 2", 2, true, 2},
        {"one item, counted 10", 10, true, 10},
        {"no item, counted 1024", 1024, false, 1024},
        {"no item, counted 1025", 1025, false, -1},
        {"one item, counted 2000000000", 2000000000, true, -1},
    };
    CListFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMapObjectList list;
        const std::string text = header + std::to_string(c.count) + "\n" + (c.withItem ? item : "");
        const bool loaded = list.LoadMapObjectList(folder.WriteText("objects.txt", text).c_str());
        ASSERT_EQ(loaded, c.items >= 0);
        if (!loaded) continue;
        ASSERT_EQ(list.GetCount(0), c.items);
        if (c.withItem) {
            EXPECT_STREQ(list.GetAt(0, 0)->GetFileName(), "c.yxf");
        }
        EXPECT_STREQ(list.GetAt(0, c.items - 1)->GetFileName(), c.items > 1 || !c.withItem ? "" : "c.yxf");
        EXPECT_EQ(list.GetCount(1), 0) << "the later categories are not found after the text's end";
    }
}

}  // namespace

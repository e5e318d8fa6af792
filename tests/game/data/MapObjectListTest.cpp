// The map-object list: four categories found in order, items that keep their places when
// malformed, lookups outside the categories.
#include "game/data/MapObjectList.h"
#include "tests/game/data/ListTestSupport.h"

namespace {

// The number is written as given and not checked against the item's position, so a test can build
// an item that is out of sequence.
std::string Item(int number, const std::string& name, const std::string& file) {
    return "(" + std::to_string(number) + ")\n名称       : " + name + "\nファイル名 : " + file + "\n";
}

// count and items are independent, so the counted total can differ from the items that follow it.
std::string Category(const std::string& header, int count, const std::string& items) {
    return header + "\n総数 : " + std::to_string(count) + "\n" + items;
}

const std::string kFree = "＜フリーオブジェクト＞";
const std::string kTrees = "＜木オブジェクト＞";
const std::string kBuildings = "＜建物オブジェクト＞";
const std::string kBridges = "＜橋オブジェクト＞";

TEST(MapObjectList, SampleLoads) {
    CListFolder folder;
    CMapObjectList list;
    ASSERT_TRUE(list.LoadMapObjectList(folder.WriteText("objects.txt", SampleListText("マップオブジェクトリスト")).c_str()));
    EXPECT_EQ(list.GetCount(0), 3);
    EXPECT_EQ(list.GetCount(2), 7);
    ASSERT_NE(list.GetAt(2, 2), nullptr);
    // GetFileName() gives a pointer, while Utf8 is handed the whole field, so the cast views the
    // name as its 260-byte array.
    EXPECT_EQ(Utf8(reinterpret_cast<const char(&)[260]>(*list.GetAt(2, 2)->GetFileName())), "ControlTower.yxf");
    EXPECT_EQ(list.GetHead(3), list.GetAt(3, 0));
    // Seven items take indexes 0 to 6, so 7 is the first one past the end.
    EXPECT_EQ(list.GetAt(2, 7), nullptr);
    EXPECT_EQ(list.GetAt(2, -1), nullptr);
    // Categories run from 0 to 3; outside them a lookup gives null and a count of 0, not a
    // failure.
    EXPECT_EQ(list.GetAt(4, 0), nullptr);
    EXPECT_EQ(list.GetCount(4), 0);
}

TEST(MapObjectList, HeadersAreFoundInOrder) {
    CListFolder folder;
    CMapObjectList list;
    // Without the first header the load still succeeds, but the trees and buildings that are
    // present are not picked up either: all four counts stay 0.
    const std::string noFree = Category(kTrees, 1, Item(1, "木", "t.yxf")) + Category(kBuildings, 1, Item(1, "家", "h.yxf"));
    ASSERT_TRUE(list.LoadMapObjectList(folder.WriteText("a.txt", noFree).c_str()));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(list.GetCount(c), 0);
    }
    // Buildings are looked for before bridges, so the search passes over the bridges here, and
    // none are found after the buildings: category 2 gets 1 item, category 3 gets 0.
    const std::string bridgesFirst = Category(kFree, 0, "") + Category(kTrees, 0, "") + Category(kBridges, 1, Item(1, "橋", "b.yxf")) +
                                     Category(kBuildings, 1, Item(1, "家", "h.yxf"));
    ASSERT_TRUE(list.LoadMapObjectList(folder.WriteText("b.txt", bridgesFirst).c_str()));
    EXPECT_EQ(list.GetCount(2), 1);
    EXPECT_EQ(list.GetCount(3), 0);
}

TEST(MapObjectList, MalformedItemsKeepTheirPlaces) {
    CListFolder folder;
    CMapObjectList list;
    // The free items are numbered 2 and 3 where 1 and 2 are due, so both places stay empty, yet
    // the trees after them still load.
    const std::string text = Category(kFree, 2, Item(2, "缶", "c.yxf") + Item(3, "箱", "x.yxf")) +
                             Category(kTrees, 2, Item(1, "木  ", "t.yxf") + Item(2, "枝\t付き", "u.yxf"));
    ASSERT_TRUE(list.LoadMapObjectList(folder.WriteText("c.txt", text).c_str()));
    ASSERT_EQ(list.GetCount(0), 2);
    EXPECT_EQ(list.GetAt(0, 0)->GetName()[0], '\0');
    EXPECT_EQ(list.GetAt(0, 1)->GetFileName()[0], '\0');
    ASSERT_EQ(list.GetCount(1), 2);
    // Trailing spaces belong to the name, while a tab ends it, as the next item shows.
    EXPECT_EQ(platform::Cp932ToUtf8(list.GetAt(1, 0)->GetName()), "木  ");
    EXPECT_EQ(platform::Cp932ToUtf8(list.GetAt(1, 1)->GetName()), "枝");
}

TEST(MapObjectList, CountFailures) {
    CListFolder folder;
    CMapObjectList list;
    // A header that is found must have a readable count: a missing count line or a non-number
    // fails the whole load, unlike a missing header.
    EXPECT_FALSE(list.LoadMapObjectList(folder.WriteText("a.txt", kFree + "\n" + Item(1, "缶", "c.yxf")).c_str()));
    EXPECT_FALSE(list.LoadMapObjectList(folder.WriteText("b.txt", kFree + "\n総数 : x\n").c_str()));
    // The least text that holds its items: empty names and files, no line end after the last.
    const std::string least = kFree + "\n総数 : 2(1)名称       : \nファイル名 : \n(2)名称       : \nファイル名 : ";
    EXPECT_TRUE(list.LoadMapObjectList(folder.WriteText("d.txt", least).c_str()));
    EXPECT_EQ(list.GetCount(0), 2);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(list.LoadMapObjectList("missing.txt"));
    EXPECT_FALSE(list.LoadMapObjectList(nullptr));
    const std::string shown = ::testing::internal::GetCapturedStderr();
    // The message names the list itself, not the path that was asked for.
    EXPECT_NE(shown.find("マップオブジェクトリスト.txt オープン エラー"), std::string::npos) << shown;
}

// Seeded random damage to the sample: every load ends with names and files within their fields.
TEST(MapObjectList, RandomDamageLoadsOrFailsCleanly) {
    CListFolder folder;
    // Converted first, so that the damage falls on the bytes the file really holds.
    const std::string text = platform::Utf8ToCp932(SampleListText("マップオブジェクトリスト"));
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(77);
    for (int round = 0; round < 200; ++round) {
        CMapObjectList list;
        // The result is ignored because either outcome is allowed; the checks below apply to
        // whatever the list then holds.
        list.LoadMapObjectList(folder.WriteBytes("objects.txt", Damage(text, random)).c_str());
        for (int c = 0; c < CMapObjectList::kCategories; ++c) {
            for (int i = 0; i < list.GetCount(c); ++i) {
                ASSERT_NE(list.GetAt(c, i), nullptr);
                // strnlen returns the limit itself when it meets no terminator, so a smaller
                // result proves the name ends inside its field.
                EXPECT_LT(strnlen(list.GetAt(c, i)->GetName(), 256), 256u);
                EXPECT_LT(strnlen(list.GetAt(c, i)->GetFileName(), 260), 260u);
            }
        }
    }
}

}  // namespace

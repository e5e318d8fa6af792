// A map-object category counted above the items its text holds keeps the missing items as
// empty ones in their places; a count so large that the text could not hold it makes no more
// items than the text could, and the next category is read as usual.
#include "game/data/MapObjectList.h"
#include "tests/game/data/ListTestSupport.h"

namespace {

const std::string kItem = "(1)\n名称       : 缶\nファイル名 : c.yxf\n";

std::string Items(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "(" + std::to_string(i) + ")\n名称       : 缶\nファイル名 : c" + std::to_string(i) + ".yxf\n";
    return text;
}

TEST(MapObjectCountTest, ACountAboveTheItemsPresentGivesEmptyItemsUpToWhatTheTextBounds) {
    const struct {
        const char* what;
        int32_t count;
        std::string items;  // the text after the count line
        int32_t made;       // items in the category; -1: no more than the text could hold
        int32_t read;       // of them, read from the text
    } cases[] = {
        {"one item, as counted", 1, kItem, 1, 1},
        {"one item, counted 10", 10, kItem, 10, 1},
        {"no item, counted 1024", 1024, "", 1024, 0},
        {"no item, counted 1025", 1025, "", 1024, 0},
        {"one item, counted 2000", 2000, kItem, 1024, 1},
        {"one item, counted 2000000000", 2000000000, kItem, 1024, 1},
        {"1500 items, as counted", 1500, Items(1500), 1500, 1500},
        {"1500 items, counted 1501", 1501, Items(1500), 1501, 1500},
        {"1500 items, counted 2000000000", 2000000000, Items(1500), -1, 1500},
    };
    CListFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMapObjectList list;
        const std::string text = "＜フリーオブジェクト＞\n総数 : " + std::to_string(c.count) + "\n" + c.items;
        ASSERT_TRUE(list.LoadMapObjectList(folder.WriteText("objects.txt", text).c_str()));
        const int32_t made = list.GetCount(0);
        if (c.made >= 0) {
            ASSERT_EQ(made, c.made);
        } else {
            // Every item present, and as many more as the text's bytes could hold at the
            // fewest an item takes (30: "(n)", the tags and a line end).
            EXPECT_GE(made, c.read);
            EXPECT_LE(made, int32_t(platform::Utf8ToCp932(c.items).size() / 30));
        }
        for (int32_t i = 0; i < made; ++i) {
            const bool read = i < c.read;
            ASSERT_EQ(list.GetAt(0, i)->GetFileName()[0] != '\0', read) << i;
        }
        EXPECT_EQ(list.GetAt(0, made), nullptr);
    }
}

// The sample catalogue with its trees counted 2000: the other categories keep their items.
TEST(MapObjectCountTest, AHugeCountKeepsTheOtherCategories) {
    std::string text = SampleListText("マップオブジェクトリスト");
    const std::string trees = "＜木オブジェクト＞\n総数 : 2\n";
    ASSERT_NE(text.find(trees), std::string::npos);
    CListFolder folder;
    for (const char* count : {"2", "2000"}) {
        SCOPED_TRACE(count);
        std::string counted = text;
        counted.replace(counted.find(trees), trees.size(), "＜木オブジェクト＞\n総数 : " + std::string(count) + "\n");
        CMapObjectList list;
        ASSERT_TRUE(list.LoadMapObjectList(folder.WriteText("objects.txt", counted).c_str()));
        EXPECT_EQ(list.GetCount(0), 3);
        EXPECT_EQ(list.GetCount(1), count == std::string("2") ? 2 : 1024);
        EXPECT_STREQ(list.GetAt(1, 1)->GetFileName(), "Tree_Broadleaf.yxf");
        EXPECT_STREQ(list.GetAt(1, list.GetCount(1) - 1)->GetFileName(), count == std::string("2") ? "Tree_Broadleaf.yxf" : "");
        EXPECT_EQ(list.GetCount(2), 7);
        EXPECT_STREQ(list.GetAt(2, 2)->GetFileName(), "ControlTower.yxf");
        EXPECT_EQ(list.GetCount(3), 1);
    }
}

}  // namespace

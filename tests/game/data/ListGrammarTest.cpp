// The text grammar shared by the lists, shown on the projectile list: section headers found
// forward, counts, record numbers, tags in their fixed order and value kinds; extension choice;
// open errors; debug lines.
#include "engine/core/DebugLog.h"
#include "game/data/BulletData.h"
#include "tests/game/data/ListTestSupport.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

// Builds a complete record that loads as it stands; the cases then change parts of it with
// Replace. The closing newline lets records be joined end to end. The impact sounds run from 4 to
// 9 without repeats, so a value stored in the wrong field can be told apart.
std::string Record(int number, const std::string& name = "徹甲弾") {
    return "(" + std::to_string(number) + ")" + name +
           "\nファイル名 : Bullet.yxf\nライトサイズ : 1.5\nライト色赤成分 : 1.0\nライト色緑成分 : 0.5\n"
           "ライト色青成分 : 0.25\n軌道 : 砲弾\n誘導レベル : 2\n移動エフェクト : 0\n移動音 : 3\n着弾エフェクト : 1\n"
           "着弾音（機体） : 4\n着弾音（土） : 5\n着弾音（水） : 6\n着弾音（木） : 7\n着弾音（コンクリート） : 8\n"
           "着弾音（金属） : 9\n説明 : 試験用の弾\n";
}

// The count is written as given, not taken from the records, so a case can promise more than it
// supplies: 3 over two records fails after the second.
std::string Section(const std::string& header, int count, const std::string& records) {
    return header + "\n総数 : " + std::to_string(count) + "\n" + records;
}

const std::string kRifle = "＜ライフル＞";
const std::string kCannon = "＜キャノン＞";
const std::string kGrenade = "＜グレネード＞";

// The return value and the counts are checked apart, because a failed load keeps the records it
// had started. A record is added once its number is read and before its tags are: number 3 after
// record 1 leaves one record, while a tag missing inside record 1 still leaves that record
// counted.
struct GrammarCase {
    // Also becomes the test's name through the generator at the end of the suite, so it must be
    // unique and hold only letters, digits and underscores.
    const char* label;
    std::string text;
    bool loads;
    std::array<int, 6> counts;
};

void PrintTo(const GrammarCase& c, std::ostream* out) {
    *out << c.label;
}

class BulletGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(BulletGrammar, LoadsAsTheGrammarSays) {
    const GrammarCase& c = GetParam();
    CListFolder folder;
    CBulletData list;
    EXPECT_EQ(list.LoadText(folder.WriteText("list.txt", c.text).c_str()), c.loads);
    // The state is 1 even where LoadText returned false, so the return value is what tells whether
    // the text was read to its end. A failed LoadBin differs: it leaves -1.
    EXPECT_EQ(list.GetLoadState(), 1);
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(list.GetCount(s), c.counts[s]) << "section " << s;
    }
}

// Each header is searched for from where the section before it ended. Without a cannon header the
// grenade section in the text is not read either, and a cannon header placed before the rifle one
// is already passed; neither is an error. Once a header is found, its count, record numbers and
// tags must follow. Other text is skipped before the count, but not between records.
INSTANTIATE_TEST_SUITE_P(
    Cases, BulletGrammar,
    ::testing::Values(
        GrammarCase{"EmptyText", "", true, {0, 0, 0, 0, 0, 0}},
        GrammarCase{"AllSectionsInOrder",
                    "弾リスト\n" + Section(kRifle, 2, Record(1) + Record(2)) + Section(kCannon, 1, Record(1)) +
                        Section(kGrenade, 0, "") + Section("＜ミサイル＞", 0, "") + Section("＜ロケット＞", 0, "") +
                        Section("＜プローブ＞", 1, Record(1)),
                    true, {2, 1, 0, 0, 0, 1}},
        GrammarCase{"SecondHeaderMissingEmptiesEveryLaterSection",
                    Section(kRifle, 1, Record(1)) + Section(kGrenade, 1, Record(1)), true, {1, 0, 0, 0, 0, 0}},
        GrammarCase{"SecondHeaderBeforeTheFirst",
                    Section(kCannon, 1, Record(1)) + Section(kRifle, 1, Record(1)), true, {1, 0, 0, 0, 0, 0}},
        GrammarCase{"TextBetweenHeaderAndCount", kRifle + "\n小口径弾の一覧\n総数 : 1\n" + Record(1), true,
                    {1, 0, 0, 0, 0, 0}},
        GrammarCase{"NumbersOneThenThreeFailAtTheSecond", Section(kRifle, 2, Record(1) + Record(3)), false,
                    {1, 0, 0, 0, 0, 0}},
        GrammarCase{"MissingRecordNumber", Section(kRifle, 1, "徹甲弾\n" + Record(1)), false, {0, 0, 0, 0, 0, 0}},
        GrammarCase{"TextBeforeTheNextNumber", Section(kRifle, 2, Record(1) + "次の弾\n" + Record(2)), false,
                    {1, 0, 0, 0, 0, 0}},
        GrammarCase{"MissingCountTag", kRifle + "\n" + Record(1), false, {0, 0, 0, 0, 0, 0}},
        GrammarCase{"CountNotANumber", kRifle + "\n総数 : many\n" + Record(1), false, {0, 0, 0, 0, 0, 0}},
        GrammarCase{"CountAboveTheRecords", Section(kRifle, 3, Record(1) + Record(2)), false, {2, 0, 0, 0, 0, 0}},
        GrammarCase{"TagsOutOfOrder",
                    Section(kRifle, 1,
                            Replace(Replace(Record(1), "軌道 : 砲弾\n誘導レベル : 2\n", "誘導レベル : 2\n軌道 : 砲弾\n"),
                                    "", "")),
                    false, {1, 0, 0, 0, 0, 0}},
        GrammarCase{"MissingTag", Section(kRifle, 1, Replace(Record(1), "移動音 : 3\n", "")), false, {1, 0, 0, 0, 0, 0}},
        GrammarCase{"UnknownTrajectoryWord", Section(kRifle, 1, Replace(Record(1), "軌道 : 砲弾", "軌道 : ミサイル")),
                    false, {1, 0, 0, 0, 0, 0}},
        GrammarCase{"RealWithoutLeadingDigit", Section(kRifle, 1, Replace(Record(1), "ライトサイズ : 1.5", "ライトサイズ : .25")),
                    false, {1, 0, 0, 0, 0, 0}},
        GrammarCase{"SignApartFromDigits", Section(kRifle, 1, Replace(Record(1), "誘導レベル : 2", "誘導レベル : - 2")),
                    false, {1, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<GrammarCase>& info) { return std::string(info.param.label); });

// A count below 1 is a section without records, whatever follows it; a count past 32 bits is
// refused rather than wrapped into another number.
TEST(ListCounts, BelowOneGiveNoRecordsAndPastThirtyTwoBitsAreRefused) {
    struct Case {
        const char* label;
        std::string count;
        bool loads;
        std::array<int, 6> counts;
    };
    // The refused numbers are ones that 32-bit wrapping would hide: 4294967297 would become 1,
    // exactly the number of rifle records in the text, and -2147483649 would become 2147483647.
    const Case cases[] = {
        {"one", "1", true, {1, 1, 0, 0, 0, 0}},
        {"zero", "0", true, {0, 1, 0, 0, 0, 0}},
        {"minus one", "-1", true, {0, 1, 0, 0, 0, 0}},
        {"the least 32-bit number", "-2147483648", true, {0, 1, 0, 0, 0, 0}},
        {"one below the least", "-2147483649", false, {0, 0, 0, 0, 0, 0}},
        {"two to the 32 plus one", "4294967297", false, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CListFolder folder;
        CBulletData list;
        // The rifle record is there whatever the count says. At 0 or below it is passed over on
        // the way to the cannon header, so section 1 still gets its record; a refused count ends
        // the load before that header and leaves both sections empty.
        const std::string text = kRifle + "\n総数 : " + c.count + "\n" + Record(1) + Section(kCannon, 1, Record(1));
        EXPECT_EQ(list.LoadText(folder.WriteText("list.txt", text).c_str()), c.loads);
        for (int s = 0; s < 6; ++s) {
            EXPECT_EQ(list.GetCount(s), c.counts[s]) << "section " << s;
        }
    }
}

TEST(BulletGrammarValues, ReadAsTheirKindsSay) {
    CListFolder folder;
    std::string record = Record(1, " 先頭に空白");
    record = Replace(record, "ライト色赤成分 : 1.0", "ライト色赤成分 : -0.5");
    record = Replace(record, "誘導レベル : 2", "誘導レベル : +3");
    record = Replace(record, "着弾エフェクト : 1", "着弾エフェクト : -1");
    // One blank after the colon belongs to the separator. The second is part of the value, as are
    // the two between the words, and the tab ends the text.
    record = Replace(record, "ファイル名 : Bullet.yxf", "ファイル名 :  two  spaces\tafter tab");
    // The description is the record's last tag, so without its newline the end of the file has to
    // end the value.
    record = Replace(record, "説明 : 試験用の弾\n", "説明 : 改行なしで終わる");
    CBulletData list;
    ASSERT_TRUE(list.LoadText(folder.WriteText("list.txt", Section(kRifle, 1, record)).c_str()));
    const BulletRecord* r = list.GetData({0, 0});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Utf8(r->Name), " 先頭に空白");
    EXPECT_EQ(Utf8(r->FileName), " two  spaces");
    EXPECT_EQ(r->LightSize, 1.5f);
    EXPECT_EQ(r->LightRed, -0.5f);
    EXPECT_EQ(r->LightBlue, 0.25f);
    // The trajectory word is stored as a number, here 1 for 砲弾. A word the loader does not know
    // fails the load, as UnknownTrajectoryWord shows.
    EXPECT_EQ(r->Trajectory, 1);
    EXPECT_EQ(r->Guidance, 3);
    EXPECT_EQ(r->ImpactEffect, -1);
    EXPECT_EQ(r->ImpactSoundMetal, 9);
    EXPECT_EQ(Utf8(r->Description), "改行なしで終わる");
}

TEST(BulletGrammarValues, OverlongTextIsCutAtACharacterBoundary) {
    CListFolder folder;
    std::string name;
    for (int i = 0; i < 40; ++i) {
        name += "長";  // 80 bytes in CP932, the field holds 63
    }
    CBulletData list;
    ASSERT_TRUE(list.LoadText(folder.WriteText("list.txt", Section(kRifle, 1, Record(1, "A" + name))).c_str()));
    const BulletRecord* r = list.GetData({0, 0});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(strnlen(r->Name, sizeof r->Name), 63u);  // "A" and 31 characters
    // The expected text is UTF-8, where each of these characters takes 3 bytes; in the field they
    // take 2, which gives 1 + 31 * 2 = 63.
    EXPECT_EQ(Utf8(r->Name), "A" + name.substr(0, 31 * 3));
}

// The third record lacks a tag, so the load fails inside it, yet the two before it stay readable.
// A .dat load is stricter: its failure empties the sections.
TEST(BulletGrammarValues, FailedLoadKeepsWhatWasRead) {
    CListFolder folder;
    CBulletData list;
    const std::string text = Section(kRifle, 3, Record(1, "一") + Record(2, "二") + Replace(Record(3), "移動音 : 3\n", ""));
    EXPECT_FALSE(list.LoadText(folder.WriteText("list.txt", text).c_str()));
    ASSERT_NE(list.GetData({0, 1}), nullptr);
    EXPECT_EQ(Utf8(list.GetData({0, 1})->Name), "二");
}

TEST(ListLoad, ChoosesTheLoaderByTheExactExtension) {
    CListFolder folder;
    const std::string text = Section(kRifle, 1, Record(1));
    folder.WriteText("list.txt", text);
    folder.WriteText("list.TXT", text);
    folder.WriteText("list", text);
    // A file without an extension inside a folder named like a .dat shows that the extension is
    // taken from the file's own name, not from a dot earlier in the path.
    std::filesystem::create_directories(folder.Path() / "a.dat");
    folder.WriteText("a.dat/list", text);
    CBulletData list;
    // Loading a good file first gives the list a record to lose: the refused name after it must
    // take the count from 1 to 0.
    EXPECT_TRUE(list.Load("list.txt"));
    EXPECT_EQ(list.GetCount(0), 1);
    EXPECT_FALSE(list.Load("list.TXT"));
    EXPECT_EQ(list.GetCount(0), 0);
    EXPECT_FALSE(list.Load("list"));
    EXPECT_FALSE(list.Load("a.dat/list"));
    EXPECT_FALSE(list.Load(nullptr));
    EXPECT_FALSE(list.LoadText(nullptr));
    EXPECT_FALSE(list.LoadBin(nullptr));
    EXPECT_FALSE(list.Save(nullptr));
}

TEST(ListLoad, UnopenableFilesShowTheOpenErrorBox) {
    CListFolder folder;
    CBulletData list;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(list.Load("missing.txt"));
    EXPECT_FALSE(list.Load("missing.dat"));
    EXPECT_FALSE(list.Save("no-folder/list.dat"));
    const std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("エラー: 弾リスト.txt オープン エラー"), std::string::npos) << shown;
    // The failed .dat load and the failed save both show this box, which names the list and not
    // the file, so it must occur twice; searching from one byte further on skips the first hit.
    const size_t dat = shown.find("弾リスト.dat オープン エラー");
    ASSERT_NE(dat, std::string::npos) << shown;
    EXPECT_NE(shown.find("弾リスト.dat オープン エラー", dat + 1), std::string::npos) << shown;
}

TEST(ListLoad, WritesItsDebugLines) {
    CListFolder folder;
    std::vector<std::string> lines;
    // The sink holds a reference to the local lines, and DebugLog outlives this test, so the sink
    // must be removed before lines goes out of scope.
    DebugLog.SetSink([&](const std::string& line) { lines.push_back(line); });
    CBulletData list;
    list.LoadText(folder.WriteText("ok.txt", Section(kRifle, 1, Record(1))).c_str());
    list.LoadText(folder.WriteText("tag.txt", Section(kRifle, 1, Replace(Record(1), "移動音 : 3\n", ""))).c_str());
    list.LoadText(folder.WriteText("number.txt", Section(kRifle, 1, Record(2))).c_str());
    list.LoadText(folder.WriteText("value.txt", Section(kRifle, 1, Replace(Record(1), "移動音 : 3", "移動音 : x"))).c_str());
    DebugLog.SetSink(nullptr);
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    EXPECT_NE(all.find("○弾リストロード開始(ok.txt)"), std::string::npos) << all;
    EXPECT_NE(all.find("○弾リストロード完了"), std::string::npos) << all;
    EXPECT_NE(all.find("CBulletData::LoadText 移動音 タグ ロードエラー(1)"), std::string::npos) << all;
    EXPECT_NE(all.find("CBulletData::LoadText 登録番号エラー"), std::string::npos) << all;
    EXPECT_NE(all.find("CBulletData::LoadText 移動音 ロードエラー(value.txt)(0)"), std::string::npos) << all;
}

}  // namespace

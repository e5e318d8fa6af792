// A list's .dat is read by its counts: bytes after its last section are not read, however many
// there are, so a file longer than the most that is read loads as the file without them. A
// .dat whose records lie past that much, and a text list longer than its own most, are still
// refused. Every .dat that listtool writes from a text that loads, loads.
#include "tests/game/data/ListTestSupport.h"
#include "tests/support/ToolRun.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

constexpr size_t kMostRead = kMaxListDatBytes;

template <class Case>
class LongListFile : public ::testing::Test {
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
TYPED_TEST_SUITE(LongListFile, SomeLists);

TYPED_TEST(LongListFile, ADatLongerThanTheMostReadLoadsWhatItsStartHolds) {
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
    EXPECT_FALSE(longText.LoadText(this->WriteLong("long.txt", platform::Utf8ToCp932(text), kMaxListTextBytes + 1).c_str()));
    List shortText;
    EXPECT_TRUE(shortText.LoadText(this->WriteLong("short.txt", platform::Utf8ToCp932(text), kMaxListTextBytes).c_str()));
    ::testing::internal::GetCapturedStderr();
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

TEST(ListDatFromText, EveryDatThatListtoolWritesFromATextThatLoadsLoads) {
    // Texts of many records, the shortest each list's grammar allows among them: listtool
    // compiles each, and the game loads the .dat with every record. No record's .dat form is
    // more than 21 times its shortest text, so the densest text within the text's bound makes
    // a .dat within the .dat's.
    using Record = std::function<std::string(size_t)>;
    const struct {
        const char* name;
        const char* kind;
        std::string head;  // UTF-8, up to the first record
        Record record;     // the record numbered n, UTF-8
        size_t count;
        size_t recordBytes;  // in the .dat
        size_t headBytes;    // of the .dat: load state, common block, every section's count
        int section;
    } cases[] = {
        {"sound: the 130,158 records of a 6 MB text, 69,244,100 bytes compiled", "sound",
         "＜共通情報＞\n効果音音量 : 1.0\n＜メニュー用音＞\n総数 : 130158\n",
         [](size_t n) { return "(" + std::to_string(n) + ")s\nファイル名 : a.wav\n種類 : 0\n音量 : 1\n"; }, 130158, 532,
         8 + 9 * 4, 0},
        {"sound: records of a kind that reads no volume", "sound", "＜共通情報＞\n効果音音量 : 1.0\n＜メニュー用音＞\n総数 : 20000\n",
         [](size_t n) { return "(" + std::to_string(n) + ")\nファイル名 : \n種類 : 2"; }, 20000, 532, 8 + 9 * 4, 0},
        {"music: the shortest records", "bgm", "＜メニュー＞\n総数 : 20000\n",
         [](size_t n) { return "(" + std::to_string(n) + ")\nファイル名 : \n音量 : 0"; }, 20000, 328, 4 + 2 * 4, 0},
        {"missions: the shortest records", "mission", "＜シングル＞\n総数 : 20000\n",
         [](size_t n) {
             return "(" + std::to_string(n) + ")\nミッションデータファイル名 : \nマップデータファイル名 : \nブリーフィングデータファイル名 : \n";
         },
         20000, 1282, 4 + 3 * 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CListFolder folder;
        std::string text = c.head;
        for (size_t n = 1; n <= c.count; ++n) text += c.record(n);
        folder.WriteText("list.txt", text);
        const size_t shortest = platform::Utf8ToCp932(c.record(1)).size();
        EXPECT_LE(c.recordBytes, 21 * shortest) << "a record's .dat form against its shortest text";
        EXPECT_LE(kMaxListTextBytes / shortest * c.recordBytes + c.headBytes, kMaxListDatBytes)
            << "the densest text within the bound";

        const ToolRun compile = RunToolCommand(std::string("'" LISTTOOL_EXE "' compile ") + c.kind + " " +
                                               Quoted(folder.Path() / "list.txt") + " " + Quoted(folder.Path() / "list.dat"));
        ASSERT_EQ(compile.status, 0) << compile.output.substr(0, 300);
        const size_t datBytes = std::filesystem::file_size(folder.Path() / "list.dat");
        EXPECT_EQ(datBytes, c.headBytes + c.count * c.recordBytes);

        ::testing::internal::CaptureStderr();
        bool loaded = false;
        size_t records = 0;
        if (std::string(c.kind) == "sound") {
            CSoundData list;
            loaded = list.LoadBin("list.dat");
            records = list.GetSection(c.section).size();
        } else if (std::string(c.kind) == "bgm") {
            CBgmData list;
            loaded = list.LoadBin("list.dat");
            records = list.GetSection(c.section).size();
        } else {
            CMissionList list;
            loaded = list.LoadBin("list.dat");
            records = list.GetSection(c.section).size();
        }
        const std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(loaded) << shown.substr(0, 300);
        EXPECT_EQ(records, c.count);
    }
}

}  // namespace

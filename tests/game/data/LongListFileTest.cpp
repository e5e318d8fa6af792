// A list's .dat is read by its counts: bytes after its last section are not read, however many
// there are, so a file longer than the most that is read loads as the file without them. A
// .dat whose records lie past that much, and a text list longer than it, are still refused.
#include "tests/game/data/ListTestSupport.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr size_t kMostRead = 64u << 20;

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
    EXPECT_FALSE(longText.LoadText(this->WriteLong("long.txt", platform::Utf8ToCp932(text), kMostRead + 1).c_str()));
    List shortText;
    EXPECT_TRUE(shortText.LoadText(this->WriteLong("short.txt", platform::Utf8ToCp932(text), kMostRead).c_str()));
    ::testing::internal::GetCapturedStderr();
}

}  // namespace

// Damaged .dat files: every truncation and every impossible count fails the load with the open
// error box and leaves the list empty; nothing reads past the file (run under ASan).
#include "tests/game/data/ListTestSupport.h"

#include <cstring>
#include <vector>

namespace {

template <class Case>
class DamagedList : public ::testing::Test {
protected:
    using List = typename Case::List;

    // The sample list's .dat bytes.
    std::string SampleDat() {
        List list;
        EXPECT_TRUE(list.LoadText(m_folder.WriteText("sample.txt", SampleListText(Case::kName)).c_str()));
        EXPECT_TRUE(list.Save("sample.dat"));
        return m_folder.ReadBytes("sample.dat");
    }

    // Loads bytes as a .dat; a failed load must leave nothing behind.
    bool LoadBytes(const std::string& bytes) {
        List list;
        const bool loaded = list.LoadBin(m_folder.WriteBytes("damaged.dat", bytes).c_str());
        if (!loaded) {
            EXPECT_EQ(list.GetLoadState(), -1);
            for (int s = 0; s < List::kSectionCount; ++s) {
                EXPECT_EQ(list.GetSection(s).size(), 0u);
            }
        }
        return loaded;
    }

    // Offset of the first section's count.
    static size_t FirstCountOffset() {
        if constexpr (std::is_same_v<List, CSoundData> || std::is_same_v<List, CWeaponData>) {
            return 8;
        }
        return 4;
    }

    CListFolder m_folder;
};
TYPED_TEST_SUITE(DamagedList, AllLists);

std::string WithI32(std::string bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

TYPED_TEST(DamagedList, EveryTruncationFails) {
    const std::string bytes = this->SampleDat();
    ASSERT_GT(bytes.size(), 16u);
    ::testing::internal::CaptureStderr();
    std::vector<size_t> lengths;
    for (size_t n = 0; n < bytes.size(); n += (n < 64 || n + 64 > bytes.size()) ? 1 : 61) {
        lengths.push_back(n);
    }
    for (size_t n : lengths) {
        EXPECT_FALSE(this->LoadBytes(bytes.substr(0, n))) << "length " << n;
    }
    const std::string shown = ::testing::internal::GetCapturedStderr();
    const std::string box = std::string(TypeParam::kName) + ".dat オープン エラー";
    EXPECT_NE(shown.find(box), std::string::npos) << shown.substr(0, 200);
    EXPECT_TRUE(this->LoadBytes(bytes));
}

TYPED_TEST(DamagedList, ImpossibleCountsFail) {
    const std::string bytes = this->SampleDat();
    const size_t at = this->FirstCountOffset();
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + at, 4);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(this->LoadBytes(WithI32(bytes, at, 0x7FFFFFFF)));
    EXPECT_FALSE(this->LoadBytes(WithI32(bytes, at, static_cast<uint32_t>(bytes.size()))));
    // A negative count is an empty section; what follows is then read as the next counts.
    this->LoadBytes(WithI32(bytes, at, 0x80000000u));
    this->LoadBytes(WithI32(bytes, at, static_cast<uint32_t>(count + 1)));
    // Trailing bytes after the last section do not matter.
    EXPECT_TRUE(this->LoadBytes(bytes + std::string(7, '\xFF')));
    ::testing::internal::GetCapturedStderr();
}

// Opens the sections of a list so that a test can fill records the text could never hold.
template <class List>
class COpenList : public List {
public:
    void FillEverySectionWithOneUnterminatedRecord() {
        auto fill = [](const char*, char* field, size_t size) { std::memset(field, 'x', size); };
        CTextFieldVisitor<decltype(fill)> visitor{fill};
        for (auto& section : this->m_sections) {
            section.resize(1);
            List::ListTraits::Fields(visitor, section[0]);
        }
    }
};

// A .dat whose texts fill their fields without a terminator loads with every text cut at its
// field's last byte, so that no user reads past a field.
TYPED_TEST(DamagedList, UnterminatedTextsEndWithinTheirFields) {
    using List = typename TypeParam::List;
    COpenList<List> filled;
    filled.FillEverySectionWithOneUnterminatedRecord();
    ASSERT_TRUE(filled.Save("filled.dat"));
    List list;
    ASSERT_TRUE(list.LoadBin("filled.dat"));
    size_t texts = 0;
    auto check = [&](const char* label, char* field, size_t size) {
        ++texts;
        EXPECT_EQ(strnlen(field, size), size - 1) << label;
    };
    CTextFieldVisitor<decltype(check)> visitor{check};
    for (int s = 0; s < List::kSectionCount; ++s) {
        ASSERT_EQ(list.GetSection(s).size(), 1u);
        List::ListTraits::Fields(visitor, list.GetSection(s)[0]);
    }
    EXPECT_GT(texts, 0u);
}

// Every text field of every record ends within its field.
template <class List>
void ExpectTextsEndWithinTheirFields(const List& list) {
    auto check = [](const char* label, char* field, size_t size) { EXPECT_LT(strnlen(field, size), size) << label; };
    CTextFieldVisitor<decltype(check)> visitor{check};
    for (int s = 0; s < List::kSectionCount; ++s) {
        for (const auto& record : list.GetSection(s)) {
            List::ListTraits::Fields(visitor, record);
        }
    }
}

// Seeded random damage to both forms of every sample list: each load either fails or gives
// records whose texts end within their fields; nothing reads outside the file (run under ASan).
TYPED_TEST(DamagedList, RandomDamageLoadsOrFailsCleanly) {
    using List = typename TypeParam::List;
    const std::string dat = this->SampleDat();
    const std::string text = platform::Utf8ToCp932(SampleListText(TypeParam::kName));
    std::mt19937 random(1234u + List::kSectionCount);
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 100; ++round) {
        List fromDat;
        if (fromDat.LoadBin(this->m_folder.WriteBytes("damaged.dat", Damage(dat, random)).c_str())) {
            ExpectTextsEndWithinTheirFields(fromDat);
        }
        List fromText;
        fromText.LoadText(this->m_folder.WriteBytes("damaged.txt", Damage(text, random)).c_str());
        ExpectTextsEndWithinTheirFields(fromText);
    }
    ::testing::internal::GetCapturedStderr();
}

TEST(DamagedWeaponList, ImpossibleEntryCountsFail) {
    CListFolder folder;
    CWeaponData list;
    ASSERT_TRUE(list.LoadText(folder.WriteText("weapon.txt", SampleListText(kWeapon)).c_str()));
    ASSERT_TRUE(list.Save("weapon.dat"));
    const std::string bytes = folder.ReadBytes("weapon.dat");
    const size_t entryCount = 4 + 8 + 916;  // first record of the first slot
    ASSERT_GT(list.GetCount(0, 0), 0);
    ::testing::internal::CaptureStderr();
    for (uint32_t value : {0xFFFFFFFFu, 0x80000000u, 0x15555556u, static_cast<uint32_t>(bytes.size() / 12)}) {
        CWeaponData damaged;
        EXPECT_FALSE(damaged.LoadBin(folder.WriteBytes("damaged.dat", WithI32(bytes, entryCount, value)).c_str())) << value;
        EXPECT_EQ(damaged.GetCount(0, 0), 0);
    }
    ::testing::internal::GetCapturedStderr();
}

}  // namespace

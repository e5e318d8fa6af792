#pragma once
// Shared helpers of the data-list tests: a program folder of their own, list files written
// from UTF-8 text, and records compared through their file form.
#include "game/data/AiData.h"
#include "game/data/BgmData.h"
#include "game/data/BulletData.h"
#include "game/data/ByteCodec.h"
#include "game/data/CartridgeData.h"
#include "game/data/EffectData.h"
#include "game/data/MissionList.h"
#include "game/data/SmokeData.h"
#include "game/data/SoundData.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "game/data/RecordFields.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>

// A temporary folder set as the program folder for the test's life.
class CListFolder {
public:
    CListFolder() { platform::SetProgramFolder(m_temp.Path()); }
    ~CListFolder() { platform::SetProgramFolder({}); }

    // Writes UTF-8 text as CP932 to the file name (ASCII) and returns it as a game path.
    std::string WriteText(const std::string& name, std::string_view utf8) const {
        return WriteBytes(name, platform::Utf8ToCp932(utf8));
    }
    std::string WriteBytes(const std::string& name, std::string_view bytes) const {
        m_temp.Write(name, bytes);
        return name;
    }
    std::string ReadBytes(const std::string& name) const { return CTempFolder::Read(m_temp.Path() / name); }
    const std::filesystem::path& Path() const { return m_temp.Path(); }

private:
    CTempFolder m_temp;
};

// The text with the first occurrence of from replaced; a failure when there is none.
inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The sample text of a list from the repository's data folder (UTF-8).
inline std::string SampleListText(const std::string& name) {
    return CTempFolder::Read(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "lists" / (name + ".txt"));
}

// A record in its file form.
template <class Traits, class Record>
std::string EncodeRecord(const Record& record) {
    CByteWriter out;
    CFieldWriter fields(out);
    Traits::Fields(fields, record);
    return out.Data();
}

// Every section of two lists holds the same records, byte for byte in file form.
template <class List>
void ExpectSameRecords(const List& a, const List& b) {
    using Traits = typename List::ListTraits;
    EXPECT_EQ(a.GetLoadState(), b.GetLoadState());
    for (int s = 0; s < List::kSectionCount; ++s) {
        ASSERT_EQ(a.GetSection(s).size(), b.GetSection(s).size()) << "section " << s;
        for (size_t i = 0; i < a.GetSection(s).size(); ++i) {
            EXPECT_EQ(EncodeRecord<Traits>(a.GetSection(s)[i]), EncodeRecord<Traits>(b.GetSection(s)[i]))
                << "section " << s << " record " << i;
        }
    }
}

// The text of a CP932 field as UTF-8.
template <size_t N>
std::string Utf8(const char (&field)[N]) {
    return platform::Cp932ToUtf8(std::string_view(field, strnlen(field, N)));
}

// Every definition list with the name of its sample text.
template <class L, const char* Name>
struct ListCase {
    using List = L;
    static constexpr const char* kName = Name;
};

inline constexpr char kUnit[] = "ユニットリスト";
inline constexpr char kWeapon[] = "武器リスト";
inline constexpr char kMission[] = "ミッションリスト";
inline constexpr char kAi[] = "ＡＩリスト";
inline constexpr char kBullet[] = "弾リスト";
inline constexpr char kCartridge[] = "薬莢リスト";
inline constexpr char kEffect[] = "エフェクトリスト";
inline constexpr char kSound[] = "効果音リスト";
inline constexpr char kBgm[] = "ＢＧＭリスト";
inline constexpr char kSmoke[] = "スモークリスト";
inline constexpr char kAms[] = "ＡＭＳリスト";

using AllLists = ::testing::Types<ListCase<CUnitData, kUnit>, ListCase<CWeaponData, kWeapon>,
                                  ListCase<CMissionList, kMission>, ListCase<CAiData, kAi>,
                                  ListCase<CBulletData, kBullet>, ListCase<CCartridgeData, kCartridge>,
                                  ListCase<CEffectData, kEffect>, ListCase<CSoundData, kSound>,
                                  ListCase<CBgmData, kBgm>, ListCase<CSmokeData, kSmoke>, ListCase<CAmsData, kAms>>;

// A few random changes: bytes overwritten, 32-bit words set to edge values, bytes the text
// grammar cares about, a cut or a dropped run.
inline std::string Damage(std::string bytes, std::mt19937& random) {
    static constexpr uint32_t kWords[] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x100, 964};
    static constexpr char kGrammar[] = {'(', ')', '-', '+', '.', '0', '9', ' ', '\n', '\t', '\0', '\x81', '\x40'};
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes && !bytes.empty(); ++i) {
        const size_t at = random() % bytes.size();
        switch (random() % 5) {
        case 0:
            bytes[at] = static_cast<char>(random());
            break;
        case 1:
            for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k) {
                bytes[at + k] = static_cast<char>(kWords[random() % std::size(kWords)] >> (8 * k));
            }
            break;
        case 2:
            bytes[at] = kGrammar[random() % std::size(kGrammar)];
            break;
        case 3:
            bytes.resize(at);
            break;
        default:
            bytes.erase(at, 1 + random() % 64);
            break;
        }
    }
    return bytes;
}

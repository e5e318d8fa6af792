// Every sample list: text to .dat to reload gives the same records, and saving again gives the
// same bytes. Record codecs have the sizes of the file layout.
#include "tests/game/data/ListTestSupport.h"

#include "game/data/ListTextReader.h"

#include <utility>
#include <vector>

namespace {

// Lists go through their public Load and Save in a temporary program folder, while single records
// are encoded without a file. The typed test runs once per case in AllLists; its file names are
// relative, so the folder object has to exist before the first load. The layout tests send records
// through Traits::Fields, either with the plain field writer to get bytes or with COffsetVisitor,
// which forwards to that writer and notes the output size before each field. Expected offsets are
// literals, so the codec cannot confirm itself.
template <class Case>
class ListRoundTrip : public ::testing::Test {};
TYPED_TEST_SUITE(ListRoundTrip, AllLists);

// Sums over the sections. The round trip uses it to prove that the sample holds something; with no
// records the comparison loops would run zero times and pass.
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
    // The explicit length matters: the bare literal would end at its first zero. The bytes are the
    // number 1, low byte first.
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
            // Only record types with a Units member grow; if constexpr drops the branch for the
            // others, where record.Units would not compile. An entry is three 32-bit numbers, so a
            // weapon with 3 units takes 920 + 36 = 956 bytes.
            if constexpr (requires { record.Units; }) {
                size += 12 * record.Units.size();
            }
            EXPECT_EQ(EncodeRecord<Traits>(record).size(), size);
        }
    }
}

// Literal sizes stand here instead of kRecordBytes, so changing that constant together with its
// field list still fails. The round trip alone would accept such a change.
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
    // Slots start at 724 and take 12 bytes each, with Reg as the third 32-bit number at +8. For
    // slot 10 that is 724 + 120 + 8 = 852, low byte first.
    EXPECT_EQ(u[724 + 10 * 12 + 8], 0x55);
    EXPECT_EQ(u[960], 0x66);

    WeaponRecord weapon{};
    weapon.RadarBonus = 7;
    weapon.Units = {UnitKey{1, 2, 3}};
    const std::string w = EncodeRecord<WeaponListTraits>(weapon);
    EXPECT_EQ(w[912], 7);
    // 916 holds the number of units. The entries follow from 920 as three 4-byte numbers, so the
    // key {1, 2, 3} puts 1 at 920 and 3 at 928.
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

// Where each field starts in the file form, written by the real field writer; a run of
// fields of one label (an array) counts once, at its start.
class COffsetVisitor {
public:
    using Layout = std::vector<std::pair<std::string, size_t>>;

    // Marking has to come before writing, here and in the methods below: Mark takes the current
    // output size as the field's start, and after the write it would record the field's end.
    template <size_t N>
    void Text(const char* label, const char (&field)[N]) {
        Mark(label);
        m_fields.Text(label, field);
    }
    template <size_t N>
    void Raw(const char* label, const unsigned char (&field)[N]) {
        Mark(label);
        m_fields.Raw(label, field);
    }
    void Int(const char* label, int32_t value) {
        Mark(label);
        m_fields.Int(label, value);
    }
    void Real(const char* label, float value) {
        Mark(label);
        m_fields.Real(label, value);
    }
    template <class K>
    void Key(const char* label, const K& key) {
        Mark(label);
        m_fields.Key(label, key);
    }
    // An empty list still writes its 4-byte count, so the label is marked once, at the count,
    // however many entries follow.
    void Keys(const char* label, const std::vector<UnitKey>& keys) {
        Mark(label);
        m_fields.Keys(label, keys);
    }

    // The layout with the record's end as "".
    Layout Finish() {
        // The last field has no successor to show its width, so the closing entry carries the
        // total size.
        m_layout.emplace_back("", m_out.Data().size());
        return m_layout;
    }

private:
    void Mark(const char* label) {
        const std::string word = ListTagWord(label);
        // Only the latest entry is compared. Eleven slots under one label collapse into one entry,
        // yet a label that returns after a different one is listed again, like 未使用 at 324 and 596
        // in the smoke layout.
        if (m_layout.empty() || m_layout.back().first != word) {
            m_layout.emplace_back(word, m_out.Data().size());
        }
    }

    // Has to stay above m_fields: members are initialised in declaration order, and the writer is
    // constructed on this object.
    CByteWriter m_out;
    CFieldWriter m_fields{m_out};
    Layout m_layout;
};

template <class Traits, class Record>
COffsetVisitor::Layout LayoutOf(const Record& record) {
    COffsetVisitor visitor;
    Traits::Fields(visitor, record);
    return visitor.Finish();
}

// Every field of every record at the offset of its file layout.
TEST(ListRecordSizes, EveryFieldSitsAtItsOffset) {
    using Layout = COffsetVisitor::Layout;
    // The distance between neighbours is a field's width, as in 324 - 260 = 64 bytes of name.
    // Arrays show as one entry: 11 slots of 12 bytes fill 724 to 856, and 12 sounds of 4 bytes
    // fill 916 to 964. The outer parentheses keep the macro from splitting the braces at their
    // commas.
    EXPECT_EQ(LayoutOf<UnitListTraits>(UnitRecord{}),
              (Layout{{"ファイル名", 0}, {"名称", 260}, {"型式名", 324}, {"説明", 388}, {"重量", 644},
                      {"レーダーレンジ", 648}, {"センサーレンジ", 652}, {"センサーアングル", 656}, {"耐久値", 660},
                      {"前面装甲", 664}, {"背面装甲", 668}, {"側面装甲", 672}, {"上面装甲", 676}, {"下面装甲", 680},
                      {"前進最高速度", 684}, {"後進最高速度", 688}, {"駆動力", 692}, {"体旋回速度", 696},
                      {"腰旋回速度", 700}, {"デコイ", 704}, {"スモーク", 708}, {"撃破エフェクト", 712},
                      {"隠蔽力", 716}, {"積載数", 720}, {"武器", 724}, {"武器モード", 856},
                      {"計器スプライト領域（左）", 900}, {"計器スプライト領域（上）", 904},
                      {"計器スプライト領域（右）", 908}, {"計器スプライト領域（下）", 912}, {"音", 916}, {"", 964}}));
    EXPECT_EQ(LayoutOf<WeaponListTraits>(WeaponRecord{}),
              (Layout{{"ファイル名（左）", 0}, {"ファイル名（右）", 260}, {"名称", 520}, {"説明", 584}, {"重量", 840},
                      {"同時発射弾数", 844}, {"同時表示可能弾数", 848}, {"発射間隔", 852}, {"発射初速", 856},
                      {"射程距離", 860}, {"攻撃力", 864}, {"弾種類", 868}, {"弾登録番号", 872}, {"弾数", 876},
                      {"薬莢種類", 880}, {"薬莢登録番号", 884}, {"発射エフェクト", 888}, {"発射開始音", 892},
                      {"発射ループ音", 896}, {"発射終了音", 900}, {"排莢音", 904}, {"センサー補正", 908},
                      {"レーダー補正", 912}, {"装備可能ユニット", 916}, {"", 920}}));
    EXPECT_EQ(LayoutOf<MissionListTraits>(MissionListRecord{}),
              (Layout{{"名称", 0}, {"ミッションデータファイル名", 256}, {"マップデータファイル名", 516},
                      {"ブリーフィングデータファイル名", 776}, {"フォックス小隊クリア条件", 1036},
                      {"ハウンド小隊クリア条件", 1159}, {"", 1282}}));
    EXPECT_EQ(LayoutOf<AiListTraits>(AiRecord{}),
              (Layout{{"名称", 0}, {"階級名", 256}, {"移動補正", 512}, {"対地火器補正", 516}, {"対空火器補正", 520},
                      {"狙撃補正", 524}, {"防御補正", 528}, {"索敵補正", 532}, {"攻撃スタイル", 536}, {"", 540}}));
    EXPECT_EQ(LayoutOf<BulletListTraits>(BulletRecord{}),
              (Layout{{"ファイル名", 0}, {"名称", 260}, {"説明", 324}, {"ライトサイズ", 580}, {"ライト色赤成分", 584},
                      {"ライト色緑成分", 588}, {"ライト色青成分", 592}, {"未使用", 596}, {"軌道", 600},
                      {"誘導レベル", 604}, {"移動エフェクト", 608}, {"移動音", 612}, {"着弾エフェクト", 616},
                      {"着弾音（機体）", 620}, {"着弾音（土）", 624}, {"着弾音（水）", 628}, {"着弾音（木）", 632},
                      {"着弾音（コンクリート）", 636}, {"着弾音（金属）", 640}, {"", 644}}));
    EXPECT_EQ(LayoutOf<CartridgeListTraits>(CartridgeRecord{}),
              (Layout{{"ファイル名", 0}, {"名称", 260}, {"説明", 324}, {"落下音（土）", 580}, {"落下音（水）", 584},
                      {"落下音（木）", 588}, {"落下音（コンクリート）", 592}, {"落下音（金属）", 596}, {"", 600}}));
    EXPECT_EQ(LayoutOf<EffectListTraits>(EffectRecord{}),
              (Layout{{"ファイル名", 0}, {"名称", 260}, {"説明", 324}, {"複製", 580}, {"当り判定種類", 584},
                      {"効果音番号", 588}, {"ライトサイズ", 592}, {"ライト色赤成分", 596}, {"ライト色緑成分", 600},
                      {"ライト色青成分", 604}, {"未使用", 608}, {"", 612}}));
    EXPECT_EQ(LayoutOf<SoundListTraits>(SoundRecord{}),
              (Layout{{"ファイル名", 0}, {"名称", 260}, {"種類", 516}, {"音量", 520}, {"最短距離", 524},
                      {"最長距離", 528}, {"", 532}}));
    EXPECT_EQ(LayoutOf<BgmListTraits>(BgmRecord{}), (Layout{{"ファイル名", 0}, {"名称", 260}, {"音量", 324}, {"", 328}}));
    EXPECT_EQ(LayoutOf<SmokeListTraits>(ChargeRecord{}),
              (Layout{{"ファイル名", 0}, {"名称", 260}, {"未使用", 324}, {"ライトサイズ", 580}, {"ライト色赤成分", 584},
                      {"ライト色緑成分", 588}, {"ライト色青成分", 592}, {"未使用", 596}, {"レベル", 600},
                      {"発射エフェクト", 604}, {"発射音", 608}, {"移動エフェクト", 612}, {"移動音", 616},
                      {"着弾エフェクト", 620}, {"着弾音", 624}, {"", 628}}));
}

}  // namespace

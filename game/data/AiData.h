/*
 * Describes the crew list to the shared list template: its sections, record layout, text tags and
 * field order. The text reader and the field visitor both take the skill tags from one table, so
 * the two forms stay in the same order.
 */
#pragma once
// The crew list "ＡＩリスト" (Data\AI): crews by country, with rank and six skill values.
#include "game/data/CountryHeaders.h"
#include "game/data/DataList.h"

enum AiSkill { kSkillMove, kSkillGround, kSkillAir, kSkillSniping, kSkillDefence, kSkillSearch, kSkillCount };

struct AiRecord {
    char Name[256];
    char Rank[256];
    // Indexed together with kSkillTags, so a new skill needs its enum value and its tag at the
    // same position.
    int32_t Skills[kSkillCount];  // in AiSkill order; 50 is neutral; not clamped
    int32_t AttackStyle;          // 0 "ノーマル"
};

struct AiListTraits : TListTraitsDefaults {
    using Record = AiRecord;
    static constexpr int kSections = 3;
    // 256 + 256 + 6 * 4 + 4 = 540.
    static constexpr size_t kRecordBytes = 540;
    static constexpr ListNames kNames{"ＡＩリスト", "CAiData"};
    // A reference to the shared country table; it binds only while kSections equals kCountries.
    static constexpr const char* const (&kHeaders)[kSections] = kCountryHeaders;
    static constexpr const char* kSkillTags[kSkillCount] = {"移動補正 : ", "対地火器補正 : ", "対空火器補正 : ",
                                                            "狙撃補正 : ", "防御補正 : ",     "索敵補正 : "};

    static bool ReadRecord(CListTextReader& in, AiRecord& r, int section);

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v.Text("名称", r.Name);
        v.Text("階級名", r.Rank);
        for (int i = 0; i < kSkillCount; ++i) {
            // The label is the text tag with its " : " still on, unlike the other labels here.
            v.Int(kSkillTags[i], r.Skills[i]);
        }
        v.Int("攻撃スタイル", r.AttackStyle);
    }
};

extern template class TDataList<AiListTraits>;

class CAiData : public TDataList<AiListTraits> {
public:
    ~CAiData() override;
};

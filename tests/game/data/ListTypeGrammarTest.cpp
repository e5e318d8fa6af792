// The grammar each list adds to the shared one: the unit list's nested headers, slot grammar,
// conversions and type-dependent sound tags; the weapon list's equippable units; the mission
// list's clear conditions; the AI list's attack style; the sound list's common block and kinds;
// the effect list's duplication words.
#include "game/data/AiData.h"
#include "game/data/EffectData.h"
#include "game/data/MissionList.h"
#include "game/data/SoundData.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "tests/game/data/ListTestSupport.h"

#include <vector>

namespace {

// Builds small list texts from helper functions and loads them to pin what each parser accepts,
// refuses and turns into field values. The helpers work in levels: one writes a record, another or
// the test itself puts country, type and total lines around it, and CListFolder stores the result
// as CP932 for the loader. Records are numbered from (1) in the text but looked up from 0 in keys.
// Failing cases spoil one point of a text that would otherwise load, so a helper that stops
// producing valid text would make them pass for the wrong reason.
const char* const kSlotTags[11] = {"左手武器 : ", "右手武器 : ", "左肩武器 : ", "右肩武器 : ",
                                   "左ポケット武器 : ", "右ポケット武器 : ", "本体武器１ : ", "本体武器２ : ",
                                   "本体武器３ : ", "本体武器４ : ", "本体武器５ : "};

// A unit record; slots[k] replaces slot k's mode line(s); sounds are the type's sound lines.
std::string UnitText(int number, const std::vector<std::string>& slots, const std::string& sounds) {
    // The numbers are picked for the conversions checked later: 216 and 108 for the speeds, 180
    // for the angle, and 300.5 for a value that stays as it is.
    std::string text = "(" + std::to_string(number) + ")ユニット" + std::to_string(number) +
                       "\nファイル名 : Unit.yxf\n型式名 : T-1\n重量 : 10.5\n耐久値 : 1000\n前面装甲 : 1\n背面装甲 : 2\n"
                       "側面装甲 : 3\n上面装甲 : 4\n下面装甲 : 5\n前進最高速度 : 216\n後進最高速度 : 108\n駆動力 : 6\n"
                       "体旋回速度 : 300.5\n腰旋回速度 : 7\nレーダーレンジ : 1000\nセンサーレンジ : 500\n"
                       "センサーアングル : 180\n隠蔽力 : 8\n積載数 : 9\n";
    // Eleven slot lines are written whatever the length of slots; missing ones become 装備不可, so {}
    // gives a unit without weapons. A fixed slot's string brings its kind and number lines along
    // after a line break.
    for (int k = 0; k < 11; ++k) {
        text += kSlotTags[k] + (k < static_cast<int>(slots.size()) ? slots[k] : std::string("装備不可")) + "\n";
    }
    return text + "デコイ : 10\nスモーク : 11\n撃破エフェクト : 2\n計器スプライト領域（左） : 1\n"
                  "計器スプライト領域（上） : 2\n計器スプライト領域（右） : 3\n計器スプライト領域（下） : 4\n" +
           sounds + "説明 : 説明\n";
}

// The values run from 1 to 12, so Sounds[i] must come back as i + 1 and a shifted or swapped tag
// shows up. Bracketed labels run straight into the colon here, without the blank the other tags
// have.
const std::string kLoaderSounds =
    "足駆動音 : 1\n足音（土）: 2\n足音（水）: 3\n足音（コンクリート）: 4\nジャンプ開始音 : 5\nジャンプ着地音（土）: 6\n"
    "ジャンプ着地音（水）: 7\nジャンプ着地音（コンクリート）: 8\n武器構える音 : 9\n武器全て下ろす音 : 10\n"
    "スモーク＆ＡＭＳ発射音 : 11\n撃破音 : 12\n";

// The total is not worked out from the text: count has to equal the number of records passed in.
std::string LoaderSection(const std::string& records, int count = 1) {
    return "＜オムニ軍＞\n＜パワーローダー＞\n総数 : " + std::to_string(count) + "\n" + records;
}

TEST(UnitGrammar, PowerLoadersWithoutTheNextTypeHeaderLoadAlone) {
    CListFolder folder;
    // After the first country's loader comes the next country's header where the next type's would
    // be expected.
    const std::string text = LoaderSection(UnitText(1, {}, kLoaderSounds)) + "＜サイフェルト軍＞\n＜パワーローダー＞\n総数 : 1\n" +
                             UnitText(1, {}, kLoaderSounds);
    CUnitData list;
    ASSERT_TRUE(list.Load(folder.WriteText("unit.txt", text).c_str()));
    EXPECT_EQ(list.GetCount(0, 0), 1);
    // The text does hold a loader for the second country, yet none is stored: the load succeeds
    // and takes nothing after the point where the type header was missing.
    EXPECT_EQ(list.GetCount(1, 0), 0);
    const UnitKey key{0, 0, 0};
    const UnitRecord* r = list.GetData(&key);
    ASSERT_NE(r, nullptr);
    // Speeds are divided by 216, so 216 becomes 1.0 and 108 becomes 0.5. The sensor angle goes
    // from degrees to radians, 180 to pi, while the turn speed below is kept unconverted.
    EXPECT_EQ(r->ForwardSpeed, 1.0f);
    EXPECT_EQ(r->ReverseSpeed, 0.5f);
    EXPECT_EQ(r->SensorAngle, 3.1415927f);
    EXPECT_EQ(r->BodyTurnSpeed, 300.5f);
    EXPECT_EQ(r->Sounds[0], 1);
    EXPECT_EQ(r->Sounds[11], 12);
    EXPECT_EQ(r->SlotModes[6], kSlotNone);
    EXPECT_EQ(r->Slots[6].Reg, -1);
}

TEST(UnitGrammar, SlotModesAndFixedWeaponsByGroup) {
    CListFolder folder;
    // The position in this vector is the slot index, in the order of kSlotTags: 0 and 1 are the
    // hands, 2 and 3 the shoulders, 4 and 5 the pockets, and from 6 on the body.
    const std::vector<std::string> slots = {"選択可能",
                                            "固定武装\n武器種類 : スナイパーライフル\n武器番号 : 2",
                                            "装備不可",
                                            "固定武装\n武器種類 : グレネードランチャー\n武器番号 : 0",
                                            "固定武装\n武器種類 : 予備弾装\n武器番号 : 1",
                                            "選択可能",
                                            "固定武装\n武器種類 : 戦車砲\n武器番号 : 0",
                                            "固定武装\n武器種類 : 弾道ミサイル\n武器番号 : 3"};
    CUnitData list;
    ASSERT_TRUE(list.LoadText(folder.WriteText("unit.txt", LoaderSection(UnitText(1, slots, kLoaderSounds))).c_str()));
    const UnitKey key{0, 0, 0};
    const UnitRecord* r = list.GetData(&key);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->SlotModes[0], kSlotSelectable);
    // A selectable slot holds Reg -1 just like an unusable one, so only SlotModes tells the two
    // apart.
    EXPECT_EQ(r->Slots[0].Reg, -1);
    EXPECT_EQ(r->SlotModes[1], kSlotFixed);
    EXPECT_EQ(r->Slots[1].Type, 4);
    // 武器番号 already counts from 0 and is stored unchanged, unlike 登録番号 in the weapon list, which
    // loses one.
    EXPECT_EQ(r->Slots[1].Reg, 2);
    // The slot's group takes part in choosing the type. グレネードランチャー on a shoulder is 10, the place
    // of the shoulder launcher in the weapon list's header order; the one-handed launcher stands
    // at 2 there.
    EXPECT_EQ(r->Slots[3].Type, 10);
    EXPECT_EQ(r->Slots[4].Type, 15);
    EXPECT_EQ(r->Slots[6].Type, 16);
    EXPECT_EQ(r->Slots[7].Type, 23);
    EXPECT_EQ(r->Slots[7].Reg, 3);
}

TEST(UnitGrammar, SlotFailures) {
    const std::vector<std::vector<std::string>> failing = {
        {"固定武装\n武器種類 : スナイパーライフル\n武器番号 : 0"},  // right-hand weapon in the left hand
        {"選択可能 "},                                               // a blank after the mode word
        {"持ち替え"},                                                // unknown mode
        {"固定武装\n武器番号 : 0"},                                  // weapon kind missing
        {"固定武装\n武器種類 : センサー\n武器番号 : x"},            // number unreadable
    };
    for (const auto& slots : failing) {
        // A new folder and list for each case, so no result of the case before can carry over.
        CListFolder folder;
        CUnitData list;
        EXPECT_FALSE(list.LoadText(folder.WriteText("unit.txt", LoaderSection(UnitText(1, slots, kLoaderSounds))).c_str()))
            << slots[0];
    }
}

TEST(UnitGrammar, SoundTagsDependOnTheType) {
    CListFolder folder;
    std::string text = "＜オムニ軍＞\n";
    // The headers stand in the order of the type codes, so the loop index doubles as Type in the
    // keys below: 12 is infantry and 17 the transport plane.
    const char* const headers[] = {"＜パワーローダー＞", "＜戦車＞", "＜装甲車（装軌車両）＞", "＜装甲車（装輪車両）＞",
                                   "＜対空車両＞", "＜トラック＞", "＜対地砲台＞", "＜対空砲台＞", "＜ＭＬＲＳ＞",
                                   "＜野砲＞", "＜ミサイルランチャー＞", "＜レーダー＞", "＜歩兵＞", "＜列車＞",
                                   "＜戦闘機＞", "＜爆撃機＞", "＜偵察機＞", "＜輸送機＞"};
    for (int t = 0; t < 18; ++t) {
        std::string sounds;
        // Infantry is given no sound line at all. The record still has to load, with its sounds
        // left at 0.
        if (t == 12) {
            text += std::string(headers[t]) + "\n総数 : 1\n" + UnitText(1, {}, "");
            continue;
        }
        if (t == 17) {
            sounds = "飛行音 : 1\n飛行音（格納庫内） : 2\nハッチ開く音 : 3\n射出音 : 4\n撃破音 : 5\n";
        }
        // Types without a record keep their header and a total of 0, because a missing header
        // would end the reading before type 17.
        text += std::string(headers[t]) + "\n総数 : " + (t == 17 ? "1\n" + UnitText(1, {}, sounds) : "0\n");
    }
    CUnitData list;
    ASSERT_TRUE(list.LoadText(folder.WriteText("unit.txt", text).c_str()));
    const UnitKey infantry{0, 12, 0};
    const UnitKey transport{0, 17, 0};
    ASSERT_NE(list.GetData(&infantry), nullptr);
    EXPECT_EQ(list.GetData(&infantry)->Sounds[0], 0);
    ASSERT_NE(list.GetData(&transport), nullptr);
    EXPECT_EQ(list.GetData(&transport)->Sounds[1], 2);
    EXPECT_EQ(list.GetData(&transport)->Sounds[4], 5);
    // The transport plane has five sound tags, filling indexes 0 to 4; the rest of the array stays
    // 0.
    EXPECT_EQ(list.GetData(&transport)->Sounds[5], 0);
}

// A weapon record of the assault-rifle slot with the given equippable-unit block.
std::string WeaponText(int number, const std::string& units, const std::string& bulletKind = "ライフル弾") {
    // The units block goes directly behind its keyword line, so it must begin with its own 総数
    // line. The cartridge kind is なし, which is read as -1, while the default projectile word gives
    // 0.
    return "(" + std::to_string(number) + ")ライフル" + std::to_string(number) +
           "\nファイル名（左） : L.yxf\nファイル名（右） : R.yxf\n重量 : 1.5\n同時発射弾数 : 1\n同時表示可能弾数 : 30\n"
           "発射間隔 : 6\n発射初速 : 12\n射程距離 : 600\n攻撃力 : 30\n弾種類 : " +
           bulletKind +
           "\n弾登録番号 : 0\n弾数 : 300\n薬莢種類 : なし\n薬莢登録番号 : 0\n発射エフェクト : 0\n発射開始音 : 1\n"
           "発射ループ音 : 0\n発射終了音 : 0\n排莢音 : 1\nセンサー補正 : 0\nレーダー補正 : 0\n説明 : 小銃\n装備可能ユニット\n" +
           units;
}

std::string RifleSection(const std::string& records, int count, const std::string& country = "＜サイフェルト軍＞") {
    // All 24 types of the first country are listed with a total of 0 so that reading reaches the
    // second one. The records then lie in country 1, which lets a test tell a country copied from
    // the section from a field left at 0.
    std::string text = "＜オムニ軍＞\n";
    for (const char* header : {"＜アサルトライフル（片手）＞", "＜サブマシンガン（片手）＞", "＜グレネードランチャー（片手）＞",
                               "＜センサー（片手）＞", "＜スナイパーライフル（両手）＞", "＜ハンドキャノン（両手）＞",
                               "＜ショルダーキャノン（肩）＞", "＜ミサイルランチャー（肩）＞", "＜ロケットランチャー（肩）＞",
                               "＜ショルダーマシンガン（肩）＞", "＜グレネードランチャー（肩）＞", "＜プローブ（補助）＞",
                               "＜パッシブセンサー（補助）＞", "＜マルチセンサー（補助）＞", "＜手榴弾（補助）＞",
                               "＜予備弾装（補助）＞", "＜戦車砲（固定）＞", "＜キャノン砲（固定）＞", "＜榴弾砲（固定）＞",
                               "＜マシンガン（固定）＞", "＜機関砲（固定）＞", "＜ミサイルランチャー（固定）＞",
                               "＜ロケットランチャー（固定）＞", "＜弾道ミサイル（固定）＞"}) {
        text += std::string(header) + "\n総数 : 0\n";
    }
    return text + country + "\n＜アサルトライフル（片手）＞\n総数 : " + std::to_string(count) + "\n" + records;
}

// The words stand for types 0, 1 and 23, and the numbers 1, 2 and 5 become Reg 0, 1 and 4. The
// uneven last number would expose a Reg taken from the entry's position.
const std::string kThreeUnits =
    "総数 : 3\n(1)\nユニット種類 : パワーローダー\n登録番号 : 1\n(2)\nユニット種類 : 戦車\n登録番号 : 2\n"
    "(3)\nユニット種類 : 潜水艦\n登録番号 : 5\n";

TEST(WeaponGrammar, EquippableUnitsTakeTheSectionCountryAndNumberFromOne) {
    CListFolder folder;
    CWeaponData list;
    // The second record has no units. It proves that reading goes on at the right line after the
    // nested entries of the first.
    const std::string text = RifleSection(WeaponText(1, kThreeUnits) + WeaponText(2, "総数 : 0\n"), 2);
    ASSERT_TRUE(list.LoadText(folder.WriteText("weapon.txt", text).c_str()));
    const WeaponRecord* r = list.GetData(WeaponKey{1, 0, 0});
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Units.size(), 3u);
    // The entry text names no country; the 1 comes from the section the weapon stands in.
    EXPECT_EQ(r->Units[0].Country, 1);
    EXPECT_EQ(r->Units[0].Type, 0);
    EXPECT_EQ(r->Units[0].Reg, 0);
    EXPECT_EQ(r->Units[1].Type, 1);
    EXPECT_EQ(r->Units[2].Type, 23);
    EXPECT_EQ(r->Units[2].Reg, 4);
    EXPECT_EQ(r->BulletKind, 0);
    EXPECT_EQ(r->CartridgeKind, -1);
    ASSERT_NE(list.GetData(WeaponKey{1, 0, 1}), nullptr);
    EXPECT_TRUE(list.GetData(WeaponKey{1, 0, 1})->Units.empty());
    // Slots after the missing sub-machine-gun header of country 1 stay empty with their own codes.
    EXPECT_EQ(list.GetCount(1, 1), 0);
    ASSERT_TRUE(list.FindType(1, 5).has_value());
    EXPECT_EQ(list.FindType(1, 5)->Count, 0);

    // The record with three entries takes 920 + 36 bytes in the file; reloading restores them.
    ASSERT_TRUE(list.Save("weapon.dat"));
    // 4 leading bytes, 72 type entries of 8 bytes, one record with 36 bytes of units and one
    // without: 4 + 576 + 956 + 920 = 2456.
    EXPECT_EQ(folder.ReadBytes("weapon.dat").size(), 4u + 72 * 8 + 920 + 36 + 920);
    CWeaponData reloaded;
    ASSERT_TRUE(reloaded.Load("weapon.dat"));
    ExpectSameRecords(list, reloaded);
}

TEST(WeaponGrammar, Failures) {
    // The label goes into the failure message, because the record texts are too long to recognise
    // there.
    const std::vector<std::pair<const char*, std::string>> failing = {
        {"map-object unit word", WeaponText(1, "総数 : 1\n(1)\nユニット種類 : マップオブジェクト\n登録番号 : 1\n")},
        {"entry number out of sequence", WeaponText(1, "総数 : 1\n(2)\nユニット種類 : 戦車\n登録番号 : 1\n")},
        {"negative entry count", WeaponText(1, "総数 : -1\n")},
        {"trajectory word as projectile kind", WeaponText(1, "総数 : 0\n", "ミサイル（水平）")},
        {"sub-list keyword missing", Replace(WeaponText(1, "総数 : 0\n"), "装備可能ユニット\n", "")},
    };
    for (const auto& [label, record] : failing) {
        CListFolder folder;
        CWeaponData list;
        EXPECT_FALSE(list.LoadText(folder.WriteText("weapon.txt", RifleSection(record, 1)).c_str())) << label;
    }
    CListFolder folder;
    CWeaponData list;
    // The counterpart to the refused projectile word above: なし is valid as a projectile kind and
    // gives -1.
    ASSERT_TRUE(list.LoadText(folder.WriteText("weapon.txt", RifleSection(WeaponText(1, "総数 : 0\n", "なし"), 1)).c_str()));
    EXPECT_EQ(list.GetData(WeaponKey{1, 0, 0})->BulletKind, -1);
}

// The number from 1 becomes Reg in 32-bit arithmetic: the least i32 wraps instead of overflowing.
TEST(WeaponGrammar, UnitNumbersAtTheIntegerLimitsWrap) {
    CListFolder folder;
    CWeaponData list;
    const std::string units = "総数 : 2\n(1)\nユニット種類 : 戦車\n登録番号 : -2147483648\n"
                              "(2)\nユニット種類 : 戦車\n登録番号 : 2147483647\n";
    ASSERT_TRUE(list.LoadText(folder.WriteText("weapon.txt", RifleSection(WeaponText(1, units), 1)).c_str()));
    const WeaponRecord* r = list.GetData(WeaponKey{1, 0, 0});
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Units.size(), 2u);
    // -2147483648 - 1 wraps round to 2147483647. The upper limit below needs no wrap and simply
    // drops to 2147483646.
    EXPECT_EQ(r->Units[0].Reg, 2147483647);
    EXPECT_EQ(r->Units[1].Reg, 2147483646);
}

TEST(WeaponGrammar, LoadingAgainDropsTheFirstLoad) {
    CListFolder folder;
    CWeaponData one;
    // Prepares a .dat with one weapon and three units. The list under test first takes a different
    // text, so both counts must change when this file is loaded over it.
    ASSERT_TRUE(one.Load(folder.WriteText("one.txt", RifleSection(WeaponText(1, kThreeUnits), 1)).c_str()));
    ASSERT_TRUE(one.Save("one.dat"));
    CWeaponData list;
    const std::string two = RifleSection(WeaponText(1, "総数 : 0\n") + WeaponText(2, "総数 : 0\n"), 2);
    ASSERT_TRUE(list.Load(folder.WriteText("two.txt", two).c_str()));
    EXPECT_EQ(list.GetCount(1, 0), 2);
    ASSERT_TRUE(list.Load("one.dat"));
    // 1 rather than 3: the second load replaces the records and does not append to them.
    EXPECT_EQ(list.GetCount(1, 0), 1);
    EXPECT_EQ(list.GetData(WeaponKey{1, 0, 0})->Units.size(), 3u);
}

std::string MissionText(int number, const std::string& clear = "") {
    return "(" + std::to_string(number) + ")作戦" + std::to_string(number) +
           "\nミッションデータファイル名 : M.dat\nマップデータファイル名 : Map.dat\nブリーフィングデータファイル名 : B.dat\n" +
           clear;
}

// Line (2) is empty on purpose. It has to keep its place as an empty string, so that the third
// text still lands at index 2.
const std::string kFox = "フォックス小隊クリア条件\n(1)敵を全滅させる\n(2)\n(3)味方を守る\n";
const std::string kHound = "ハウンド小隊クリア条件\n(1)基地を守る\n(2)二行目\n(3)\n";

TEST(MissionGrammar, ClearConditionsOnlyInNetworkSections) {
    CListFolder folder;
    // The last single record carries a fox block. The load accepts it but stores nothing, as the
    // check on FoxClear below shows; the first failing case puts the same block before another
    // record.
    const std::string text = "＜シングル＞\n総数 : 2\n" + MissionText(1) + MissionText(2, kFox) + "＜マルチ 協力＞\n総数 : 1\n" +
                             MissionText(1, kFox + kHound) + "＜マルチ 対戦＞\n総数 : 0\n";
    CMissionList list;
    ASSERT_TRUE(list.LoadText(folder.WriteText("mission.txt", text).c_str()));
    EXPECT_EQ(list.GetCount(0), 2);
    EXPECT_EQ(list.GetData({0, 1})->FoxClear[0][0], 0);
    const MissionListRecord* coop = list.GetData({1, 0});
    ASSERT_NE(coop, nullptr);
    EXPECT_EQ(Utf8(coop->FoxClear[0]), "敵を全滅させる");
    EXPECT_EQ(Utf8(coop->FoxClear[1]), "");
    EXPECT_EQ(Utf8(coop->FoxClear[2]), "味方を守る");
    EXPECT_EQ(Utf8(coop->HoundClear[1]), "二行目");
    // Index 2 lies just past the two records of the section, and the lookup answers null instead
    // of a record.
    EXPECT_EQ(list.GetData({0, 2}), nullptr);

    const std::vector<std::pair<const char*, std::string>> failing = {
        {"fox block after a single record that is not the last",
         "＜シングル＞\n総数 : 2\n" + MissionText(1, kFox) + MissionText(2)},
        {"network record without the hound block",
         "＜シングル＞\n総数 : 0\n＜マルチ 協力＞\n総数 : 1\n" + MissionText(1, kFox)},
        {"line (2) before line (1)",
         "＜シングル＞\n総数 : 0\n＜マルチ 協力＞\n総数 : 1\n" +
             MissionText(1, "フォックス小隊クリア条件\n(2)二\n(1)一\n(3)三\n" + kHound)},
    };
    for (const auto& [label, failingText] : failing) {
        // The folder and bad.txt are reused and overwritten, but every case gets a new list.
        CMissionList failingList;
        EXPECT_FALSE(failingList.LoadText(folder.WriteText("bad.txt", failingText).c_str())) << label;
    }
}

std::string CrewText(int number, const std::string& style = "ノーマル") {
    // The skills include a negative number, one above 100 and one with a plus sign, to show that
    // values pass through unlimited and that +7 reads as 7.
    return "(" + std::to_string(number) + ")隊員\n階級名 : 軍曹\n移動補正 : -5\n対地火器補正 : 50\n対空火器補正 : 100\n"
           "狙撃補正 : 150\n防御補正 : 0\n索敵補正 : +7\n攻撃スタイル : " +
           style + "\n";
}

TEST(AiGrammar, SkillsAreNotClampedAndTheStyleWordIsExact) {
    CListFolder folder;
    CAiData list;
    ASSERT_TRUE(list.LoadText(folder.WriteText("ai.txt", "＜オムニ軍＞\n総数 : 1\n" + CrewText(1)).c_str()));
    const AiRecord* r = list.GetData({0, 0});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Utf8(r->Rank), "軍曹");
    EXPECT_EQ(r->Skills[kSkillMove], -5);
    EXPECT_EQ(r->Skills[kSkillSniping], 150);
    EXPECT_EQ(r->Skills[kSkillSearch], 7);
    EXPECT_EQ(r->AttackStyle, 0);
    // A single blank after the style word is enough to refuse the list.
    EXPECT_FALSE(list.LoadText(folder.WriteText("ai2.txt", "＜オムニ軍＞\n総数 : 1\n" + CrewText(1, "ノーマル ")).c_str()));
}

std::string SoundText(int number, int kind, const std::string& rest) {
    // The lines in rest depend on the kind: volume for 0, volume and distances for 1, nothing for
    // 2.
    return "(" + std::to_string(number) + ")音\nファイル名 : s.wav\n種類 : " + std::to_string(kind) + "\n" + rest;
}

const std::string kDistances = "最短距離(音量が最大になる距離) : 10\n最長距離(音量が最小になる距離) : 200.5\n";

TEST(SoundGrammar, CommonBlockAndKinds) {
    CListFolder folder;
    CSoundData list;
    const std::string text = "＜共通情報＞\n効果音音量 : 0.75\n＜メニュー用音＞\n総数 : 3\n" + SoundText(1, 0, "音量 : 0.5\n") +
                             SoundText(2, 1, "音量 : 1.0\n" + kDistances) + SoundText(3, 2, "") +
                             "＜ユニット用音＞\n総数 : 1\n" + SoundText(1, 0, "音量 : 0.5\n" + kDistances);
    ASSERT_TRUE(list.LoadText(folder.WriteText("sound.txt", text).c_str()));
    EXPECT_EQ(list.GetCommon()->EffectVolume, 0.75f);
    EXPECT_EQ(list.GetData({0, 0})->Kind, 0);
    EXPECT_EQ(list.GetData({0, 0})->MaxDistance, 0.0f);
    EXPECT_EQ(list.GetData({0, 1})->Kind, 1);
    EXPECT_EQ(list.GetData({0, 1})->MinDistance, 10.0f);
    EXPECT_EQ(list.GetData({0, 1})->MaxDistance, 200.5f);
    // Kind 2 in the text loads without failure but is not kept: the record comes back with kind 0
    // and volume 0.
    EXPECT_EQ(list.GetData({0, 2})->Kind, 0);
    EXPECT_EQ(list.GetData({0, 2})->Volume, 0.0f);
    // A kind-0 record with distances loads as a section's last record.
    EXPECT_EQ(list.GetCount(1), 1);

    // ...and fails before another record.
    const std::string bad = "＜共通情報＞\n効果音音量 : 1\n＜メニュー用音＞\n総数 : 2\n" +
                            SoundText(1, 0, "音量 : 0.5\n" + kDistances) + SoundText(2, 0, "音量 : 0.5\n");
    EXPECT_FALSE(list.LoadText(folder.WriteText("bad.txt", bad).c_str()));

    // Without the common block nothing is found, and that is no failure.
    ASSERT_TRUE(list.LoadText(folder.WriteText("nocommon.txt", "＜メニュー用音＞\n総数 : 1\n" + SoundText(1, 0, "音量 : 1\n")).c_str()));
    // The text does contain a menu sound, but without the common block in front the section is not
    // read, and the three sounds loaded earlier are gone as well.
    EXPECT_EQ(list.GetCount(0), 0);
    // Here the common header is present but its volume tag is wrong. A broken block fails, whereas
    // an absent one does not.
    EXPECT_FALSE(list.LoadText(folder.WriteText("novolume.txt", "＜共通情報＞\n音量 : 1\n").c_str()));
}

TEST(EffectGrammar, DuplicationWords) {
    CListFolder folder;
    // 不可 contains 可, so the two words tell a comparison of the whole word from a mere search for
    // 可.
    auto record = [](int n, const std::string& word) {
        return "(" + std::to_string(n) + ")炎\nファイル名 : f.yxf\n複製 : " + word +
               "\n当り判定種類 : 1\n効果音番号 : 2\nライトサイズ : 3\nライト色赤成分 : 1\nライト色緑成分 : 0.5\n"
               "ライト色青成分 : 0\n説明 : 発射炎\n";
    };
    CEffectData list;
    ASSERT_TRUE(list.LoadText(folder.WriteText("effect.txt", "＜武器発射＞\n総数 : 2\n" + record(1, "可") + record(2, "不可")).c_str()));
    EXPECT_EQ(list.GetData({0, 0})->Duplicate, 1);
    EXPECT_EQ(list.GetData({0, 1})->Duplicate, 0);
    // Any other word is refused and does not fall back to 0.
    EXPECT_FALSE(list.LoadText(folder.WriteText("bad.txt", "＜武器発射＞\n総数 : 1\n" + record(1, "はい")).c_str()));
}

}  // namespace

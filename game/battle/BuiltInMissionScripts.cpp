/*
 * Fills a mission's script with objectives, radio lines, triggers and the rules that link them.
 * BuildMissionScript picks the network script or one campaign function, which adds its entries
 * through a MissionScriptBuilder. Entries are known by their position in their table, counted from
 * 0 in the order of the calls, so rules, Radio(n) and TickPrimary(n) depend on that order.
 * Inserting or removing a call means renumbering whatever refers to later entries. Rules test the
 * states that triggers and other rules have reached, then change states and send orders.
 */
#include "game/battle/BuiltInMissionScripts.h"

#include "game/battle/MissionData.h"
#include "game/battle/MissionScriptBuilder.h"

using namespace script;

namespace {

// The letters choose the table in a rule: Is(T, {7}, 0) tests the eighth Timer call, and Set(P,
// {0}, kFired) marks the first Primary. S counts Strength and MapObjects calls together, A counts
// Rect calls, and R counts the rules themselves.
constexpr ScriptTable T = kTableTimers;
constexpr ScriptTable A = kTableAreas;
constexpr ScriptTable S = kTableStrength;
constexpr ScriptTable D = kTableDetection;
constexpr ScriptTable R = kTableRules;
constexpr ScriptTable P = kTablePrimary;
constexpr ScriptTable Q = kTableSecondary;

// A dormant entry waits until a rule sets it to 0. Setting an entry that is still waiting to
// kFired retires it instead, as Mission1 does with its warnings.
constexpr int32_t kDormant = kScriptDormant;
constexpr int32_t kFired = kScriptFired;
constexpr int32_t kPlayer = 0;  // the player's squad

// Frames.
constexpr uint32_t kSecond = 60;
// 3600 frames, so 10 * kMinute is 36000.
constexpr uint32_t kMinute = 60 * kSecond;

// One strength trigger per member in `first`..`last` of `squad`.
void EachMember(MissionScriptBuilder& b, int32_t squad, int32_t first, int32_t last) {
    // Both ends count: 0..3 adds four entries and 0..0 adds one. Each takes the next S index, so
    // changing a range here shifts the bounds used by the mission's rules.
    for (int32_t m = first; m <= last; ++m) b.Strength(squad, Slot(m));
}

// Needs no rule: the trigger on the whole opposing squad ticks the only objective, worth the full
// 100, by itself.
void Network(MissionScriptBuilder& b, int32_t squad) {
    b.Primary("敵部隊の全滅", 100);
    b.Strength(squad, kMembersAll, TickPrimary(0));
}

// Holds back both members of squad 3: T0 and T1 switch them off at frame 1, and T3 to T6 bring
// them in at 3:00 and 3:10. Rule 0 counts them as well, so the reinforcements must also be beaten.
void Mission10(MissionScriptBuilder& b) {
    b.Primary("敵部隊の全滅", 70);
    b.Secondary("１０分以内に敵部隊を全滅", 30);
    b.Radio("作戦開始します");
    b.Radio("敵増援部隊が接近中です！！");
    b.Radio("敵兵力を撃退したようです。接近反応無くなりました", 3);
    b.Radio("作戦成功");
    b.Radio("作戦失敗");
    b.Timer(1, SwitchOff(MemberOf(3, 0)));
    b.Timer(1, SwitchOff(MemberOf(3, 1)));
    b.Timer(kSecond, Radio(0));
    b.Timer(3 * kMinute, SwitchOn(MemberOf(3, 0)));
    b.Timer(3 * kMinute, Route(MemberOf(3, 0), {{1400, 50, 1240}, {1000, 50, 1100}, {1000, 50, 10},
                                                {1000, 50, 1100}, {1000, 50, 10}}));
    b.Timer(3 * kMinute + 10 * kSecond, SwitchOn(MemberOf(3, 1)));
    b.Timer(3 * kMinute + 10 * kSecond, Route(MemberOf(3, 1), {{1500, 50, 1170}, {1100, 50, 1100}, {1100, 50, 10},
                                                               {1100, 50, 1100}, {1100, 50, 10}}));
    b.Timer(10 * kMinute, SwitchOn(MemberOf(1, 0)));  // its state tells that ten minutes have passed
    // The player takes S0, so the enemies start at 1: squad 1 is S1 to S4, squad 2 is S5 to S7 and
    // squad 3 is S8 and S9. That gives the range 1..9 in rule 0.
    b.Strength(kPlayer, Slot(0), Radio(4));
    EachMember(b, 1, 0, 3);
    EachMember(b, 2, 0, 2);
    EachMember(b, 3, 0, 1);
    b.Rule(IsRange(S, 1, 9, kFired), Set(P, {0}, kFired), {TickPrimary(0), Radio(2), Success()});
    // T7 is the ten-minute timer, and state 0 means it has not fired yet. The test of P0 is needed
    // as well, because T7 is also 0 from the start of the mission.
    b.Rule(Is(P, {0}, kFired) + Is(T, {7}, 0), Set(Q, {0}, kFired), {TickSecondary(0)});
}

void Mission0(MissionScriptBuilder& b) {
    b.Primary("敵部隊の全滅", 70);
    b.Secondary("１０分以内に敵部隊を全滅", 30);
    b.Radio("作戦開始します");
    b.Radio("敵兵力を撃退したようです。");
    b.Radio("作戦失敗");
    b.Radio("作戦成功");
    b.Timer(kSecond, Radio(0));
    b.Timer(10 * kMinute, SwitchOn(MemberOf(1, 0)));
    b.Strength(kPlayer, Slot(0), Radio(2));
    EachMember(b, 1, 0, 3);
    EachMember(b, 2, 0, 3);
    EachMember(b, 3, 0, 3);
    EachMember(b, 4, 0, 1);
    // The four squads add 4 + 4 + 4 + 2 = 14 entries after the player's S0.
    b.Rule(IsRange(S, 1, 14, kFired), Set(P, {0}, kFired), {TickPrimary(0), Radio(1), Success()});
    b.Rule(Is(P, {0}, kFired) + Is(T, {1}, 0), Set(Q, {0}, kFired), {TickSecondary(0)});
}

// Runs in three phases: stop the target (S1), scan it (D0), then reach the exit (A0). Rules 0 to 2
// keep the phases in order by testing in R that the earlier rules have fired.
void Mission1(MissionScriptBuilder& b) {
    b.Primary("軍用列車の停止", 30);
    b.Primary("積載物のスキャン", 30);
    b.Primary("指定時間内の脱出", 20);
    b.Secondary("敵部隊の全滅", 20);
    b.Radio("作戦開始します");
    b.Radio("隊長、ターゲットが作戦エリアに侵入しました");
    b.Radio("隊長、ターゲットが作戦エリアを通過中。急ぎましょう");
    b.Radio("このままではターゲットに逃げられます！！");
    b.Radio("ターゲットが作戦エリアより離脱。作戦は失敗です…");
    b.Radio("攻撃成功です。ターゲットの停止を確認しました");
    b.Radio("隊長、スキャン完了しました。脱出しましょう");
    b.Radio("敵増援部隊が接近中です！！");
    b.Radio("敵兵力を撃退したようです。接近反応無くなりました");
    b.Radio("脱出ポイントに到着しました");
    b.Radio("作戦失敗");
    b.Radio("作戦成功");
    b.Radio("スキャン完了です。急いで回収ポイントへ向かいましょう", 13);
    b.Radio("３分以内に回収ポイントに到達して下さいとの事です");
    const std::initializer_list<CVector3> north = {{1100, 50, 10}, {1100, 50, 2038}};
    b.Timer(1, SwitchOff(MemberOf(2, 0)));
    for (int32_t m = 0; m < 4; ++m) b.Timer(1, SwitchOff(MemberOf(1, m)));
    b.Timer(kSecond, Radio(0));
    b.Timer(kMinute, SwitchOn(MemberOf(1, 0)));
    b.Timer(kMinute, Route(MemberOf(1, 0), north));
    b.Timer(70 * kSecond, SwitchOn(MemberOf(1, 1)));
    b.Timer(70 * kSecond, Route(MemberOf(1, 1), {{1180, 50, 10}, {1180, 50, 2038}}));
    b.Timer(85 * kSecond, SwitchOn(MemberOf(2, 0)));
    // T11 to T15 are the countdown of the first phase: three warnings, the escape notice at 180
    // seconds and the failure at 190. Rule 0 retires them as one range, so they must stay next to
    // each other.
    b.Timer(90 * kSecond, Radio(1));
    b.Timer(2 * kMinute, Radio(2));
    b.Timer(150 * kSecond, Radio(3));
    b.Timer(3 * kMinute, Radio(4));
    b.Timer(190 * kSecond, Failure());
    // T16 and T17 are the time limit for reaching the exit. Rule 1 arms them after the scan, and
    // rule 2 retires them on arrival so that the failure cannot follow a success.
    b.Timer(3 * kMinute, Radio(10), kDormant);
    b.Timer(3 * kMinute, Failure(), kDormant);
    // The bounds are minimum and maximum x, then minimum and maximum z. The area is dormant until
    // rule 1 wakes it, so standing there before the scan does not complete the escape.
    b.Rect(kPlayer, Slot(0), 328, 480, 1024, 1136, Radio(9), kDormant);
    b.Strength(kPlayer, Slot(0), Radio(10));
    b.Strength(2, Slot(0));
    EachMember(b, 1, 0, 3);
    b.Detection(kDetectScanned, 2, Slot(0));
    b.Rule(Is(S, {1}, kFired), Set(P, {0}, kFired) + SetRange(T, 11, 15, kFired), {TickPrimary(0), Radio(5)});
    b.Rule(Is(R, {0}, kFired) + Is(D, {0}, kFired),
           Set(P, {1}, kFired) + Set(A, {0}, 0) + Set(T, {16, 17}, 0), {TickPrimary(1), Radio(12)});
    b.Rule(Is(R, {0, 1}, kFired) + Is(A, {0}, kFired), Set(P, {2}, kFired) + Set(T, {16, 17}, kFired),
           {TickPrimary(2), Radio(11), Success()});
    // Squad 1 is S2 to S5 here, because the target in squad 2 was added before it as S1.
    b.Rule(IsRange(S, 2, 5, kFired), Set(Q, {0}, kFired), {TickSecondary(0), Radio(8)});
    // Members 2 and 3 replace losses: when member 0 (S2) falls, member 2 enters on its route, and
    // rule 5 does the same for member 1 (S3) and member 3. The bonus above needs all four.
    b.Rule(Is(S, {2}, kFired), {}, {SwitchOn(MemberOf(1, 2)), Route(MemberOf(1, 2), north)});
    b.Rule(Is(S, {3}, kFired), {}, {SwitchOn(MemberOf(1, 3)), Route(MemberOf(1, 3), north)});
}

void Mission2(MissionScriptBuilder& b) {
    b.Primary("敵勢力の一掃", 70);
    b.Secondary("１０分以内の任務完了", 30);
    b.Radio("作戦開始します");
    b.Radio("隊長、敵増援部隊が接近中です！！");
    b.Radio("隊長、攻撃目標は全て沈黙しました。任務成功です");
    b.Radio("作戦失敗");
    b.Radio("作戦成功");
    // The two arrays are matched by index: late[0], member 0 of squad 7, is sent to targets[0],
    // and the members of squad 5 to the other four. Both must keep the same order and length.
    const ScriptAddress late[5] = {MemberOf(7, 0), MemberOf(5, 0), MemberOf(5, 1), MemberOf(5, 2), MemberOf(5, 3)};
    const CVector3 targets[5] = {{2048, 450, 990}, {960, 22, 1180}, {1000, 22, 1163}, {1000, 22, 1214}, {1045, 22, 1191}};
    b.Timer(kSecond, Radio(0));
    for (const ScriptAddress& to : late) b.Timer(1, SwitchOff(to));
    for (const ScriptAddress& to : late) b.Timer(4 * kMinute, SwitchOn(to));
    for (int i = 0; i < 5; ++i) b.Timer(4 * kMinute, Route(late[i], {targets[i]}));
    b.Timer(4 * kMinute, Radio(1));
    b.Timer(10 * kMinute, SwitchOn(MemberOf(1, 0)));  // its state tells that ten minutes have passed
    b.Strength(kPlayer, Slot(0), Radio(3));
    EachMember(b, 1, 0, 3);
    EachMember(b, 2, 0, 0);
    EachMember(b, 3, 0, 1);
    EachMember(b, 4, 0, 3);
    EachMember(b, 5, 0, 3);
    EachMember(b, 6, 0, 1);
    EachMember(b, 8, 0, 1);
    EachMember(b, 8, 0, 1);
    b.Rule(IsRange(S, 1, 21, kFired), Set(P, {0}, kFired), {TickPrimary(0), Radio(2), Success()});
    // T17 follows one radio timer, five switch-offs, five switch-ons, five routes and one more
    // radio timer, which fill T0 to T16.
    b.Rule(Is(P, {0}, kFired) + Is(T, {17}, 0), Set(Q, {0}, kFired), {TickSecondary(0)});
}

// Starts with squads 4 to 7 switched off. The first scan of a squad 1 member wakes their dormant
// timers through rule 2, so the attacks begin only once the vehicles have been found.
void Mission3(MissionScriptBuilder& b) {
    b.Primary("輸送機の捜索・スキャニング", 40);
    b.Primary("トレーラーの回収ポイントへの脱出", 40);
    b.Secondary("回収可能なトレーラー全台の脱出", 20);
    b.Radio("作戦開始します");
    b.Radio("隊長、不時着機を発見しました");
    b.Radio("隊長、走行可能なトレーラーを回収ポイントまで護衛しましょう");
    b.Radio("回収ポイントに到着しました。任務成功です");
    b.Radio("作戦失敗");
    b.Radio("作戦成功");
    b.Timer(kSecond, Radio(0));
    b.Timer(1, SwitchOff(SquadOf(4)));
    b.Timer(30 * kSecond, SwitchOn(SquadOf(4)), kDormant);
    b.Timer(30 * kSecond, Route(SquadOf(4), {{792, 50, 480}}), kDormant);
    b.Timer(1, SwitchOff(SquadOf(5)));
    b.Timer(20 * kSecond, SwitchOn(SquadOf(5)), kDormant);
    b.Timer(20 * kSecond, Route(MemberOf(5, 0), {{1184, 0, 954}, {804, 0, 864}}), kDormant);
    b.Timer(20 * kSecond, Route(MemberOf(5, 1), {{1012, 0, 722}, {806, 0, 722}}), kDormant);
    b.Timer(20 * kSecond, Route(MemberOf(5, 2), {{1012, 0, 722}, {822, 0, 636}}), kDormant);
    b.Timer(20 * kSecond, Route(MemberOf(5, 3), {{1012, 0, 722}, {906, 0, 592}}), kDormant);
    b.Timer(1, SwitchOff(SquadOf(6)));
    b.Timer(30 * kSecond, SwitchOn(SquadOf(6)), kDormant);
    b.Timer(30 * kSecond, Route(MemberOf(6, 0), {{896, 0, 712}}), kDormant);
    b.Timer(30 * kSecond, Route(MemberOf(6, 1), {{978, 0, 634}}), kDormant);
    b.Timer(30 * kSecond, Route(MemberOf(6, 2), {{970, 0, 746}}), kDormant);
    b.Timer(30 * kSecond, Route(MemberOf(6, 3), {{1070, 0, 666}}), kDormant);
    b.Timer(1, SwitchOff(SquadOf(7)));
    b.Timer(50 * kSecond, SwitchOn(SquadOf(7)), kDormant);
    b.Timer(50 * kSecond, Route(MemberOf(7, 0), {{468, 0, 1328}, {814, 0, 710}, {764, 0, 376}}), kDormant);
    b.Timer(50 * kSecond, Route(MemberOf(7, 1), {{464, 0, 1332}, {810, 0, 714}, {760, 0, 380}}), kDormant);
    b.Timer(50 * kSecond, Route(MemberOf(7, 2), {{472, 0, 1332}, {818, 0, 714}, {768, 0, 380}}), kDormant);
    b.Timer(50 * kSecond, Route(MemberOf(7, 3), {{468, 0, 1336}, {814, 0, 718}, {764, 0, 384}}), kDormant);
    // Two areas share one rectangle: A0 fires for the first member to arrive and decides the
    // mission, while A1 needs the whole squad and gives the bonus.
    b.Rect(1, kMembersAny, 638, 852, 154, 342);
    b.Rect(1, kMembersAll, 638, 852, 154, 342);
    b.Strength(kPlayer, Slot(0), Radio(4));
    EachMember(b, 1, 0, 3);
    b.Detection(kDetectScanned, 1, kMembersAny, Radio(2));
    // One entry per member, so a scan sends off only the vehicle that was scanned. The route ends
    // at x 740, z 188, inside the rectangle of A0 and A1.
    for (int32_t m = 0; m < 4; ++m) {
        b.Detection(kDetectScanned, 1, Slot(m), Route(MemberOf(1, m), {{752, 0, 764}, {740, 0, 188}}));
    }
    b.Detection(3, 1, kMembersAny, Radio(1));  // a kind no pass evaluates: M1 is never sent
    // All four entries must have fired, so losing three vehicles does not yet fail the mission.
    b.Rule(IsRange(S, 1, 4, kFired), {}, {Failure(), Radio(4)});
    b.Rule(Is(A, {0}, kFired), Set(P, {1}, kFired), {TickPrimary(1), Radio(3), Success()});
    // The ranges step over T1, T4, T10 and T16. Those are the switch-offs at frame 1, and arming
    // them again would work against the switch-ons woken here.
    b.Rule(Is(D, {0}, kFired),
           Set(P, {0}, kFired) + Set(T, {2, 3}, 0) + SetRange(T, 5, 9, 0) + SetRange(T, 11, 15, 0) +
               SetRange(T, 17, 21, 0),
           {TickPrimary(0)});
    b.Rule(Is(A, {1}, kFired), Set(Q, {0}, kFired), {TickSecondary(0)});
}

void Mission4(MissionScriptBuilder& b) {
    b.Primary("アトランタ基地内にあるコンテナの全破壊", 70);
    b.Secondary("アトランタ基地に所属する輸送トラックの全破壊", 30);
    b.Radio("作戦開始します");
    b.Radio("隊長、トラックを全て破壊しました");
    b.Radio("コンテナを全て破壊しました。任務成功です");
    const std::initializer_list<CVector3> road = {{486, 0, 1420}, {772, 0, 1322}, {1932, 0, 1322}};
    b.Timer(kSecond, Radio(0));
    b.Timer(5 * kMinute, Route(SquadOf(6), road));
    b.Timer(5 * kMinute, Route(SquadOf(5), road));
    b.Strength(kPlayer, Slot(0));  // sends nothing: this mission has no failure line
    // Takes S1 in the strength table although it watches map objects and not a squad, which makes
    // squad 5 the entry S2 in the rules below.
    b.MapObjects(0.0f);
    b.Strength(5, kMembersAll);
    b.Rule(Is(S, {1}, kFired), Set(P, {0}, kFired), {TickPrimary(0), Radio(2), Success()});
    b.Rule(Is(S, {2}, kFired), Set(Q, {0}, kFired), {TickSecondary(0), Radio(1)});
}

// Has a scanning phase, limited to ten minutes and lost if the player is targeted, and then an
// attack phase. Rule 1 makes the change: it opens the other objectives, wakes squads 8 and 9 and
// puts the targeting trigger D8 to sleep.
void Mission5(MissionScriptBuilder& b) {
    b.Primary("１０分以内にコンテナと潜水艦をスキャニング", 40);
    // The trailing true marks an objective that is not open at the start; rule 1 sets this one and
    // the secondary to 0 when the attack begins.
    b.Primary("敵部隊の全滅", 40, true);
    b.Secondary("Ｘｓ２Ｐのスキャニング", 20, true);
    b.Radio("作戦開始します");
    b.Radio("全コンテナのスキャニングが完了しました");
    b.Radio("ロンシュタットのスキャニングが完了しました。損傷は全くありません");
    b.Radio("司令本部から攻撃命令が下りました。港の制圧を行いましょう");
    b.Radio("敵ＰＬＤのスキャニングが完了しました");
    b.Radio("港内の敵部隊を全て排除しました。任務成功です");
    b.Radio("作戦失敗");
    b.Radio("作戦成功");
    b.Radio("敵に発見されました");
    b.Radio("撃破されました");
    const float y = 57.59913f;
    b.Timer(kSecond, Radio(0));
    b.Timer(10 * kMinute);
    b.Timer(1, SwitchOff(SquadOf(8)));
    b.Timer(2 * kSecond, SwitchOn(SquadOf(8)), kDormant);
    b.Timer(2 * kSecond, Route(MemberOf(8, 0), {{1052.2057f, y, 1649}}), kDormant);
    b.Timer(2 * kSecond, Route(MemberOf(8, 1), {{1088.3031f, y, 1650}}), kDormant);
    b.Timer(1, SwitchOff(SquadOf(9)));
    b.Timer(kMinute, SwitchOn(SquadOf(9)), kDormant);
    b.Timer(kMinute, Route(MemberOf(9, 0), {{738.3874f, y, 1254}}), kDormant);
    b.Timer(kMinute, Route(MemberOf(9, 1), {{849.1396f, y, 1574}}), kDormant);
    b.Timer(kMinute, Route(MemberOf(9, 2), {{914.2386f, y, 1320}}), kDormant);
    b.Timer(kMinute, Route(MemberOf(9, 3), {{1061.5542f, y, 1178}}), kDormant);
    b.Strength(kPlayer, Slot(0), Radio(9));
    for (int32_t squad = 5; squad <= 9; ++squad) b.Strength(squad, kMembersAll);
    b.Strength(4, Slot(0));
    // Gives D0 to D3 for squad 1 and D4 and D5 for squad 2. Squad 3 follows as D6, which is why
    // rule 0 tests 0..5 for its radio line and rule 1 tests 0..6.
    for (int32_t m = 0; m < 4; ++m) b.Detection(kDetectScanned, 1, Slot(m));
    for (int32_t m = 0; m < 2; ++m) b.Detection(kDetectScanned, 2, Slot(m));
    b.Detection(kDetectScanned, 3, Slot(0), Radio(2));
    b.Detection(kDetectScanned, 4, Slot(0), Radio(4), kDormant);
    b.Detection(kDetectTargeted, kPlayer, kMembersAny);
    b.Rule(IsRange(D, 0, 5, kFired), {}, {Radio(1)});
    b.Rule(IsRange(D, 0, 6, kFired),
           Set(P, {0}, kFired) + Set(P, {1}, 0) + Set(Q, {0}, 0) + Set(D, {7}, 0) + Set(T, {3, 4, 5}, 0) +
               SetRange(T, 7, 11, 0) + Set(D, {8}, kDormant),
           {TickPrimary(0), Radio(3)});
    b.Rule(Is(D, {7}, kFired), Set(Q, {0}, kFired), {TickSecondary(0)});
    // The test that rule 1 is still armed limits the deadline to the scanning phase. Without it,
    // T1 would also fail a player who had finished scanning and was attacking.
    b.Rule(Is(T, {1}, kFired) + Is(R, {1}, kScriptRuleArmed), {}, {Radio(6), Failure()});
    // S1 to S5 are squads 5 to 9, and S6 is the single member of squad 4 added after them.
    b.Rule(IsRange(S, 1, 6, kFired), Set(P, {1}, kFired), {TickPrimary(1), Success()});
    b.Rule(Is(D, {8}, kFired), {}, {Radio(8), Radio(6), Failure()});
}

// Sends its waves by defeat and not by the clock alone: the fall of squad 1 wakes squads 2 and 3,
// the fall of squad 2 wakes squad 4, and the fall of squad 3 wakes squad 5. Rules 2 to 4 do this
// by arming dormant timers.
void Mission6(MissionScriptBuilder& b) {
    b.Primary("敵攻撃部隊の全滅", 80);
    b.Secondary("潜水艦ロンシュタットの防衛", 20);
    b.Radio("作戦開始します");
    b.Radio("隊長、ロンシュタットが攻撃を受けています");
    b.Radio("このままでは、ロンシュタットが危険です");
    b.Radio("隊長、ロンシュタットは、致命的なダメージを受けた模様です");
    b.Radio("隊長、敵兵力を全て撃退したようです。接近反応無くなりました");
    b.Radio("作戦失敗");
    b.Radio("作戦成功");
    constexpr uint32_t wave = 30 * kSecond;
    b.Timer(kSecond, Radio(0));
    for (int32_t squad = 2; squad <= 5; ++squad) b.Timer(1, SwitchOff(SquadOf(squad)));  // T1-T4
    b.Timer(kSecond, SwitchOn(SquadOf(2)), kDormant);                                      // T5
    b.Timer(kSecond, Route(MemberOf(2, 0), {{1362, 0, 1090}, {720, 0, 1090}, {720, 0, 1328}}), kDormant);
    b.Timer(kSecond, Route(MemberOf(2, 1), {{1362, 0, 1090}, {1072, 0, 1090}, {1072, 0, 1568}, {896, 0, 1568}}),
            kDormant);
    b.Timer(kSecond, Route(MemberOf(2, 2), {{1362, 0, 1090}, {896, 0, 1090}, {896, 0, 1328}}), kDormant);
    b.Timer(kSecond, Route(MemberOf(2, 3), {{1362, 0, 1090}, {1072, 0, 1090}, {1072, 0, 1328}}), kDormant);
    b.Timer(wave, SwitchOn(SquadOf(3)), kDormant);                                          // T10
    b.Timer(wave, Route(MemberOf(3, 0), {{595, 0, 1500}}), kDormant);                       // T11
    b.Timer(wave, SwitchOn(SquadOf(4)), kDormant);                                          // T12
    b.Timer(wave, Route(MemberOf(4, 0), {{1072, 0, 1568}, {720, 0, 1568}}), kDormant);      // T13
    b.Timer(wave, Route(MemberOf(4, 1), {{1072, 0, 1568}, {896, 0, 1568}}), kDormant);
    b.Timer(wave, Route(MemberOf(4, 2), {{1072, 0, 1568}}), kDormant);
    b.Timer(wave, Route(MemberOf(4, 3), {{1072, 0, 1090}, {720, 0, 1090}, {720, 0, 1328}}), kDormant);
    b.Timer(wave, SwitchOn(SquadOf(5)), kDormant);                                          // T17
    b.Timer(wave, Route(MemberOf(5, 0), {{595, 0, 1500}}), kDormant);                       // T18
    b.Timer(kSecond, Attack(SquadOf(1), 21));                                               // T19
    b.Timer(wave, Route(MemberOf(3, 1), {{605, 0, 1500}}), kDormant);                       // T20
    b.Timer(wave, Route(MemberOf(5, 1), {{605, 0, 1500}}), kDormant);                       // T21
    b.Timer(wave, Route(MemberOf(5, 2), {{615, 0, 1500}}), kDormant);                       // T22
    b.Timer(kSecond, Attack(SquadOf(3), 0), kDormant);                                      // T23
    b.Timer(kSecond, Attack(SquadOf(5), 0), kDormant);                                      // T24
    // Three entries watch the same unit at falling levels, each with its own warning. The last,
    // S2, also decides the bonus: rule 1 gives it only while S2 is still 0 when the enemies are
    // beaten.
    b.Strength(6, Slot(0), Radio(1), 0.6f);
    b.Strength(6, Slot(0), Radio(2), 0.3f);
    b.Strength(6, Slot(0), Radio(3), 0.0f);
    // Squads 1 to 5 become S3 to S7, so a squad's entry is its number plus 2.
    for (int32_t squad = 1; squad <= 5; ++squad) b.Strength(squad, kMembersAll);
    b.Strength(6, Slot(0));
    b.Rule(IsRange(S, 3, 7, kFired), Set(P, {0}, kFired), {Radio(4), TickPrimary(0), Success()});
    b.Rule(Is(R, {0}, kFired) + Is(S, {2}, 0), Set(Q, {0}, kFired), {TickSecondary(0)});
    // T5 to T9 belong to squad 2 and T10 and T11 to squad 3. T20 is the route of squad 3's second
    // member, added further down the table, so it has to be named separately.
    b.Rule(Is(S, {3}, kFired), SetRange(T, 5, 11, 0) + Set(T, {20}, 0));
    b.Rule(Is(S, {4}, kFired), SetRange(T, 12, 16, 0));
    b.Rule(Is(S, {5}, kFired), Set(T, {17, 18, 21, 22}, 0));
    // S8 is the entry for squad 6 without a radio line; once it fires, squads 3 and 5 get their
    // Attack orders through T23 and T24.
    b.Rule(Is(S, {8}, kFired), Set(T, {23, 24}, 0));
}

// Brings in squad 11 after three minutes and squad 1 after six. Rule 0 counts all eleven squads,
// so these two must be beaten as well.
void Mission7(MissionScriptBuilder& b) {
    b.Primary("基地内敵部隊の全滅", 80);
    b.Secondary("基地内物資を９割以上残す", 20);
    b.Radio("作戦開始します");
    b.Radio("隊長、攻撃目標は全て沈黙しました。任務成功です");
    b.Radio("作戦失敗");
    b.Radio("作戦成功");
    b.Radio("敵増援部隊が接近中です！！");
    b.Timer(kSecond, Radio(0));
    // T1 and T2 carry no order and serve as clocks. Rules 2 and 3 watch them, because a rule can
    // wake a whole group of timers and send the radio line in one step.
    b.Timer(3 * kMinute);
    b.Timer(6 * kMinute);
    b.Timer(1, SwitchOff(SquadOf(11)));
    b.Timer(1, SwitchOff(SquadOf(1)));
    b.Timer(kSecond, SwitchOn(SquadOf(11)), kDormant);
    b.Timer(kSecond, Route(MemberOf(11, 0), {{717, 0, 1160}, {1220, 0, 1160}}), kDormant);
    b.Timer(kSecond, Route(MemberOf(11, 1), {{717, 0, 1160}, {1200, 0, 1160}}), kDormant);
    b.Timer(kSecond, Route(MemberOf(11, 2), {{717, 0, 1160}, {1180, 0, 1160}}), kDormant);
    b.Timer(kSecond, SwitchOn(SquadOf(1)), kDormant);
    b.Timer(kSecond, Route(SquadOf(1), {{1190, 0, 1160}}), kDormant);
    b.Strength(kPlayer, Slot(0), Radio(2));
    for (int32_t squad = 1; squad <= 11; ++squad) b.Strength(squad, kMembersAll);
    // Becomes S12, after the player and eleven squads. The level 0.9 matches the bonus of keeping
    // nine tenths of the supplies: rule 1 grants it while this entry has not fired.
    b.MapObjects(0.9f);
    b.Rule(IsRange(S, 1, 11, kFired), Set(P, {0}, kFired), {Radio(1), TickPrimary(0), Success()});
    b.Rule(Is(P, {0}, kFired) + Is(S, {12}, 0), Set(Q, {0}, kFired), {TickSecondary(0)});
    b.Rule(Is(T, {1}, kFired), SetRange(T, 5, 8, 0), {Radio(4)});
    b.Rule(Is(T, {2}, kFired), Set(T, {9, 10}, 0), {Radio(4)});
}

// Squad 0 is the player and the others are added in order, so here an S index equals its squad
// number. Squad 2 has to be scanned whole, and losing any member of it fails the mission through
// rule 4.
void Mission8(MissionScriptBuilder& b) {
    b.Primary("対空高射砲の全破壊", 40);
    b.Primary("中距離弾道ミサイルのスキャニング", 40);
    b.Secondary("作戦時間１５分以内に敵部隊を全滅", 20);
    b.Radio("作戦開始します");
    b.Radio("隊長、対空高射砲を全て破壊しました");
    b.Radio("ＳＳＭ－３４のスキャニングが完了しました。全てダミーでした");
    b.Radio("隊長、エバーグレーズ基地の北地区を制圧しました。任務成功です");
    b.Radio("作戦失敗");
    b.Radio("作戦成功");
    b.Radio("ＳＳＭ－３４が撃破されました");
    b.Timer(kSecond, Radio(0));
    b.Timer(15 * kMinute);
    b.Strength(kPlayer, Slot(0), Radio(4));
    b.Strength(1, kMembersAll);
    b.Strength(2, kMembersAny);
    for (int32_t squad = 3; squad <= 9; ++squad) b.Strength(squad, kMembersAll);
    b.Detection(kDetectScanned, 2, kMembersAll);
    b.Rule(Is(S, {1}, kFired), Set(P, {0}, kFired), {TickPrimary(0), Radio(1)});
    b.Rule(Is(D, {0}, kFired), Set(P, {1}, kFired), {TickPrimary(1), Radio(2)});
    // Tests the two rules that mark the primary objectives, so they can be completed in either
    // order.
    b.Rule(Is(R, {0, 1}, kFired), {}, {Success(), Radio(3)});
    // S2 is left out of the range because it stands for the loss of a squad 2 member, which ends
    // the mission in failure.
    b.Rule(Is(T, {1}, 0) + Is(S, {1}, kFired) + IsRange(S, 3, 9, kFired), Set(Q, {0}, kFired), {TickSecondary(0)});
    b.Rule(Is(S, {2}, kFired), {}, {Radio(6), Radio(4), Failure()});
}

void Mission9(MissionScriptBuilder& b) {
    b.Primary("１５分以内に中距離弾道ミサイル発射台を破壊", 80);
    b.Secondary("歩兵戦闘車の停止＆スキャンニング", 20, true);
    b.Radio("作戦開始します");
    b.Radio("作戦失敗");
    b.Radio("作戦成功");
    b.Radio("ＳＳＭ－３４の発射を阻止しました。", 4);
    b.Radio("任務成功です");
    b.Radio("Ｍ６ＩＣ歩兵戦闘車が接近中です", 6);
    b.Radio("情報によると、敵司令官が搭乗している", 7);
    b.Radio("可能性があるとの事ですので、攻撃・スキャニングを", 8);
    b.Radio("行いましょう");
    b.Radio("攻撃成功です。ターゲットの停止を確認しました");
    b.Radio("スキャンの結果、敵司令官の搭乗を確認しました", 11);
    b.Radio("おめでとうございます。作戦完了です");
    b.Radio("作戦時間終了です。");
    b.Timer(kSecond, Radio(0));
    b.Timer(15 * kMinute);
    b.Timer(1, SwitchOff(SquadOf(8)));
    b.Timer(1, SwitchOff(SquadOf(9)));
    b.Timer(kSecond, SwitchOn(SquadOf(8)), kDormant);
    b.Timer(kSecond, Route(SquadOf(8), {{987, 0, 942}, {1633, 0, 942}}), kDormant);
    b.Timer(kSecond, SwitchOn(SquadOf(9)), kDormant);
    b.Timer(kSecond, Route(SquadOf(9), {{987, 60, 600}}), kDormant);
    b.Timer(2 * kSecond, Radio(5), kDormant);
    // The vehicle has escaped when it reaches the end of its route.
    b.Rect(8, Slot(0), 1623, 1643, 932, 952, SwitchOff(MemberOf(8, 0)));
    b.Strength(kPlayer, Slot(0), Radio(1));
    // Squad 5 is skipped, so squad 6 is S5 and squad 8, added next, is S6.
    for (int32_t squad : {1, 2, 3, 4, 6}) b.Strength(squad, Slot(0));
    b.Strength(8, Slot(0), Radio(9));
    b.Detection(kDetectScanned, 8, Slot(0));
    // Destroying the launchers in time opens the second part: it sets the bonus objective to 0 and
    // wakes T4 to T8, which bring in squads 8 and 9 and announce the vehicle.
    b.Rule(Is(T, {1}, 0) + IsRange(S, 1, 5, kFired), Set(P, {0}, kFired) + Set(Q, {0}, 0) + SetRange(T, 4, 8, 0),
           {TickPrimary(0), Radio(3)});
    // The test of P0 stops the deadline from failing a mission whose primary objective is already
    // done, since T1 goes on to fire during the second part.
    b.Rule(Is(T, {1}, kFired) + Is(P, {0}, 0), {}, {Radio(12), Radio(1), Failure()});
    // Both conditions are needed, in either order: the vehicle stopped (S6) and scanned (D0).
    b.Rule(Is(S, {6}, kFired) + Is(D, {0}, kFired), Set(Q, {0}, kFired), {TickSecondary(0), Radio(10)});
}

using ScriptFill = void (*)(MissionScriptBuilder&);
// The position is the mission index, so the order here must not change. Mission10 stands first
// among the functions but is index 10.
constexpr ScriptFill kCampaign[] = {Mission0, Mission1, Mission2, Mission3, Mission4, Mission5,
                                    Mission6, Mission7, Mission8, Mission9, Mission10};

}  // namespace

// Returns the squad that must be wiped out: 1 only when the first setup has the player and the
// second does not, and 0 for the other three combinations.
int32_t NetworkScriptSquad(bool firstSetupHasPlayer, bool secondSetupHasPlayer) {
    return firstSetupHasPlayer && !secondSetupHasPlayer ? 1 : 0;
}

bool BuildMissionScript(CMissionData& data, int32_t index, int32_t networkSquad) {
    MissionScriptBuilder builder(data);
    // Every type other than kMissionSingle gets the network script, and index is not looked at.
    if (data.GetMissionType() != kMissionSingle) {
        Network(builder, networkSquad);
        return true;
    }
    // The table has eleven entries, so 10 is the last valid index; 11 or a negative one returns
    // false before any mission function runs.
    if (index < 0 || index >= int32_t(std::size(kCampaign))) return false;
    kCampaign[index](builder);
    return true;
}

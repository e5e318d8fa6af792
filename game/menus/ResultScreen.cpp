/*
 * Shows how a battle ended and applies that outcome to the campaign. On the result screen, Load
 * hands the mission result to BuildResult, which judges the objectives, moves the progress on,
 * saves, and then lays out header, objectives, rate and squad table; under another screen id only
 * the menu button is built. The sprites are spread over two sheets, and a negative handle marks
 * one that was not made, which SetFade skips. The primary verdict is kept until the click, where
 * it picks the next screen.
 */
#include "game/menus/ResultScreen.h"

#include <cstdio>
#include <cstring>

#include "engine/render/Sprite.h"
#include "game/data/AiData.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/NetSessionPort.h"
#include "game/menus/MenuParts.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"

namespace {

constexpr int32_t kWonHeader[4] = {0, 0, 800, 75}, kLostHeader[4] = {0, 76, 800, 151};
constexpr int32_t kObjectivesPanel[4] = {0, 140, 496, 382};
constexpr gfx::RECT kObjectivesArea{0, 663, 496, 905};
constexpr int32_t kStampYes[4] = {730, 27, 782, 55}, kStampNo[4] = {783, 27, 835, 55};
constexpr int32_t kPercent[4] = {969, 0, 982, 26};
constexpr int32_t kMembersPanel[4] = {0, 0, 730, 140};
constexpr gfx::RECT kMembersArea{0, 712, 729, 851};
// Left edges of the hundreds, tens, units and percent sign. The places are fixed, so a two-digit
// rate leaves the first one empty instead of moving left.
constexpr int32_t kRateX[4] = {358, 380, 401, 423};
constexpr int32_t kPortraitRects[CResultScreen::kPortraits][4] = {
    {20, 246, 182, 384},  {214, 246, 376, 385}, {408, 246, 570, 385}, {602, 246, 764, 385},
    {796, 246, 958, 385}, {20, 403, 182, 542},  {214, 403, 376, 542}, {408, 403, 570, 542},
    {602, 403, 764, 542}, {796, 403, 958, 542}, {20, 560, 182, 699}};
constexpr gfx::RECT kMenuNormal{649, 187, 865, 215}, kMenuHover{649, 216, 865, 244}, kMenuPressed{649, 245, 865, 273};
constexpr gfx::RECT kMenuLabelArea{649, 274, 865, 302};

void DigitRect(int32_t digit, int32_t* rect) {
    // The digits 1 to 9 stand 23 pixels apart from 730 on, and 0 comes after the 9 at 937. Digit 3
    // therefore spans 776 to 798.
    const int32_t left = digit == 0 ? 937 : 730 + 23 * (digit - 1);
    rect[0] = left, rect[1] = 0, rect[2] = left + 22, rect[3] = 26;
}

int32_t Width(CTextLabel& label, const std::string& text) {
    text::TextSize size{};
    label.GetTextExtent(text.c_str(), &size);
    return size.cx;
}

}  // namespace

// Drops leading zeros but keeps inner ones: 7 gives 7, 42 gives 4 2, 105 gives 1 0 5, and 0 still
// gives a single 0. Hundreds above 9 have no digit and are left out.
std::vector<int32_t> CResultScreen::RateDigits(int32_t rate) {
    const int32_t hundreds = rate / 100, rest = rate % 100, tens = rest / 10, units = rest % 10;
    std::vector<int32_t> digits;
    if (hundreds != 0 && hundreds <= 9) digits.push_back(hundreds);
    if (tens != 0 || hundreds != 0) digits.push_back(tens);
    digits.push_back(units);
    return digits;
}

// Progress 0 to 8 moves up by one, 10 starts again at 0, and 9 or a value outside the range stays
// as it is.
int32_t CResultScreen::NextProgress(int32_t progress) {
    if (progress == 10) return 0;
    if (progress >= 0 && progress < 9) return progress + 1;
    return progress;
}

std::string CResultScreen::JoinNames(const std::vector<ObjectiveResult>& objectives) {
    std::string joined;
    for (const ObjectiveResult& objective : objectives) {
        if (!joined.empty()) joined += SJIS("、");
        // The length is bounded by the field, so a text that fills it without a terminator is
        // still read correctly.
        joined += std::string(objective.text, strnlen(objective.text, sizeof objective.text));
    }
    return joined;
}

CResultScreen::CResultScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {}

CResultScreen::~CResultScreen() { Release(); }

bool CResultScreen::Load() {
    const MissionResult& result = m_owner->GetResult();
    CPlayerData* player = m_owner->GetPlayerData(0);
    // Kept as it was before the battle's outcome is applied; BuildResult changes the stored
    // progress but not this copy.
    m_progress = player ? player->GetProgress()->progress : 10;
    m_sheet1 = menu::CreateGroup(m_visual, m_owner->GetSpritePack(), "Result01.tga", 10);
    m_sheet2 = menu::CreateGroup(m_visual, m_owner->GetSpritePack(), "Result02.tga", 12);
    if (m_owner->GetScreenId() == CMenuFrontEnd::kResult) {
        BuildResult(result);
        m_nextScreen = CMenuFrontEnd::kResult;
    } else {
        m_fullScreen = 0;
        m_nextScreen = CMenuFrontEnd::kLastScreen;
    }
    if (m_sheet2) {
        m_menu.Create(menu::PushButton(m_sheet2, 1, 292, 540, kMenuNormal, kMenuHover, kMenuPressed));
        m_menuLabel.Create(menu::Label(m_sheet2, 292, 540, 0, kMenuLabelArea, 15));
        m_menuLabel.SetText(65, 7, SJIS("メニュー画面へ"));
        m_menuLabel.UpdateTexture();
        m_menu.AttachLabel(&m_menuLabel);
    }
    m_openSound = m_owner->GetOpenSound();
    m_cancelSound = m_owner->GetCancelSound();
    m_phase = kFadeIn;
    m_fadeCounter = 0;
    FadeIn();
    return true;
}

void CResultScreen::BuildResult(const MissionResult& result) {
    CPlayerData* player = m_owner->GetPlayerData(0);
    m_fullScreen = 1;
    // Starts as achieved and is cleared by the first objective missed, so a mission without
    // primary objectives counts as won. The secondary verdict below differs: an empty list counts
    // as not achieved.
    m_primaryAchieved = 1;
    for (const ObjectiveResult& objective : result.primary)
        if (!objective.achieved) m_primaryAchieved = 0;
    if (m_primaryAchieved && player) {
        // The campaign goes on with the next mission, from the working slot; a network battle
        // leaves it where it stands.
        if (!m_owner->IsAfterNetworkBattle()) player->GetProgress()->progress = NextProgress(m_progress);
        // The save follows the progress step, so what is stored already carries the new progress.
        // A lost battle is not saved here.
        player->Save(2);
    }
    // This passes the progress from before the step above, so after a win at progress 3 the
    // settings get 3 while the player data holds 4.
    m_owner->SetSessionSettings(SessionSettings{0, m_progress, 0, 0});
    m_secondaryAchieved = result.secondary.empty() ? 0 : 1;
    for (const ObjectiveResult& objective : result.secondary)
        if (!objective.achieved) m_secondaryAchieved = 0;
    // The header here and the stamps in AddObjectives depend on the two verdicts, so both must be
    // settled by this point.
    if (m_sheet1) m_header = m_sheet1->AddSprite(m_primaryAchieved ? kWonHeader : kLostHeader, 0, 0, 1, true);
    AddObjectives(result);
    AddRate(result.points);
    AddMembers(result);
    // The saved slot keeps the play time from before the battle.
    if (player) player->GetProgress()->playTime += result.elapsedSeconds;
}

void CResultScreen::AddObjectives(const MissionResult& result) {
    if (!m_sheet2) return;
    m_objectivesPanel = m_sheet2->AddSprite(kObjectivesPanel, 152, 126, 1, true);
    int32_t cx = 0, cy = 0;
    // The stamps are given the panel's own centre below, so that the fade's vertical scaling works
    // on panel and stamps alike.
    m_sheet2->GetCenter(m_objectivesPanel, &cx, &cy);
    // The label has to exist before the names are drawn, because Width measures the text through
    // it.
    m_objectives.Create(menu::Label(m_sheet2, 152, 126, 1, kObjectivesArea, 15));
    m_objectives.SetText(191, 6, SJIS("プライマリターゲット"));
    const std::string primary = JoinNames(result.primary), secondary = JoinNames(result.secondary);
    // Centres the names on 248, half the panel's width of 496: a text 100 pixels wide starts at
    // 198.
    m_objectives.DrawText(248 - Width(m_objectives, primary) / 2, 32, primary.c_str());
    m_objectives.DrawText(191, 96, SJIS("セカンダリターゲット"));
    m_objectives.DrawText(248 - Width(m_objectives, secondary) / 2, 123, secondary.c_str());
    m_objectives.DrawText(220, 186, SJIS("達成率"));
    m_objectives.UpdateTexture();
    m_primaryStamp = m_sheet2->AddSprite(m_primaryAchieved ? kStampYes : kStampNo, 371, 181, 1, true);
    m_secondaryStamp = m_sheet2->AddSprite(m_secondaryAchieved ? kStampYes : kStampNo, 371, 270, 1, true);
    for (int32_t sprite : {m_primaryStamp, m_secondaryStamp}) m_sheet2->SetCenter(sprite, cx, cy);
}

void CResultScreen::AddRate(int32_t rate) {
    if (!m_sheet2) return;
    // Leading zeros follow the same rule as in RateDigits, so the two must be changed together.
    // Here each digit also keeps its place: 42 makes no hundreds sprite and puts the 4 at 380 and
    // the 2 at 401.
    const int32_t hundreds = rate / 100, tens = rate % 100 / 10, units = rate % 10;
    int32_t rect[4];
    if (hundreds != 0 && hundreds <= 9) {
        DigitRect(hundreds, rect);
        m_rate[0] = m_sheet2->AddSprite(rect, kRateX[0], 335, 1, true);
    }
    if (tens != 0 || hundreds != 0) {
        DigitRect(tens, rect);
        m_rate[1] = m_sheet2->AddSprite(rect, kRateX[1], 335, 1, true);
    }
    DigitRect(units, rect);
    m_rate[2] = m_sheet2->AddSprite(rect, kRateX[2], 335, 1, true);
    m_rate[3] = m_sheet2->AddSprite(kPercent, kRateX[3], 335, 1, true);
    for (int32_t sprite : m_rate)
        if (sprite >= 0) m_sheet2->SetCenter(sprite, 248, 121);
}

void CResultScreen::AddMembers(const MissionResult& result) {
    // Both sheets are needed: the panel comes from the second, the text and the portraits from the
    // first.
    if (!m_sheet1 || !m_sheet2) return;
    CPlayerData* player = m_owner->GetPlayerData(0);
    m_membersPanel = m_sheet2->AddSprite(kMembersPanel, 37, 384, 1, true);
    m_members.Create(menu::Label(m_sheet1, 37, 384, 1, kMembersArea, 15));
    m_members.SetText(30, 58, SJIS("撃破数"));
    m_members.DrawText(8, 87, SJIS("ダメージ率"));
    // Draws a text so that it ends at the given edge, which lines up names and numbers of
    // different lengths in a column.
    const auto right = [&](int32_t edge, int32_t y, const std::string& text) {
        m_members.DrawText(edge - Width(m_members, text), y, text.c_str());
    };
    // After a network battle the squad and crews are those that fought, as the battle reports
    // them; in single play the campaign's squad Fox with the player data's crews.
    const bool network = m_owner->IsAfterNetworkBattle();
    const std::string squad = network ? std::string(result.squadName, strnlen(result.squadName, sizeof result.squadName))
                                      : std::string("Fox");
    for (int32_t i = 0; i < 4; ++i) {
        // The four columns end at 231, 393, 555 and 717, all within the label's width of 729.
        const int32_t edge = 231 + 162 * i;
        char text[64];
        std::snprintf(text, sizeof text, "%s %d", squad.c_str(), i + 1);
        m_memberTitles[size_t(i)] = text;
        right(edge, 9, text);
        // Left null after a network battle, which sends both lookups below to the crew number in
        // the result. In single play without a key the crew is -1, so neither name nor portrait
        // appears.
        const ListKey* crewKey = player && !network ? player->GetMemberCrew(i) : nullptr;
        const int32_t crew = network ? result.members[i].crew : crewKey ? crewKey->index : -1;
        // The crew's name is that of its record in the AI list (the crew of a network battle
        // are crew members 0 to 10, the AI list's {0, 0} to {0, 10}).
        const CAiData* ai = player ? player->GetAiData() : nullptr;
        const AiRecord* record = !ai ? nullptr : crewKey ? ai->GetData(*crewKey)
                                              : network && crew >= 0 ? ai->GetData(ListKey{0, crew}) : nullptr;
        m_memberCrews[size_t(i)] = record ? std::string(record->Name, strnlen(record->Name, sizeof record->Name)) : "";
        if (record) right(edge, 24, m_memberCrews[size_t(i)]);
        std::snprintf(text, sizeof text, "%d", result.members[i].kills);
        right(edge, 58, text);
        // The sign after the number is the full-width percent character, which holds no ASCII
        // percent byte, so snprintf copies it as plain text.
        std::snprintf(text, sizeof text, SJIS("%d％"), result.members[i].damagePercent);
        right(edge, 87, text);
        // A crew outside the portrait table shows no portrait.
        if (crew >= 0 && crew < kPortraits) {
            // The portraits are 162 pixels wide, the same as the column step, so they stand side
            // by side from 115 without a gap.
            m_portraits[size_t(i)] = m_sheet1->AddSprite(kPortraitRects[crew], 115 + 162 * i, 385, 1, true);
            // Half of the 730 by 140 members panel, so the portraits scale with it during the
            // fades.
            m_sheet1->SetCenter(m_portraits[size_t(i)], 365, 70);
        }
    }
    m_members.UpdateTexture();
}

void CResultScreen::Release() {
    // The button and labels were created on the sheets, so they are released before them.
    m_menu.Release();
    m_menuLabel.Release();
    m_objectives.Release();
    m_members.Release();
    menu::ReleaseGroup(m_sheet1);
    menu::ReleaseGroup(m_sheet2);
}

bool CResultScreen::Draw() {
    // The second sheet goes first because it holds the members panel; the portraits and the squad
    // text are on the first sheet and have to lie over it.
    if (m_sheet2) m_sheet2->Draw(0, 1);
    if (m_sheet1) m_sheet1->Draw(0, 1);
    return true;
}

// Applies one vertical scale and one alpha to everything on the screen. Without the full result
// only the button exists, so the function stops after it.
void CResultScreen::SetFade(float scale, float alpha) {
    m_menu.SetScale(1.0f, scale);
    m_menu.SetAlpha(alpha);
    if (!m_fullScreen) return;
    for (auto [sheet, sprite] : {std::pair{m_sheet1, m_header}, std::pair{m_sheet2, m_objectivesPanel},
                                 std::pair{m_sheet2, m_primaryStamp}, std::pair{m_sheet2, m_secondaryStamp},
                                 std::pair{m_sheet2, m_rate[0]}, std::pair{m_sheet2, m_rate[1]},
                                 std::pair{m_sheet2, m_rate[2]}, std::pair{m_sheet2, m_rate[3]},
                                 std::pair{m_sheet2, m_membersPanel}, std::pair{m_sheet1, m_portraits[0]},
                                 std::pair{m_sheet1, m_portraits[1]}, std::pair{m_sheet1, m_portraits[2]},
                                 std::pair{m_sheet1, m_portraits[3]}}) {
        if (!sheet || sprite < 0) continue;
        sheet->SetScale(sprite, 1.0f, scale);
        sheet->SetAlpha(sprite, alpha);
    }
    for (CTextLabel* label : {&m_objectives, &m_members}) {
        label->SetScale(1.0f, scale);
        label->SetAlpha(alpha);
    }
}

bool CResultScreen::FadeIn() {
    const int32_t n = FadeStep(kFadeFrames, kActive, m_openSound);
    if (n == 0) return true;
    // Step 1 gives scale 0.145 and alpha 0.05, and step 20 brings both to 1.0.
    SetFade(0.1f + 0.045f * float(n), 0.05f * float(n));
    return true;
}

bool CResultScreen::Active(const MouseBlock* mouse) {
    if (m_menu.Input(mouse) != CSpriteButton::kClicked) return true;
    // The battle's session ends here: nothing meets in it again, and a host left holding it
    // would go on answering searches and admitting players into a lobby nobody keeps.
    if (m_owner->IsAfterNetworkBattle()) {
        if (CNetSessionPort* net = m_owner->GetNetPort()) {
            net->CloseSession();
            net->SetRole(CNetSessionPort::kClient);
        }
    }
    // All primary objectives achieved leads to the still picture, anything less straight back to
    // the single-player top.
    Leave(m_primaryAchieved ? CMenuFrontEnd::kStill : CMenuFrontEnd::kSingleTop);
    PlaySound(m_cancelSound);
    return true;
}

bool CResultScreen::FadeOut() {
    const int32_t n = FadeStep(kFadeFrames, kFinished);
    if (n == 0) return true;
    // Mirrors the fade in: step 20 ends at scale 0.1 with alpha 0, so the panels vanish before
    // they are fully flat.
    SetFade(1.0f - 0.045f * float(n), 1.0f - 0.05f * float(n));
    return true;
}

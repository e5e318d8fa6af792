/*
 * Fills in the layout table that the band menu base class is constructed from, and adds one screen
 * to those that may be opened.
 */
#include "game/menus/SingleTopScreen.h"

#include "game/menus/MenuFrontEnd.h"
#include "platform/encoding/Encoding.h"

namespace {

BandMenuLayout SingleTopLayout() {
    // Row order must follow kBandScreens: the first band uses screens[0], which is 3, and the
    // third uses screens[2], which is 7.
    const int32_t* screens = CSingleTopScreen::kBandScreens;
    return BandMenuLayout{
        "Top_Single01.tga",
        7,
        {
            {screens[0], {1, 72, 801, 142}, {1, 1, 801, 71}, 631, 50, SJIS("作戦内容を確認します")},
            {screens[1], {1, 214, 801, 284}, {1, 143, 801, 213}, 533, 120, SJIS("機体、装備、搭乗員の変更を行います")},
            {screens[2], {1, 356, 801, 426}, {1, 285, 801, 355}, 635, 190, SJIS("ミッションを開始します")},
            {screens[3], {1, 498, 801, 568}, {1, 427, 801, 497}, 549, 260, SJIS("データの保存、読み込みを行います")},
            {screens[4], {1, 640, 801, 710}, {1, 569, 801, 639}, 598, 330, SJIS("各種設定の変更を行います")},
        },
        {153, 711, 302, 780},
        {1, 711, 152, 780},
        CMenuFrontEnd::kSingleBattle,
    };
}

}  // namespace

CSingleTopScreen::CSingleTopScreen(CMenuFrontEnd* owner) : CBandMenuScreen(owner, SingleTopLayout()) {}

// The single battle screen is accepted before the base class is asked; other numbers get the base
// answer.
bool CSingleTopScreen::CanOpen(int32_t screen) const {
    return screen == CMenuFrontEnd::kSingleBattle || CBandMenuScreen::CanOpen(screen);
}

/*
 * Fills in the layout of a four-band menu for the band screen base class and links the network
 * session to the front end before the base class loads.
 */
#include "game/menus/MultiTopScreen.h"

#include "game/menus/MenuFrontEnd.h"
#include "game/menus/NetSessionPort.h"
#include "platform/encoding/Encoding.h"

namespace {

BandMenuLayout MultiTopLayout() {
    const int32_t* screens = CMultiTopScreen::kBandScreens;
    return BandMenuLayout{
        "Top_Multi01.tga",
        6,
        {
            {screens[0], {1, 72, 801, 142}, {1, 1, 801, 71}, 524, 50, SJIS("プレイヤーの選択、新規作成を行います")},
            {screens[1], {1, 214, 801, 284}, {1, 143, 801, 213}, 569, 120, SJIS("新規サーバーの作成を行います")},
            {screens[2], {1, 356, 801, 426}, {1, 285, 801, 355}, 576, 190, SJIS("参加するサーバーを選択します")},
            {screens[3], {1, 498, 801, 568}, {1, 427, 801, 497}, 598, 260, SJIS("各種設定の変更を行います")},
        },
        {153, 569, 302, 638},
        {1, 569, 152, 638},
        -1,
    };
}

}  // namespace

CMultiTopScreen::CMultiTopScreen(CMenuFrontEnd* owner) : CBandMenuScreen(owner, MultiTopLayout()) {}

bool CMultiTopScreen::Load() {
    // Both results are ignored, so the screen also loads when the session can't be opened; without
    // a port only the network step is left out.
    if (CNetSessionPort* net = m_owner->GetNetPort()) {
        net->OpenSession();
        net->AttachMenu(m_owner);
    }
    return CBandMenuScreen::Load();
}

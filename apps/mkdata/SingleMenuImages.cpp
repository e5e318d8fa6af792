/*
 * Draws the single-play menu and result pictures with code and stores them in the pack. Each sheet
 * function paints fixed rectangles, digits and captions on a blank, fully transparent 1024 by 1024
 * picture and returns it. AddSingleMenuImages encodes the results as Targa where alpha matters and
 * as 24-bit bitmaps for the full-screen pictures. BandSheet sits outside the unnamed namespace
 * because the multiplayer top sheet is drawn with it too.
 */
#include "apps/mkdata/SingleMenuImages.h"

#include <algorithm>
#include <string>

#include "apps/mkdata/BriefingImages.h"
#include "apps/mkdata/CaptionFont.h"
#include "apps/mkdata/Picture.h"
#include "engine/core/PackWriter.h"

namespace {

// Japanese text drawn into a picture in the menus' proportional font.
void Caption(Picture& p, int x, int y, int height, const char* utf8, uint32_t colour) {
    // The OR makes the text opaque, so callers pass plain 0xRRGGBB.
    CCaptionFont(height).Draw(p, x, y, utf8, 0xFF000000 | colour);
}

// Single-play top: five bands and the back button.
Picture SingleTopImage() {
    Picture p(1024, 1024);
    BandSheet(p, {"ブリーフィング", "小隊編成", "ミッション開始", "セーブ／ロード", "オプション"}, 711);
    return p;
}

// A chapter card (1,1)-(801,601): the chapter's number large over a dark sky.
Picture ChapterCard(int number) {
    Picture p(1024, 1024);
    // Each row is one shade: green runs from 10 to 60 and blue from 20 to 95 down the card. Both
    // stay below 256, so neither spills into the next channel.
    for (int y = 1; y < 601; ++y) p.Fill(1, y, 801, y + 1, 0xFF000000 | uint32_t(10 + y / 12) << 8 | uint32_t(20 + y / 8));
    p.Fill(100, 380, 700, 384, 0xFFC0D0E0);
    DrawNumber(p, 330, 180, 160, number, 2, 0xFFE0E8F0);
    Caption(p, 300, 400, 32, number == 0 ? "実機演習" : "作戦行動", 0xFFFFFF);
    return p;
}

Picture StillImage() {
    Picture p(1024, 1024);
    for (int y = 0; y < 600; ++y) p.Fill(0, y, 800, y + 1, 0xFF000000 | uint32_t(40 + y / 6) << 16 | uint32_t(30 + y / 10) << 8 | 20);
    p.Fill(0, 440, 800, 600, 0xFF181810);
    p.Fill(360, 300, 440, 440, 0xFF101010);
    Caption(p, 280, 120, 36, "任務完了", 0xFFFFFF);
    return p;
}

// A crew portrait: a framed head and shoulders in the crew member's colour on the left,
// numbered, and clear where the members' texts lie over it.
void Portrait(Picture& p, const int (&r)[4], int crew) {
    // Fill overwrites pixels instead of blending, so a zero fill leaves the inside transparent
    // within the border.
    p.Box(r[0], r[1], r[2], r[3], 0x00000000, 0xFF8AB0E0);
    // For crew 0 to 10 red runs from 80 to 230, green from 120 down to 70 and blue from 60 to 160.
    // From crew 12 on red would pass 255 and run into the alpha bits.
    const uint32_t tone = 0xB0000000 | uint32_t(80 + crew * 15) << 16 | uint32_t(120 - crew * 5) << 8 | uint32_t(60 + crew * 10);
    const int cx = r[0] + 36;
    p.Fill(cx - 14, r[1] + 40, cx + 14, r[1] + 76, tone);
    p.Fill(cx - 30, r[1] + 84, cx + 30, r[3] - 1, tone);
    DrawNumber(p, r[0] + 6, r[1] + 6, 16, crew, 2, 0xFFFFFFFF);
}

// Result sheet 1: the two headers, the crew portraits.
Picture ResultSheet1() {
    Picture p(1024, 1024);
    p.Box(0, 0, 800, 75, 0xE0104020, 0xFF60C060);
    Caption(p, 300, 20, 36, "ミッション成功", 0xFFFFFF);
    p.Box(0, 76, 800, 151, 0xE0401010, 0xFFC06060);
    Caption(p, 300, 96, 36, "ミッション失敗", 0xFFFFFF);
    // The index is the crew number. Columns are 194 pixels apart, and the first frame is one pixel
    // shorter than the others in its row.
    const int portraits[11][4] = {{20, 246, 182, 384},  {214, 246, 376, 385}, {408, 246, 570, 385}, {602, 246, 764, 385},
                                  {796, 246, 958, 385}, {20, 403, 182, 542},  {214, 403, 376, 542}, {408, 403, 570, 542},
                                  {602, 403, 764, 542}, {796, 403, 958, 542}, {20, 560, 182, 699}};
    for (int crew = 0; crew < 11; ++crew) Portrait(p, portraits[crew], crew);
    return p;
}

// Result sheet 2: the members and objectives panels, the stamps, the digits and the
// percent sign, the menu button.
Picture ResultSheet2() {
    Picture p(1024, 1024);
    p.Box(0, 0, 730, 140, 0xC0101C28, 0xFF6A90C0);
    p.Box(0, 140, 496, 382, 0xC0101C28, 0xFF6A90C0);
    // The stamps: 52 by 28 pixels each, their words sized to stand inside the frame.
    const CCaptionFont stamp(15);
    p.Box(730, 27, 782, 55, 0xFF206020, 0xFF80FF80);
    stamp.DrawCentred(p, 731, 28, 781, 54, "達成", 0xFFFFFFFF);
    p.Box(783, 27, 835, 55, 0xFF602020, 0xFFFF8080);
    stamp.DrawCentred(p, 784, 28, 834, 54, "未達成", 0xFFFFFFFF);
    for (int d = 0; d <= 9; ++d) {
        // Digits 1 to 9 stand 23 pixels apart from x 730, and 0 follows the 9: digit 9 starts at
        // 914, digit 0 at 937.
        const int left = d == 0 ? 937 : 730 + 23 * (d - 1);
        DrawDigit(p, left + 4, 1, 24, d, 0xFFFFFFFF);
    }
    p.Fill(969, 2, 973, 6, 0xFFFFFFFF);
    p.Fill(978, 20, 982, 24, 0xFFFFFFFF);
    // The slash of the percent sign moves one pixel left for every two rows, from x 980 at the top
    // to 969 at row 24, between the two dots.
    for (int i = 0; i < 12; ++i) p.Fill(980 - i, 2 + 2 * i, 982 - i, 4 + 2 * i, 0xFFFFFFFF);
    const uint32_t fills[3] = {0xFF2A4A7A, 0xFF3A6AAA, 0xFF1A2A4A};
    for (int i = 0; i < 3; ++i) p.Box(649, 187 + 29 * i, 865, 215 + 29 * i, fills[i], 0xFF8AB0E0);
    return p;
}

// The save and load sheet: header, buttons, list and status frames, selection bar, panel.
Picture DataSheet() {
    Picture p(1024, 1024);
    p.Box(1, 1, 801, 71, 0xE0102030, 0xFF6A90C0);
    const uint32_t fills[3] = {0xFF2A4A7A, 0xFF3A6AAA, 0xFF5A8ACA};
    // One pass draws one colour state of all three buttons and of the status frame. Button rows
    // start at 72, 101 and 130, so the last ends at 158, just above the list's caption band at
    // 159.
    for (int i = 0; i < 3; ++i) {
        p.Box(1, 72 + 29 * i, 109, 100 + 29 * i, fills[i], 0xFF8AB0E0);
        p.Box(109, 72 + 29 * i, 217, 100 + 29 * i, fills[i], 0xFF8AB0E0);
        p.Box(235, 72 + 29 * i, 336, 100 + 29 * i, fills[i], 0xFF8AB0E0);
        p.Box(1, 397 + 47 * i, 336, 443 + 47 * i, fills[i], 0xFF8AB0E0);
    }
    p.Box(1, 159, 336, 182, 0xF0203850, 0xFF8AB0E0);
    p.Box(1, 182, 336, 359, 0xC0101820, 0xFF8AB0E0);
    p.Fill(1, 359, 336, 362, 0xFF8AB0E0);
    p.Fill(1, 380, 321, 396, 0x80406890);
    p.Box(1, 538, 336, 557, 0xFFA0E0C0, 0xFF60A080);
    p.Box(1, 557, 336, 596, 0xE0081810, 0xFF60A080);
    p.Fill(1, 596, 336, 597, 0xFF60A080);
    p.Box(337, 72, 787, 620, 0xB0101C28, 0xFF6A90C0);
    return p;
}

}  // namespace

// Each caption takes 142 rows, a bright plate above a dim one. The caller has to pass a backTop
// below the last band, 1 + 142 * count: 711 for five captions, 569 for four.
void BandSheet(Picture& p, std::initializer_list<const char*> captions, int backTop) {
    int k = 0;
    for (const char* caption : captions) {
        const int hover = 1 + 142 * k++, normal = hover + 71;
        p.Box(1, hover, 801, hover + 70, 0xE0305888, 0xFFFFFFFF);
        p.Box(1, normal, 801, normal + 70, 0xC0183050, 0xFF6A90C0);
        for (int top : {hover, normal}) {
            p.Fill(20, top + 20, 34, top + 50, top == hover ? 0xFFFFD040 : 0xFF8AB0E0);
            Caption(p, 50, top + 22, 24, caption, top == hover ? 0xFFFFFF : 0xC0D0E0);
        }
    }
    p.Box(1, backTop, 152, backTop + 69, 0xFF3A6AAA, 0xFFFFFFFF);
    p.Box(153, backTop, 302, backTop + 69, 0xFF2A4A7A, 0xFF8AB0E0);
    Caption(p, 50, backTop + 24, 20, "戻る", 0xFFFFFF);
    Caption(p, 202, backTop + 24, 20, "戻る", 0xC0D0E0);
}

bool AddSingleMenuImages(CPackWriter& pack) {
    bool ok = pack.AddEntry("Top_Single01.tga", EncodeTga32(SingleTopImage())) &&
              pack.AddEntry("Instore.bmp", EncodeBmp24(StillImage())) &&
              pack.AddEntry("Result01.tga", EncodeTga32(ResultSheet1())) &&
              pack.AddEntry("Result02.tga", EncodeTga32(ResultSheet2())) &&
              pack.AddEntry("Data01.tga", EncodeTga32(DataSheet()));
    // The name has room for one digit, so cards stop at 9. A failed entry ends the loop, and the
    // && chain above likewise skips what follows a failure.
    for (int card = 0; ok && card <= 9; ++card)
        ok = pack.AddEntry(std::string("mc0") + char('0' + card) + ".bmp", EncodeBmp24(ChapterCard(card)));
    return ok;
}

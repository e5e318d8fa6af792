#include "apps/mkdata/SquadImages.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "apps/mkdata/CrewFaces.h"
#include "apps/mkdata/Picture.h"
#include "engine/core/PackWriter.h"

namespace menu_sheet {

void HeaderStrip(Picture& p) {
    for (int y = 1; y < 71; ++y)
        p.Fill(1, y, 801, y + 1, 0xFF000000 | uint32_t(0x10 + y / 4) << 16 | uint32_t(0x20 + y / 2) << 8 | uint32_t(0x30 + y));
    p.Fill(1, 68, 801, 71, kSheetEdge);
}

void ButtonPlates(Picture& p, int left, int top, int right, int height) {
    p.Box(left, top, right, top + height, kSheetPlate, kSheetEdge);
    p.Box(left, top + height + 1, right, top + 2 * height + 1, kSheetHover, 0xFFFFFFFF);
    p.Box(left, top + 2 * height + 2, right, top + 3 * height + 2, kSheetPressed, 0xFFC0F0A0);
}

}  // namespace menu_sheet

namespace {

using namespace menu_sheet;
constexpr uint32_t kSheetPanel = 0xE0101C28, kSheetBar = 0xC04A80B0, kSheetHoverBar = 0x80305878;

// A list frame: its top (caption band), middle and bottom pieces in one column.
void ListFrame(Picture& p, int top, int middle, int bottom, int end) {
    p.Box(1, top, 265, middle, 0xFF244A68, kSheetEdge);
    p.Box(1, middle, 265, bottom, kSheetPanel, kSheetEdge);
    p.Fill(2, middle, 264, bottom, kSheetPanel);
    p.Fill(1, bottom, 265, end, kSheetEdge);
}

Picture SheetA() {
    Picture p(1024, 1024);
    // Header strip with a title bar.
    HeaderStrip(p);
    p.Fill(20, 20, 34, 50, 0xFF90C0E0);
    ListFrame(p, 72, 95, 206, 209);    // slot list
    ListFrame(p, 210, 233, 312, 315);  // member list
    ListFrame(p, 316, 339, 450, 453);  // unit and weapon lists
    ListFrame(p, 454, 473, 783, 785);  // parameter list
    ListFrame(p, 785, 804, 974, 975);  // info list
    p.Fill(1, 976, 253, 992, kSheetBar);
    p.Fill(1, 993, 253, 1009, kSheetHoverBar);
    ButtonPlates(p, 531, 72, 640, 28);
    ButtonPlates(p, 640, 72, 738, 28);
    ButtonPlates(p, 738, 72, 846, 28);
    ButtonPlates(p, 847, 72, 948, 28);
    p.Box(531, 188, 793, 498, 0xC0182838, kSheetEdge);  // parameter backdrop
    p.Box(531, 499, 788, 610, 0xC0142230, kSheetEdge);  // weapon rows' backdrop
    p.Box(794, 188, 814, 325, 0xFF0C1820, kSheetEdge);  // scroll track
    p.Box(794, 211, 811, 226, kSheetPlate, kSheetEdge), p.Box(815, 211, 832, 226, kSheetPressed, kSheetEdge);
    p.Box(794, 307, 811, 322, kSheetPlate, kSheetEdge), p.Box(815, 307, 832, 322, kSheetPressed, kSheetEdge);
    p.Fill(815, 226, 828, 307, 0xFF8AB0D0);
    p.Box(848, 17, 871, 32, 0xFF803030, 0xFFE0A0A0);  // close button
    p.Box(848, 1, 871, 16, 0xFFB04040, 0xFFFFFFFF);
    return p;
}

// A crew member's face and shoulders, the member panel's face drawn larger: filling a framed
// cell, or clear round the figure, standing on the cell's bottom left of its middle.
void Figure(Picture& p, int left, int top, int right, int bottom, int n, bool dim, bool backdrop) {
    const CrewFaceStyle style{backdrop, dim ? 0.4 : 1.0};
    if (backdrop) {
        p.Box(left, top, right, bottom, 0xFF181818, dim ? 0xFF606060 : kSheetEdge);
        DrawCrewFace(p, left + 1, top + 1, right - left - 2, bottom - top - 2, n, style);
        return;
    }
    const int width = std::min(right - left, (bottom - top) * 36 / 44), height = width * 44 / 36;
    const int x = std::clamp(left + (right - left) * 2 / 5 - width / 2, left, right - width);
    DrawCrewFace(p, x, bottom - height, width, height, n, style);
}

Picture SheetB() {
    Picture p(1024, 1024);
    for (int i = 0; i < 11; ++i) {
        const int left = 1 + 103 * (i % 6), top = 39 + 109 * (i / 6);
        Figure(p, left, top, left + 102, top + 108, i, false, true);
        Figure(p, left, top + 218, left + 102, top + 218 + 108, i, true, true);
    }
    p.Box(619, 39, 650, 75, 0x00000000, 0xFFFFE040);  // selection tag: a frame corner
    p.Fill(619, 39, 650, 43, 0xFFFFE040), p.Fill(619, 39, 623, 75, 0xFFFFE040);
    const uint32_t badges[4] = {0xFFE04040, 0xFF40A0E0, 0xFF40C060, 0xFFE0C040};
    for (int k = 0; k < 4; ++k) {
        p.Box(619, 76 + 16 * k, 695, 92 + 16 * k, badges[k], 0xFFFFFFFF);
        for (int d = 0; d <= k; ++d) p.Fill(627 + d * 8, 80 + 16 * k, 632 + d * 8, 88 + 16 * k, 0xFFFFFFFF);
    }
    p.Box(619, 204, 695, 220, 0xFF602020, 0xFFE08080);  // cannot serve
    p.Fill(627, 211, 687, 213, 0xFFE08080);
    return p;
}

// The crew tab shows a portrait at 0, 221 in full: the figure ends above the bottom strip at
// 547, and the rest of the cell stays clear.
constexpr int kPortraitRows = 547 - 221;

Picture Portraits(int first, const int (*cells)[4], int count) {
    Picture p(1024, 1024);
    for (int i = 0; i < count; ++i) {
        const int bottom = std::min(cells[i][3], cells[i][1] + kPortraitRows);
        Figure(p, cells[i][0], cells[i][1], cells[i][2], bottom, first + i, false, false);
    }
    return p;
}

constexpr int kCellsC[8][4] = {{1, 1, 235, 380},     {237, 1, 440, 381},   {442, 1, 642, 381},   {644, 1, 894, 380},
                               {1, 387, 220, 767},   {222, 387, 478, 766}, {480, 387, 680, 766}, {682, 387, 873, 766}};
constexpr int kCellsD[4][4] = {{1, 1, 202, 380}, {204, 1, 429, 381}, {431, 1, 632, 380}, {634, 1, 834, 380}};

}  // namespace

void DrawSquadStrips(Picture& top) {
    for (int band = 0; band < 2; ++band) {
        const int y = 602 + 54 * band;
        top.Box(1, y, 801, y + 53, band ? 0xFF302018 : 0xFF182430, band ? 0xFFE0A060 : kSheetEdge);
    }
}

bool AddSquadPictures(CPackWriter& pack) {
    return pack.AddEntry("Squad01.tga", EncodeTga32(SheetA())) && pack.AddEntry("Squad02.tga", EncodeTga32(SheetB())) &&
           pack.AddEntry("Sq_chara01.tga", EncodeTga32(Portraits(0, kCellsC, 8))) &&
           pack.AddEntry("Sq_chara02.tga", EncodeTga32(Portraits(8, kCellsD, 4)));
}

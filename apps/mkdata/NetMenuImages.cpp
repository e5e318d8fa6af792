#include "apps/mkdata/NetMenuImages.h"

#include <cstdint>
#include <initializer_list>

#include "apps/mkdata/Picture.h"
#include "apps/mkdata/SingleMenuImages.h"
#include "apps/mkdata/SquadImages.h"
#include "engine/core/PackWriter.h"

namespace {

using namespace menu_sheet;

constexpr uint32_t kPanel = 0xE0101C28, kCaptionBand = 0xFF244A68, kBar = 0xC04A80B0, kStripe = 0x40305878;
constexpr uint32_t kField = 0xFF0C1820;

struct Rect {
    int left, top, right, bottom;
};

void Plate(Picture& p, const Rect& r, uint32_t fill, uint32_t edge) { p.Box(r.left, r.top, r.right, r.bottom, fill, edge); }

// A small arrow plate of a scroll bar; up points up.
void Arrow(Picture& p, const Rect& r, bool up, bool pressed) {
    Plate(p, r, pressed ? kSheetPressed : kSheetPlate, kSheetEdge);
    const int cx = (r.left + r.right) / 2, rows = (r.bottom - r.top) / 2 - 1;
    for (int i = 0; i < rows; ++i) {
        const int y = up ? r.top + 3 + i : r.bottom - 4 - i;
        p.Fill(cx - i / 2 - 1, y, cx + i / 2 + 1, y + 1, 0xFFFFFFFF);
    }
}

struct ScrollCells {
    Rect up, upPressed, down, downPressed, track, thumbTop, thumbMiddle, thumbBottom;
};

void ScrollBarCells(Picture& p, const ScrollCells& s) {
    Plate(p, s.track, 0xFF0C1820, kSheetEdge);
    Arrow(p, s.up, true, false);
    Arrow(p, s.upPressed, true, true);
    Arrow(p, s.down, false, false);
    Arrow(p, s.downPressed, false, true);
    for (const Rect& piece : {s.thumbTop, s.thumbMiddle, s.thumbBottom})
        p.Fill(piece.left, piece.top, piece.right, piece.bottom, 0xFF6A90C0);
}

// A list frame: a caption band, the panel and its lower edge, one under the other.
void ListFrame(Picture& p, const Rect& top, const Rect& middle, const Rect& bottom) {
    Plate(p, top, kCaptionBand, kSheetEdge);
    p.Fill(middle.left, middle.top, middle.right, middle.bottom, kSheetEdge);
    p.Fill(middle.left + 1, middle.top, middle.right - 1, middle.bottom, kPanel);
    p.Fill(bottom.left, bottom.top, bottom.right, bottom.bottom, kSheetEdge);
}

// A framed plate for an entry field or a drop-down: the caption above a dark text well.
void FieldFrame(Picture& p, const Rect& r, int wellTop) {
    Plate(p, r, kPanel, kSheetEdge);
    p.Box(r.left + 12, wellTop, r.right - 12, r.bottom - 6, kField, 0xFF4A6A88);
}

// An entry panel: the caption band on top, then a text well a little larger than each text
// label, which lies 25 pixels down.
void EntryPanel(Picture& p, const Rect& r, std::initializer_list<Rect> wells) {
    Plate(p, r, kPanel, kSheetEdge);
    for (const Rect& well : wells) p.Box(well.left, well.top, well.right, well.bottom, kField, 0xFF4A6A88);
}

Picture MultiTopSheet() {
    Picture p(1024, 1024);
    BandSheet(p, {"プレイヤー選択", "サーバー作成", "サーバー選択", "オプション"}, 569);
    return p;
}

// The 19-row list of Server02 and Server03 with its bars and scroll bar.
void RowList(Picture& p) {
    ListFrame(p, {1, 205, 741, 229}, {1, 229, 715, 551}, {1, 551, 741, 555});
    p.Fill(1, 573, 711, 589, kBar);
    p.Fill(1, 590, 711, 607, kStripe);
    p.Fill(1, 606, 711, 607, 0x60305878);
    ScrollBarCells(p, {{719, 230, 736, 245}, {718, 182, 735, 197}, {719, 535, 736, 550}, {736, 182, 753, 197},
                       {715, 229, 741, 551}, {742, 245, 753, 247}, {742, 247, 753, 533}, {742, 533, 753, 535}});
}

Picture ServerCreateSheet() {
    Picture p(1024, 1024);
    HeaderStrip(p);
    ButtonPlates(p, 1, 72, 102, 28);    // create
    ButtonPlates(p, 103, 72, 204, 28);  // back
    FieldFrame(p, {1, 159, 265, 224}, 188);  // session name
    FieldFrame(p, {1, 224, 265, 279}, 244);  // password
    FieldFrame(p, {1, 279, 265, 334}, 302);  // server type
    FieldFrame(p, {1, 334, 265, 389}, 357);  // player count
    Plate(p, {1, 389, 265, 448}, kPanel, kSheetEdge);  // respawn, with the empty tick at 16, 423
    Plate(p, {1, 448, 265, 500}, kPanel, kSheetEdge);  // voice
    p.Box(16, 423, 33, 440, kField, 0xFFC0D0E0);
    p.Box(205, 119, 222, 136, kField, 0xFFC0D0E0);
    p.Fill(209, 123, 218, 132, 0xFF90FF90);  // the tick
    p.Box(404, 700, 421, 717, kSheetPlate, kSheetEdge);  // drop-down button
    p.Box(205, 101, 222, 118, kSheetPressed, kSheetEdge);
    for (const Rect& r : {Rect{404, 700, 421, 717}, Rect{205, 101, 222, 118}})
        for (int i = 0; i < 5; ++i) p.Fill(r.left + 4 + i, r.top + 6 + i, r.right - 4 - i, r.top + 7 + i, 0xFFFFFFFF);
    Plate(p, {501, 214, 715, 311}, kPanel, kSheetEdge);  // open list
    p.Fill(501, 312, 709, 328, kBar);
    Plate(p, {1, 693, 426, 724}, kPanel, kSheetEdge);  // game mode
    p.Box(108, 697, 400, 720, kField, 0xFF4A6A88);
    Plate(p, {1, 725, 304, 822}, kPanel, kSheetEdge);
    p.Fill(1, 823, 298, 839, kBar);
    ListFrame(p, {1, 501, 426, 525}, {1, 525, 426, 655}, {1, 655, 426, 658});  // missions
    p.Fill(1, 659, 191, 675, kBar);
    ScrollBarCells(p, {{404, 526, 421, 541}, {223, 101, 240, 116}, {404, 638, 421, 653}, {241, 101, 258, 116},
                       {404, 526, 421, 653}, {427, 541, 438, 543}, {427, 543, 438, 636}, {427, 636, 438, 638}});
    Arrow(p, {404, 526, 421, 541}, true, false);
    Arrow(p, {404, 638, 421, 653}, false, false);
    p.Box(1, 857, 426, 876, 0xFF90C0A0, kSheetEdge);  // clear conditions: light caption band
    p.Fill(1, 876, 426, 995, kSheetEdge);
    p.Fill(2, 876, 425, 995, 0xF0081810);
    p.Fill(1, 995, 426, 996, kSheetEdge);
    return p;
}

// Server select and player select share the layout of the buttons and the row list.
Picture ListSheet(bool select) {
    Picture p(1024, 1024);
    HeaderStrip(p);
    ButtonPlates(p, 1, 72, 145, 28);
    ButtonPlates(p, 146, 72, 247, 28);
    if (select) ButtonPlates(p, 248, 72, 349, 28);
    ButtonPlates(p, 350, 72, 451, 28);
    RowList(p);
    if (select) {
        // The four address boxes side by side: one caption band over them, a well around each
        // box's text (its label at 6, 9, 9 and 8 pixels into its frame) and a dot between them.
        EntryPanel(p, {1, 931, 264, 976}, {{4, 954, 61, 974}, {71, 954, 128, 974}, {138, 954, 195, 974}, {205, 954, 262, 974}});
        for (int x : {65, 132, 199}) p.Fill(x, 968, x + 3, 971, 0xFFC0D0E0);
    } else {
        EntryPanel(p, {1, 931, 265, 976}, {{4, 954, 263, 974}});
    }
    return p;
}

Picture LobbySheet() {
    Picture p(1024, 1024);
    HeaderStrip(p);
    ButtonPlates(p, 890, 91, 991, 28);   // back
    ButtonPlates(p, 247, 816, 369, 28);  // ready
    ButtonPlates(p, 370, 816, 492, 28);  // start
    Plate(p, {426, 399, 690, 444}, 0xD0182C40, kSheetEdge);  // slot: normal, hover, pressed
    Plate(p, {426, 445, 690, 490}, kSheetHover, 0xFFFFFFFF);
    Plate(p, {691, 445, 955, 490}, kSheetPressed, 0xFFC0F0A0);
    for (const Rect& r : {Rect{426, 399, 690, 444}, Rect{426, 445, 690, 490}, Rect{691, 445, 955, 490}})
        p.Fill(r.left + 4, r.top + 4, r.left + 8, r.bottom - 4, 0xFF8AB0E0);
    ListFrame(p, {1, 72, 426, 91}, {1, 91, 426, 397}, {1, 397, 426, 398});  // message log
    p.Fill(2, 399, 425, 705, 0x90081420);                                    // behind its rows
    ScrollBarCells(p, {{427, 90, 444, 105}, {445, 90, 462, 105}, {427, 383, 444, 398}, {445, 383, 462, 398},
                       {427, 90, 444, 398}, {445, 105, 458, 107}, {445, 107, 458, 381}, {445, 381, 458, 383}});
    Arrow(p, {427, 90, 444, 105}, true, false);
    Arrow(p, {427, 383, 444, 398}, false, false);
    Plate(p, {1, 706, 444, 737}, kPanel, kSheetEdge);  // chat input
    p.Box(100, 709, 440, 734, kField, 0xFF4A6A88);
    Plate(p, {498, 664, 822, 687}, 0xFF802020, 0xFFC06060);  // error box
    p.Fill(498, 687, 822, 747, 0xFFC06060);
    p.Fill(499, 687, 821, 747, 0xF0201010);
    Plate(p, {498, 747, 822, 770}, 0xF0201010, 0xFFC06060);
    p.Fill(499, 747, 821, 748, 0xF0201010);
    Plate(p, {762, 750, 812, 767}, kSheetPlate, kSheetEdge);  // OK: normal, hover, pressed
    Plate(p, {823, 664, 873, 681}, kSheetHover, 0xFFFFFFFF);
    Plate(p, {823, 682, 873, 699}, kSheetPressed, 0xFFC0F0A0);
    return p;
}

}  // namespace

bool AddNetMenuImages(CPackWriter& pack) {
    return pack.AddEntry("Top_Multi01.tga", EncodeTga32(MultiTopSheet())) &&
           pack.AddEntry("Server01.tga", EncodeTga32(ServerCreateSheet())) &&
           pack.AddEntry("Server02.tga", EncodeTga32(ListSheet(true))) &&
           pack.AddEntry("Server03.tga", EncodeTga32(ListSheet(false))) &&
           pack.AddEntry("Lobby02.tga", EncodeTga32(LobbySheet()));
}

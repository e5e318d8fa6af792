#include "apps/mkdata/ImageSteps.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/mkdata/CaptionFont.h"
#include "apps/mkdata/BriefingImages.h"
#include "apps/mkdata/NetMenuImages.h"
#include "apps/mkdata/OptionImages.h"
#include "apps/mkdata/Picture.h"
#include "apps/mkdata/SingleMenuImages.h"
#include "apps/mkdata/SquadImages.h"
#include "engine/core/PackWriter.h"
#include "platform/d3dx/BmpWriter.h"
#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace {

uint32_t Mix(uint32_t a, uint32_t b, int step, int steps) {
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= uint32_t(ca + (cb - ca) * step / steps) << shift;
    }
    return out;
}

// A horizontal band of the picture shaded from one colour to another, top to bottom.
void Gradient(Picture& p, int left, int top, int right, int bottom, uint32_t from, uint32_t to) {
    for (int y = top; y < bottom; ++y) p.Fill(left, y, right, y + 1, Mix(from, to, y - top, bottom - top));
}

// Top image: the common menu backdrop (1,1)-(801,601) and the loading band (1,710)-(801,774).
Picture TopImage() {
    Picture p(1024, 1024);
    Gradient(p, 1, 1, 801, 601, 0xFF0A1420, 0xFF1E3040);
    p.Box(1, 710, 801, 774, 0xFF203850, 0xFF8AB0E0);
    DrawSquadStrips(p);
    return p;
}

// Cursor: an arrow in the cell (1,1)-(16,21).
Picture CursorImage() {
    Picture p(32, 32);
    for (int row = 0; row < 20; ++row) {
        const int width = row < 14 ? row : 13 - (row - 13) * 2;
        for (int x = 0; x <= width && x < 15; ++x) {
            const bool edge = x == 0 || x == width || row == 13;
            p.pixels[size_t(row + 1) * p.width + x + 1] = edge ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
    return p;
}

// One button's picture: a framed plate with a marker on its left end and its caption.
void Button(Picture& p, const CCaptionFont& font, int left, int top, const char* caption, uint32_t fill,
            uint32_t border, uint32_t mark, uint32_t ink) {
    p.Box(left, top, left + 176, top + 50, fill, border);
    p.Fill(left + 12, top + 18, left + 26, top + 32, mark);
    font.DrawCentred(p, left + 32, top, left + 172, top + 50, caption, ink);
}

// Title: the picture (1,1)-(801,601) with the game's name, and two buttons, normal and hover,
// at rows 602 (start) and 704 (exit), their captions drawn in. False without the font.
bool TitleImage(Picture& p) {
    const CCaptionFont title(48, true), subtitle(20), caption(20, true);
    if (!title.IsReady() || !subtitle.IsReady() || !caption.IsReady()) return false;
    Gradient(p, 1, 1, 801, 401, 0xFF101830, 0xFF5A6A7A);
    Gradient(p, 1, 401, 801, 601, 0xFF2A3020, 0xFF101408);
    // A ridge line and a walking machine's outline against the sky.
    for (int x = 1; x < 801; ++x) {
        const int ridge = 380 + ((x * 7) % 41) - ((x * 3) % 23);
        p.Fill(x, ridge, x + 1, 401, 0xFF202818);
    }
    p.Fill(520, 250, 620, 320, 0xFF181C20);
    p.Fill(540, 320, 556, 400, 0xFF181C20);
    p.Fill(584, 320, 600, 400, 0xFF181C20);
    p.Fill(620, 270, 700, 282, 0xFF181C20);
    p.Fill(300, 80, 760, 84, 0xFFC0D0E0);
    p.Fill(300, 150, 760, 154, 0xFFC0D0E0);
    title.DrawCentred(p, 300, 84, 760, 150, "GlenMarrow", 0xFFE8F0F8);
    subtitle.DrawCentred(p, 300, 158, 760, 190, "グレンマロウ　機甲歩兵戦記", 0xFFC0D0E0);
    Button(p, caption, 1, 602, "ゲーム開始", 0xFF2A4A7A, 0xFF8AB0E0, 0xFF60C060, 0xFFC8D8F0);
    Button(p, caption, 178, 602, "ゲーム開始", 0xFF3A6AAA, 0xFFFFFFFF, 0xFF90FF90, 0xFFFFFFFF);
    Button(p, caption, 1, 704, "終了", 0xFF2A4A7A, 0xFF8AB0E0, 0xFFC06060, 0xFFC8D8F0);
    Button(p, caption, 178, 704, "終了", 0xFF3A6AAA, 0xFFFFFFFF, 0xFFFF9090, 0xFFFFFFFF);
    Button(p, caption, 1, 806, "ネットワーク", 0xFF2A4A7A, 0xFF8AB0E0, 0xFF60A0C0, 0xFFC8D8F0);
    Button(p, caption, 178, 806, "ネットワーク", 0xFF3A6AAA, 0xFFFFFFFF, 0xFF90D0FF, 0xFFFFFFFF);
    return true;
}

// The failed battle's end screen, Data\\Failed.dds: a panel (0,0)-(210,128) under a strip
// (0,128) onward that scrolls across it, clear but for its words.
bool FailedImage(Picture& p) {
    const CCaptionFont heading(28, true), strip(18, true);
    if (!heading.IsReady() || !strip.IsReady()) return false;
    p.Box(0, 0, 210, 128, 0xFF301010, 0xFFC04040);
    p.Box(4, 4, 206, 124, 0xFF401818, 0xFF802020);
    heading.DrawCentred(p, 0, 8, 210, 64, "作戦失敗", 0xFFFF6060);
    const char* const words = "MISSION FAILED　";
    const int step = strip.Width(words);
    for (int x = 0; step > 0 && x < p.width; x += step) strip.Draw(p, x, 128 + 84, words, 0xFFF0E0E0);
    return true;
}

bool BuildFailedPicture(const BuildContext& context) {
    Picture failed(512, 256);
    if (!FailedImage(failed)) return false;
    std::error_code ec;
    fs::create_directories(context.out / "Data", ec);
    return !ec && platform::WriteFileReplacing(context.out / "Data" / "Failed.dds", EncodeDds32(failed));
}

bool BuildSpritePack(const BuildContext& context) {
    Picture title(1024, 1024);
    if (!TitleImage(title)) {
        std::fprintf(stderr, "mkdata: no Japanese font for the pictures' captions (IPAPGothic)\n");
        return false;
    }
    CPackWriter pack;
    const bool added = pack.AddEntry("top_kyoutuu01.bmp", EncodeBmp24(TopImage())) &&
                       pack.AddEntry("Cursor.tga", EncodeTga32(CursorImage())) &&
                       pack.AddEntry("Title02.tga", EncodeTga32(title)) && AddSquadPictures(pack) &&
                       AddBriefingImages(pack) && AddSingleMenuImages(pack) &&
                       AddOptionPictures(pack) && AddNetMenuImages(pack);
    std::error_code ec;
    fs::create_directories(context.out / "Data", ec);
    return added && !ec && pack.Write(context.out / "Data" / "Sprite.dat");
}

}  // namespace

std::vector<BuildStep> ImageBuildSteps() {
    return {{"Sprite.dat", BuildSpritePack}, {"Failed.dds", BuildFailedPicture}, {"Briefing.dat", BuildBriefingPack}};
}

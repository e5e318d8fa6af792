#include "apps/mkdata/OptionImages.h"

#include <cstdint>

#include "apps/mkdata/Picture.h"
#include "apps/mkdata/SquadImages.h"
#include "engine/core/PackWriter.h"

namespace {

using namespace menu_sheet;

// Option01.tga: header, buttons, the settings list's frame, the side panel, the selection
// bar and the value arrows; the label areas stay transparent.
Picture OptionSheet() {
    Picture p(1024, 1024);
    HeaderStrip(p);
    ButtonPlates(p, 1, 72, 217, 28);    // default settings
    ButtonPlates(p, 235, 72, 336, 28);  // back
    ButtonPlates(p, 1, 159, 116, 28);   // the three tabs
    ButtonPlates(p, 116, 159, 221, 28);
    ButtonPlates(p, 221, 159, 336, 28);
    p.Box(1, 246, 336, 269, 0xFF244A68, kSheetEdge);
    p.Box(1, 269, 336, 616, 0xE0101C28, kSheetEdge);
    p.Fill(1, 616, 336, 619, kSheetEdge);
    // The side panel: a framed plate with a machine's outline.
    p.Box(337, 72, 787, 620, 0xC0142230, kSheetEdge);
    p.Fill(480, 200, 640, 330, 0xFF2A3A30);
    p.Fill(500, 330, 530, 470, 0xFF24302A);
    p.Fill(590, 330, 620, 470, 0xFF24302A);
    p.Fill(640, 240, 720, 256, 0xFF303830);
    p.Fill(337, 755, 657, 771, 0xC04A80B0);  // selection bar
    for (int side = 0; side < 2; ++side) {
        const int left = 802 + 16 * side;
        for (int row = 0; row < 2; ++row) {
            const int top = 1 + 16 * row;
            const uint32_t colour = row ? 0xFFFFFFFF : 0xFF8AB0E0;
            for (int y = 0; y < 15; ++y) {
                const int half = 7 - (y < 7 ? 7 - y : y - 7);
                const int tip = side ? left + 3 : left + 11;
                p.Fill(side ? tip : tip - half, top + y, side ? tip + half : tip, top + y + 1, colour);
            }
        }
    }
    return p;
}

}  // namespace

bool AddOptionPictures(CPackWriter& pack) { return pack.AddEntry("Option01.tga", EncodeTga32(OptionSheet())); }

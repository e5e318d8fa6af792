#pragma once
// The squad screen's pictures in the image pack: its two sheets and the crew portraits.
#include <cstdint>

class CPackWriter;
struct Picture;

// What the menu sheets share: plate colours, the header strip and the buttons' three plates.
namespace menu_sheet {
inline constexpr uint32_t kSheetPlate = 0xFF1C3448, kSheetEdge = 0xFF7FA8C8, kSheetHover = 0xFF2E5878, kSheetPressed = 0xFF4A7A3A;
// The header strip (1, 1)-(801, 71), shaded, with its lower edge.
void HeaderStrip(Picture& p);
// Normal, hover and pressed plates of a button, one under the other.
void ButtonPlates(Picture& p, int left, int top, int right, int height);
}  // namespace menu_sheet

bool AddSquadPictures(CPackWriter& pack);
// The two bottom strips (single and network play) of the common top image.
void DrawSquadStrips(Picture& top);

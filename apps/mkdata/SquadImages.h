#pragma once
// The squad screen's pictures in the image pack: its two sheets and the crew portraits.
class CPackWriter;
struct Picture;

bool AddSquadPictures(CPackWriter& pack);
// The two bottom strips (single and network play) of the common top image.
void DrawSquadStrips(Picture& top);

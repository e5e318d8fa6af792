#pragma once
// The pictures of the single-play screens in Sprite.dat: the single-play top's bands, the
// chapter cards mc00-mc09 and the still picture, the result sheets with the crew portraits,
// and the save and load sheet.
#include <initializer_list>

class CPackWriter;
struct Picture;

bool AddSingleMenuImages(CPackWriter& pack);

// A hub's bands, top to bottom from (1, 1), each its hover cell above its normal cell 71
// pixels further down, and the back button's hover and normal cells side by side at backTop.
void BandSheet(Picture& p, std::initializer_list<const char*> captions, int backTop);

#pragma once
// The briefing screen's pictures: its sheet "Breafing01.tga" in Sprite.dat, and the briefing
// picture pack Data/Briefing.dat with one image of numbered cells per mission, laid out on the
// briefings' cell grid.
#include "apps/mkdata/BuildStep.h"
#include "apps/mkdata/Picture.h"

class CPackWriter;

// A digit in seven segments, h pixels high, with its top-left corner at (x, y).
void DrawDigit(Picture& p, int x, int y, int h, int digit, uint32_t colour);
// A number in such digits, left to right.
void DrawNumber(Picture& p, int x, int y, int h, int number, int digits, uint32_t colour);

bool AddBriefingImages(CPackWriter& pack);
bool BuildBriefingPack(const BuildContext& context);

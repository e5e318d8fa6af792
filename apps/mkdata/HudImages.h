#pragma once
// The HUD's pictures in the console's image pack Data\Console.dat: the reticle
// (Hud_ARifle.tga), the zoom scope (Zoom.tga), and the unit markers, their labels and the
// target marker, which lie in the console's Keiki02.tga.
#include "apps/mkdata/Picture.h"

class CPackWriter;

// Draws the markers, labels and target marker at their rectangles of Keiki02.
void DrawHudMarks(Picture& keiki02);
// Adds Hud_ARifle.tga and Zoom.tga.
bool AddHudEntries(CPackWriter& pack);


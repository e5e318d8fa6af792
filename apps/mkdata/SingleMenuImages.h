#pragma once
// The pictures of the single-play screens in Sprite.dat: the single-play top's bands, the
// chapter cards mc00-mc09 and the still picture, the result sheets with the crew portraits,
// and the save and load sheet.
class CPackWriter;

bool AddSingleMenuImages(CPackWriter& pack);

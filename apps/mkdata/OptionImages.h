#pragma once
// The options screen's sheet in the image pack.
class CPackWriter;

bool AddOptionPictures(CPackWriter& pack);

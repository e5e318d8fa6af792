#pragma once
// The readable report of a loaded battle map: size class, blocked cells, obstacles with their
// outlines drawn in ASCII, map objects per category and the sector tables.
#include <cstdio>

class CBattleMap;
class CMapData;

// Obstacles larger than this many cells across are drawn cut at the limit.
inline constexpr int kMaxDrawnSide = 72;

void PrintMapReport(std::FILE* out, const CBattleMap& map, const CMapData& data);

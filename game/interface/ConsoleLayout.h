#pragma once
// The panels' layout offsets: each panel adds the entry of the layout index to its design
// positions. Layout 1 centres the 640-pixel design on the 800x600 screen.
#include <array>
#include <cstdint>

struct LayoutOffset {
    int32_t x = 0;
    int32_t y = 0;
};

using LayoutTable = std::array<LayoutOffset, 5>;

// Compass tape, message log, waypoint marker.
inline constexpr LayoutTable kTopCentreLayouts = {{{0, 0}, {80, 0}, {192, 0}, {320, 0}, {480, 0}}};
// Radar, member status.
inline constexpr LayoutTable kTopRightLayouts = {{{0, 0}, {160, 0}, {384, 0}, {640, 0}, {960, 0}}};
// Durability readout.
inline constexpr LayoutTable kBottomCentreLayouts = {{{0, 0}, {80, 120}, {192, 288}, {320, 544}, {640, 720}}};
// Target panel, objective panel.
inline constexpr LayoutTable kBottomLeftLayouts = {{{0, 0}, {0, 120}, {0, 288}, {0, 544}, {0, 720}}};
// Warning lamps, weapon list.
inline constexpr LayoutTable kBottomRightLayouts = {{{0, 0}, {160, 120}, {384, 288}, {640, 544}, {960, 720}}};
// Mission clock.
inline constexpr LayoutTable kFixedLayouts = {};

// The entry of the layout index; an index outside 0-4 takes layout 1.
inline LayoutOffset PickLayout(const LayoutTable& table, int32_t layout) {
    return table[layout >= 0 && layout < int32_t(table.size()) ? layout : 1];
}

#pragma once
// The map mode's shade, the selection box: a translucent black rectangle drawn while the
// player drags a box over the map.
#include <array>
#include <cstdint>

#include "engine/render/ScreenVertex.h"

class MapMode;

class CMapModeShade {
public:
    static constexpr uint32_t kColour = 0x80000000;

    explicit CMapModeShade(MapMode* owner = nullptr) : m_owner(owner) {}
    virtual ~CMapModeShade() = default;

    bool Init(int32_t layout);
    // From {left, top, right, bottom}: two triangles.
    void SetRect(const std::array<int32_t, 4>& rect);
    bool Draw();

    const std::array<ScreenVertex, 6>& GetVertices() const { return m_vertices; }

private:
    MapMode* m_owner;
    std::array<ScreenVertex, 6> m_vertices{};
};

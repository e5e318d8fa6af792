#pragma once
// Two small panels of the map mode. The cursor is the map's mouse pointer: one sprite that
// follows the mouse and whose picture tells what a click would do (place a route point, hit
// a target, nothing). The shade is the selection box: a translucent black rectangle drawn
// while the player drags a box over the map.
#include <array>
#include <cstdint>

#include "engine/render/ScreenVertex.h"
#include "game/interface/ConsoleBatch.h"

class MapMode;
struct MouseBlock;

class CMapModeCursor {
public:
    enum State : int32_t {
        kArrow = 0,
        kBlocked = 1,
        kRoutePoint = 2,
        kNoTarget = 3,
        kAttackTarget = 4,
        kEscortTarget = 5,
        kScanTarget = 6,
        kProbePoint = 7,
        kStates = 8,
    };

    explicit CMapModeCursor(MapMode* owner = nullptr) : m_owner(owner) {}
    virtual ~CMapModeCursor() = default;

    bool Init(int32_t layout);
    // To the mouse's client position plus the state's offset.
    bool Update(const MouseBlock* mouse);
    // A state outside 0-7 is ignored.
    void SetState(int32_t state);
    bool Draw();

    int32_t GetState() const { return m_state; }
    // Where the picture's top-left corner was put, and its picture.
    std::array<int32_t, 2> GetPosition() const { return m_position; }
    static SpriteRect StateRect(int32_t state);

private:
    MapMode* m_owner;
    int32_t m_state = kArrow;
    std::array<int32_t, 2> m_position{};
    ConsoleBatch m_batch;
    int32_t m_sprite = -1;
};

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

#pragma once
// The map mode's cursor, the map's mouse pointer: one sprite that follows the mouse and whose
// picture tells what a click would do (place a route point, hit a target, nothing).
#include <array>
#include <cstdint>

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

#pragma once
// The tactical map mode: what the battle reaches of it.
#include <cstdint>

#include "game/interface/MapModeRoutes.h"

struct KeyboardBlock;
struct MouseBlock;

class CBattleWorld;
class ConsoleSystem;

class MapMode {
public:
    MapMode(CBattleWorld* world, ConsoleSystem* console) : m_world(world), m_console(console) {}
    MapMode(const MapMode&) = delete;
    MapMode& operator=(const MapMode&) = delete;

    // The battle scene's calls: opened once with the layout index, then once a frame while
    // the map mode is the view (input first).
    bool Open(int32_t) { return true; }
    void SetInput(const KeyboardBlock*, const MouseBlock*) {}
    bool Update() { return true; }
    bool Draw() { return true; }
    bool DrawCursor() { return true; }

    CMapModeRoutes* GetRoutes() { return &m_routes; }

private:
    CBattleWorld* m_world;
    ConsoleSystem* m_console;
    CMapModeRoutes m_routes;
};

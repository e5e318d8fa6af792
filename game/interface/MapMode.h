#pragma once
// The tactical map mode: what the battle reaches of it.
#include "game/interface/MapModeRoutes.h"

class CBattleWorld;
class ConsoleSystem;

class MapMode {
public:
    MapMode(CBattleWorld* world, ConsoleSystem* console) : m_world(world), m_console(console) {}
    MapMode(const MapMode&) = delete;
    MapMode& operator=(const MapMode&) = delete;

    CMapModeRoutes* GetRoutes() { return &m_routes; }

private:
    CBattleWorld* m_world;
    ConsoleSystem* m_console;
    CMapModeRoutes m_routes;
};

#pragma once
// One instrument panel of the cockpit console. The console makes its panels, calls Init with
// the layout index once, then Update and Draw every frame, and deletes them; a panel's
// destructor runs its Release.
#include <cstdint>
#include <vector>

#include "engine/render/ScreenRect.h"

class CBattleWorld;
class CUnit;
class ConsoleSystem;

class CConsolePanel {
public:
    explicit CConsolePanel(ConsoleSystem* console) : m_console(console) {}
    virtual ~CConsolePanel() = default;
    CConsolePanel(const CConsolePanel&) = delete;
    CConsolePanel& operator=(const CConsolePanel&) = delete;

    // Takes the layout offset, loads the panel's images, sprites, texts and sounds, then
    // Reset. A panel whose images are missing stays without sprites and draws nothing.
    virtual bool Init(int32_t layout) = 0;
    // Gives back what Init made.
    virtual void Release() = 0;
    // The start state.
    virtual bool Reset() = 0;
    // Refresh from the battle, once a frame.
    virtual bool Update() = 0;
    virtual bool Draw() = 0;
    // Adds the screen rectangles the next Draw paints fully opaque, as Update left the panel.
    virtual void AddOpaqueRects(std::vector<ScreenRect>&) const {}

protected:
    // The battle the console shows, and the player's unit in it; null without them (a panel
    // made without a console, a host with no local player).
    CBattleWorld* World() const;
    CUnit* PlayerUnit() const;

    ConsoleSystem* m_console;  // the owner; null for a panel made alone
};

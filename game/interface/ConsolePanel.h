#pragma once
// One instrument panel of the cockpit console. The console makes its panels, calls Init with
// the layout index once, then Update and Draw every frame, and deletes them; a panel's
// destructor runs its Release.
#include <cstdint>
#include <vector>

#include "engine/render/ScreenRect.h"

class CConsolePanel {
public:
    virtual ~CConsolePanel() = default;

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
};

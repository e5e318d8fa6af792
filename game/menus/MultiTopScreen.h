#pragma once
// The multiplayer top screen (screen 11): four menu bands (player selection, server creation,
// server selection, options) and the back button to the title. Opening it links the front
// end to the network game manager, so that the session's events reach the menus.
#include <cstdint>

#include "game/menus/BandMenuScreen.h"

class CMultiTopScreen : public CBandMenuScreen {
public:
    static constexpr int32_t kBands = 4;
    static constexpr int32_t kBandScreens[kBands] = {12, 13, 14, 18};

    explicit CMultiTopScreen(CMenuFrontEnd* owner);
    bool Load() override;
};

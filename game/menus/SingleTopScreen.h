#pragma once
// The single-play top screen (screen 2): five menu bands (briefing, squad formation, mission
// start, save and load, options) with a line describing the band under the cursor, and a
// back button to the title. Mission start shows the loading band before the battle.
#include <cstdint>

#include "game/menus/BandMenuScreen.h"

class CSingleTopScreen : public CBandMenuScreen {
public:
    static constexpr int32_t kBands = 5;
    // The screen each band leads to, top to bottom.
    static constexpr int32_t kBandScreens[kBands] = {3, 4, 7, 5, 6};

    explicit CSingleTopScreen(CMenuFrontEnd* owner);

protected:
    bool CanOpen(int32_t screen) const override;
};

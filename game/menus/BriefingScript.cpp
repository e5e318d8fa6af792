/*
 * Builds one mission's briefing by emptying the object and letting BuildBuiltInBriefing fill it
 * again through the Add calls, so a rejected mission number leaves it empty.
 */
#include "game/menus/BriefingScript.h"

#include <cstring>

#include "game/menus/BuiltInBriefings.h"

BriefCell CBriefingScript::GridCell(int32_t image, int32_t index) {
    const int32_t left = 328 * (index / 4), top = 255 * (index % 4);
    return BriefCell{image, left, top, left + 327, top + 254};
}

void CBriefingScript::Clear() {
    m_images.clear();
    m_cells.clear();
    m_pages.clear();
    std::memset(m_title, 0, sizeof m_title);
}

void CBriefingScript::SetTitle(const char* title) {
    std::memset(m_title, 0, sizeof m_title);
    // The zero fill and the limit of 131 bytes keep the title terminated.
    if (title) std::strncpy(m_title, title, sizeof m_title - 1);
}

bool CBriefingScript::BuildBriefing(int32_t mission) {
    Clear();
    if (mission < 0 || mission >= kMissions) return false;
    return BuildBuiltInBriefing(mission, *this);
}

/*
 * Sets up a zeroed table of 65536 entries, logs start and end, and releases the sprite list's
 * contents on destruction.
 */
#include "engine/render/FontSpriteMgr.h"

#include "engine/core/DebugLog.h"

FontSpriteMgr::FontSpriteMgr(CY3DVisualContext* context) : m_table(65536, 0), m_context(context) {
    DebugPrint("%s", "\n============================================== Initialize FontSpriteMgr");
}

FontSpriteMgr::~FontSpriteMgr() {
    DebugPrint("%s", "\n============================================== Destroy FontSpriteMgr");
    m_sprites.ReleaseAllAndUnlink();
}

#include "engine/render/FontSpriteMgr.h"

#include "engine/core/DebugLog.h"

FontSpriteMgr::FontSpriteMgr(CY3DVisualContext*) : m_table(65536, 0) {
    DebugPrint("%s", "\n============================================== Initialize FontSpriteMgr");
}

FontSpriteMgr::~FontSpriteMgr() {
    DebugPrint("%s", "\n============================================== Destroy FontSpriteMgr");
    m_sprites.ReleaseAllAndUnlink();
}

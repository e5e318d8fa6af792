/*
 * Logs the manager's start and end, and releases and unlinks what its font list holds on
 * destruction.
 */
#include "engine/render/FontMgr.h"

#include "engine/core/DebugLog.h"

FontMgr::FontMgr(CY3DVisualContext* context) : m_context(context) { DebugPrint("%s", "\n============================================== Initialize FontMgr"); }

FontMgr::~FontMgr() {
    DebugPrint("%s", "\n============================================== Destroy FontMgr");
    m_fonts.ReleaseAllAndUnlink();
}

#pragma once
// Font manager: a shell; text is drawn through text surfaces and sprites.
#include "engine/core/RefList.h"

class CY3DVisualContext;

class FontMgr {
public:
    explicit FontMgr(CY3DVisualContext* context);
    virtual ~FontMgr();
    FontMgr(const FontMgr&) = delete;
    FontMgr& operator=(const FontMgr&) = delete;

private:
    CRefList m_fonts;
    [[maybe_unused]] CY3DVisualContext* m_context;
};

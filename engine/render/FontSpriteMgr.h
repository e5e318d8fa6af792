#pragma once
// Font-sprite manager: a shell with its character table; nothing reads or fills it.
#include <cstdint>
#include <vector>

#include "engine/core/RefList.h"

class CY3DVisualContext;

class FontSpriteMgr {
public:
    explicit FontSpriteMgr(CY3DVisualContext* context);
    virtual ~FontSpriteMgr();
    FontSpriteMgr(const FontSpriteMgr&) = delete;
    FontSpriteMgr& operator=(const FontSpriteMgr&) = delete;

    uint16_t GetCount() const { return m_count; }

private:
    CRefList m_sprites;
    std::vector<uint16_t> m_table;  // one entry per 16-bit character code
    uint16_t m_count = 0;
    [[maybe_unused]] CY3DVisualContext* m_context;
};

/*
 * Makes sprite batches on request and holds them in one list, which the destructor releases as a
 * whole. An oversized request is turned away before anything is allocated; otherwise the batch is
 * set up, linked at the tail and returned to the caller.
 */
#include "engine/render/SpriteMgr.h"

#include "engine/core/DebugLog.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/Sprite.h"

namespace {

const char* BlendName(uint32_t type) {
    static const char* const names[] = {"None Blend / ",   "Normal Blend / ",  "Add Blend / ",    "Sub Blend / ",
                                        "Mul Blend / ",    "OneOne Blend / ",  "Bright Blend / ", "Revease Blend / "};
    return type < 8 ? names[type] : "";
}

}  // namespace

SpriteMgr::SpriteMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize SpriteMgr"); }

SpriteMgr::~SpriteMgr() {
    LogRenderBanner("Destroy SpriteMgr");
    m_sprites.ReleaseAllAndUnlink();
}

CSprite* SpriteMgr::CreateSprite(uint32_t capacity, uint32_t blendType) {
    // The limit itself is accepted: 16384 entries take 65536 vertices, numbered 0 to 65535, which
    // is exactly the reach of a 16-bit index.
    if (capacity > CSprite::kMaxCapacity) {
        DebugPrint("エラー : スプライト数が多すぎます (%u)\n", capacity);
        return nullptr;
    }
    auto* sprite = new CSprite(m_context);
    sprite->Setup(capacity, blendType);
    m_sprites.AddTail(sprite);
    uint64_t bytes = uint64_t(capacity) * (112 + 24 + sizeof(SpriteEntry));
    DebugPrint("%sMaxSprite %d / MaxVertex %u / %u KByteUse / Complete!\n", BlendName(blendType), int(capacity),
               capacity * 4, uint32_t(bytes / 1024));
    return sprite;
}

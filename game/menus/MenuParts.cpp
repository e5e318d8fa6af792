/*
 * Builds the pieces menu screens are laid out from. CreateGroup makes a sprite batch with its
 * image and ReleaseGroup gives it back, while Label and PushButton only fill in descriptions that
 * refer to such a batch and create nothing themselves.
 */
#include "game/menus/MenuParts.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/shell/WidgetParts.h"
#include "platform/encoding/Encoding.h"

namespace menu {

CSprite* CreateGroup(CY3DVisualContext* visual, CPackFile* pack, const char* image, uint32_t capacity) {
    if (!visual || !visual->GetSpriteMgr()) return nullptr;
    CSprite* group = visual->GetSpriteMgr()->CreateSprite(capacity, 1);
    if (!group) return nullptr;
    CTexture* texture = visual->GetTextureMgr()->CreateTexture(pack, image, false, false);
    group->SetTexture(texture);
    // This function's own texture reference ends here, so the caller has only the group to
    // release.
    if (texture) texture->Release();
    return group;
}

// Takes the pointer by reference to clear it, so releasing twice or releasing null does nothing.
void ReleaseGroup(CSprite*& group) {
    if (group) group->Release();
    group = nullptr;
}

TextLabelDesc Label(CSprite* sprite, int32_t x, int32_t y, int32_t layer, const gfx::RECT& area, int32_t height) {
    TextLabelDesc desc;
    desc.sprite = sprite;
    desc.x = x, desc.y = y;
    desc.layer = layer;
    desc.rect = area;
    desc.fontHeight = height;
    desc.colour = 0xFFFFFF;
    const char* face = SJIS("ＭＳ Ｐゴシック");
    // Copies at most one byte less than the field holds. No terminator is copied, so the name's
    // end relies on faceName starting out zeroed.
    std::memcpy(desc.faceName, face, std::min(std::strlen(face), sizeof desc.faceName - 1));
    desc.shadow = 1;
    return desc;
}

SpriteButtonDesc PushButton(CSprite* sprite, int32_t layer, int32_t x, int32_t y, const gfx::RECT& normal,
                            const gfx::RECT& hover, const gfx::RECT& pressed) {
    SpriteButtonDesc desc;
    desc.type = CSpriteButton::kPush;
    desc.sprite = sprite;
    desc.layer = layer;
    desc.x = x, desc.y = y;
    desc.normal = normal;
    // An all-zero hover rectangle gives hasHover 0, though the rectangle is still copied.
    desc.hasHover = widget::IsEmpty(hover) ? 0 : 1, desc.hover = hover;
    desc.hasPressed = widget::IsEmpty(pressed) ? 0 : 1, desc.pressed = pressed;
    return desc;
}

}  // namespace menu

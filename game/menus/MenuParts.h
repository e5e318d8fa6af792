#pragma once
// What the menu screens build their layouts from: sprite groups on an image of a pack, the
// white shadowed labels of the menus' proportional font, and push buttons with hover and
// pressed images.
#include <cstdint>

#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"

class CPackFile;
class CSprite;
class CY3DVisualContext;

namespace menu {

// A sprite batch of blend type 1 showing an image of a pack; null without a sprite manager.
// A missing image leaves the batch without texture.
CSprite* CreateGroup(CY3DVisualContext* visual, CPackFile* pack, const char* image, uint32_t capacity);
// Gives back a group and clears the pointer.
void ReleaseGroup(CSprite*& group);

// A label in the white, shadowed menu font of the given height.
TextLabelDesc Label(CSprite* sprite, int32_t x, int32_t y, int32_t layer, const gfx::RECT& area, int32_t height);

// A push button; a zero rectangle means no such image.
SpriteButtonDesc PushButton(CSprite* sprite, int32_t layer, int32_t x, int32_t y, const gfx::RECT& normal,
                            const gfx::RECT& hover, const gfx::RECT& pressed);

}  // namespace menu

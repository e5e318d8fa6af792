/*
 * Wraps one sprite batch so that a panel need not check whether its image loaded. Create finds the
 * texture in a pack and binds it to a new batch, Add hands out sprite indices, and the calls that
 * change or query a sprite take those indices. They share the batch pointer: while it is null they
 * do nothing or give zeros or false. MakeConsoleText builds a text surface on the same batch.
 */
#include "game/interface/ConsoleBatch.h"

#include <cstring>

#include "engine/core/DebugLog.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/TextSurface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/interface/ConsoleSystem.h"
#include "platform/encoding/Encoding.h"

bool ConsoleBatch::Create(ConsoleSystem* console, uint32_t count, const char* image) {
    // A null console becomes a null context, which the other overload refuses after dropping the
    // old batch.
    return Create(console ? console->GetVisualContext() : nullptr, console ? console->GetImagePack() : nullptr, count,
                  image);
}

bool ConsoleBatch::Create(CY3DVisualContext* context, CPackFile* pack, uint32_t count, const char* image) {
    // Releasing first keeps a repeated Create from leaking the earlier batch; indices handed out
    // before it no longer count.
    Release();
    if (!context || !context->GetSpriteMgr() || !context->GetTextureMgr() || !pack) return false;
    CTexture* texture = context->GetTextureMgr()->CreateTexture(pack, image, false, false);
    if (!texture) {
        DebugPrint("Console: no image %s, its panel is not drawn", image);
        return false;
    }
    m_sprite = context->GetSpriteMgr()->CreateSprite(count, 1);
    if (m_sprite) m_sprite->SetTexture(texture);
    // Reached with or without a sprite, so what CreateTexture returned is released on both paths.
    texture->Release();
    return m_sprite != nullptr;
}

void ConsoleBatch::Release() {
    if (m_sprite) m_sprite->Release();
    m_sprite = nullptr;
}

int32_t ConsoleBatch::Add(const SpriteRect& rect, int32_t x, int32_t y, bool shown) {
    return m_sprite ? m_sprite->AddSprite(rect.data(), x, y, 1, shown) : -1;
}

void ConsoleBatch::SetRect(int32_t index, const SpriteRect& rect) {
    // Filters the -1 of an Add without a batch, so callers can pass their stored index unchecked.
    if (m_sprite && index >= 0) m_sprite->SetRect(index, rect.data());
}

void ConsoleBatch::Move(int32_t index, int32_t x, int32_t y) {
    if (m_sprite && index >= 0) m_sprite->SetPosition(index, x, y);
}

void ConsoleBatch::Show(int32_t index, bool shown) {
    if (m_sprite && index >= 0) m_sprite->SetVisible(index, shown);
}

void ConsoleBatch::Draw() {
    if (m_sprite) m_sprite->Draw(0, 1);
}

void ConsoleBatch::AddOpaqueRects(std::vector<ScreenRect>& out) const {
    if (m_sprite) m_sprite->AddOpaqueRects(0, 1, out);
}

SpriteRect ConsoleBatch::GetRect(int32_t index) const {
    SpriteRect rect{};
    if (m_sprite && index >= 0) m_sprite->GetRect(index, rect.data());
    return rect;
}

std::array<int32_t, 2> ConsoleBatch::GetPosition(int32_t index) const {
    std::array<int32_t, 2> at{};
    if (m_sprite && index >= 0) m_sprite->GetPosition(index, &at[0], &at[1]);
    return at;
}

bool ConsoleBatch::IsShown(int32_t index) const { return m_sprite && index >= 0 && m_sprite->IsVisible(index); }

std::unique_ptr<CTextSurface> MakeConsoleText(const ConsoleBatch& batch, int32_t x, int32_t y, const SpriteRect& strip,
                                              int32_t fontHeight, bool fixedPitch) {
    if (!batch.Get()) return nullptr;
    TextSurfaceDesc desc;
    desc.sprite = batch.Get();
    desc.x = x, desc.y = y;
    desc.layer = 1;
    desc.rect = {strip[0], strip[1], strip[2], strip[3]};
    desc.fontHeight = fontHeight;
    desc.colour = 0xFFFFFF;
    const std::string face = platform::Utf8ToCp932("ＭＳ Ｐゴシック");
    // Copies at most size - 1 bytes, which leaves the last byte of faceName free for the
    // terminator.
    std::memcpy(desc.faceName, face.data(), std::min(face.size(), sizeof desc.faceName - 1));
    desc.fixedPitch = fixedPitch ? 1 : 0;
    desc.shadow = 1;
    auto text = std::make_unique<CTextSurface>();
    // On failure the unique_ptr frees the surface, and the caller gets null just as without a
    // batch.
    if (!text->Create(&desc)) return nullptr;
    return text;
}

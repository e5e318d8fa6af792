#pragma once
// A clickable cell of a menu's sprite batch: a push or toggle button switching between up to
// four images of the texture (normal, alternate, pressed, hover), with an optional text
// label that moves, scales, fades and hides with it. It reports; the screen reacts.
#include <cstdint>

#include "engine/core/InputBlocks.h"
#include "platform/gfx/D3D9Types.h"

class CSprite;
class CTextLabel;

struct SpriteButtonDesc {
    int32_t type = 0;  // 0 push button, 1 toggle button
    CSprite* sprite = nullptr;  // required
    int32_t layer = 0;
    int32_t startState = 0;
    int32_t x = 0, y = 0;
    gfx::RECT normal = {};
    uint8_t hasAlternate = 0;
    gfx::RECT alternate = {};
    uint8_t hasPressed = 0;
    gfx::RECT pressed = {};
    uint8_t hasHover = 0;
    gfx::RECT hover = {};
};

class CSpriteButton {
public:
    enum Type : int32_t { kPush = 0, kToggle = 1 };
    // 1 shows the alternate image and ignores input; for a toggle 3 is "on".
    enum State : int32_t { kNormal = 0, kAlternate = 1, kHidden = 2, kPressed = 3, kHover = 4 };
    enum Result : int32_t { kNothing = 0, kClicked = 1, kOver = 2 };

    CSpriteButton();
    virtual ~CSpriteButton();
    CSpriteButton(const CSpriteButton&) = delete;
    CSpriteButton& operator=(const CSpriteButton&) = delete;

    bool Create(const SpriteButtonDesc& desc);
    void Release();
    bool SetState(int32_t state);
    int32_t GetState() const { return m_state; }
    bool SetPosition(int32_t x, int32_t y);
    bool GetPosition(int32_t* x, int32_t* y) const;
    bool SetScale(float sx, float sy);
    bool SetAlpha(float alpha);
    void SetCenter(int32_t cx, int32_t cy);
    void GetCenter(int32_t* cx, int32_t* cy) const;
    int32_t Input(const MouseBlock* mouse);
    void AttachLabel(CTextLabel* label);

    int32_t GetCellIndex() const { return m_cell; }

private:
    int32_t InputPush(const MouseBlock& mouse, bool inside);
    int32_t InputToggle(const MouseBlock& mouse, bool inside);
    void ShowRect(uint8_t has, const gfx::RECT& rect);

    CSprite* m_sprite = nullptr;
    int32_t m_cell = -1;
    int32_t m_type = kPush;
    int32_t m_state = kNormal;
    int32_t m_width = 0, m_height = 0;
    gfx::RECT m_normal = {};
    uint8_t m_hasAlternate = 0;
    gfx::RECT m_alternate = {};
    uint8_t m_hasPressed = 0;
    gfx::RECT m_pressed = {};
    uint8_t m_hasHover = 0;
    gfx::RECT m_hover = {};
    int32_t m_x = 0, m_y = 0;
    CTextLabel* m_label = nullptr;
};

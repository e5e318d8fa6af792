#pragma once
// A check box of the menus: a background cell, an optional text label and an optional
// toggle button used as the tick.
#include <cstdint>

#include "engine/core/InputBlocks.h"
#include "platform/gfx/D3D9Types.h"

class CSprite;
class CSpriteButton;
class CTextLabel;

struct CheckBoxDesc {
    CSprite* sprite = nullptr;  // required
    int32_t x = 0, y = 0;
    int32_t layer = 0;
    gfx::RECT background = {};  // all 0: no background cell
};

class CCheckBox {
public:
    // 1 is shown but ignores input; 4 and 5 are set with the checked flag cleared or set.
    enum State : int32_t { kShown = 0, kInactive = 1, kHidden = 2, kUnchecked = 4, kChecked = 5 };
    enum Result : int32_t { kNothing = 0, kTurnedOff = 1, kTurnedOn = 2 };

    CCheckBox();
    virtual ~CCheckBox();
    CCheckBox(const CCheckBox&) = delete;
    CCheckBox& operator=(const CCheckBox&) = delete;

    bool Create(const CheckBoxDesc& desc);
    // Forgets the cell, the label and the button; the screen deletes its sprite batch.
    void Release();
    bool SetState(int32_t state);
    int32_t GetState() const { return m_state; }
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked != 0; }
    bool SetText(const char* text, int32_t x, int32_t y);
    bool SetPosition(int32_t x, int32_t y);
    void GetPosition(int32_t* x, int32_t* y) const;
    void GetCenter(int32_t* cx, int32_t* cy) const;
    void SetCenter(int32_t cx, int32_t cy);
    bool SetScale(float sx, float sy);
    bool SetAlpha(float alpha);
    int32_t Input(const MouseBlock* mouse);
    void AttachLabel(CTextLabel* label, int32_t dx, int32_t dy);
    void AttachButton(CSpriteButton* button, int32_t dx, int32_t dy);

    int32_t GetCellIndex() const { return m_cell; }

private:
    void Show(bool shown);

    CSprite* m_sprite = nullptr;
    int32_t m_state = kShown;
    int32_t m_x = 0, m_y = 0;
    int32_t m_cx = 0, m_cy = 0;
    uint8_t m_checked = 0;
    int32_t m_cell = -1;
    CTextLabel* m_label = nullptr;
    CSpriteButton* m_button = nullptr;
};

#pragma once
// A one-line text field of the menus: a frame cell with a caption label and a text label.
// A click on the text gives it the focus; while focused the game's single text-entry object
// owns the text, and the box redraws it every frame with the input method's composition
// (the converted clause underlined) and a blinking cursor. Enter, or the screen changing
// the box's state, ends editing and takes the text back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/InputBlocks.h"
#include "platform/gfx/D3D9Types.h"

class CImeEdit;
class CSprite;
class CTextLabel;

struct EditBoxDesc {
    CSprite* sprite = nullptr;  // required
    int32_t x = 0, y = 0;
    int32_t layer = 0;
    int32_t maxLength = 0;  // bytes
    gfx::RECT frame = {};   // all 0: no cell
    CImeEdit* ime = nullptr;
    int32_t imeMode = 0;  // 1 Japanese input, other values alphanumeric (see CImeEdit)
};

class CEditBox {
public:
    enum State : int32_t { kShown = 0, kInactive = 1, kHidden = 2, kFocused = 4 };
    enum Result : int32_t { kNothing = 0, kEnded = 1, kFocusTaken = 2, kEntered = 4 };
    static constexpr int32_t kBlinkFrames = 30;  // cursor shown, then hidden, for as many frames

    CEditBox();
    virtual ~CEditBox();
    CEditBox(const CEditBox&) = delete;
    CEditBox& operator=(const CEditBox&) = delete;

    bool Create(const EditBoxDesc& desc);
    void Release();
    bool SetState(int32_t state);
    int32_t GetState() const { return m_state; }
    bool Show(bool shown);
    bool SetCaptionText(const char* text, int32_t x, int32_t y);
    bool SetText(const char* text);
    // The text, cut between characters to fit size bytes with its terminator.
    void GetText(char* text, size_t size) const;
    void Clear();
    void SetPosition(int32_t x, int32_t y);
    void GetPosition(int32_t* x, int32_t* y) const;
    void GetCenter(int32_t* cx, int32_t* cy) const;
    void SetCenter(int32_t cx, int32_t cy);
    void SetScale(float sx, float sy);
    void SetAlpha(float alpha);
    int32_t Input(const MouseBlock* mouse);
    void AttachCaptionLabel(CTextLabel* label, int32_t dx, int32_t dy);
    void AttachTextLabel(CTextLabel* label, int32_t dx, int32_t dy);

    int32_t GetCellIndex() const { return m_cell; }
    int32_t GetTextOffset() const { return m_textOffset; }

private:
    void EditStep();
    void RedrawEditing();
    void RedrawPlain();
    int32_t Extent(const std::string& text) const;

    CSprite* m_sprite = nullptr;
    int32_t m_state = kShown;
    int32_t m_x = 0, m_y = 0;
    int32_t m_cx = 0, m_cy = 0;
    CImeEdit* m_ime = nullptr;
    int32_t m_imeMode = 0;
    uint8_t m_focusLeft = 0;
    uint8_t m_entered = 0;
    std::string m_text;  // at most maxLength bytes, whole characters
    int32_t m_clickLeft = 0, m_clickTop = 0, m_clickRight = 0, m_clickBottom = 0;  // inclusive
    int32_t m_blink = 0;
    int32_t m_cell = -1;
    int32_t m_maxLength = 0;
    int32_t m_textOffset = 0;  // 0 or negative: the text scrolled left
    CTextLabel* m_caption = nullptr;
    CTextLabel* m_label = nullptr;
};

/*
 * Edits a text through a text-entry object that the box fills on taking focus, and draws the
 * result into an attached label. A click in the label's area gives focus; later Input calls run
 * EditStep, which copies the text back into m_text, redraws the cursor and composition, and ends
 * editing on Enter. SetState raises m_focusLeft when editing stops, and Input reports that once,
 * as kEntered after Enter or kEnded otherwise. Create must come before the labels are attached,
 * since it forgets them.
 */
#include "game/shell/EditBox.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ImeEdit.h"
#include "engine/render/Sprite.h"
#include "game/shell/TextLabel.h"
#include "game/shell/WidgetParts.h"

CEditBox::CEditBox() = default;

CEditBox::~CEditBox() { Release(); }

bool CEditBox::Create(const EditBoxDesc& d) {
    Release();
    if (!d.sprite) return false;
    m_sprite = d.sprite;
    m_ime = d.ime;
    m_imeMode = d.imeMode;
    // A negative limit counts as 0.
    m_maxLength = std::max(d.maxLength, 0);
    if (m_ime) {
        m_ime->SetMode(m_imeMode);
        m_ime->SetMaxLength(m_maxLength);
    }
    m_text.clear();
    m_x = d.x, m_y = d.y;
    m_cell = widget::AddCell(m_sprite, d.frame, m_x, m_y, d.layer, true);
    m_cx = m_cell >= 0 ? widget::Width(d.frame) / 2 : 0;
    m_cy = m_cell >= 0 ? widget::Height(d.frame) / 2 : 0;
    m_sprite->SetCenter(m_cell, m_cx, m_cy);
    m_state = kShown;
    return true;
}

// Forgets the cell with the batch; the screen deletes its sprite batch.
void CEditBox::Release() {
    m_text.clear();
    m_text.shrink_to_fit();
    m_sprite = nullptr;
    m_cell = -1;
    m_caption = m_label = nullptr;
}

bool CEditBox::Show(bool shown) {
    widget::Parts(m_sprite).Cell(m_cell).Label(m_caption).Label(m_label).Show(shown);
    m_state = shown ? kShown : kHidden;
    return true;
}

// Any other state ends editing; 3 and unknown values then leave the state as it is.
bool CEditBox::SetState(int32_t state) {
    // Focusing a box that already has focus therefore neither reloads its text nor restarts the
    // cursor's blink.
    if (state == m_state) return true;
    if (m_state == kFocused) {
        // Replaces the editing view with m_text drawn from the left edge, which removes the
        // cursor, the composition and any scrolling.
        RedrawPlain();
        m_focusLeft = 1;
    }
    switch (state) {
        case kShown: Show(true); break;
        case kInactive:
            Show(true);
            m_state = kInactive;
            break;
        case kHidden: Show(false); break;
        case kFocused:
            // The entry object is shared, so the mode, limit and text of this box are loaded again
            // each time it takes focus.
            if (m_ime) {
                m_ime->SetMode(m_imeMode);
                m_ime->SetMaxLength(m_maxLength);
                m_ime->SetText(m_text.c_str());
            }
            m_blink = 0;
            m_state = kFocused;
            break;
    }
    return true;
}

bool CEditBox::SetCaptionText(const char* text, int32_t x, int32_t y) {
    if (!text || !m_caption) return false;
    m_caption->SetText(x, y, text);
    return m_caption->UpdateTexture();
}

bool CEditBox::SetText(const char* text) {
    const std::string cut = widget::CutText(text, m_maxLength);
    // During editing the entry object holds the text that counts: EditStep copies it over m_text
    // at each poll, so a change made only to m_text would be lost.
    if (m_state == kFocused && m_ime) {
        m_ime->SetText(cut.c_str());
    } else {
        m_text = cut;
        RedrawPlain();
    }
    m_textOffset = 0;
    return true;
}

void CEditBox::GetText(char* text, size_t size) const {
    if (!text || size == 0) return;
    // One byte is kept for the ending zero, so a buffer of 16 asks for at most 15 bytes of text.
    // The INT32_MAX bound keeps the cast in range for huge sizes.
    const std::string cut = widget::CutText(m_text.c_str(), int32_t(std::min<size_t>(size - 1, INT32_MAX)));
    std::memcpy(text, cut.c_str(), cut.size() + 1);
}

// The shared text-entry object is cleared only while this box owns it.
void CEditBox::Clear() {
    if (m_ime && m_state == kFocused) m_ime->Clear();
    m_text.clear();
    if (m_label) {
        m_label->Clear();
        m_label->UpdateTexture();
    }
    m_textOffset = 0;
}

void CEditBox::RedrawPlain() {
    if (!m_label) return;
    m_label->SetColor(255, 255, 255);
    m_label->SetText(0, 0, m_text.c_str());
    m_label->UpdateTexture();
}

int32_t CEditBox::Extent(const std::string& text) const {
    text::TextSize size;
    if (m_label && !text.empty()) m_label->GetTextExtent(text.c_str(), &size);
    return size.cx;
}

int32_t CEditBox::Input(const MouseBlock* mouse) {
    if (!mouse || m_state == kInactive || m_state == kHidden) return kNothing;
    const bool inside = mouse->clientX >= m_clickLeft && mouse->clientX <= m_clickRight &&
                        mouse->clientY >= m_clickTop && mouse->clientY <= m_clickBottom;
    if (inside && widget::Released(*mouse) && m_state != kFocused) {
        // Returns straight after taking focus, so the first EditStep comes with the next call.
        SetState(kFocused);
        return kFocusTaken;
    }
    if (m_state == kFocused) EditStep();
    // The flag may have been raised by EditStep just now or by a SetState call from outside since
    // the last poll. Both are reported here, once, because the flag is cleared before returning.
    if (!m_focusLeft) return kNothing;
    m_focusLeft = 0;
    if (!m_entered) return kEnded;
    m_entered = 0;
    return kEntered;
}

// Typing and Enter reach the text-entry object through the window's messages; the box
// polls it once a frame.
void CEditBox::EditStep() {
    if (!m_ime) return;
    if (m_ime->IsEntered()) {
        // The text has to be taken before SetState, which draws m_text as the finished text.
        // SetState also raises m_focusLeft, so the Input call that is running returns kEntered.
        m_text = widget::CutText(m_ime->GetText(), m_maxLength);
        m_entered = 1;
        SetState(kShown);
        return;
    }
    m_ime->Update();
    m_text = widget::CutText(m_ime->GetText(), m_maxLength);
    if (m_ime->IsTextChanged()) {
        // Restarting the blink keeps the cursor visible while the player types.
        m_blink = 0;
        RedrawEditing();
        return;
    }
    // The cursor shows for the first kBlinkFrames polls and is hidden for as many again. The label
    // is redrawn only at the two changes: if the constant were 30, at count 30 to hide the cursor
    // and at 60, wrapped to 0, to show it.
    ++m_blink;
    if (m_blink > 2 * kBlinkFrames - 1) {
        m_blink = 0;
        RedrawEditing();
    } else if (m_blink == kBlinkFrames) {
        RedrawEditing();
    }
}

// Text before the cursor, the composition in green with its converted clause underlined,
// the cursor, then the rest; scrolled left so that the composition's end stays 4 pixels
// inside the label.
void CEditBox::RedrawEditing() {
    if (!m_label || !m_ime) return;
    constexpr int32_t kMargin = 4;
    m_label->Clear();
    m_textOffset = 0;
    const std::string before = m_ime->GetTextBeforeCursor();
    const std::string composition = m_ime->GetComposition();
    const int32_t a = Extent(before), b = Extent(composition);
    const int32_t room = m_label->GetWidth() - kMargin;
    // The offset is 0 or negative. In a label 200 wide the room is 196, so 180 of text plus 40 of
    // composition shifts everything by -24 and the composition ends at 196.
    if (a + b > room) m_textOffset = room - (a + b);
    const int32_t fontHeight = m_label->GetFontHeight();
    m_label->SetColor(255, 255, 255);
    m_label->DrawText(m_textOffset, 0, before.c_str());
    int32_t pen = m_textOffset + a;
    if (!composition.empty()) {
        int32_t start = -1, end = -1;
        m_ime->GetCompositionTarget(start, end);
        const int32_t length = int32_t(composition.size());
        // A start outside the composition, such as the -1 set above, means there is no clause to
        // underline.
        if (start >= 0 && start < length) {
            // The end is inclusive and is clamped to the last byte: in a composition of 4 bytes,
            // start 2 and end 9 underline bytes 2 and 3.
            const int32_t last = std::min(end, length - 1);
            const int32_t left = pen + Extent(composition.substr(0, size_t(start)));
            const int32_t width = Extent(composition.substr(size_t(start), size_t(std::max(last - start + 1, 0))));
            m_label->FillRect({left, fontHeight + 1, left + width, fontHeight + 3});
        }
        m_label->SetColor(0, 255, 0);
        m_label->DrawText(pen, 0, composition.c_str());
        m_label->SetColor(255, 255, 255);
        // Moves past the composition, so the cursor and the remaining text follow it.
        pen += b;
    }
    if (m_blink < kBlinkFrames) m_label->FillRect({pen, 0, pen + 1, fontHeight});
    // Drawn at the cursor's own x, without adding its width, so the text does not shift as the
    // cursor blinks.
    m_label->DrawText(pen, 0, m_ime->GetTextAfterCursor());
    // Left set, the change mark would make EditStep redraw at every poll and hold m_blink at 0, so
    // the cursor would never blink.
    m_ime->ClearTextChanged();
    m_label->UpdateTexture();
}

void CEditBox::SetPosition(int32_t x, int32_t y) {
    const int32_t dx = x - m_x, dy = y - m_y;
    widget::Parts(m_sprite).Cell(m_cell).Label(m_caption).Label(m_label).MoveBy(dx, dy);
    // The click area is kept in screen coordinates, not relative to the box, so it has to be
    // shifted by the same distance.
    m_clickLeft += dx, m_clickRight += dx, m_clickTop += dy, m_clickBottom += dy;
    m_x = x, m_y = y;
}

void CEditBox::GetPosition(int32_t* x, int32_t* y) const {
    widget::CopyOut(m_x, m_y, x, y);
}

void CEditBox::GetCenter(int32_t* cx, int32_t* cy) const {
    widget::CopyOut(m_cx, m_cy, cx, cy);
}

void CEditBox::SetCenter(int32_t cx, int32_t cy) {
    m_cx = cx, m_cy = cy;
    widget::Parts(m_sprite).Cell(m_cell).Label(m_caption).Label(m_label).CentreAt(m_x + cx, m_y + cy);
}

void CEditBox::SetScale(float sx, float sy) {
    widget::Parts(m_sprite).Cell(m_cell).Label(m_caption).Label(m_label).SetScale(sx, sy);
}

void CEditBox::SetAlpha(float alpha) {
    widget::Parts(m_sprite).Cell(m_cell).Label(m_caption).Label(m_label).SetAlpha(alpha);
}

void CEditBox::AttachCaptionLabel(CTextLabel* label, int32_t dx, int32_t dy) {
    m_caption = label;
    widget::Parts(m_sprite).Label(label).MoveTo(m_x + dx, m_y + dy).CentreAt(m_x + m_cx, m_y + m_cy);
}

// The click area is the label's rectangle where it now stands, both ends inclusive.
void CEditBox::AttachTextLabel(CTextLabel* label, int32_t dx, int32_t dy) {
    m_label = label;
    widget::Parts(m_sprite).Label(label).MoveTo(m_x + dx, m_y + dy).CentreAt(m_x + m_cx, m_y + m_cy);
    if (label) {
        gfx::RECT rect = {};
        label->GetSourceRect(&rect);
        m_clickLeft = m_x + dx, m_clickTop = m_y + dy;
        // The size comes from the label's source rectangle: box x 100, offset 10 and width 120
        // accept clicks from x 110 to 230.
        m_clickRight = m_clickLeft + widget::Width(rect), m_clickBottom = m_clickTop + widget::Height(rect);
    }
    m_textOffset = 0;
}

/*
 * Keeps a line of Shift-JIS text with a cursor, edited by window messages and by direct calls.
 * OnMessage sends keys to cursor moves and deletion, and characters through TakeCharMessage to
 * OnChar; Update separately polls the input context for its mode and the composition in progress.
 * cursor_ is a byte offset that must stay within text_, while movement counts whole characters,
 * one or two bytes each. Changes are announced through flags such as textChanged_.
 */
#include "engine/core/ImeEdit.h"

#include "platform/encoding/Encoding.h"
#include "platform/ime/ImeContext.h"
#include "platform/ime/TextInput.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kBackspace = 8;

// The cast matters where char is signed: lead bytes are above 0x7F and would otherwise be passed
// on as negative values.
bool IsLeadByte(char c) { return platform::IsSjisLeadByte(static_cast<unsigned char>(c)); }

}  // namespace

CImeEdit::CImeEdit() = default;

CImeEdit::~CImeEdit() { Release(); }

// Calling this again with the mode already set keeps the text, cut to the new limit, because
// SetMode then returns before Clear. A different mode empties it.
bool CImeEdit::Initialize(HWND hwnd, int32_t mode, int32_t maxLength) {
    Release();
    hwnd_ = hwnd;
    SetMaxLength(maxLength);
    SetMode(mode);
    return true;
}

bool CImeEdit::Release() {
    candidateSelection_ = -1;
    if (himc_ != nullptr) {
        himc_.reset();
        hwnd_ = nullptr;
    }
    return true;
}

bool CImeEdit::SetMode(int32_t mode) {
    if (mode == mode_) {
        // The same mode keeps the text; Japanese entry takes the window's input context again
        // when Release gave it up.
        if (mode == kModeJapanese && himc_ == nullptr) {
            himc_ = std::make_unique<platform::ImeContext>();
        }
        return true;
    }
    mode_ = mode;
    platform::CancelComposition();
    candidateSelection_ = -1;
    // Dropping the old context first means it is destroyed before the new one is constructed; the
    // assignment alone would have both alive for a moment.
    himc_.reset();
    if (mode == kModeJapanese) {
        himc_ = std::make_unique<platform::ImeContext>();
    }
    Clear();
    return true;
}

bool CImeEdit::SetMaxLength(int32_t maxLength) {
    // A negative limit becomes 0; cast to size_t unchanged it would turn into a huge one.
    maxLength = std::max(maxLength, 0);
    if (text_.size() > static_cast<size_t>(maxLength)) {
        text_.resize(maxLength);
        // The cursor must follow the cut, since inserting at an offset past the end of a string
        // throws.
        cursor_ = std::min(cursor_, maxLength);
    }
    maxLength_ = maxLength;
    return true;
}

bool CImeEdit::Clear() {
    text_.clear();
    composition_.clear();
    beforeCursor_.clear();
    afterCursor_.clear();
    candidateSelection_ = -1;
    clauseEnd_ = 0;
    cursor_ = 0;
    targetStart_ = targetEnd_ = -1;
    textChanged_ = true;
    entered_ = false;
    return true;
}

// A null text leaves the line empty. The argument must not come from GetTextBeforeCursor or
// GetTextAfterCursor of the same object, as Clear empties those buffers before Insert reads them.
bool CImeEdit::SetText(const char* text) {
    Clear();
    return Insert(text);
}

bool CImeEdit::Insert(const char* text) {
    // The limit counts bytes: with a limit of 10 and 8 bytes held, a text of 5 bytes has its first
    // 2 inserted.
    const int32_t room = maxLength_ - static_cast<int32_t>(text_.size());
    if (text == nullptr || room <= 0) {
        return true;
    }
    // A double-byte character may be cut in half at the limit.
    const size_t length = std::min(std::strlen(text), static_cast<size_t>(room));
    text_.insert(cursor_, text, length);
    cursor_ += static_cast<int32_t>(length);
    textChanged_ = true;
    return true;
}

bool CImeEdit::Update() {
    platform::HoldTextInput();
    if (mode_ == kModeJapanese && himc_ != nullptr) {
        UpdateStatus();
        UpdateComposition();
    }
    // An Enter noted by OnChar lasts until here, so it has to be looked at before the next Update.
    entered_ = false;
    return true;
}

void CImeEdit::UpdateStatus() {
    const bool open = himc_->GetOpenStatus();
    uint32_t conversion = 0;
    uint32_t sentence = 0;
    himc_->GetConversionStatus(conversion, sentence);
    // The label is rebuilt only when one of the three values differs from the last update.
    if (open != openStatus_ || conversion != conversionMode_ || sentence != sentenceMode_) {
        openStatus_ = open;
        conversionMode_ = conversion;
        sentenceMode_ = sentence;
        const std::string label = BuildModeLabel(open, conversion, sentence);
        std::snprintf(modeLabel_, sizeof(modeLabel_), "%s", label.c_str());
        labelChanged_ = true;
    }
    // SDL offers no candidate list: the selection stays -1.
    candidatesChanged_ = false;
    if (candidateSelection_ >= 0) {
        candidateSelection_ = -1;
        candidatesChanged_ = true;
    }
}

void CImeEdit::UpdateComposition() {
    const platform::ImeComposition& current = himc_->GetComposition();
    int32_t start = -1;
    int32_t end = -1;
    // The selected part is read only once the composition was seen at the last update.
    if (!composition_.empty()) {
        start = current.targetStart;
        end = current.targetEnd;
    }
    const int32_t clauseEnd = 0;  // SDL reports no clauses
    if (current.text != composition_ || clauseEnd != clauseEnd_ || start != targetStart_ ||
        end != targetEnd_) {
        composition_ = current.text;
        clauseEnd_ = clauseEnd;
        targetStart_ = start;
        targetEnd_ = end;
        textChanged_ = true;
    }
}

// A double-byte character comes as two WM_CHAR messages, one byte each, which is why
// TakeCharMessage has to remember state between calls.
bool CImeEdit::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        OnKeyDown(static_cast<uint32_t>(wParam));
        break;
    case WM_CHAR:
        if (TakeCharMessage(static_cast<uint8_t>(wParam))) {
            OnChar(static_cast<uint8_t>(wParam));
        }
        break;
    case WM_IME_NOTIFY:
        if (wParam == IMN_SETOPENSTATUS && mode_ != kModeJapanese) {
            platform::CancelComposition();
        }
        break;
    default:
        break;
    }
    return true;
}

// Outside mode 1 the input method counts as closed, so a double-byte character it commits
// anyway is refused whole (lead and trail byte).
bool CImeEdit::TakeCharMessage(uint8_t character) {
    // Tested first because a trail byte can itself have the value of a lead byte or of an ASCII
    // letter, and would be misread if judged alone.
    if (skipTrailByte_) {
        skipTrailByte_ = false;
        return false;
    }
    if (mode_ != kModeJapanese && platform::IsSjisLeadByte(character)) {
        skipTrailByte_ = true;
        return false;
    }
    return true;
}

void CImeEdit::OnKeyDown(uint32_t virtualKey) {
    switch (virtualKey) {
    case VK_LEFT:
        MoveCursor(-1);
        break;
    case VK_RIGHT:
        MoveCursor(+1);
        break;
    case VK_DELETE:
        Delete();
        break;
    default:
        break;
    }
}

void CImeEdit::OnChar(uint8_t character) {
    // Enter and Backspace are handled ahead of the length check so that they still work when the
    // line is full.
    if (character == kEnter) {
        entered_ = true;
        textChanged_ = true;
        return;
    }
    if (character == kBackspace) {
        Backspace();
        textChanged_ = true;
        return;
    }
    // Applies to each byte: with a limit of 5 and 4 bytes held, a lead byte typed at the end is
    // stored and its trail byte refused.
    if (static_cast<int32_t>(text_.size()) >= maxLength_) {
        return;
    }
    if (mode_ == kModeDigits && (character < '0' || character > '9')) {
        return;
    }
    // After a lead byte the cursor stands between the two halves until the trail byte is inserted
    // there.
    text_.insert(text_.begin() + cursor_, static_cast<char>(character));
    ++cursor_;
    textChanged_ = true;
}

// Goes through character counts so the cursor lands on a character boundary. With a double-byte
// character followed by a letter, offset 3 is 2 characters; moving by -1 gives 1 character, offset
// 2. The cursor is limited to the text, the returned count is not.
int32_t CImeEdit::MoveCursor(int32_t delta) {
    const int32_t chars = CountChars(cursor_);
    cursor_ = CharsToBytes(chars + delta);
    textChanged_ = true;
    return chars + delta;
}

bool CImeEdit::Backspace() {
    if (cursor_ == 0) {
        return false;
    }
    // Stepping back first turns the removal into a deletion at the cursor, so a double-byte
    // character goes as a whole.
    MoveCursor(-1);
    RemoveCharAtCursor();
    return true;
}

bool CImeEdit::Delete() {
    RemoveCharAtCursor();
    return true;
}

// A lead byte takes its trail byte along, but a lone lead byte at the end (left there by
// the length limit) is removed alone.
void CImeEdit::RemoveCharAtCursor() {
    const size_t length = text_.size();
    if (static_cast<size_t>(cursor_) >= length) {
        return;
    }
    const size_t size = IsLeadByte(text_[cursor_]) ? 2 : 1;
    text_.erase(cursor_, std::min(size, length - cursor_));
    textChanged_ = true;
}

// Scans from the start, since a byte by itself does not show whether it is a lead or a trail byte.
// An offset inside a character counts that character in full.
int32_t CImeEdit::CountChars(int32_t bytes) const {
    const int32_t limit = std::min(bytes, static_cast<int32_t>(text_.size()));
    int32_t chars = 0;
    for (int32_t at = 0; at < limit; ++chars) {
        at += IsLeadByte(text_[at]) ? 2 : 1;
    }
    return chars;
}

int32_t CImeEdit::CharsToBytes(int32_t chars) const {
    const int32_t length = static_cast<int32_t>(text_.size());
    int32_t at = 0;
    for (int32_t i = 0; i < chars && at < length; ++i) {
        at += IsLeadByte(text_[at]) ? 2 : 1;
    }
    // A lone lead byte at the end advances by 2 and overshoots by one, so the result is cut back
    // to the length. A negative count gives 0.
    return std::min(at, length);
}

// The pointer refers to a buffer of this object and holds until the next call of this method or
// Clear.
const char* CImeEdit::GetTextBeforeCursor() {
    beforeCursor_.assign(text_, 0, cursor_);
    return beforeCursor_.c_str();
}

const char* CImeEdit::GetTextAfterCursor() {
    afterCursor_.assign(text_, cursor_);
    return afterCursor_.c_str();
}

bool CImeEdit::GetCompositionTarget(int32_t& start, int32_t& end) const {
    start = targetStart_;
    end = targetEnd_;
    return true;
}

std::string CImeEdit::BuildModeLabel(bool open, uint32_t conversion, uint32_t sentence) {
    using namespace platform;
    if (!open || (conversion & IME_CMODE_NOCONVERSION) != 0) {
        return SJIS("英数");
    }
    std::string label;
    if (conversion & IME_CMODE_ROMAN) label += SJIS("Ｒ");
    label += (conversion & IME_CMODE_FULLSHAPE) ? SJIS("全") : SJIS("半");
    // Katakana is tested first because that mode normally has the native flag set as well. Open,
    // with roman input, full shape and native set, the label is "Ｒ全ひ".
    if (conversion & IME_CMODE_KATAKANA) {
        label += SJIS("カ");
    } else if (conversion & IME_CMODE_NATIVE) {
        label += SJIS("ひ");
    } else {
        label += SJIS("英");
    }
    if (sentence & IME_SMODE_PHRASEPREDICT) label += SJIS("連");
    if (sentence & IME_SMODE_PLAURALCLAUSE) label += SJIS("複");
    if (sentence & IME_SMODE_SINGLECONVERT) label += SJIS("単");
    if (sentence & IME_SMODE_AUTOMATIC) label += SJIS("自");
    return label;
}

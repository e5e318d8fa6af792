#pragma once
// The single-line CP932 text-entry buffer with Japanese input: the text typed so far with a
// byte cursor, and the input method's composition with its selected part. Keyboard and
// character messages of the window edit the text; the focused edit field polls it with
// Update every frame, which also keeps text input on.
#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class ImeContext;
}

class CImeEdit {
public:
    // 0 plain entry (no input method), 1 Japanese entry, 2 digits only.
    enum Mode : int32_t { kModePlain = 0, kModeJapanese = 1, kModeDigits = 2 };

    CImeEdit();
    virtual ~CImeEdit();

    bool Initialize(HWND hwnd, int32_t mode, int32_t maxLength);
    bool Release();
    // A different mode closes the input method's composition and empties the text.
    bool SetMode(int32_t mode);
    bool SetMaxLength(int32_t maxLength);
    bool Clear();
    bool SetText(const char* text);
    bool Insert(const char* text);
    bool Update();

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnKeyDown(uint32_t virtualKey);
    void OnChar(uint8_t character);
    int32_t MoveCursor(int32_t delta);
    bool Backspace();
    bool Delete();
    int32_t CountChars(int32_t bytes) const;
    int32_t CharsToBytes(int32_t chars) const;

    const char* GetTextBeforeCursor();
    const char* GetTextAfterCursor();
    const char* GetText() const { return text_.c_str(); }
    const char* GetComposition() const { return composition_.c_str(); }
    bool GetCompositionTarget(int32_t& start, int32_t& end) const;
    int32_t GetCursor() const { return cursor_; }
    int32_t GetMode() const { return mode_; }
    const char* GetModeLabel() const { return modeLabel_; }
    bool IsEntered() const { return entered_; }
    bool IsTextChanged() const { return textChanged_; }
    void ClearTextChanged() { textChanged_ = false; }
    bool IsCandidateChanged() const { return candidatesChanged_; }

    // The status label (CP932): "英数" while closed or not converting, else the mode's parts.
    static std::string BuildModeLabel(bool open, uint32_t conversion, uint32_t sentence);

private:
    void UpdateStatus();
    void UpdateComposition();
    void RemoveCharAtCursor();
    bool TakeCharMessage(uint8_t character);

    HWND hwnd_ = nullptr;
    std::unique_ptr<platform::ImeContext> himc_;  // held only in mode 1
    int32_t mode_ = kModePlain;
    int32_t maxLength_ = 255;
    int32_t candidateSelection_ = -1;  // the input method shows its own candidates
    int32_t clauseEnd_ = 0;
    int32_t cursor_ = 0;
    bool labelChanged_ = false;
    bool candidatesChanged_ = false;
    bool textChanged_ = false;
    std::string text_;
    std::string composition_;
    bool entered_ = false;
    char modeLabel_[24] = {};
    int32_t targetStart_ = -1;
    int32_t targetEnd_ = -1;
    bool openStatus_ = false;
    uint32_t conversionMode_ = 0;
    uint32_t sentenceMode_ = 0;
    std::string beforeCursor_;
    std::string afterCursor_;
    bool skipTrailByte_ = false;  // a double-byte character refused outside mode 1
};

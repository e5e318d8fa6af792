/*
 * Keeps the input method's current composition, converted to CP932, by listening to SDL events. An
 * editing event replaces the stored composition through SetComposition and MakeComposition, while
 * committed text or the loss of focus clears it. The getters read that stored copy, and
 * GetComposition empties it first when text input is off.
 */
#include "platform/ime/ImeContext.h"

#include "platform/encoding/Encoding.h"
#include "platform/ime/TextInput.h"

#include <SDL.h>

namespace platform {
namespace {

// Byte length of the UTF-8 character starting with this byte (1 for a stray byte).
size_t Utf8CharLength(unsigned char lead) {
    // The tests are open-ended, so they run from the highest lead byte down: 0xE3 fails the first
    // and gives 3 at the second. Continuation bytes 0x80 to 0xBF fall through to 1, so a caller's
    // loop moves on.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

ImeContext::ImeContext() {
    // Long compositions come whole in SDL_TEXTEDITING_EXT instead of cut to 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    AddEventListener(this);
}

ImeContext::~ImeContext() { RemoveEventListener(this); }

bool ImeContext::GetOpenStatus() const { return IsTextInputOn(); }

void ImeContext::GetConversionStatus(uint32_t& conversion, uint32_t& sentence) const {
    conversion = composition_.text.empty() ? IME_CMODE_NOCONVERSION
                                           : IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
    sentence = 0;
}

const ImeComposition& ImeContext::GetComposition() {
    // Input can be switched off without an event that clears the composition, so the old text is
    // dropped here.
    if (!IsTextInputOn()) {
        composition_ = ImeComposition{};
    }
    return composition_;
}

void ImeContext::CancelComposition() {
    composition_ = ImeComposition{};
    // The qualifier is needed: without it the name finds this method again and recurses without
    // end.
    platform::CancelComposition();
}

void ImeContext::OnSdlEvent(const SDL_Event& event) { HandleEvent(event); }

void ImeContext::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_TEXTEDITING:
        SetComposition(event.edit.text, event.edit.start, event.edit.length);
        break;
    case SDL_TEXTEDITING_EXT:
        SetComposition(event.editExt.text, event.editExt.start, event.editExt.length);
        break;
    case SDL_TEXTINPUT:
        // Committed text ends the composition it came from.
        composition_ = ImeComposition{};
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            composition_ = ImeComposition{};
        }
        break;
    default:
        break;
    }
}

void ImeContext::SetComposition(const char* utf8, int32_t start, int32_t length) {
    composition_ = MakeComposition(utf8 != nullptr ? utf8 : "", start, length);
}

// Converts one character at a time, because SDL counts the selection in characters while the
// result needs CP932 byte offsets. With three kana of two bytes each, start 1 and length 1 give
// targetStart 2 and targetEnd 3, the last byte included.
ImeComposition MakeComposition(const std::string& utf8, int32_t start, int32_t length) {
    ImeComposition composition;
    // The sum is taken in 64 bits so it cannot overflow. An empty selection or negative start
    // makes end -1, which no index is below, so both offsets stay -1.
    const int64_t end = length > 0 && start >= 0 ? int64_t{start} + length : -1;
    int32_t index = 0;
    for (size_t at = 0; at < utf8.size(); ++index) {
        const size_t size = Utf8CharLength(static_cast<unsigned char>(utf8[at]));
        const std::string bytes = Utf8ToCp932(std::string_view(utf8).substr(at, size));
        at += size;
        // A character that converts to nothing still counts in index but cannot start or extend
        // the selected part.
        if (index >= start && index < end && !bytes.empty()) {
            if (composition.targetStart < 0) {
                composition.targetStart = static_cast<int32_t>(composition.text.size());
            }
            composition.targetEnd = static_cast<int32_t>(composition.text.size() + bytes.size()) - 1;
        }
        composition.text += bytes;
    }
    return composition;
}

}  // namespace platform

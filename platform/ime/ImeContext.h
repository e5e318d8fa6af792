#pragma once
// Stand-in for the input context of the window: the composition the input method reports
// through SDL text editing events, in CP932. SDL tells the composition text and its selected
// part; it has no candidate list, clause table or conversion modes.
#include "platform/window/SdlAccess.h"

#include <cstdint>
#include <string>

namespace platform {

struct ImeComposition {
    std::string text;          // CP932
    int32_t targetStart = -1;  // first byte of the selected part, -1 when none
    int32_t targetEnd = -1;    // last byte of it
};

// IMM's conversion-mode and sentence-mode bits.
constexpr uint32_t IME_CMODE_NATIVE = 0x1;
constexpr uint32_t IME_CMODE_KATAKANA = 0x2;
constexpr uint32_t IME_CMODE_FULLSHAPE = 0x8;
constexpr uint32_t IME_CMODE_ROMAN = 0x10;
constexpr uint32_t IME_CMODE_NOCONVERSION = 0x100;
constexpr uint32_t IME_SMODE_PLAURALCLAUSE = 0x1;
constexpr uint32_t IME_SMODE_SINGLECONVERT = 0x2;
constexpr uint32_t IME_SMODE_AUTOMATIC = 0x4;
constexpr uint32_t IME_SMODE_PHRASEPREDICT = 0x8;

class ImeContext final : private EventListener {
public:
    // Listens to the window thread's events from now on; call on that thread.
    ImeContext();
    ~ImeContext();
    ImeContext(const ImeContext&) = delete;
    ImeContext& operator=(const ImeContext&) = delete;

    // Open while text input is on.
    bool GetOpenStatus() const;
    // The input method converts while it shows a composition; otherwise nothing is known
    // and the mode reads as no conversion. SDL tells no sentence mode (0).
    void GetConversionStatus(uint32_t& conversion, uint32_t& sentence) const;
    // The current composition; empty while text input is off.
    const ImeComposition& GetComposition();
    // Drops the composition (the input method starts afresh).
    void CancelComposition();

    // One SDL event (the pump hands them over; tests may call it directly).
    void HandleEvent(const SDL_Event& event);

private:
    void OnSdlEvent(const SDL_Event& event) override;
    void SetComposition(const char* utf8, int32_t start, int32_t length);

    ImeComposition composition_;
};

// The composition of a UTF-8 text whose characters start to start + length - 1 are selected,
// in CP932 with byte offsets.
ImeComposition MakeComposition(const std::string& utf8, int32_t start, int32_t length);

}  // namespace platform

#pragma once
// What a program asks of a GDI font (the arguments of CreateFontA that matter here), with
// the GDI values it passes.
#include <cstdint>
#include <string>

namespace text {

constexpr int32_t FW_THIN = 100;
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;
constexpr uint8_t SHIFTJIS_CHARSET = 128;
constexpr uint8_t PROOF_QUALITY = 2;
constexpr uint8_t DEFAULT_PITCH = 0;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t VARIABLE_PITCH = 2;
constexpr uint8_t FF_MODERN = 0x30;

struct FontRequest {
    // Positive: height of the character cell in pixels; negative: height of the characters
    // (the em square); 0: a default cell of 16 pixels.
    int32_t height = 0;
    int32_t weight = FW_NORMAL;
    uint8_t charSet = SHIFTJIS_CHARSET;
    uint8_t quality = PROOF_QUALITY;
    uint8_t pitchAndFamily = DEFAULT_PITCH;
    std::string faceName;  // CP932

    bool FixedPitch() const { return (pitchAndFamily & 3) == FIXED_PITCH; }
};

// GDI colour value: 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF MakeColorRef(uint32_t r, uint32_t g, uint32_t b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

}  // namespace text

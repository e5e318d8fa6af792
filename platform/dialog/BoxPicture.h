#pragma once
// The picture of a message box drawn by this program: the text's lines over a row of buttons
// at the bottom right, in the Japanese UI font (SDL's own box cannot draw CP932 text). The
// focused button is framed in blue.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/DibSection.h"
#include "platform/text/Font.h"

namespace platform {

struct BoxRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool Holds(int32_t px, int32_t py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct BoxLayout {
    int32_t width = 0, height = 0;
    std::vector<std::string> linesCp932;
    std::vector<std::string> labels;  // ASCII
    std::vector<BoxRect> buttons;     // in the order of labels
    int32_t textLeft = 0, textTop = 0, lineHeight = 0;
};

// The font of the box; null when no Japanese font is installed.
std::unique_ptr<text::Font> CreateBoxFont();

// Places the text (CP932, lines split at '\n') and the buttons.
BoxLayout LayOutBox(text::Font& font, const std::string& textCp932, const std::vector<std::string>& labels);

// The box as a top-down picture, with the button at `focus` framed.
std::unique_ptr<text::DibSection> DrawBox(text::Font& font, const BoxLayout& layout, size_t focus);

// The button under a point of the box, or -1.
int ButtonAt(const BoxLayout& layout, int32_t x, int32_t y);

}  // namespace platform

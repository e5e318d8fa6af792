/*
 * Measures, draws and hit-tests a message box without touching any window. The layout is computed
 * once from the font, the text and the labels, and both the drawing and the hit test read their
 * button rectangles from it, so what is seen and what is clicked agree. The same font must serve
 * for layout and drawing, since the labels are measured again when they are centred. Shapes are
 * written straight into the picture's pixels, while text goes through a memory DC that has the
 * same picture selected.
 */
#include "platform/dialog/BoxPicture.h"

#include <algorithm>

#include "platform/encoding/Encoding.h"
#include "platform/text/MemoryDC.h"

namespace platform {
namespace {

constexpr int32_t kMargin = 16;
constexpr int32_t kMinWidth = 280;
constexpr int32_t kMinButtonWidth = 80;
constexpr int32_t kButtonGap = 8;
constexpr int32_t kFontHeight = 16;

// Pixel values as 0xRRGGBB.
constexpr uint32_t kBackground = 0xF0F0F0;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonEdge = 0xADADAD;
constexpr uint32_t kFocusEdge = 0x0078D7;

// Gives at least one line, even for empty text, and keeps empty lines: "a\n\nb" gives three.
// Searching bytes is enough because '\n' cannot be the second byte of a CP932 character.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

int32_t TextWidth(text::Font& font, const std::string& cp932) {
    text::MemoryDC dc;
    dc.SelectFont(&font);
    text::TextSize size;
    dc.GetTextExtent(cp932.data(), static_cast<int32_t>(cp932.size()), &size);
    return size.cx;
}

// Clips to the picture, with right and bottom exclusive: x = -5 and width 20 paint columns 0 to
// 14.
void Fill(text::DibSection& picture, const BoxRect& rect, uint32_t colour) {
    const int32_t right = std::min(rect.x + rect.width, picture.Width());
    const int32_t bottom = std::min(rect.y + rect.height, picture.Height());
    for (int32_t y = std::max(rect.y, 0); y < bottom; ++y) {
        uint32_t* line = picture.Line(y);
        for (int32_t x = std::max(rect.x, 0); x < right; ++x) line[x] = colour;
    }
}

// Draws four strips inside the rectangle, so a thicker frame grows inward and leaves the button's
// outer size alone.
void Frame(text::DibSection& picture, const BoxRect& rect, int32_t thickness, uint32_t colour) {
    Fill(picture, {rect.x, rect.y, rect.width, thickness}, colour);
    Fill(picture, {rect.x, rect.y + rect.height - thickness, rect.width, thickness}, colour);
    Fill(picture, {rect.x, rect.y, thickness, rect.height}, colour);
    Fill(picture, {rect.x + rect.width - thickness, rect.y, thickness, rect.height}, colour);
}

}  // namespace

std::unique_ptr<text::Font> CreateBoxFont() {
    text::FontRequest request;
    request.height = kFontHeight;
    request.faceName = Utf8ToCp932("ＭＳ Ｐゴシック");
    return text::Font::Create(request);
}

BoxLayout LayOutBox(text::Font& font, const std::string& textCp932, const std::vector<std::string>& labels) {
    BoxLayout layout;
    layout.linesCp932 = SplitLines(textCp932);
    layout.labels = labels;
    layout.lineHeight = font.CellHeight() + 4;
    layout.textLeft = kMargin;
    layout.textTop = kMargin;

    int32_t textWidth = 0;
    for (const std::string& line : layout.linesCp932) textWidth = std::max(textWidth, TextWidth(font, line));
    const int32_t buttonHeight = font.CellHeight() + 10;
    std::vector<int32_t> widths;
    int32_t rowWidth = 0;
    for (const std::string& label : labels) {
        // Labels too wide for the minimum get 12 pixels on each side: a 70 pixel label makes a 94
        // pixel button, a 40 pixel one stays at 80.
        widths.push_back(std::max(kMinButtonWidth, TextWidth(font, label) + 24));
        // The new width is already in the list, so the first button adds no gap; widths 80 and 94
        // make a row of 182.
        rowWidth += widths.back() + (widths.size() > 1 ? kButtonGap : 0);
    }
    layout.width = std::max({kMinWidth, textWidth, rowWidth}) + 2 * kMargin;
    const int32_t textHeight = static_cast<int32_t>(layout.linesCp932.size()) * layout.lineHeight;
    const int32_t buttonTop = kMargin + textHeight + kMargin;
    // With a cell height of 16, three lines take 60 pixels, the buttons start at 92 and are 26
    // high, and the box is 134 high.
    layout.height = buttonTop + buttonHeight + kMargin;

    // Aligns the row to the right margin: in a box 312 wide, a row of 182 starts at 114 and ends
    // at 296.
    int32_t x = layout.width - kMargin - rowWidth;
    for (int32_t width : widths) {
        layout.buttons.push_back({x, buttonTop, width, buttonHeight});
        x += width + kButtonGap;
    }
    return layout;
}

std::unique_ptr<text::DibSection> DrawBox(text::Font& font, const BoxLayout& layout, size_t focus) {
    auto picture = text::DibSection::Create(layout.width, -layout.height);
    if (!picture) return nullptr;
    Fill(*picture, {0, 0, layout.width, layout.height}, kBackground);
    text::MemoryDC dc;
    dc.SelectFont(&font);
    dc.SelectBitmap(picture.get());
    dc.SetTextColor(text::MakeColorRef(0, 0, 0));
    for (size_t i = 0; i < layout.linesCp932.size(); ++i) {
        const std::string& line = layout.linesCp932[i];
        dc.TextOut(layout.textLeft, layout.textTop + static_cast<int32_t>(i) * layout.lineHeight, line.data(),
                   static_cast<int32_t>(line.size()));
    }
    // Face, frame and label go in this order because each paints over the one before. A focus
    // beyond the last button frames none in blue.
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const BoxRect& button = layout.buttons[i];
        Fill(*picture, button, kButtonFace);
        Frame(*picture, button, i == focus ? 2 : 1, i == focus ? kFocusEdge : kButtonEdge);
        const std::string& label = layout.labels[i];
        const int32_t x = button.x + (button.width - TextWidth(font, label)) / 2;
        const int32_t y = button.y + (button.height - font.CellHeight()) / 2;
        dc.TextOut(x, y, label.data(), static_cast<int32_t>(label.size()));
    }
    return picture;
}

// Points in the gaps between buttons and on the text give -1.
int ButtonAt(const BoxLayout& layout, int32_t x, int32_t y) {
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        if (layout.buttons[i].Holds(x, y)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace platform

#pragma once
// What the network screens share: the header and the network bottom strip, the help and
// title lines that slide in and out with the fades, push buttons with their captions, the
// scroll bars of their lists, and the session's 272-byte application data.
#include <cstdint>
#include <string>
#include <vector>

#include "game/shell/ListBox.h"
#include "game/shell/ScrollBar.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"
#include "platform/gfx/D3D9Types.h"

class CMenuFrontEnd;
class CSprite;

namespace netmenu {

using gfx::RECT;

struct ButtonSpec {
    int32_t x, y;
    RECT normal, hover, pressed, labelArea;
    const char* text;
    int32_t textX, textY;
};
// A push button on layer 1 with its caption (height 15, layer 0) attached.
void CreateButton(CSprite* sprite, const ButtonSpec& spec, CSpriteButton& button, CTextLabel& label);
// Redraws a button's caption in white or grey (the look of a button that takes no clicks).
void SetCaption(CTextLabel& label, const char* text, int32_t x, int32_t y, bool usable);

struct ScrollSpec {
    int32_t x, y, layer;
    int32_t upX, upY;
    RECT upNormal, upPressed;
    int32_t downX, downY;
    RECT downNormal, downPressed;
    RECT track, thumbTop, thumbMiddle, thumbBottom;
    int32_t page;
    RECT thumbArea;  // relative to the bar
};
ScrollBarDesc ScrollBar(CSprite* sprite, const ScrollSpec& spec);

// The fade's look at step n: the height scale and the alpha.
struct FadeLook {
    float scale, alpha;
};
inline FadeLook FadingIn(int32_t n) { return {0.1f + 0.045f * float(n), 0.05f * float(n)}; }
inline FadeLook FadingOut(int32_t n) { return {1.0f - 0.045f * float(n), 1.0f - 0.05f * float(n)}; }

struct SlideSpec {
    const char* text;
    int32_t x, y;  // where it rests
    RECT area;
};

// The sprite groups of a network screen (its sheet and the common strip image) with the
// header, the bottom strip, and the help and title lines.
class CScreenFrame {
public:
    static constexpr int32_t kSlide = 280;  // pixels the lines travel during a fade

    CScreenFrame() = default;
    ~CScreenFrame() { Release(); }
    CScreenFrame(const CScreenFrame&) = delete;
    CScreenFrame& operator=(const CScreenFrame&) = delete;

    void Create(CMenuFrontEnd* owner, const char* sheet, uint32_t capacity, const SlideSpec& help,
                const SlideSpec& title);
    void Release();
    // Header and strip take the look; the help line comes in from the right and the title
    // from the left while fading in, and leave the same way.
    void Fade(int32_t n, bool in);
    void Draw(int32_t lastLayer) const;
    CSprite* Main() const { return m_main; }

private:
    CSprite* m_main = nullptr;
    CSprite* m_strip = nullptr;
    int32_t m_header = -1, m_bottom = -1;
    CTextLabel m_help, m_title;
    int32_t m_helpX = 0, m_helpY = 0, m_titleX = 0, m_titleY = 0;
};

// The 19-row list of the player select and server select screens, at (32, 147): its frame,
// the column heads, the rows, the scroll bar and a stripe behind every visible row.
class CRowList {
public:
    static constexpr int32_t kRows = 19;

    CRowList() = default;
    ~CRowList() { Release(); }
    CRowList(const CRowList&) = delete;
    CRowList& operator=(const CRowList&) = delete;

    void Create(CSprite* sprite, bool fixedPitchRows);
    void Release();
    void Fade(const FadeLook& look);
    CListBox& List() { return m_list; }
    CTextLabel& Caption() { return m_caption; }

private:
    CSprite* m_sprite = nullptr;
    CListBox m_list;
    CScrollBar m_bar;
    CTextLabel m_caption, m_rows;
    int32_t m_stripes[kRows] = {};
};


}  // namespace netmenu

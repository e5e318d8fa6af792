#pragma once
// A vertical scroll bar of the menus, counted in items: a track cell, a thumb of three cells
// (top, stretchable middle, bottom) and an up and a down button that it owns. Total, page
// (rows shown) and position (first row shown) set the thumb; dragging, the wheel, clicks on
// the track and the buttons move the position.
#include <cstdint>
#include <memory>

#include "engine/core/InputBlocks.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/WidgetParts.h"
#include "platform/gfx/D3D9Types.h"

class CSprite;

struct ScrollBarDesc {
    CSprite* sprite = nullptr;  // required
    int32_t x = 0, y = 0;
    int32_t layer = 0;
    SpriteButtonDesc up;
    SpriteButtonDesc down;
    gfx::RECT track = {};
    gfx::RECT thumbTop = {};
    gfx::RECT thumbMiddle = {};
    gfx::RECT thumbBottom = {};
    int32_t page = 0;         // items per page
    int32_t thumbX = 0;       // from x
    int32_t trackTop = 0;     // from y
    int32_t columnRight = 0;  // from x: right edge of the thumb's column
    int32_t trackBottom = 0;  // from y
};

class CScrollBar {
public:
    enum State : int32_t { kShown = 0, kInactive = 1, kHidden = 2 };
    enum Result : int32_t { kNothing = 0, kUp = 1, kDown = 2, kMoved = 3, kPageUp = 4, kPageDown = 5 };
    static constexpr int32_t kWheelStep = 5;  // pixels of thumb a wheel event moves

    CScrollBar();
    virtual ~CScrollBar();
    CScrollBar(const CScrollBar&) = delete;
    CScrollBar& operator=(const CScrollBar&) = delete;

    bool Create(const ScrollBarDesc& desc);
    void Release();
    bool SetState(int32_t state);
    int32_t GetState() const { return m_state; }
    void SetPosition(int32_t x, int32_t y);
    void GetPosition(int32_t* x, int32_t* y) const;
    void GetCenter(int32_t* cx, int32_t* cy) const;
    void SetCenter(int32_t cx, int32_t cy);
    void SetScale(float sx, float sy);
    void SetAlpha(float alpha);
    void SetTotal(int32_t total);
    void SetPos(int32_t position);
    int32_t GetPos() const { return m_position; }
    int32_t Input(const MouseBlock* mouse);

    int32_t GetTotal() const { return m_total; }
    int32_t GetThumbY() const { return m_thumbY; }
    int32_t GetThumbLength() const { return m_thumbLength; }
    int32_t GetTrackLength() const { return m_trackBottom - m_trackTop; }
    CSpriteButton* GetUpButton() const { return m_up.get(); }
    CSpriteButton* GetDownButton() const { return m_down.get(); }
    int32_t GetThumbCell(int32_t piece) const { return m_thumbCell[piece]; }  // 0 top, 1 middle, 2 bottom

private:
    void Layout();
    void PlaceThumb(int32_t offset);
    int32_t ThumbOffset() const { return m_thumbY - m_y - m_trackTop; }
    int32_t PositionFromThumb() const;
    bool InColumn(const MouseBlock& mouse) const;
    int32_t InputTrack(const MouseBlock& mouse);
    int32_t InputButtons(const MouseBlock* mouse);
    void Show(bool shown);
    widget::Parts AllParts();

    CSprite* m_sprite = nullptr;
    int32_t m_state = kShown;
    int32_t m_trackCell = -1;
    gfx::RECT m_trackRect = {};
    int32_t m_thumbCell[3] = {-1, -1, -1};
    gfx::RECT m_thumbRect[3] = {};
    int32_t m_thumbX = 0, m_trackTop = 0, m_columnRight = 0, m_trackBottom = 0;
    int32_t m_x = 0, m_y = 0;
    int32_t m_cx = 0, m_cy = 0;
    int32_t m_thumbScreenX = 0, m_thumbY = 0;
    int32_t m_thumbLength = 0;
    int32_t m_topHeight = 0, m_middleHeight = 0, m_bottomHeight = 0;
    uint8_t m_dragging = 0;
    int32_t m_dragStartX = 0, m_lastDragY = 0;
    int32_t m_total = 0, m_page = 0, m_position = 0;
    std::unique_ptr<CSpriteButton> m_up;
    std::unique_ptr<CSpriteButton> m_down;
};

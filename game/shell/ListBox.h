#pragma once
// A scrollable list of text rows in a frame of three cells (top, middle, bottom), with a
// selection bar and a hover bar. Rows are selectable items or plain lines (logs), each with
// a colour, a data value and optional column texts, drawn into an attached list label. Up
// to five attached buttons report their clicks through it, and an attached scroll bar
// follows and moves the rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/InputBlocks.h"
#include "game/shell/ItemList.h"
#include "game/shell/WidgetParts.h"
#include "platform/gfx/D3D9Types.h"

class CScrollBar;
class CSprite;
class CSpriteButton;
class CTextLabel;

struct ListBoxDesc {
    CSprite* sprite = nullptr;  // required
    int32_t x = 0, y = 0;
    int32_t layer = 0;
    gfx::RECT frameTop = {};  // pieces placed one under the other; all 0: none
    gfx::RECT frameMiddle = {};
    gfx::RECT frameBottom = {};
    uint8_t autoSize = 0;  // the middle piece and the list label as high as the rows shown
    int32_t visibleRows = 0;
    int32_t textLength = 0;  // bytes kept per item text
    int32_t rowTextY = 0;    // from the box
    int32_t rowX = 0;
    int32_t rowPitch = 0;
    int32_t rowWidth = 0;
    int32_t barY = 0;  // selection and hover bars for row 0, from the box
    int32_t barX = 0;
    int32_t barPitch = 0;
    gfx::RECT selectionBar = {};
    gfx::RECT hoverBar = {};
};

class CListBox {
public:
    static constexpr int32_t kButtons = 5;
    enum State : int32_t { kShown = 0, kInactive = 1, kHidden = 2 };
    // 3 + n: button n was clicked.
    enum Result : int32_t { kNothing = 0, kSelected = 1, kOver = 2, kButton = 3 };

    CListBox();
    virtual ~CListBox();
    CListBox(const CListBox&) = delete;
    CListBox& operator=(const CListBox&) = delete;

    bool Create(const ListBoxDesc& desc);
    void Release();
    bool SetState(int32_t state);
    int32_t GetState() const { return m_state; }
    bool Show(bool shown);
    bool InsertItem(int32_t position, uint32_t colour, const char* text, int32_t data);
    bool AddLine(uint32_t colour, const char* text, int32_t data);
    bool DeleteItem(int32_t index);
    // Memory the item holds: its record and its text; 0 for no such item.
    size_t GetItemBytes(int32_t index) const;
    bool Clear();
    bool SetItem(int32_t index, uint32_t colour, const char* text);
    bool GetItemText(int32_t index, char* text, size_t size) const;
    bool SetItemColor(int32_t index, uint32_t colour);
    bool GetItemData(int32_t index, int32_t* data) const;
    bool SetItemData(int32_t index, int32_t data);
    bool EnableItem(int32_t index, bool selectable);
    bool AddColumn(int32_t index, uint32_t colour, const char* text, int32_t xOffset);
    bool SetColumn(int32_t index, int32_t column, uint32_t colour, const char* text);
    bool Select(int32_t index);
    bool ClearSelection(int32_t value);
    int32_t GetSelected() const { return m_items.Selected(); }
    int32_t GetTopIndex() const { return m_items.TopIndex(); }
    int32_t GetCount() const { return m_items.Count(); }
    bool DrawItems();
    bool SetCaptionText(const char* text, int32_t x, int32_t y);
    void SetPosition(int32_t x, int32_t y);
    void GetPosition(int32_t* x, int32_t* y) const;
    void GetCenter(int32_t* cx, int32_t* cy) const;
    void SetCenter(int32_t cx, int32_t cy);
    void SetScale(float sx, float sy);
    void SetAlpha(float alpha);
    int32_t Input(const MouseBlock* mouse);
    void AttachCaptionLabel(CTextLabel* label, int32_t dx, int32_t dy);
    void AttachListLabel(CTextLabel* label, int32_t dx, int32_t dy);
    void AttachButton(int32_t index, CSpriteButton* button, int32_t dx, int32_t dy);
    void AttachScrollBar(CScrollBar* bar, int32_t dx, int32_t dy);
    void AttachSprite(int32_t cell, int32_t dx, int32_t dy);

    enum Cell { kTop, kMiddle, kBottom, kSelectionBar, kHoverBar, kExtra, kCells };
    int32_t GetCellIndex(Cell cell) const { return m_cells[cell]; }

private:
    struct Column {
        std::string text;
        uint32_t colour = 0;
        int32_t xOffset = 0;
    };
    struct Item {
        uint32_t colour = 0;
        std::string text;
        int32_t data = 0;
        uint8_t selectable = 0;  // 1 items, 0 lines
        std::vector<Column> columns;
    };

    bool Insert(int32_t position, uint32_t colour, const char* text, int32_t data, bool selectable);
    void ItemsChanged();
    void LayoutHeight();
    void ScrollTo(int32_t index, bool tellBar);
    void PlaceBar(Cell bar, int32_t row);
    void ShowSelectionBar();
    void ReportOverlaps(const Item& item);
    int32_t InputRows(const MouseBlock& mouse);
    widget::Parts AllParts();
    widget::Parts& Attached(widget::Parts& parts);

    CSprite* m_sprite = nullptr;
    int32_t m_state = kShown;
    int32_t m_x = 0, m_y = 0;
    int32_t m_cx = 0, m_cy = 0;
    std::array<int32_t, kCells> m_cells = {-1, -1, -1, -1, -1, -1};
    gfx::RECT m_top = {}, m_middle = {}, m_bottom = {};
    uint8_t m_autoSize = 0;
    int32_t m_rowTextY = 0, m_rowX = 0, m_rowPitch = 0, m_rowWidth = 0;
    int32_t m_barY = 0, m_barX = 0, m_barPitch = 0;
    int32_t m_textLength = 0;
    widget::ItemList<Item> m_items;  // and the visible rows, selected and first visible item
    CTextLabel* m_caption = nullptr;
    CTextLabel* m_list = nullptr;
    std::array<CSpriteButton*, kButtons> m_buttons = {};
    CScrollBar* m_bar = nullptr;
};

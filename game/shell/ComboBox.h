#pragma once
// A drop-down list of the menus: a closed frame showing the selected item's text, and a list
// (top, middle and bottom pieces and a highlight bar) that opens below it with a fixed
// number of rows. Its texts go through attached labels, and an attached button opens and
// closes the list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/InputBlocks.h"
#include "game/shell/ItemList.h"
#include "game/shell/WidgetParts.h"
#include "platform/gfx/D3D9Types.h"

class CSprite;
class CSpriteButton;
class CTextLabel;

struct ComboBoxDesc {
    CSprite* sprite = nullptr;  // required
    int32_t x = 0, y = 0;       // the closed frame
    int32_t layer = 0;
    int32_t listDx = 0, listDy = 0;  // the list, from (x, y)
    gfx::RECT frame = {};            // all 0: no cell
    gfx::RECT listTop = {};
    gfx::RECT listMiddle = {};
    gfx::RECT listBottom = {};
    int32_t visibleRows = 0;
    int32_t unused = 0;
    int32_t textLength = 0;  // bytes kept per item text
    int32_t rowTextY = 0;    // from the list
    int32_t rowTextX = 0;
    int32_t rowPitch = 0;
    int32_t rowWidth = 0;
    int32_t highlightY = 0;  // from the list
    int32_t highlightX = 0;
    int32_t highlightPitch = 0;
    gfx::RECT highlight = {};
};

class CComboBox {
public:
    enum State : int32_t { kShown = 0, kInactive = 1, kHidden = 2, kOpen = 4 };
    enum Result : int32_t { kNothing = 0, kOver = 1, kPicked = 4 };

    CComboBox();
    virtual ~CComboBox();
    CComboBox(const CComboBox&) = delete;
    CComboBox& operator=(const CComboBox&) = delete;

    bool Create(const ComboBoxDesc& desc);
    void Release();
    bool SetState(int32_t state);
    int32_t GetState() const { return m_state; }
    bool InsertItem(int32_t position, int32_t value, const char* text, int32_t data);
    bool DeleteItem(int32_t index);
    bool Clear();
    bool SetItem(int32_t index, int32_t value, const char* text);
    bool GetItemText(int32_t index, char* text, size_t size) const;
    bool SetItemValue(int32_t index, int32_t value);
    bool GetItemData(int32_t index, int32_t* data) const;
    bool SetItemData(int32_t index, int32_t data);
    bool Select(int32_t index);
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
    void AttachValueLabel(CTextLabel* label, int32_t dx, int32_t dy);
    void AttachButton(CSpriteButton* button, int32_t dx, int32_t dy);

    enum Cell { kFrame, kListTop, kListMiddle, kListBottom, kHighlight, kCells };
    int32_t GetCellIndex(Cell cell) const { return m_cells[cell]; }

private:
    struct Item {
        int32_t value = 0;
        std::string text;
        int32_t data = 0;
    };

    void Show(bool shown);
    void ShowList(bool open);
    void MoveHighlight();
    void ShowValue();
    void PlaceHighlight(int32_t row);
    int32_t ListX() const { return m_x + m_listDx; }
    int32_t ListY() const { return m_y + m_listDy; }
    widget::Parts AllParts();
    void Attach(const widget::Parts& part, int32_t dx, int32_t dy);

    CSprite* m_sprite = nullptr;
    int32_t m_state = kShown;
    int32_t m_x = 0, m_y = 0;
    int32_t m_listDx = 0, m_listDy = 0;
    int32_t m_cx = 0, m_cy = 0;
    std::array<int32_t, kCells> m_cells = {-1, -1, -1, -1, -1};
    gfx::RECT m_middle = {};
    int32_t m_textLength = 0;
    int32_t m_rowTextY = 0, m_rowTextX = 0, m_rowPitch = 0, m_rowWidth = 0;
    int32_t m_highlightY = 0, m_highlightX = 0, m_highlightPitch = 0;
    widget::ItemList<Item> m_items;  // and the visible rows, selected and first visible item
    CTextLabel* m_caption = nullptr;
    CTextLabel* m_list = nullptr;
    CTextLabel* m_value = nullptr;
    CSpriteButton* m_button = nullptr;
};

#pragma once
// The items of a list widget in display order, with the selected item and the first item
// shown in a window of `rows` items. Items are records with at least `text` and `data`.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "game/shell/WidgetParts.h"

namespace widget {

template <typename Item>
class ItemList {
public:
    void SetRows(int32_t rows) { m_rows = std::max(rows, 0); }
    int32_t Rows() const { return m_rows; }
    int32_t Count() const { return int32_t(m_items.size()); }
    int32_t Selected() const { return m_selected; }
    int32_t First() const { return m_first; }  // -1 without items
    int32_t TopIndex() const { return m_first < 0 ? 0 : m_first; }

    Item* Find(int32_t index) { return index >= 0 && index < Count() ? &m_items[size_t(index)] : nullptr; }
    const Item* Find(int32_t index) const {
        return index >= 0 && index < Count() ? &m_items[size_t(index)] : nullptr;
    }
    // The item in window row k, or null.
    const Item* Row(int32_t k) const { return k >= 0 && k < m_rows && m_first >= 0 ? Find(m_first + k) : nullptr; }
    bool RowOf(int32_t index, int32_t* row) const {
        *row = index - m_first;
        return index >= 0 && m_first >= 0 && *row >= 0 && *row < m_rows;
    }

    // Before the item at `position`, or at the end when there is no such item.
    void Insert(int32_t position, Item item) {
        const int32_t count = Count();
        const int32_t at = position >= 0 && position < count ? position : count;
        m_items.insert(m_items.begin() + at, std::move(item));
        m_selected = IndexAfterInsert(m_selected, at);
        m_first = FirstVisibleAfterInsert(m_first, at, count + 1, m_rows);
    }
    bool Delete(int32_t index) {
        if (!Find(index)) return false;
        m_items.erase(m_items.begin() + index);
        m_selected = IndexAfterDelete(m_selected, index);
        m_first = FirstVisibleAfterDelete(m_first, index, Count(), m_rows);
        return true;
    }
    void Clear() {
        m_items.clear();
        m_selected = m_first = -1;
    }
    void Select(int32_t index) { m_selected = Find(index) ? index : -1; }
    void ScrollTo(int32_t index) { m_first = FirstVisible(index, Count(), m_rows); }
    // Scrolls the least that brings the item into the window; true when it scrolled.
    bool ScrollToShow(int32_t index) {
        const int32_t first = m_first;
        if (index < m_first)
            ScrollTo(index);
        else if (index >= m_first + m_rows)
            ScrollTo(index - m_rows + 1);
        return m_first != first;
    }

    bool GetText(int32_t index, char* text, size_t size) const {
        const Item* item = Find(index);
        if (!item || !text || size == 0) return false;
        const std::string cut = CutText(item->text.c_str(), int32_t(std::min<size_t>(size - 1, INT32_MAX)));
        std::memcpy(text, cut.c_str(), cut.size() + 1);
        return true;
    }
    bool GetData(int32_t index, int32_t* data) const {
        const Item* item = Find(index);
        if (item && data) *data = item->data;
        return item != nullptr;
    }
    bool SetData(int32_t index, int32_t data) {
        Item* item = Find(index);
        if (item) item->data = data;
        return item != nullptr;
    }

private:
    std::deque<Item> m_items;  // a long log drops its oldest items cheaply
    int32_t m_rows = 0;
    int32_t m_selected = -1;
    int32_t m_first = -1;
};

}  // namespace widget

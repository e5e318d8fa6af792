#pragma once
// The map mode's unit marks: for every unit the player's squad knows, a heading symbol
// (friend or foe), a label (the member number for friends, a hostile tag for foes), the
// model's name and a durability bar. Also the map's hit tests (which member, enemy, friend or
// scan target lies under the pointer) and the picture of which members are selected.
#include <cstdint>
#include <vector>

#include "game/interface/ConsoleBatch.h"

class CUnit;
class MapMode;

class CMapModeUnitMarks {
public:
    static constexpr int32_t kSymbolSize = 19;  // the hit box's width and height less one

    struct Mark {
        int32_t x = 0, y = 0;  // the unit on the screen at the last update
        int32_t symbol = -1, label = -1, name = -1, barFrame = -1, bar = -1;
        SpriteRect labelRect{}, nameRect{};  // the pictures when not selected
        bool selected = false;
        CUnit* unit = nullptr;
        bool shown = false;
    };

    explicit CMapModeUnitMarks(MapMode* owner = nullptr) : m_owner(owner) {}
    virtual ~CMapModeUnitMarks() = default;

    // One mark for each unit of the world's list, in list order.
    bool Init(int32_t layout);
    // Places and shows the marks of the living units the squad knows; hides the others.
    bool Update(const int32_t scroll[2], float zoom);
    bool Draw();

    // Switches the unit's label and name to or from their selected pictures and has the
    // console's member status panel frame the member.
    void SetSelected(CUnit* unit, bool selected);
    // Null for a unit without a mark.
    const Mark* FindMark(const CUnit* unit) const;

    // The first shown mark of a living unit (in list order) whose symbol box holds (x, y),
    // edges included, among: units of the player's squad in that member slot; units of
    // another side than the player's; units of the player's side; units the player's unit
    // has not fully scanned. Null when none.
    CUnit* FindMemberAt(int32_t slot, int32_t x, int32_t y) const;
    CUnit* FindEnemyAt(int32_t x, int32_t y) const;
    CUnit* FindFriendAt(int32_t x, int32_t y) const;
    CUnit* FindScanTargetAt(int32_t x, int32_t y) const;

    const std::vector<Mark>& GetMarks() const { return m_marks; }
    int32_t GetShownCount() const { return m_shownCount; }
    const ConsoleBatch& GetBatch() const { return m_batch; }
    // The durability bar's picture for a ratio 0-1.
    static SpriteRect BarRect(float ratio);
    // The model name's picture of a unit kind (the "no entry" picture when the table has none).
    static SpriteRect NameRect(int32_t country, int32_t type, int32_t reg);

private:
    // The player's unit; null without one.
    const CUnit* Player() const;
    bool Hit(const Mark& mark, int32_t x, int32_t y) const;
    CUnit* Find(int32_t x, int32_t y, bool (*wanted)(const CUnit*, const CUnit*, int32_t), int32_t slot) const;

    MapMode* m_owner;
    ConsoleBatch m_batch;
    std::vector<Mark> m_marks;
    int32_t m_shownCount = 0;
};

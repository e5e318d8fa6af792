#pragma once
// The console's order and objective lines: four order lines (the player's orders), three
// primary and three secondary objectives, each with a state and a text.
#include <cstdint>

enum ObjectiveLineState : int32_t {
    kLineEmpty = 0,
    kLineShown = 1,
    kLineHidden = 2,  // objective lines only
    kLineDone = 3,
};

struct ObjectiveLine {
    int32_t State = kLineEmpty;
    char Text[52]{};
};

class CObjectivePanel {
public:
    static constexpr int kOrderLines = 4;
    static constexpr int kObjectiveLines = 3;

    // Each returns false and changes nothing for an index out of range (or a null text).
    bool SetOrderLine(int32_t index, const char* text);
    bool AchieveOrderLine(int32_t index);
    bool ClearOrderLine(int32_t index);
    bool AchievePrimary(int32_t index);
    bool ShowPrimary(int32_t index);
    bool HidePrimary(int32_t index);
    bool AchieveSecondary(int32_t index);
    bool ShowSecondary(int32_t index);
    bool HideSecondary(int32_t index);
    // An objective line's text (cut to the line), shown or hidden.
    bool SetPrimary(int32_t index, const char* text, bool shown);
    bool SetSecondary(int32_t index, const char* text, bool shown);

    // Null out of range.
    const ObjectiveLine* GetOrderLine(int32_t index) const;
    const ObjectiveLine* GetPrimary(int32_t index) const;
    const ObjectiveLine* GetSecondary(int32_t index) const;

private:
    static ObjectiveLine* Line(ObjectiveLine* lines, int count, int32_t index);
    static bool SetState(ObjectiveLine* line, int32_t state);
    static bool SetText(ObjectiveLine* line, const char* text, int32_t state);

    ObjectiveLine m_orders[kOrderLines];
    ObjectiveLine m_primary[kObjectiveLines];
    ObjectiveLine m_secondary[kObjectiveLines];
};

#pragma once
// The console's order and objective lines (lower left): four order lines (the player's
// orders), three primary and three secondary objectives, each with a state, a text, a bullet
// and a done mark.
#include <cstdint>
#include <memory>

#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"

class CTextSurface;
class ConsoleSystem;

enum ObjectiveLineState : int32_t {
    kLineEmpty = 0,   // no text, no marks
    kLineShown = 1,   // text and bullet
    kLineHidden = 2,  // objective lines only: neither text nor marks
    kLineDone = 3,    // text, bullet and done mark
};

struct ObjectiveLine {
    int32_t State = kLineEmpty;
    char Text[52]{};
};

class CObjectivePanel : public CConsolePanel {
public:
    static constexpr int kOrderLines = 4;
    static constexpr int kObjectiveLines = 3;
    static constexpr int kRows = kOrderLines + 2 * kObjectiveLines;

    explicit CObjectivePanel(ConsoleSystem* console = nullptr);
    ~CObjectivePanel() override;

    bool Init(int32_t layout) override;
    void Release() override;
    // Every line empty; the marks stay as they are.
    bool Reset() override;
    // Redraws the texts after a change.
    bool Update() override;
    bool Draw() override;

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
    // An objective line's text (cut to 51 bytes without splitting a character), shown or
    // hidden.
    bool SetPrimary(int32_t index, const char* text, bool shown = true);
    bool SetSecondary(int32_t index, const char* text, bool shown = true);

    // Null out of range.
    const ObjectiveLine* GetOrderLine(int32_t index) const;
    const ObjectiveLine* GetPrimary(int32_t index) const;
    const ObjectiveLine* GetSecondary(int32_t index) const;

    // The marks of row r (order lines 0-3, primary 4-6, secondary 7-9).
    int32_t GetBullet(int32_t row) const { return m_bullets[row]; }
    int32_t GetDoneMark(int32_t row) const { return m_doneMarks[row]; }
    const ConsoleBatch& GetMarks() const { return m_marks; }
    // The texts drawn in the last redraw, by row (empty where nothing is drawn).
    const char* GetDrawnText(int32_t row) const { return row >= 0 && row < kRows ? m_drawn[row] : nullptr; }

private:
    ObjectiveLine* Row(int32_t row);
    // The line of row `first + index`, or null when index is outside 0..count-1.
    int32_t RowOf(int32_t first, int32_t count, int32_t index) const;
    bool SetState(int32_t row, int32_t state);
    bool SetText(int32_t row, const char* text, int32_t state);
    void ShowMarks(int32_t row);

    ConsoleBatch m_textBatch;
    ConsoleBatch m_marks;
    std::unique_ptr<CTextSurface> m_text;
    int32_t m_bullets[kRows];
    int32_t m_doneMarks[kRows];
    bool m_redraw = false;
    ObjectiveLine m_lines[kRows];
    char m_drawn[kRows][52]{};
};

/*
 * Keeps all lines in one table of ten rows, split into three groups. The public methods turn a
 * group and an index into a row with RowOf and pass it to SetText or SetState, where Row rejects
 * the -1 of a bad index. A change of state switches the marks at once through ShowMarks, while the
 * texts wait for the next Update, which redraws them all when m_redraw is set.
 */
#include "game/interface/ObjectivePanel.h"

#include <algorithm>
#include <cstring>

#include "engine/render/TextSurface.h"
#include "game/interface/ConsoleLayout.h"
#include "platform/encoding/Encoding.h"

namespace {

// The groups follow each other without gaps: primary objectives start at row 4, secondary ones at
// row 7.
constexpr int32_t kFirstPrimary = CObjectivePanel::kOrderLines;
constexpr int32_t kFirstSecondary = kFirstPrimary + CObjectivePanel::kObjectiveLines;
constexpr SpriteRect kBulletRect = {0, 162, 11, 173};
constexpr SpriteRect kDoneRect = {11, 162, 21, 173};
constexpr SpriteRect kObjectiveCanvas = {0, 0, 400, 128};
constexpr int32_t kObjectiveRowHeight = 12;

}  // namespace

CObjectivePanel::CObjectivePanel(ConsoleSystem* console) : CConsolePanel(console) {
    // The two arrays have no initial values in the class, so they are set to "no sprite" here for
    // the time before Init.
    std::fill(std::begin(m_bullets), std::end(m_bullets), -1);
    std::fill(std::begin(m_doneMarks), std::end(m_doneMarks), -1);
}

CObjectivePanel::~CObjectivePanel() { Release(); }

bool CObjectivePanel::Init(int32_t layout) {
    const LayoutOffset o = PickLayout(kBottomLeftLayouts, layout);
    if (m_textBatch.Create(m_console, 1, "Keiki14.tga")) {
        m_text = MakeConsoleText(m_textBatch, 21 + o.x, 228 + o.y, kObjectiveCanvas, 12, false);
        // Only cleared here; Reset below sets m_redraw, so the first Update completes the surface.
        if (m_text) m_text->Clear();
    }
    // Two marks for each row, a bullet and a done mark.
    if (m_marks.Create(m_console, 2 * kRows, "Keiki01.tga")) {
        for (int32_t r = 0; r < kRows; ++r) {
            m_bullets[r] = m_marks.Add(kBulletRect, 8 + o.x, 229 + kObjectiveRowHeight * r + o.y, false);
            // The done mark has the bullet's place and is added after it, so it lies over the
            // bullet when both are shown.
            m_doneMarks[r] = m_marks.Add(kDoneRect, 8 + o.x, 229 + kObjectiveRowHeight * r + o.y, false);
        }
    }
    return Reset();
}

void CObjectivePanel::Release() {
    m_text.reset();
    m_textBatch.Release();
    m_marks.Release();
    std::fill(std::begin(m_bullets), std::end(m_bullets), -1);
    std::fill(std::begin(m_doneMarks), std::end(m_doneMarks), -1);
}

bool CObjectivePanel::Reset() {
    std::fill(std::begin(m_lines), std::end(m_lines), ObjectiveLine{});
    m_redraw = true;
    return true;
}

bool CObjectivePanel::Update() {
    if (!m_redraw) return true;
    if (m_text) m_text->Clear();
    for (int32_t r = 0; r < kRows; ++r) {
        const ObjectiveLine& line = m_lines[r];
        // Order rows need no state test, since a cleared one has no text. An objective row must be
        // shown or done; a hidden one keeps its text in m_lines but draws nothing.
        const bool drawn = r < kFirstPrimary || line.State == kLineShown || line.State == kLineDone;
        // For a row that isn't drawn, the one byte copied is the terminator, which makes the
        // record an empty string. Otherwise the whole 52 bytes are copied, so both arrays must
        // keep the same size.
        std::memcpy(m_drawn[r], drawn ? line.Text : "", drawn ? sizeof line.Text : 1);
        if (drawn && line.Text[0] && m_text) m_text->DrawText(1, kObjectiveRowHeight * r, line.Text);
    }
    if (m_text) m_text->Update();
    m_redraw = false;
    return true;
}

bool CObjectivePanel::Draw() {
    m_textBatch.Draw();
    m_marks.Draw();
    return true;
}

ObjectiveLine* CObjectivePanel::Row(int32_t row) { return row >= 0 && row < kRows ? &m_lines[row] : nullptr; }

int32_t CObjectivePanel::RowOf(int32_t first, int32_t count, int32_t index) const {
    // The index is checked against its own group, because the sum alone could land in the next
    // one: primary index 3 would be row 7, the first secondary objective.
    return index >= 0 && index < count ? first + index : -1;
}

// Uses the row unchecked, so callers must have validated it. A done line shows both marks, and any
// state other than shown or done hides both.
void CObjectivePanel::ShowMarks(int32_t row) {
    const int32_t state = m_lines[row].State;
    m_marks.Show(m_bullets[row], state == kLineShown || state == kLineDone);
    m_marks.Show(m_doneMarks[row], state == kLineDone);
    m_redraw = true;
}

bool CObjectivePanel::SetState(int32_t row, int32_t state) {
    ObjectiveLine* line = Row(row);
    if (!line) return false;
    line->State = state;
    ShowMarks(row);
    return true;
}

bool CObjectivePanel::SetText(int32_t row, const char* text, int32_t state) {
    ObjectiveLine* line = Row(row);
    // Both tests come before the first write, so a refused call leaves the old text and state in
    // place.
    if (!line || !text) return false;
    const std::string_view cut = platform::CutAtCharBoundary(text, sizeof(line->Text) - 1);
    std::memset(line->Text, 0, sizeof(line->Text));
    std::memcpy(line->Text, cut.data(), cut.size());
    return SetState(row, state);
}

bool CObjectivePanel::SetOrderLine(int32_t index, const char* text) {
    return SetText(RowOf(0, kOrderLines, index), text, kLineShown);
}

bool CObjectivePanel::AchieveOrderLine(int32_t index) { return SetState(RowOf(0, kOrderLines, index), kLineDone); }

bool CObjectivePanel::ClearOrderLine(int32_t index) {
    const int32_t row = RowOf(0, kOrderLines, index);
    // This method writes to m_lines directly, without the check in Row, so it has to refuse -1
    // itself.
    if (row < 0) return false;
    m_lines[row] = ObjectiveLine{};
    ShowMarks(row);
    return true;
}

bool CObjectivePanel::SetPrimary(int32_t index, const char* text, bool shown) {
    // A text set as hidden is stored in full, so ShowPrimary can bring it up later without the
    // text being passed again.
    return SetText(RowOf(kFirstPrimary, kObjectiveLines, index), text, shown ? kLineShown : kLineHidden);
}

bool CObjectivePanel::AchievePrimary(int32_t index) {
    return SetState(RowOf(kFirstPrimary, kObjectiveLines, index), kLineDone);
}

bool CObjectivePanel::ShowPrimary(int32_t index) {
    // Showing a line that was done makes it open again, and its done mark goes out.
    return SetState(RowOf(kFirstPrimary, kObjectiveLines, index), kLineShown);
}

bool CObjectivePanel::HidePrimary(int32_t index) {
    // Only the state changes. The text stays, but whether the line was done is lost.
    return SetState(RowOf(kFirstPrimary, kObjectiveLines, index), kLineHidden);
}

bool CObjectivePanel::SetSecondary(int32_t index, const char* text, bool shown) {
    // Works as SetPrimary does, on rows 7 to 9.
    return SetText(RowOf(kFirstSecondary, kObjectiveLines, index), text, shown ? kLineShown : kLineHidden);
}

bool CObjectivePanel::AchieveSecondary(int32_t index) {
    return SetState(RowOf(kFirstSecondary, kObjectiveLines, index), kLineDone);
}

bool CObjectivePanel::ShowSecondary(int32_t index) {
    return SetState(RowOf(kFirstSecondary, kObjectiveLines, index), kLineShown);
}

bool CObjectivePanel::HideSecondary(int32_t index) {
    return SetState(RowOf(kFirstSecondary, kObjectiveLines, index), kLineHidden);
}

const ObjectiveLine* CObjectivePanel::GetOrderLine(int32_t index) const {
    // The orders start at row 0, so index and row are the same here.
    return index >= 0 && index < kOrderLines ? &m_lines[index] : nullptr;
}

const ObjectiveLine* CObjectivePanel::GetPrimary(int32_t index) const {
    // The pointer leads into the live table: it shows later changes, and a hidden line can still
    // be read through it.
    return index >= 0 && index < kObjectiveLines ? &m_lines[kFirstPrimary + index] : nullptr;
}

const ObjectiveLine* CObjectivePanel::GetSecondary(int32_t index) const {
    return index >= 0 && index < kObjectiveLines ? &m_lines[kFirstSecondary + index] : nullptr;
}

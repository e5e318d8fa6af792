#include "game/interface/ObjectivePanel.h"

#include <cstring>

#include "platform/encoding/Encoding.h"

ObjectiveLine* CObjectivePanel::Line(ObjectiveLine* lines, int count, int32_t index) {
    return index >= 0 && index < count ? &lines[index] : nullptr;
}

bool CObjectivePanel::SetState(ObjectiveLine* line, int32_t state) {
    if (!line) {
        return false;
    }
    line->State = state;
    return true;
}

bool CObjectivePanel::SetText(ObjectiveLine* line, const char* text, int32_t state) {
    if (!line || !text) {
        return false;
    }
    const std::string_view cut = platform::CutAtCharBoundary(text, sizeof(line->Text) - 1);
    std::memset(line->Text, 0, sizeof(line->Text));
    std::memcpy(line->Text, cut.data(), cut.size());
    line->State = state;
    return true;
}

bool CObjectivePanel::SetOrderLine(int32_t index, const char* text) {
    return SetText(Line(m_orders, kOrderLines, index), text, kLineShown);
}

bool CObjectivePanel::SetPrimary(int32_t index, const char* text, bool shown) {
    return SetText(Line(m_primary, kObjectiveLines, index), text, shown ? kLineShown : kLineHidden);
}

bool CObjectivePanel::SetSecondary(int32_t index, const char* text, bool shown) {
    return SetText(Line(m_secondary, kObjectiveLines, index), text, shown ? kLineShown : kLineHidden);
}

bool CObjectivePanel::AchieveOrderLine(int32_t index) {
    return SetState(Line(m_orders, kOrderLines, index), kLineDone);
}

bool CObjectivePanel::ClearOrderLine(int32_t index) {
    ObjectiveLine* line = Line(m_orders, kOrderLines, index);
    if (!line) {
        return false;
    }
    *line = ObjectiveLine{};
    return true;
}

bool CObjectivePanel::AchievePrimary(int32_t index) {
    return SetState(Line(m_primary, kObjectiveLines, index), kLineDone);
}

bool CObjectivePanel::ShowPrimary(int32_t index) {
    return SetState(Line(m_primary, kObjectiveLines, index), kLineShown);
}

bool CObjectivePanel::HidePrimary(int32_t index) {
    return SetState(Line(m_primary, kObjectiveLines, index), kLineHidden);
}

bool CObjectivePanel::AchieveSecondary(int32_t index) {
    return SetState(Line(m_secondary, kObjectiveLines, index), kLineDone);
}

bool CObjectivePanel::ShowSecondary(int32_t index) {
    return SetState(Line(m_secondary, kObjectiveLines, index), kLineShown);
}

bool CObjectivePanel::HideSecondary(int32_t index) {
    return SetState(Line(m_secondary, kObjectiveLines, index), kLineHidden);
}

const ObjectiveLine* CObjectivePanel::GetOrderLine(int32_t index) const {
    return index >= 0 && index < kOrderLines ? &m_orders[index] : nullptr;
}

const ObjectiveLine* CObjectivePanel::GetPrimary(int32_t index) const {
    return index >= 0 && index < kObjectiveLines ? &m_primary[index] : nullptr;
}

const ObjectiveLine* CObjectivePanel::GetSecondary(int32_t index) const {
    return index >= 0 && index < kObjectiveLines ? &m_secondary[index] : nullptr;
}

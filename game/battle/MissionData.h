#pragma once
// The mission data of a battle: what the squads and controllers read of it.
#include <cstdint>
#include <vector>

enum MissionType : int32_t {
    kMissionSingle = 0,
    kMissionCooperative = 1,
    kMissionVersus = 2,
};

// One radio line of the mission script; chains follow Next (-1 ends).
struct RadioMessage {
    char Text[88]{};
    int32_t Next = -1;
};

class CMissionData {
public:
    int32_t GetMissionType() const { return m_missionType; }
    void SetMissionType(int32_t type) { m_missionType = type; }

    int32_t GetRadioCount() const { return static_cast<int32_t>(m_radio.size()); }
    // Null outside the table.
    const RadioMessage* GetRadioMessage(int32_t index) const {
        return index >= 0 && index < GetRadioCount() ? &m_radio[index] : nullptr;
    }
    void SetRadioMessages(std::vector<RadioMessage> messages) { m_radio = std::move(messages); }

private:
    int32_t m_missionType = kMissionSingle;
    std::vector<RadioMessage> m_radio;
};

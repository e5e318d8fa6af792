#pragma once
// The map mode's sensor ranges, drawn faintly under the marks: for each squad member the full
// radar circle while its radar is on, otherwise the sensor sector ahead of the unit; and for
// every probe the squad carries, once it has been placed, a circle of its detection radius.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/ScreenVertex.h"

class CProveBullet;
class MapMode;

class CMapModeSensorRanges {
public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kVertices = 130;  // the centre and up to 129 rim points
    static constexpr uint32_t kColour = 0x20FFFFFF;
    static constexpr int32_t kProbePlaced = 6;

    struct MemberRow {
        std::vector<ScreenVertex> vertices;  // empty: the slot had no unit at opening
        bool hasRadar = false;
        bool radarOn = false;
        bool sensorWeapon = false;
        bool shown = false;
    };
    struct Probe {
        std::vector<ScreenVertex> vertices;
        const CProveBullet* pool = nullptr;
        int32_t entry = 0;
        float radius = 0.0f;  // the pool's detection radius, drawn as map pixels (times the zoom)
        bool shown = false;
        int32_t x = 0, y = 0;
    };

    explicit CMapModeSensorRanges(MapMode* owner = nullptr) : m_owner(owner) {}
    virtual ~CMapModeSensorRanges() = default;

    bool InitMember(int32_t slot, bool hasRadar);
    bool SetProbeCount(int32_t count);
    // The probe's circle has the pool's detection radius. False for an index outside the list
    // or a null pool.
    bool SetProbe(int32_t index, const CProveBullet* pool, int32_t entry);
    void SetRadarOn(int32_t slot, bool on);
    void SetShown(int32_t slot, bool shown);
    // The member's fan around the centre: a circle of the radius (radar on) or the sector ahead
    // of the heading; the radius in map pixels.
    void UpdateMember(int32_t slot, const int32_t centre[2], bool radarOn, bool sensorWeapon, int32_t yaw, float radius);
    // The circles of the placed probes.
    void UpdateProbes(const int32_t scroll[2], float zoom);
    bool SetZoom(float zoom);
    bool Draw();

    const MemberRow& GetRow(int32_t slot) const { return m_rows[size_t(slot)]; }
    const std::vector<Probe>& GetProbes() const { return m_probes; }
    // The triangles the member's fan draws.
    int32_t FanTriangles(int32_t slot) const;

private:
    MemberRow* Row(int32_t slot) { return slot >= 0 && slot < kSlots ? &m_rows[size_t(slot)] : nullptr; }
    void Rim(std::vector<ScreenVertex>& vertices, int32_t first, int32_t count, int32_t start, int32_t step, float radius);

    MapMode* m_owner;
    float m_zoom = 1.0f;
    std::array<MemberRow, kSlots> m_rows;
    std::vector<Probe> m_probes;
};

#pragma once
// A headless contact run: probe units placed from a small text description on a map, the
// contact update run for a number of frames, then each unit's contacts and flags printed.
//
// Description, one statement a line ('#' starts a comment):
//   frames <n>
//   unit <name> x=<x> z=<z> [y=<clearance>] [yaw=<degrees>] [sensor=<range>] [angle=<degrees>]
//        [radar=<range>] [on] [conceal=<n>] [squad=<n>] [speed=<units per frame>]
//   kill <name> <frame>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CBattleMap;
class CMapData;
class CProbeUnit;
class UnitMgr;

class UnitScene {
public:
    // Any count of frames a run is asked for; it takes what time it takes.
    static constexpr int32_t kMaxFrames = INT32_MAX;

    UnitScene();
    ~UnitScene();

    // Reads the description; false with a message naming the line on the first error.
    bool Parse(const std::string& text, std::string* error);
    // Loads the map folder (a game path such as "Data\Map\Terrain1024") and places the units.
    bool Setup(const char* mapFolder, std::string* error);
    // Runs the frames: kills due, every unit's update, then the contact update.
    void Run();
    void Print(std::FILE* out) const;

    int32_t GetFrames() const { return m_frames; }
    void SetFrames(int32_t frames) { m_frames = frames; }

private:
    struct Placement;
    struct Kill;

    bool ParseUnit(const std::vector<std::string>& words, std::string* error);
    int32_t IndexOf(const std::string& name) const;

    int32_t m_frames = 1;
    std::vector<Placement> m_placements;
    std::vector<Kill> m_kills;
    std::unique_ptr<CMapData> m_data;
    std::unique_ptr<CBattleMap> m_map;
    std::unique_ptr<UnitMgr> m_units;
};

// Battle map costs without a device: loading a 1024-sample map whose cells come from the
// terrain (steep ground blocked, obstacles labelled and outlined), and steering movers around
// its obstacles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/battle/BattleMap.h"
#include "game/battle/MapData.h"
#include "game/battle/SteerRequest.h"
#include "platform/files/GamePath.h"

namespace {

constexpr int kSide = 1024;

// Rolling ground with ridges steep enough to block in places; heights in units.
std::string HeightImage() {
    std::string bytes(size_t(kSide) * kSide * 2, '\0');
    for (int fr = 0; fr < kSide; ++fr) {
        for (int c = 0; c < kSide; ++c) {
            double h = 200.0 + 40.0 * std::sin(c / 6.0) * std::cos(fr / 9.0) + 60.0 * std::sin((c + fr) / 40.0);
            auto s = uint16_t(std::lround(h));
            bytes[(size_t(fr) * kSide + c) * 2] = char(s & 0xFF);
            bytes[(size_t(fr) * kSide + c) * 2 + 1] = char(s >> 8);
        }
    }
    return bytes;
}

class MapFolder {
public:
    MapFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gm-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
        std::filesystem::create_directories(m_path / "Map" / "Landscape");
        std::string image = HeightImage();
        std::ofstream(m_path / "Map" / "Landscape" / "Heightmap.raw", std::ios::binary)
            .write(image.data(), std::streamsize(image.size()));
        platform::SetProgramFolder(m_path);
        data.SetMapFolder("Map");
        data.Environment().HeightScale = 65536.0f;
    }
    ~MapFolder() {
        platform::SetProgramFolder({});
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

    CMapData data;

private:
    std::filesystem::path m_path;
};

MapFolder& Folder() {
    static MapFolder folder;
    return folder;
}

void BM_LoadMapComputingCells(benchmark::State& state) {
    CBattleMap map;
    for (auto _ : state) {
        bool loaded = map.Load(Folder().data, false);
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["obstacles"] = map.GetObstacleCount();
}
BENCHMARK(BM_LoadMapComputingCells)->Unit(benchmark::kMillisecond);

// Movers on a grid of start points, each heading across the map; every call steers one of them.
void BM_SteerAroundObstacles(benchmark::State& state) {
    CBattleMap map;
    if (!map.Load(Folder().data, false)) {
        state.SkipWithError("the map does not load");
        return;
    }
    std::vector<SteerRequest> movers;
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 16; ++j) {
            SteerRequest r;
            r.Position = CVector3(400.0f + 200.0f * float(i), 0.0f, 400.0f + 200.0f * float(j));
            r.Goal = CVector3(4096.0f - r.Position.x, 0.0f, 4096.0f - r.Position.z);
            movers.push_back(r);
        }
    }
    size_t next = 0;
    for (auto _ : state) {
        SteerRequest& r = movers[next];
        next = (next + 1) % movers.size();
        benchmark::DoNotOptimize(map.SteerAroundObstacles(&r));
    }
}
BENCHMARK(BM_SteerAroundObstacles);

}  // namespace

// mkdata: builds the sample Data tree.
//   mkdata OUTDIR [DATADIR]   OUTDIR receives Data/; DATADIR holds the text sources (default:
//                             the repository's data folder)
// Each step is independent; every step runs and the failed ones are named.
#include "apps/mkdata/BattleDataSteps.h"
#include "apps/mkdata/BulletSteps.h"
#include "apps/mkdata/ConsoleImages.h"
#include "apps/mkdata/BuildStep.h"
#include "apps/mkdata/EffectSteps.h"
#include "apps/mkdata/ImageSteps.h"
#include "apps/mkdata/ListSteps.h"
#include "apps/mkdata/LoaderSteps.h"
#include "apps/mkdata/MapModeImages.h"
#include "apps/mkdata/ModelSteps.h"
#include "apps/mkdata/SoundSteps.h"
#include "apps/mkdata/VehicleSteps.h"
#include "apps/mkdata/WeaponSteps.h"
#include "apps/mkdata/WorldSteps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "apps/common/ToolOptions.h"
#include "platform/dialog/MessageBox.h"

namespace fs = std::filesystem;

namespace {

std::vector<BuildStep> AllSteps() {
    std::vector<BuildStep> steps;
    for (const BuildStep& step : ListBuildSteps()) {
        steps.push_back(step);
    }
    for (const BuildStep& step : SoundBuildSteps()) {
        steps.push_back(step);
    }
    for (const BuildStep& step : ImageBuildSteps()) {
        steps.push_back(step);
    }
    for (const BuildStep& step : ConsoleBuildSteps()) {
        steps.push_back(step);
    }
    for (const BuildStep& step : ModelBuildSteps()) {
        steps.push_back(step);
    }
    for (const BuildStep& step : EffectBuildSteps()) {  // after the lists and the generic models
        steps.push_back(step);
    }
    for (const BuildStep& step : WeaponBuildSteps()) {
        steps.push_back(step);
    }
    for (const BuildStep& step : BulletBuildSteps()) {  // after the bullet models
        steps.push_back(step);
    }
    for (const BuildStep& step : VehicleBuildSteps()) {
        steps.push_back(step);
    }
    for (const BuildStep& step : LoaderBuildSteps()) {  // after the unit models: replaces the loaders'
        steps.push_back(step);
    }
    for (const BuildStep& step : WorldBuildSteps()) {
        steps.push_back(step);
    }
    for (const BuildStep& step : BattleDataBuildSteps()) {
        steps.push_back(step);
    }
    for (const BuildStep& step : MapModeBuildSteps()) {  // after every map's height image
        steps.push_back(step);
    }
    return steps;
}

// The text sources are checked before anything is written.
bool CheckSource(const fs::path& source) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        std::fprintf(stderr, "mkdata: the source folder %s %s\n", source.c_str(),
                     fs::exists(source, ec) ? "is not a folder" : "does not exist");
        return false;
    }
    const std::vector<fs::path> missing = MissingListSources(source);
    for (const fs::path& file : missing) std::fprintf(stderr, "mkdata: the source folder lacks %s\n", file.c_str());
    return missing.empty();
}

// Whether files can be made in the folder: a probe file is made and removed at once.
bool CanWriteIn(const fs::path& folder) {
    const fs::path probe = folder / ".mkdata-write-check";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "mkdata: cannot write in %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    std::fclose(file);
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

// The output folder is made, and it and an existing Data in it are writable, before any step.
// given: the output folder as the user named it.
bool PrepareOutput(const fs::path& out, const fs::path& given) {
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "mkdata: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return false;
    }
    if (!CanWriteIn(out)) return false;
    const fs::path data = out / "Data";
    if (fs::is_directory(data, ec)) return CanWriteIn(data);
    if (fs::exists(fs::symlink_status(data, ec))) {
        std::fprintf(stderr, "mkdata: %s is a file, not a folder for the data\n", (given / "Data").c_str());
        return false;
    }
    return true;
}

}  // namespace

constexpr const char* kUsage =
    "usage: mkdata OUTDIR [DATADIR]\n"
    "  builds the sample game's Data tree in OUTDIR from the text sources in DATADIR\n"
    "  (default: the repository's data folder)\n";

int main(int argc, char** argv) {
    // The loaders' error boxes are said on standard error alone.
    platform::SendMessageBoxesToStandardError();
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage)) return *end;
    if (argc < 2 || argc > 3) {
        const std::string problem = argc < 2 ? "no OUTDIR given" : std::string("unexpected argument ") + argv[3];
        std::fprintf(stderr, "mkdata: %s\n", problem.c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code ec;
    BuildContext context{argc == 3 ? fs::path(argv[2]) : fs::path(GM_SAMPLE_DATA_DIR), fs::absolute(argv[1], ec)};
    if (!CheckSource(context.source) || !PrepareOutput(context.out, argv[1])) return 1;
    int failed = 0;
    for (const BuildStep& step : AllSteps()) {
        const bool ok = step.run(context);
        std::printf("%-20s %s\n", step.name, ok ? "ok" : "FAILED");
        failed += ok ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}

// mkdata: builds the sample Data tree.
//   mkdata OUTDIR [DATADIR]   OUTDIR receives Data/; DATADIR holds the text sources (default:
//                             the repository's data folder)
// The steps run in order in a staging folder; the first that fails ends the build, and the
// output is left as it was.
#include "apps/common/ReportOutput.h"
#include "apps/mkdata/BattleDataSteps.h"
#include "apps/mkdata/BulletSteps.h"
#include "apps/mkdata/ConsoleImages.h"
#include "apps/mkdata/DataPlace.h"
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
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "apps/common/ShownText.h"
#include "apps/common/ToolOptions.h"
#include "platform/dialog/MessageBox.h"
#include "platform/encoding/Encoding.h"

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
        const bool exists = fs::exists(source, ec);
        std::fprintf(stderr, "mkdata: the source folder %s %s\n", ShownText(source.native()).c_str(),
                     ec == std::errc::filename_too_long ? "cannot be used: the name is too long"
                     : exists                            ? "is not a folder"
                                                         : "does not exist");
        return false;
    }
    const std::vector<fs::path> missing = MissingListSources(source);
    if (missing.empty()) return true;
    // One line: the first few lists it lacks, and how many more.
    constexpr size_t kNamed = 3;
    std::string named;
    for (size_t i = 0; i < missing.size() && i < kNamed; ++i) named += (i > 0 ? ", " : "") + missing[i].string();
    if (missing.size() > kNamed) named += " and " + std::to_string(missing.size() - kNamed) + " more lists";
    std::fprintf(stderr, "mkdata: the source folder lacks %s\n", platform::PrintableText(named).c_str());
    return false;
}

// Whether files can be made in the folder: a probe file is made and removed at once.
bool CanWriteIn(const fs::path& folder) {
    const fs::path probe = folder / ".mkdata-write-check";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "mkdata: cannot write in %s: %s\n", platform::PrintableText(folder.native()).c_str(),
                     std::strerror(errno));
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
        std::fprintf(stderr, "mkdata: cannot create %s: %s\n", platform::PrintableText(out.native()).c_str(),
                     ec.message().c_str());
        return false;
    }
    if (!CanWriteIn(out)) return false;
    const fs::path data = out / "Data";
    if (fs::is_directory(data, ec)) return CanWriteIn(data);
    if (fs::exists(fs::symlink_status(data, ec))) {
        std::fprintf(stderr, "mkdata: %s is a file, not a folder for the data\n",
                     platform::PrintableText((given / "Data").native()).c_str());
        return false;
    }
    return true;
}

}  // namespace

// The Data tree is built in a folder of its own beside the output's Data, and moved into place
// only when every step has made its part: a failed build leaves the output as it was.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& out) {
        std::string pattern = (out / ".mkdata-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~StagingFolder() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Why a step may have failed: the output's file system has no room left.
std::string FullNote(const fs::path& out) {
    std::error_code ec;
    const fs::space_info space = fs::space(out, ec);
    return !ec && space.available < (64u << 10) ? " (the file system is full)" : "";
}

// Runs every step in a staging folder; one line for each step when all are made, else one
// line naming the first that failed (the later ones are not run: nothing of the build is kept).
bool BuildData(const fs::path& source, const fs::path& out, const fs::path& given) {
    const StagingFolder staging(out);
    if (staging.Path().empty()) {
        std::fprintf(stderr, "mkdata: cannot write in %s: %s\n", platform::PrintableText(out.native()).c_str(),
                     std::strerror(errno));
        return false;
    }
    const BuildContext context{source, staging.Path()};
    std::string lines;
    for (const BuildStep& step : AllSteps()) {
        if (!step.run(context)) {
            std::fprintf(stderr, "mkdata: the step \"%s\" failed%s; %s is left as it was\n", step.name,
                         FullNote(out).c_str(), platform::PrintableText((given / "Data").string()).c_str());
            return false;
        }
        char line[64];
        std::snprintf(line, sizeof line, "%-20s ok\n", step.name);
        lines += line;
    }
    if (!PutDataInPlace(staging.Path(), out / "Data", given)) return false;
    std::fputs(lines.c_str(), stdout);
    return true;
}

constexpr const char* kUsage =
    "usage: mkdata OUTDIR [DATADIR]\n"
    "  builds the sample game's Data tree in OUTDIR from the text sources in DATADIR\n"
    "  (default: the repository's data folder)\n";

int main(int argc, char** argv) {
    FailOnLostReport("mkdata");
    // The loaders' error boxes are said on standard error alone.
    platform::SendMessageBoxesToStandardError();
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage)) return *end;
    if (argc < 2 || argc > 3) {
        const std::string problem =
            argc < 2 ? "no OUTDIR given" : "unexpected argument " + platform::PrintableText(argv[3]);
        std::fprintf(stderr, "mkdata: %s\n", problem.c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code ec;
    const fs::path source = argc == 3 ? fs::path(argv[2]) : fs::path(GM_SAMPLE_DATA_DIR);
    const fs::path out = fs::absolute(argv[1], ec);
    if (!CheckSource(source)) return 1;
    const bool outExisted = fs::exists(out, ec);
    if (PrepareOutput(out, argv[1]) && BuildData(source, out, argv[1])) return 0;
    // An output folder this run made goes again (only when it is empty).
    if (!outExisted) fs::remove(out, ec);
    return 1;
}

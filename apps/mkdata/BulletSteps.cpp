/*
 * Writes an eight-byte .PRM file beside every .yxf model found in the output's Data/Bullet folder.
 * The models are found by listing that folder, so one written later gets no parameters.
 */
#include "apps/mkdata/BulletSteps.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace {

void PutInt(std::string& bytes, int32_t value) {
    // Unsigned shifts avoid sign trouble: 2 becomes 02 00 00 00, and -1 becomes four FF bytes.
    const auto u = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char((u >> shift) & 0xFF));
}

// A "PRM" file beside every model of the bullet folder.
bool WriteBulletParams(const BuildContext& context) {
    const fs::path folder = context.out / "Data" / "Bullet";
    std::error_code error;
    bool ok = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".yxf") continue;
        fs::path param = entry.path();
        param.replace_extension(".PRM");
        if (!platform::WriteFileReplacing(param, BulletParamFile(kSampleTrailFrame))) {
            std::fprintf(stderr, "mkdata: cannot write %s\n", param.c_str());
            ok = false;
        }
    }
    // A folder that cannot be opened is reported here and fails the step, whereas a failed write
    // only clears ok and the loop goes on.
    if (error) {
        std::fprintf(stderr, "mkdata: cannot list %s\n", folder.c_str());
        return false;
    }
    return ok;
}

}  // namespace

std::string BulletParamFile(int32_t trailFrame) {
    std::string bytes;
    PutInt(bytes, 1);
    PutInt(bytes, trailFrame);
    return bytes;
}

std::vector<BuildStep> BulletBuildSteps() { return {{"bullet parameter files", WriteBulletParams}}; }

#include "apps/mkdata/SoundSteps.h"

#include "apps/mkdata/ModelSteps.h"
#include "game/data/BgmData.h"
#include "game/data/SoundData.h"
#include "platform/audio/AudioEncoder.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kMusicRate = 44100;
constexpr double kEffectSeconds = 0.25;
constexpr double kMusicSeconds = 4.0;

// The frequency of the semitone `step` above 220 Hz.
double Note(int step) {
    return 220.0 * std::pow(2.0, step / 12.0);
}

int16_t Sample(double value) {
    return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

// A short decaying tone with a touch of its octave, mono.
std::vector<int16_t> EffectTone(int step, int rate) {
    const int frames = static_cast<int>(kEffectSeconds * rate);
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    const double hz = Note(step);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::exp(-6.0 * t) * std::min(1.0, t * 200.0);
        pcm[static_cast<size_t>(i)] = Sample(0.5 * envelope * (std::sin(2 * std::numbers::pi * hz * t) + 0.3 * std::sin(4 * std::numbers::pi * hz * t)));
    }
    return pcm;
}

// The dry-fire click: two sharp metallic ticks, 60 ms.
std::vector<int16_t> ClickSound(int rate) {
    std::vector<int16_t> pcm(static_cast<size_t>(0.06 * rate));
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate, late = t - 0.018;
        double tick = std::exp(-250.0 * t) * std::sin(2 * std::numbers::pi * 3100.0 * t);
        if (late >= 0.0) tick += 0.6 * std::exp(-300.0 * late) * std::sin(2 * std::numbers::pi * 2300.0 * late);
        pcm[i] = Sample(0.7 * tick);
    }
    return pcm;
}

// A bullet passing by: a whistle that falls in pitch as it swells and fades, 0.3 s; the
// variant shifts its pitch.
std::vector<int16_t> WhizSound(int variant, int rate) {
    std::vector<int16_t> pcm(static_cast<size_t>(0.3 * rate));
    const double top = 2600.0 * (1.0 + 0.07 * variant), bottom = top * 0.4;
    double phase = 0.0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double s = static_cast<double>(i) / static_cast<double>(pcm.size());
        phase += 2 * std::numbers::pi * (top + (bottom - top) * s) / rate;
        pcm[i] = Sample(0.5 * std::sin(std::numbers::pi * s) * std::sin(std::numbers::pi * s) * std::sin(phase));
    }
    return pcm;
}

// The sound for a list's file: the click and the whizzes by their names, a tone for the rest.
std::vector<int16_t> EffectSound(const std::string& name, int step, int rate) {
    if (name == "DryFire.wav") return ClickSound(rate);
    if (name.size() == 9 && name.compare(0, 4, "Whiz") == 0 && name[4] >= '1' && name[4] <= '9')
        return WhizSound(name[4] - '1', rate);
    return EffectTone(step % 36, rate);
}

// Four seconds of a major triad played as an arpeggio over a held root, stereo; it loops
// without a click because every note fades in and out within its beat.
std::vector<int16_t> MusicPiece(int step) {
    const int frames = static_cast<int>(kMusicSeconds * kMusicRate);
    const int beat = kMusicRate / 4;
    const int chord[] = {0, 4, 7, 12};
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kMusicRate;
        const double inBeat = static_cast<double>(i % beat) / beat;
        const double hz = Note(step + chord[(i / beat) % 4]);
        const double melody = std::sin(std::numbers::pi * inBeat) * std::sin(2 * std::numbers::pi * hz * t);
        const double root = std::sin(2 * std::numbers::pi * Note(step - 12) * t);
        pcm[static_cast<size_t>(i) * 2] = Sample(0.3 * melody + 0.15 * root);
        pcm[static_cast<size_t>(i) * 2 + 1] = Sample(0.2 * melody + 0.2 * root);
    }
    return pcm;
}

// The list's file name as a single UTF-8 path component; empty for "なし" and for names that
// would leave their folder.
std::string SafeFileName(const char* cp932) {
    if (std::strcmp(cp932, SJIS("なし")) == 0) {
        return {};
    }
    const std::string name = platform::Cp932ToUtf8(cp932);
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos) {
        return {};
    }
    return name;
}

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && platform::EqualsIgnoreCaseCp932(std::string_view(text).substr(text.size() - n), suffix);
}

// Writes the sound as WAV, or as Ogg Vorbis when the name asks for it.
bool WriteSound(const fs::path& file, const std::vector<int16_t>& pcm, int rate, int channels) {
    std::string bytes;
    if (EndsWith(file.filename().string(), ".ogg")) {
        if (!EncodeOggVorbis(pcm, rate, channels, bytes)) {
            std::fprintf(stderr, "mkdata: cannot encode %s\n", file.c_str());
            return false;
        }
    } else {
        bytes = EncodeWav(pcm, rate, channels);
    }
    return WriteSampleFile(file, bytes);
}

bool BuildEffects(const BuildContext& context) {
    platform::SetProgramFolder(context.out);
    CSoundData list;
    if (!list.Load(SJIS("Data\\SOUND\\効果音リスト.dat"))) {
        return false;
    }
    const fs::path folder = context.out / "Data" / "SOUND";
    bool ok = true;
    int step = 0;
    for (int section = 0; section < CSoundData::kSectionCount; ++section) {
        for (const SoundRecord& record : list.GetSection(section)) {
            const std::string name = SafeFileName(record.FileName);
            ++step;
            if (name.empty()) {
                continue;
            }
            ok = WriteSound(folder / "44K" / name, EffectSound(name, step, 44100), 44100, 1) && ok;
            ok = WriteSound(folder / "22K" / name, EffectSound(name, step, 22050), 22050, 1) && ok;
        }
    }
    return ok;
}

bool BuildMusic(const BuildContext& context) {
    platform::SetProgramFolder(context.out);
    CBgmData list;
    if (!list.Load(SJIS("Data\\BGM\\ＢＧＭリスト.dat"))) {
        return false;
    }
    bool ok = true;
    int step = 0;
    std::set<std::string> written;  // the briefings' tracks share a few pieces
    for (int section = 0; section < CBgmData::kSectionCount; ++section) {
        for (const BgmRecord& record : list.GetSection(section)) {
            const std::string name = SafeFileName(record.FileName);
            step += 5;
            if (!name.empty() && written.insert(name).second) {
                ok = WriteSound(context.out / "Data" / "BGM" / name, MusicPiece(step % 12), kMusicRate, 2) && ok;
            }
        }
    }
    return ok;
}

}  // namespace

std::vector<BuildStep> SoundBuildSteps() {
    return {
        {"sound samples", &BuildEffects},
        {"music", &BuildMusic},
    };
}

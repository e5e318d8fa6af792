/*
 * Picks a font file for a face name through fontconfig. FindFontFile maps Windows face names to
 * other families, asks Match for exactly that family with Japanese characters, and otherwise takes
 * the nearest font to the default of the wanted pitch. Match remembers its answers for the life of
 * the process, under a mutex that covers its fontconfig calls as well.
 */
#include "platform/text/FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

namespace text {

namespace {

constexpr const char* kProportional = "IPAPGothic";
constexpr const char* kFixed = "IPAGothic";

struct Alias {
    const char* face;
    const char* family;
};

// Windows Japanese faces, by their Japanese and English names.
constexpr Alias kAliases[] = {
    {"ＭＳ Ｐゴシック", kProportional}, {"MS PGothic", kProportional}, {"ＭＳ ＵＩ Gothic", kProportional},
    {"MS UI Gothic", kProportional},     {"ＭＳ ゴシック", kFixed},         {"MS Gothic", kFixed},
};

// A font may carry several family names, for instance in different languages, so each is compared
// until the index runs out.
bool SameFamily(FcPattern* font, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
    return false;
}

// One hiragana letter and one kanji stand for Japanese coverage as a whole.
bool HasJapanese(FcPattern* font) {
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && chars &&
           FcCharSetHasChar(chars, 0x3042) && FcCharSetHasChar(chars, 0x6F22);
}

// The font of that family; with strict, only that family itself and only with Japanese.
std::optional<FontFile> Match(const std::string& family, bool strict) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, bool>, std::optional<FontFile>> known;
    std::lock_guard<std::mutex> lock(mutex);
    // strict belongs to the key, since one family can fail the strict test and still give a loose
    // match.
    auto key = std::make_pair(family, strict);
    if (auto found = known.find(key); found != known.end()) return found->second;
    static const bool ready = [] {
        std::atexit(FcFini);  // fontconfig's configuration and caches go with the program
        return FcConfigGetCurrent() != nullptr;
    }();
    if (!ready) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // fontconfig returns its nearest font even when the family is not installed, which is why
    // strict checks the result again below.
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!font) return std::nullopt;
    std::optional<FontFile> found;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && (!strict || (SameFamily(font, family) && HasJapanese(font)))) {
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetString(font, FC_FAMILY, 0, &name);
        // file and name point into font's memory, so this must come before font is destroyed.
        found = FontFile{reinterpret_cast<const char*>(file), index, name ? reinterpret_cast<const char*>(name) : ""};
    }
    FcPatternDestroy(font);
    // A refused match is remembered too; the early returns above store nothing.
    known[key] = found;
    return found;
}

}  // namespace

std::string MapFaceName(const std::string& faceName, bool fixedPitch) {
    // Fixed pitch overrides the name: even "MS PGothic" gives kFixed then.
    if (fixedPitch) return kFixed;
    for (const Alias& alias : kAliases)
        if (faceName == alias.face) return alias.family;
    return faceName.empty() ? kProportional : faceName;
}

std::optional<FontFile> FindFontFile(const std::string& faceName, bool fixedPitch) {
    std::string family = MapFaceName(faceName, fixedPitch);
    if (auto found = Match(family, true)) return found;
    return Match(fixedPitch ? kFixed : kProportional, false);
}

}  // namespace text

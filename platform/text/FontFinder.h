#pragma once
// Finds the font file for a GDI face name through fontconfig. The Japanese Windows faces
// map to the IPA Gothic fonts: proportional ("ＭＳ Ｐゴシック") to IPAPGothic, fixed ("ＭＳ ゴシック")
// and every fixed-pitch request to IPAGothic. Other names are asked of fontconfig; a name
// it does not have, or a font without Japanese characters, gives way to IPAPGothic.
#include <optional>
#include <string>

namespace text {

struct FontFile {
    std::string path;
    int index = 0;
    std::string family;
};

// faceName is UTF-8.
std::optional<FontFile> FindFontFile(const std::string& faceName, bool fixedPitch);

// The fontconfig family the face name maps to before matching ("IPAPGothic", ...).
std::string MapFaceName(const std::string& faceName, bool fixedPitch);

}  // namespace text

#pragma once
// The country headers shared by the unit, weapon and AI lists, and the two-level sections of
// the unit and weapon lists (each country's header, then its type headers).
#include <string>

class CListTextReader;

constexpr int kCountries = 3;
inline constexpr const char* kCountryHeaders[kCountries] = {"＜オムニ軍＞", "＜サイフェルト軍＞", "＜未所属＞"};

// Finds the headers of section (country * typeCount + type). A type header is searched for only
// after its country's header; a missing country leaves the cursor at the end, so its types and
// every later section are missing too.
bool SkipCountryTypeHeader(CListTextReader& in, int section, int typeCount, const char* const* typeHeaders);

// The country and type header words of a section.
std::string CountryTypeLabel(int section, int typeCount, const char* const* typeHeaders);

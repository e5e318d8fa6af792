/*
 * Splits a flat section number into country and type. With three types, section 4 is country 1,
 * type 1.
 */
#include "game/data/CountryHeaders.h"

#include "game/data/ListTextReader.h"

bool SkipCountryTypeHeader(CListTextReader& in, int section, int typeCount, const char* const* typeHeaders) {
    const int type = section % typeCount;
    // The country header is looked for only at its first type, so sections must be asked for in
    // ascending order with the same reader.
    if (type == 0 && !in.Header(kCountryHeaders[section / typeCount])) {
        return false;
    }
    return in.Header(typeHeaders[type]);
}

std::string CountryTypeLabel(int section, int typeCount, const char* const* typeHeaders) {
    return std::string(kCountryHeaders[section / typeCount]) + typeHeaders[section % typeCount];
}

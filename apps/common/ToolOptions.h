#pragma once
// The options every program of apps/ answers alike, before it reads or writes anything:
// --help (or -h) prints its usage on standard output and ends with status 0; an option it does
// not know prints "NAME: unknown option OPTION" (NAME the program's file name, as every other
// message of the program begins) and the usage on standard error and ends with status 2.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "apps/common/ShownText.h"

struct ToolOption {
    const char* name;
    bool takesValue;  // the next argument is its value, whatever it looks like
};

// Nothing when the program goes on; otherwise the status to end with. Every argument that
// starts with '-' (except "-" alone) is an option; with numbersAreValues, a negative number is
// not, and is left to the program's own check of the number it takes.
inline std::optional<int> CheckToolOptions(int argc, char** argv, const char* usage,
                                           std::initializer_list<ToolOption> known = {},
                                           bool numbersAreValues = false) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg[0] != '-' || arg[1] == '\0' || (numbersAreValues && arg[1] >= '0' && arg[1] <= '9')) continue;
        const ToolOption* option = nullptr;
        for (const ToolOption& candidate : known) {
            if (std::strcmp(candidate.name, arg) == 0) option = &candidate;
        }
        if (option == nullptr) {
            const char* slash = std::strrchr(argv[0], '/');
            std::fprintf(stderr, "%s: unknown option %s\n", slash != nullptr ? slash + 1 : argv[0],
                         ShownText(arg).c_str());
            std::fputs(usage, stderr);
            return 2;
        }
        if (option->takesValue) ++i;
    }
    return std::nullopt;
}

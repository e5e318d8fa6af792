#pragma once
// One independent step of building the sample Data tree.
#include <filesystem>
#include <vector>

struct BuildContext {
    std::filesystem::path source;  // the repository's data folder (text sources, UTF-8)
    std::filesystem::path out;     // the folder that receives Data/ (the program folder)
};

struct BuildStep {
    const char* name;
    bool (*run)(const BuildContext& context);
};

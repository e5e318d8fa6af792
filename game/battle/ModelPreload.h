#pragma once
// The battle world's unit-model preload: per country and unit type, one preloaded model and
// one use counter per unit-list record.
#include <cstddef>
#include <cstdint>
#include <vector>

class CModel;

struct ModelPreload {
    static constexpr int32_t kCountries = 3;
    static constexpr int32_t kTypes = 25;

    std::vector<CModel*> models[kCountries][kTypes];
    std::vector<int32_t> uses[kCountries][kTypes];

    bool Holds(int32_t country, int32_t type, int32_t reg) const {
        return country >= 0 && country < kCountries && type >= 0 && type < kTypes && reg >= 0 &&
               size_t(reg) < models[country][type].size();
    }
};

#pragma once
// Render and stage-0 states set on the device for a while and set back as they were: the
// context's caches, which these calls pass by, hold true again afterwards.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gfx/Device.h"

class StatesForAWhile {
public:
    explicit StatesForAWhile(gfx::Device* device) : m_device(device) {}
    ~StatesForAWhile() {
        for (auto [state, value] : m_render) m_device->SetRenderState(state, value);
        for (auto [type, value] : m_stage) m_device->SetTextureStageState(0, type, value);
    }
    StatesForAWhile(const StatesForAWhile&) = delete;
    StatesForAWhile& operator=(const StatesForAWhile&) = delete;

    void Render(uint32_t state, uint32_t value) {
        uint32_t old = 0;
        m_device->GetRenderState(state, &old);
        m_render.emplace_back(state, old);
        m_device->SetRenderState(state, value);
    }
    void Stage(uint32_t type, uint32_t value) {
        uint32_t old = 0;
        m_device->GetTextureStageState(0, type, &old);
        m_stage.emplace_back(type, old);
        m_device->SetTextureStageState(0, type, value);
    }

private:
    gfx::Device* m_device;
    std::vector<std::pair<uint32_t, uint32_t>> m_render, m_stage;
};

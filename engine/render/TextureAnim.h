#pragma once
// Turns a time into a texture-coordinate offset: a flip-book over a grid of cells (type 1)
// or a steady scroll (type 2). The parameter block is kept word for word as the model file
// stores it.
#include <cstdint>
#include <vector>

#include "engine/core/RefObject.h"

class CTextureAnim : public CRefObject {
public:
    static constexpr uint32_t kNone = 0;
    static constexpr uint32_t kFlipBook = 1;
    static constexpr uint32_t kScroll = 2;

    explicit CTextureAnim(uint32_t type);
    ~CTextureAnim() override;

    uint32_t GetType() const { return m_type; }
    // 44 bytes for a flip-book, 32 for a scroll, none otherwise.
    uint32_t GetParameterSize() const { return uint32_t(m_parameters.size() * 4); }
    uint32_t* GetParameters() { return m_parameters.data(); }
    const uint32_t* GetParameters() const { return m_parameters.data(); }
    uint32_t GetLastTime() const { return m_lastTime; }
    // uv receives (u, v); an unknown type leaves it unchanged.
    void Evaluate(uint32_t time, float* uv);

private:
    float Float(int word) const;

    uint32_t m_type;
    std::vector<uint32_t> m_parameters;
    uint32_t m_lastTime = 0;
};

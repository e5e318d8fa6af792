#pragma once
// A texture as stage 0's sampler states show it drawn texel for texel on the screen, kept in a
// render target of the texture's size. Sprites drawn texel for texel from the copy with point
// sampling show the pixels the filtered texture shows, for a fraction of the work: a software
// renderer's anisotropic filter samples a whole footprint per pixel even at one texel a pixel.
// The copy is made again when the texture's pixels or the sampler states change.
#include <array>
#include <cstdint>

class CTexture;
class CY3DVisualContext;

class CFilteredCopy {
public:
    explicit CFilteredCopy(CY3DVisualContext* context) : m_context(context) {}
    ~CFilteredCopy();
    CFilteredCopy(const CFilteredCopy&) = delete;
    CFilteredCopy& operator=(const CFilteredCopy&) = delete;

    // The copy of source under the current sampler states, made now when it is missing or out
    // of date; null when none can be made (then the source is drawn as it is). The caller
    // keeps the source alive and passes the same one every time.
    CTexture* Refresh(CTexture* source);

private:
    // The values of the sampler states the copy depends on.
    using SamplerKey = std::array<uint32_t, 9>;

    bool Make(CTexture* source);
    SamplerKey CurrentSamplers() const;

    CY3DVisualContext* m_context;
    CTexture* m_copy = nullptr;
    bool m_made = false;
    bool m_failed = false;  // no render target could be made: not tried again
    uint32_t m_revision = 0;
    SamplerKey m_samplers{};
};

// Stage 0 samples texel for texel (point filters, no mip levels) while this lives; the filters
// before are set back after.
class PointSampling {
public:
    explicit PointSampling(CY3DVisualContext* context);
    ~PointSampling();
    PointSampling(const PointSampling&) = delete;
    PointSampling& operator=(const PointSampling&) = delete;

private:
    CY3DVisualContext* m_context;
    std::array<uint32_t, 3> m_filters{};
};

#pragma once
// A projectile's trail: the model is a chain of segment meshes in world space. Each segment
// plays an 8-cell strip over 32 frames and is then moved to where the followed frame is now;
// the segments start one frame apart, so one of them is renewed every frame. Told to finish,
// the trail lets every segment complete its strip, hides it, and then goes idle.
#include <vector>

#include "game/weapons/Effect.h"

class CBulletMoveEffect : public CEffect {
public:
    static constexpr int32_t kPhaseFrames = 32;

    explicit CBulletMoveEffect(CY3DVisualContext* context = nullptr) : CEffect(kEffectTrail, context) {}

    // Counts the segments and gives each its texture-offset table and phase.
    bool Prepare() override;
    // Lays the segments out behind the frame, 0.5 apart, all visible.
    void StartAttached(CFrame* frame) override;
    void Update() override;
    void Draw() override;
    size_t GetInstanceBytes() const override {
        return CEffect::GetInstanceBytes() + sizeof(*this) - sizeof(CEffect) + m_phases.capacity() * sizeof(int32_t);
    }

    int32_t GetSegmentCount() const { return int32_t(m_phases.size()); }
    int32_t GetPhase(int32_t segment) const { return m_phases[size_t(segment)]; }

private:
    bool AllSegmentsDone() const;
    void StepSegment(CFrame* segment, int32_t& phase);

    std::vector<int32_t> m_phases;
};

#pragma once
// Muzzle flash, started on the muzzle frame it follows. The record's place in its section
// picks the program: 0 a single flash of ten frames, 1 a continuous flash that cycles every
// 18 frames until its owner stops it; any other place only follows the frame and never shows.
#include "game/weapons/Effect.h"

class CMFlushEffect : public CEffect {
public:
    static constexpr int32_t kSingleFrames = 10;
    static constexpr int32_t kCycleFrames = 18;

    explicit CMFlushEffect(CY3DVisualContext* context = nullptr) : CEffect(kEffectMuzzleFlash, context) {}

    // The first mesh frame is the animated one.
    bool Prepare() override;
    void Update() override;
    void Draw() override;

private:
    void UpdateSingle();
    void UpdateContinuous();
    void ShowCell(float v);
    CFrame* FirstMeshFrame() const;
};

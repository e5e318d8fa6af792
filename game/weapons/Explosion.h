#pragma once
// Effects that play once through a square texture atlas at a fixed pace and then go idle:
// the impact flash and the explosion.
#include "game/weapons/Effect.h"

// The shape of an atlas run: frames in all, frames per cell, cells per row, cell size.
struct AtlasRun {
    int32_t Frames;
    int32_t FramesPerCell;
    int32_t Columns;
    float CellSize;
};

class CAtlasEffect : public CEffect {
public:
    CAtlasEffect(int32_t kind, CY3DVisualContext* context, const AtlasRun& run) : CEffect(kind, context), m_run(run) {}

    // Every mesh frame gets its texture-offset table.
    bool Prepare() override;
    void StartAt(const CVector3& position) override;
    void StartAttached(CFrame* frame) override;
    void Update() override;
    void Draw() override;

    int32_t GetLastCell() const { return m_lastCell; }
    const AtlasRun& GetRun() const { return m_run; }

private:
    void ShowCell(int32_t cell);

    AtlasRun m_run;
    // The cell last written to the meshes. A restart resets it to 0 without writing cell 0,
    // so the meshes keep the previous run's offsets until the first cell change.
    int32_t m_lastCell = 0;
};

// Impact flash: 64 frames, 3 a cell, a 4 x 4 atlas. It runs on to cell 21, beyond the grid;
// the texture wraps there.
class CBulletHit : public CAtlasEffect {
public:
    static constexpr AtlasRun kRun{64, 3, 4, 0.25f};
    explicit CBulletHit(CY3DVisualContext* context = nullptr) : CAtlasEffect(kEffectImpact, context, kRun) {}
};

// Explosion: 128 frames, 2 a cell, an 8 x 8 atlas.
class CExplosion : public CAtlasEffect {
public:
    static constexpr AtlasRun kRun{128, 2, 8, 0.125f};
    explicit CExplosion(CY3DVisualContext* context = nullptr) : CAtlasEffect(kEffectExplosion, context, kRun) {}
};

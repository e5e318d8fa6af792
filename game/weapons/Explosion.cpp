/*
 * Steps a model's meshes through the cells of a texture atlas for a set number of frames, then
 * goes idle. Update places the model, derives the cell from the frame counter and writes the
 * texture offsets when the cell changes. Columns and FramesPerCell are divisors and must not be
 * zero.
 */
#include "game/weapons/Explosion.h"

#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/weapons/EffectDraw.h"

bool CAtlasEffect::Prepare() {
    ForEachMeshFrame(m_model, [](CFrame* frame) { frame->AllocTextureOffsets(); });
    return true;
}

void CAtlasEffect::StartAt(const CVector3& position) {
    CEffect::StartAt(position);
    m_lastCell = 0;
}

void CAtlasEffect::StartAttached(CFrame* frame) {
    CEffect::StartAttached(frame);
    m_lastCell = 0;
}

void CAtlasEffect::Update() {
    if (m_state != kEffectRunning) {
        return;
    }
    Place();
    if (m_counter >= m_run.Frames) {
        Stop(false);
        return;
    }
    const int32_t cell = m_counter / m_run.FramesPerCell;
    const bool changed = cell != m_lastCell;
    m_lastCell = cell;
    ++m_counter;
    if (changed) {
        ShowCell(cell);
    }
    Animate();
}

void CAtlasEffect::ShowCell(int32_t cell) {
    // Cells run along a row, then on to the next: with 4 columns and a cell size of 0.25, cell 6
    // gives u 0.5 and v 0.25.
    const float u = float(cell % m_run.Columns) * m_run.CellSize;
    const float v = float(cell / m_run.Columns) * m_run.CellSize;
    ForEachMeshFrame(m_model, [&](CFrame* frame) { frame->SetTextureOffset(0, u, v); });
}

void CAtlasEffect::Draw() {
    // The last counted Update brings m_counter to Frames one Update before the state goes idle, so
    // the counter is tested as well.
    if (m_state != kEffectRunning || m_counter >= m_run.Frames) {
        return;
    }
    // The impact leaves the alpha test as it finds it.
    DrawEffectModel(m_context, m_model, m_kind == kEffectImpact ? kAlphaTestUnchanged : kAlphaTestOff);
}

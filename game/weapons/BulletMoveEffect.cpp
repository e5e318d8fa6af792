/*
 * Animates a chain of segments left behind a followed frame. Prepare sizes m_phases to the model's
 * mesh frames, StartAttached lays the segments out with staggered phases, and Update steps each
 * phase, renewing a segment when its strip ends. The n-th mesh frame goes with the n-th phase, so
 * the walks must keep the same list order.
 */
#include "game/weapons/BulletMoveEffect.h"

#include "game/weapons/EffectDraw.h"

namespace {

// Four frames share a cell and a cell is an eighth of the texture wide: phase 13 gives cell 3,
// offset 0.375.
void ShowStripCell(CFrame* segment, int32_t phase) { segment->SetTextureOffset(0, float(phase / 4) * 0.125f, 0.0f); }

// Moves the position row back along the forward row by half a unit.
void StepBack(CMatrix& m) {
    for (int column = 1; column <= 3; ++column) {
        m.Set(4, column, m.Get(4, column) - 0.5f * m.Get(3, column));
    }
}

}  // namespace

bool CBulletMoveEffect::Prepare() {
    int32_t count = 0;
    ForEachMeshFrame(m_model, [&](CFrame* frame) {
        frame->AllocTextureOffsets();
        ++count;
    });
    m_counter = count;  // the counter field holds the number of segments here
    m_phases.assign(size_t(count), 0);
    return true;
}

void CBulletMoveEffect::StartAttached(CFrame* frame) {
    m_state = kEffectRunning;
    m_frame = frame;
    if (m_model == nullptr || frame == nullptr) {
        return;
    }
    CMatrix m = frame->GetWorldMatrix();
    CMatrix identity;
    identity.Identity();
    for (CFrame* f = m_model->GetFirstFrame(); f != nullptr; f = static_cast<CFrame*>(f->GetNext())) {
        if (f->GetMesh() == nullptr) {
            f->SetLocalMatrix(identity);
            continue;
        }
        // The steps add up in m, so mesh k ends up 0.5 * (k + 1) behind the frame.
        StepBack(m);
        f->SetLocalMatrix(m);
        // Shows a segment again that an earlier wind-down has hidden.
        f->SetDrawEnabled(true);
        f->SetTextureOffset(0, 0.0f, 0.0f);
    }
    for (size_t k = 0; k < m_phases.size(); ++k) {
        // The segment farthest back gets the highest phase and is renewed first: with 32 segments
        // it starts at 31 and wraps on the first Update.
        m_phases[k] = int32_t(k);
    }
    Animate();
}

bool CBulletMoveEffect::AllSegmentsDone() const {
    for (int32_t phase : m_phases) {
        if (phase != kPhaseFrames) {
            return false;
        }
    }
    return true;
}

void CBulletMoveEffect::Update() {
    if (m_state == kEffectIdle) {
        return;
    }
    if (m_state == kEffectStopping && AllSegmentsDone()) {
        Stop(false);
        return;
    }
    size_t k = 0;
    ForEachMeshFrame(m_model, [&](CFrame* segment) {
        if (k < m_phases.size()) {
            StepSegment(segment, m_phases[k++]);
        }
    });
    Animate();
}

void CBulletMoveEffect::StepSegment(CFrame* segment, int32_t& phase) {
    ++phase;
    if (phase < kPhaseFrames) {
        ShowStripCell(segment, phase);
        return;
    }
    if (m_state == kEffectStopping) {
        // Held at exactly kPhaseFrames, the value AllSegmentsDone compares with, while the other
        // segments finish their strips.
        phase = kPhaseFrames;
        segment->SetDrawEnabled(false);
        return;
    }
    // Started at a position there is no frame to renew from: the segment stays where it is.
    if (m_frame != nullptr) {
        segment->SetLocalMatrix(m_frame->GetWorldMatrix());
    }
    phase -= kPhaseFrames;
    ShowStripCell(segment, phase);
}

void CBulletMoveEffect::Draw() {
    if (m_state != kEffectIdle) {
        DrawEffectModel(m_context, m_model, kAlphaTestOff);
    }
}

/*
 * Plays a muzzle flash by shifting the texture of one mesh frame as m_counter advances. Prepare
 * gives that frame its offset table, which ShowCell then writes to. Update places the effect, runs
 * the program chosen by the record's index, and animates the model.
 */
#include "game/weapons/MFlushEffect.h"

#include "game/weapons/EffectDraw.h"

CFrame* CMFlushEffect::FirstMeshFrame() const {
    CFrame* first = nullptr;
    ForEachMeshFrame(m_model, [&](CFrame* frame) {
        if (first == nullptr) {
            first = frame;
        }
    });
    return first;
}

bool CMFlushEffect::Prepare() {
    if (CFrame* frame = FirstMeshFrame()) {
        frame->AllocTextureOffsets();
    }
    return true;
}

void CMFlushEffect::Update() {
    // It runs only on a frame it follows, with a model to show; otherwise it waits for its
    // owner's next start or stop.
    if (m_state != kEffectRunning || m_model == nullptr || m_frame == nullptr) {
        return;
    }
    Place();
    switch (m_key.index) {
        case 0: UpdateSingle(); break;
        case 1: UpdateContinuous(); break;
        default: break;
    }
    // UpdateSingle may have stopped the effect just above, so the state is read again.
    if (m_state == kEffectRunning) {
        Animate();
    }
}

void CMFlushEffect::UpdateSingle() {
    if (m_counter >= kSingleFrames) {
        Stop(false);
        return;
    }
    // Counts 0 to 2 show offset 0, counts 3 to 6 show 0.25, and from 7 it is 0 again.
    if (m_counter == 0 || m_counter == 7) {
        ShowCell(0.0f);
    } else if (m_counter == 3) {
        ShowCell(0.25f);
    }
    ++m_counter;
}

void CMFlushEffect::UpdateContinuous() {
    if (m_counter >= kCycleFrames) {
        m_counter = 0;
    }
    if (m_counter % 3 == 0) {
        // The offset changes at every third count: 3 gives 0.1640625 and 15, the last, gives
        // 0.8203125.
        ShowCell(float(m_counter / 3) * 0.1640625f);
    }
    ++m_counter;
}

void CMFlushEffect::ShowCell(float v) {
    if (CFrame* frame = FirstMeshFrame()) {
        frame->SetTextureOffset(0, 0.0f, v);
    }
}

void CMFlushEffect::Draw() {
    const int32_t limit = m_key.index == 0 ? kSingleFrames : m_key.index == 1 ? kCycleFrames : 0;
    if (m_state == kEffectRunning && m_counter < limit) {
        DrawEffectModel(m_context, m_model, kAlphaTestOff);
    }
}

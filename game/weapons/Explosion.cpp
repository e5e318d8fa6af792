#include "game/weapons/Explosion.h"

void CExplosion::StartAt(const CVector3& position) {
    m_position = position;
    m_frame = nullptr;
    m_active = true;
    ++m_starts;
}

void CExplosion::StartAttached(CFrame* frame) {
    m_frame = frame;
    m_active = true;
    ++m_starts;
}

void CExplosion::Update() { m_active = false; }

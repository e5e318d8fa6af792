#pragma once
// An explosion (effect kind 3). It has no picture of its own yet: a start makes it active and
// the next step finishes it.
#include "game/weapons/Effect.h"

class CExplosion : public CEffect {
public:
    void StartAt(const CVector3& position) override;
    void StartAttached(CFrame* frame) override;
    void Update() override;
    int32_t IsActive() const override { return m_active ? 1 : 0; }

    int32_t GetStartCount() const { return m_starts; }
    const CVector3& GetPosition() const { return m_position; }
    CFrame* GetFrame() const { return m_frame; }

private:
    bool m_active = false;
    int32_t m_starts = 0;
    CVector3 m_position;
    CFrame* m_frame = nullptr;
};

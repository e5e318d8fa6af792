#pragma once
// A model of the model manager (placement, drawing and bounds come with the model step).
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"

class CModel : public CRefObject {
public:
    virtual const CVector3* GetPosition() const { return &m_position; }
    virtual const CVector3* GetFront() const { return &m_front; }
    virtual const CVector3* GetRight() const { return &m_right; }
    virtual const CVector3* GetUp() const { return &m_up; }
    virtual bool IsVisible() const { return m_visible; }
    // Draws the model's stencil shadow volumes (nothing when hidden or without shadow).
    virtual void DrawShadowVolume() {}

protected:
    bool m_visible = false;
    CVector3 m_position;
    CVector3 m_front{0, 0, 1};
    CVector3 m_right{1, 0, 0};
    CVector3 m_up{0, 1, 0};
};

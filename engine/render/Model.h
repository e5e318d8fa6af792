#pragma once
// A model of the model manager (placement, drawing and bounds come with the model step).
#include "engine/core/RefObject.h"

class CModel : public CRefObject {
public:
    virtual bool IsVisible() const { return m_visible; }
    // Draws the model's stencil shadow volumes (nothing when hidden or without shadow).
    virtual void DrawShadowVolume() {}

protected:
    bool m_visible = false;
};

#pragma once
// The map mode's untextured shapes (route lines, sensor fans, the selection box): vertices
// already on the screen, drawn without depth test, blended by their alpha.
#include <cstdint>

#include "engine/render/ScreenVertex.h"

class CY3DVisualContext;

inline ScreenVertex MapShapeVertex(float x, float y, uint32_t colour) { return ScreenVertex{x, y, 0.99999f, 0.01f, colour}; }

// Sets the render state for the shapes; false (nothing set) without a device.
bool BeginMapShapes(CY3DVisualContext* visual);

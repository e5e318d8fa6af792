#pragma once
// The faces of the player side's crews, the AI list's first section in its order: each its
// own hair, skin, features and backdrop, so that a player tells the mates apart even on the
// member panel's small portraits.
#include "apps/mkdata/Picture.h"

inline constexpr int kCrewFaces = 11;

struct CrewFaceStyle {
    bool backdrop = true;     // a backdrop of the crew's own colour, else clear round the figure
    double brightness = 1.0;  // below 1: dimmed, as for a crew that cannot serve
};

// Draws crew `crew`'s head and shoulders filling the box of width x height at (left, top);
// crews past the list take the last face.
void DrawCrewFace(Picture& p, int left, int top, int width, int height, int crew, const CrewFaceStyle& style = {});

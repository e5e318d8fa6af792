#pragma once
// The textured cube drawn around the camera behind everything else in a battle: one frame,
// one mesh of six faces with one material and image each, placed at the camera every frame.
#include <cstdint>

#include "engine/render/Model.h"

class CSkyBox : public CModel {
public:
    // Image number ("%s_0%d.dds") of the face of each material.
    static constexpr int32_t kFaceImages[6] = {3, 4, 1, 2, 5, 6};

    explicit CSkyBox(CY3DVisualContext* context = nullptr);
    ~CSkyBox() override;

    // Builds the cube with half side h; missing images leave their face untextured.
    void Create(const char* prefix, float h);
    // Draws the sky over everything (depth off): the first thing drawn.
    void Draw();
    // Draws the sky behind what the depth buffer already holds: the same picture as Draw
    // followed by the opaque scene, drawn after it.
    void DrawBehind();
    // Colour bytes in memory order blue, green, red, alpha.
    void SetColor(const uint8_t colour[4]);
    float GetHeightOffset() const { return m_heightOffset; }
    void SetHeightOffset(float offset) { m_heightOffset = offset; }

private:
    // The model's own drawing and emissive colour stay reachable only through CModel.
    using CModel::Draw;
    using CModel::SetEmissive;
    void DrawAt(bool behind);
    void SetEmissive(float a, float r, float g, float b);

    float m_heightOffset = 0.0f;
    CY3DVisualContext* m_skyContext;
};

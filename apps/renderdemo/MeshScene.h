#pragma once
// The mesh scene of renderdemo: a textured ground and cubes with two materials (one with a
// detail texture on the second stage), lit by a directional light, fading into linear fog.
#include <vector>

class CCamera;
class CLight;
class CMesh;
class CTexture;
class CY3DVisualContext;

class MeshScene {
public:
    explicit MeshScene(CY3DVisualContext& context);
    ~MeshScene();
    MeshScene(const MeshScene&) = delete;
    MeshScene& operator=(const MeshScene&) = delete;

    bool IsReady() const { return m_ready; }
    void Draw();

private:
    bool MakeTextures();
    CMesh* MakeGround();
    CMesh* MakeCube();
    void SetUpView();

    CY3DVisualContext& m_context;
    CTexture* m_checker = nullptr;
    CTexture* m_stripes = nullptr;
    CTexture* m_paint = nullptr;
    CMesh* m_ground = nullptr;
    CMesh* m_cube = nullptr;
    CCamera* m_camera = nullptr;
    CLight* m_light = nullptr;
    bool m_ready = false;
};

#pragma once
// The world scene of renderdemo: a 256-sample terrain with its tiles and detail texture under
// a sky box, a box model standing on the ground, lit by a directional light. The scenery is
// written into a "World" folder of the program folder first (the sample data's writers).
class CCamera;
class CLandScape;
class CLight;
class CModel;
class CSkyBox;
class CY3DVisualContext;

class WorldScene {
public:
    explicit WorldScene(CY3DVisualContext& context);
    ~WorldScene();
    WorldScene(const WorldScene&) = delete;
    WorldScene& operator=(const WorldScene&) = delete;

    bool IsReady() const { return m_ready; }
    void Draw();

private:
    bool MakeWorld();
    void SetUpView();

    CY3DVisualContext& m_context;
    CCamera* m_camera = nullptr;
    CLight* m_light = nullptr;
    CLandScape* m_land = nullptr;
    CSkyBox* m_sky = nullptr;
    CModel* m_model = nullptr;
    bool m_ready = false;
};

#pragma once
// Camera manager: owns the cameras and keeps copies of the active camera's matrices, its
// position and the view frustum for culling and projecting points to the screen.
#include <cstdint>

#include "engine/core/Matrix.h"
#include "engine/core/RefList.h"
#include "engine/core/Vector3.h"

class CCamera;
class CY3DVisualContext;

class CameraMgr {
public:
    explicit CameraMgr(CY3DVisualContext* context);
    virtual ~CameraMgr();
    CameraMgr(const CameraMgr&) = delete;
    CameraMgr& operator=(const CameraMgr&) = delete;

    // The caller holds the new camera's reference.
    CCamera* CreateCamera();
    // Copies the camera's matrices and position, rebuilds the frustum and sets the device's
    // view and projection transforms. No reference is kept.
    void SetCamera(CCamera* camera);
    CCamera* GetCamera() const { return m_active; }
    CVector3* GetPosition(CVector3* out) const;
    void GetViewMatrix(CMatrix* out) const { *out = m_view; }
    void GetBillboardMatrix(CMatrix* out) const { *out = m_billboard; }
    void GetProjectionMatrix(CMatrix* out) const { *out = m_projection; }
    void GetViewProjectionMatrix(CMatrix* out) const { *out = m_viewProjection; }
    // A box (corners and planes in the frustum layout) that touches the view frustum.
    bool IsBoxVisible(const CVector3* corners, const float (*planes)[4]) const;
    // False for a point in front of the near plane or behind the camera.
    bool WorldToScreen(const CVector3* world, CVector3* screen, float* w) const;
    const CVector3* GetFrustumCorners() const { return m_corners; }
    const float (*GetFrustumPlanes() const)[4] { return m_planes; }

private:
    void BuildFrustum();

    CRefList m_cameras;
    CCamera* m_active = nullptr;
    CMatrix m_projection;
    CMatrix m_view;
    CMatrix m_billboard;
    CMatrix m_viewProjection;
    CVector3 m_position;
    CVector3 m_corners[8];
    float m_planes[6][4] = {};
    CY3DVisualContext* m_context;
};

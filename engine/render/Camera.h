#pragma once
// A viewpoint: position, front/up/right axes, a projection and the matrices derived from
// them. The orientation operations change only the axes and position: Update rebuilds the
// view, view-projection and billboard matrices, CameraMgr::SetCamera hands them on.
#include "engine/core/Matrix.h"
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"

class CLight;
class CModel;
class CY3DVisualContext;

class CCamera : public CRefObject {
public:
    explicit CCamera(CY3DVisualContext* context);
    ~CCamera() override;

    // Field of view in degrees; an aspect of 0 takes the viewport's width / height.
    virtual void SetPerspective(float fovDegrees, float zNear, float zFar, float aspect);
    virtual void SetOrtho(float width, float height, float zNear, float zFar);
    virtual void GetViewProjection(CMatrix* out) const { *out = m_viewProjection; }
    virtual void GetView(CMatrix* out) const { *out = m_view; }
    virtual void GetProjection(CMatrix* out) const { *out = m_projection; }
    virtual void GetBillboard(CMatrix* out) const { *out = m_billboard; }
    virtual void ResetOrientation();
    virtual void Update();
    virtual void Yaw(int32_t angle) { RotateY(angle); }
    virtual void Pitch(int32_t angle) { RotateX(angle); }
    virtual void Roll(int32_t angle) { RotateZ(angle); }
    // Turns the axes about the camera's own right, up or front axis (16-bit angle units).
    virtual void RotateX(int32_t angle);
    virtual void RotateY(int32_t angle);
    virtual void RotateZ(int32_t angle);
    virtual void Move(float dx, float dy, float dz);
    virtual void LookAt(const CVector3* eye, const CVector3* target, const CVector3* up);
    virtual void SetFromLight(CLight* light);
    virtual void SetFromObject(CModel* model);
    // The picking ray through a back-buffer point.
    virtual void ScreenToRay(float x, float y, CVector3* origin, CVector3* direction) const;
    // Rebuilds the perspective projection without the zoom.
    virtual void SetFar(float zFar);
    // Rebuilds the perspective projection with zoom x field of view.
    virtual void SetZoom(float zoom);
    virtual float GetNear() const { return m_near; }
    virtual float GetFar() const { return m_far; }
    virtual float GetAspect() const { return m_aspect; }
    virtual float GetFov() const { return m_fov; }
    virtual const CVector3* GetPosition() const { return &m_position; }
    virtual const CVector3* GetFront() const { return &m_front; }
    virtual const CVector3* GetUp() const { return &m_up; }

private:
    void BuildPerspective(float fov);

    CMatrix m_projection;
    CMatrix m_view;
    CMatrix m_viewProjection;
    CMatrix m_billboard;
    CVector3 m_front{0, 0, 1};
    CVector3 m_up{0, 1, 0};
    CVector3 m_right{1, 0, 0};
    CVector3 m_position;
    float m_near = 0.0f;
    float m_far = 0.0f;
    float m_aspect = 0.0f;
    float m_fov = 0.0f;
    float m_zoom = 1.0f;
    CY3DVisualContext* m_context;
};

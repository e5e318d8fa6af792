/*
 * Turns a position and three axes into view, view-projection and billboard matrices, and
 * back-buffer points into world rays. Movement and orientation calls touch only the position and
 * axes, while the projection setters replace the projection matrix at once. Update must follow
 * either kind of change, because only it refreshes the combined matrix. Field of view is stored in
 * radians and without zoom.
 */
#include "engine/render/Camera.h"

#include "engine/render/DxConvert.h"
#include "engine/render/Light.h"
#include "engine/render/Model.h"
#include "engine/render/Orientation.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/Y3DVisualContext.h"

namespace {

CVector3 Normalized(const CVector3& v) { return FromDx(d3dx::Vec3Normalize(ToDx(v))); }

}  // namespace

// Identity matrices give the getters defined results before the first SetPerspective and Update.
CCamera::CCamera(CY3DVisualContext* context) : m_context(context) {
    m_projection.Identity();
    m_view.Identity();
    m_viewProjection.Identity();
    m_billboard.Identity();
    DebugPrint("\n○ CreateCamera / ID [0x%08X]", RenderObjectId(this));
}

CCamera::~CCamera() { DebugPrint("● ReleaseCamera / ID [0x%08X]", RenderObjectId(this)); }

void CCamera::SetPerspective(float fovDegrees, float zNear, float zFar, float aspect) {
    if (aspect == 0.0f) {
        gfx::RECT rect{};
        m_context->GetViewportRect(&rect);
        aspect = float(rect.right - rect.left) / float(rect.bottom - rect.top);
    }
    // Degrees to radians by way of a full turn: 90 becomes about 1.5708.
    m_fov = fovDegrees * 6.2831855f / 360.0f;
    m_near = zNear;
    m_far = zFar;
    m_aspect = aspect;
    BuildPerspective(m_fov);
}

void CCamera::SetOrtho(float width, float height, float zNear, float zFar) {
    m_projection = FromDx(d3dx::MatrixOrthoLH(width, height, zNear, zFar));
    m_near = zNear;
    m_far = zFar;
    m_aspect = width / height;
    m_fov = 1.0f;
}

void CCamera::BuildPerspective(float fov) {
    m_projection = FromDx(d3dx::MatrixPerspectiveFovLH(fov, m_aspect, m_near, m_far));
}

void CCamera::SetFar(float zFar) {
    m_far = zFar;
    BuildPerspective(m_fov);
}

void CCamera::SetZoom(float zoom) {
    m_zoom = zoom;
    // Zoom scales the angle, so 0.5 narrows 90 degrees to 45. The stored m_fov stays unscaled, so
    // repeated calls do not build on each other.
    BuildPerspective(zoom * m_fov);
}

void CCamera::ResetOrientation() {
    m_front = CVector3(0, 0, 1);
    m_up = CVector3(0, 1, 0);
    m_right = CVector3(1, 0, 0);
    m_position = CVector3(0, 0, 0);
}

void CCamera::Update() {
    // The view below uses the axes as the inverse of a rotation, which holds only for unit
    // lengths. Normalising does not restore right angles between them.
    m_right = Normalized(m_right);
    m_up = Normalized(m_up);
    m_front = Normalized(m_front);
    const CVector3* axes[3] = {&m_right, &m_up, &m_front};
    m_view.Identity();
    for (int column = 1; column <= 3; ++column) {
        const CVector3& axis = *axes[column - 1];
        m_view.Set(1, column, axis.x);
        m_view.Set(2, column, axis.y);
        m_view.Set(3, column, axis.z);
        // Moves the camera to the origin along its own axes: at (0, 0, -10) with the default axes,
        // row 4 becomes (0, 0, 10), so the world origin lies 10 units ahead.
        m_view.Set(4, column, -m_position.Dot(axis));
    }
    m_viewProjection.SetProduct(m_view, m_projection);
    // Without its translation the view is a pure rotation, and its inverse turns camera axes into
    // world axes.
    m_billboard = m_view;
    for (int column = 1; column <= 3; ++column) m_billboard.Set(4, column, 0.0f);
    m_billboard.Invert();
    // Negating the right and front rows is a half turn about the up axis, so the billboard's z
    // axis points back towards the camera. Negating just one row would mirror it.
    for (int row : {1, 3})
        for (int column = 1; column <= 4; ++column) m_billboard.Set(row, column, -m_billboard.Get(row, column));
}

void CCamera::RotateX(int32_t angle) { orientation::Turn(orientation::Axis::X, angle, m_right, m_up, m_front); }

void CCamera::RotateY(int32_t angle) { orientation::Turn(orientation::Axis::Y, angle, m_right, m_up, m_front); }

void CCamera::RotateZ(int32_t angle) { orientation::Turn(orientation::Axis::Z, angle, m_right, m_up, m_front); }

void CCamera::Move(float dx, float dy, float dz) { m_position += CVector3(dx, dy, dz); }

void CCamera::LookAt(const CVector3* eye, const CVector3* target, const CVector3* up) {
    orientation::LookAt(*eye, *target, up, m_right, m_up, m_front);
    m_position = *eye;
}

// The light must not be null. Front is set before Aim, which takes it as input along with a world
// up of (0, 1, 0).
void CCamera::SetFromLight(CLight* light) {
    CVector3 position, direction;
    light->GetPosition(&position);
    light->GetDirection(&direction);
    m_position = position;
    m_front = Normalized(direction);
    orientation::Aim(m_front, CVector3(0, 1, 0), true, m_right, m_up);
}

// Takes a snapshot: the camera does not follow later moves of the model. A null model leaves it
// unchanged.
void CCamera::SetFromObject(CModel* model) {
    if (!model) return;
    m_position = *model->GetPosition();
    m_front = *model->GetFront();
    m_up = *model->GetUp();
    m_right = *model->GetRight();
}

void CCamera::ScreenToRay(float x, float y, CVector3* origin, CVector3* direction) const {
    // Maps the pixel to -1..1 and divides by the projection scale, giving the view-space offset at
    // depth 1. With a height of 600, y = 150 gives 0.5 before the division; the sign flips because
    // screen y grows downward.
    float px = (2.0f * x / float(m_context->GetWidth()) - 1.0f) / m_projection.Get(1, 1);
    float py = -(2.0f * y / float(m_context->GetHeight()) - 1.0f) / m_projection.Get(2, 2);
    CMatrix inverse;
    inverse.SetInverse(m_view);
    auto row = [&](int r) { return CVector3(inverse.Get(r, 1), inverse.Get(r, 2), inverse.Get(r, 3)); };
    CVector3 r1 = row(1), r2 = row(2), r3 = row(3);
    // Rotates (px, py, 1) into world space. Row 4 of the inverse view is the camera position as of
    // the last Update.
    CVector3 d(px * r1.x + py * r2.x + r3.x, px * r1.y + py * r2.y + r3.y, px * r1.z + py * r2.z + r3.z);
    *direction = Normalized(d);
    *origin = row(4);
}

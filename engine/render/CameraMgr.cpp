/*
 * Takes a snapshot of the active camera and answers culling and screen projection queries from it.
 * SetCamera copies the matrices and position, derives the world-space frustum and passes the
 * transforms to the device. Later changes to the camera are not seen here until it is updated and
 * SetCamera is called again.
 */
#include "engine/render/CameraMgr.h"

#include "engine/core/Frustum.h"
#include "engine/render/Camera.h"
#include "engine/render/DxConvert.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

CameraMgr::CameraMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize CameraMgr"); }

CameraMgr::~CameraMgr() {
    LogRenderBanner("Destroy CameraMgr");
    m_cameras.ReleaseAllAndUnlink();
}

CCamera* CameraMgr::CreateCamera() {
    CCamera* camera = new CCamera(m_context);
    m_cameras.AddTail(camera);
    return camera;
}

void CameraMgr::SetCamera(CCamera* camera) {
    if (!camera) return;
    m_active = camera;
    // The matrices date from the camera's last Update but the position is read live, so Update has
    // to come first for the two to agree.
    camera->GetView(&m_view);
    camera->GetBillboard(&m_billboard);
    camera->GetProjection(&m_projection);
    camera->GetViewProjection(&m_viewProjection);
    m_position = *camera->GetPosition();
    BuildFrustum();
    gfx::Device* device = m_context->GetDevice();
    // Without a device the copies and the frustum are still in place for culling.
    if (!device) return;
    d3dx::Matrix view = ToDx(m_view), projection = ToDx(m_projection);
    device->SetTransform(gfx::D3DTS_VIEW, &view);
    device->SetTransform(gfx::D3DTS_PROJECTION, &projection);
}

void CameraMgr::BuildFrustum() {
    // Corners of the clip volume, with depth 0 to 1. The index is built from bits: 1 for right, 2
    // for top, 4 for far, so corner 6 is top left far.
    static const float kClip[8][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0},
                                      {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
    // Three corners per plane: near, far, left, right, top, bottom. Their order makes each normal
    // point into the clip volume; swapping two of them would flip that plane's sign.
    static const int kPlanes[6][3] = {{0, 1, 2}, {6, 7, 5}, {2, 6, 4}, {7, 3, 5}, {2, 3, 6}, {1, 0, 4}};
    d3dx::Matrix inverse = d3dx::MatrixIdentity();
    d3dx::MatrixInverse(ToDx(m_viewProjection), &inverse);
    for (int i = 0; i < 8; ++i)
        m_corners[i] = FromDx(d3dx::Vec3TransformCoord({kClip[i][0], kClip[i][1], kClip[i][2]}, inverse));
    for (int i = 0; i < 6; ++i) {
        d3dx::Plane p = d3dx::PlaneFromPoints(ToDx(m_corners[kPlanes[i][0]]), ToDx(m_corners[kPlanes[i][1]]),
                                              ToDx(m_corners[kPlanes[i][2]]));
        m_planes[i][0] = p.a;
        m_planes[i][1] = p.b;
        m_planes[i][2] = p.c;
        m_planes[i][3] = p.d;
    }
}

CVector3* CameraMgr::GetPosition(CVector3* out) const {
    *out = m_position;
    return out;
}

bool CameraMgr::IsBoxVisible(const CVector3* corners, const float (*planes)[4]) const {
    int result = TestBoxInFrustum(corners, planes, m_corners, m_planes);
    return result == 0 || result == 2;
}

// On false, neither output is written. Points beyond the sides of the viewport are not rejected,
// so x and y can lie outside its rectangle. w may be null.
bool CameraMgr::WorldToScreen(const CVector3* world, CVector3* screen, float* w) const {
    d3dx::Vector4 clip = d3dx::Vec4Transform({world->x, world->y, world->z, 1.0f}, ToDx(m_viewProjection));
    float depth = clip.z / clip.w;
    if (depth < 0.0f || !(depth < clip.w)) return false;
    gfx::RECT rect{};
    m_context->GetViewportRect(&rect);
    // For a viewport from 0 to 800, a projected x of 0.5 gives 1.5 * 800 * 0.5 = 600. The y line
    // subtracts instead, since screen y grows downward.
    screen->x = (clip.x / clip.w + 1.0f) * float(rect.right - rect.left) * 0.5f + float(rect.left);
    screen->y = (1.0f - clip.y / clip.w) * float(rect.bottom - rect.top) * 0.5f + float(rect.top);
    screen->z = depth;
    if (w) *w = clip.w;
    return true;
}

/*
 * Keeps a back and a front image of 32-bit pixels in memory, next to a record shared with the
 * test. The record works both ways: the test sets the results that calls return, and the calls
 * leave counts and copies in it. Create sizes both images, so it or Reset has to succeed before
 * pixels are drawn or read. Clear and WriteBackBuffer change the back image, and a successful
 * Present copies it to the front.
 */
#include "platform/gfx/RecordingBackend.h"

#include <algorithm>
#include <cstring>

namespace gfx {

HRESULT RecordingBackend::Create(const D3DPRESENT_PARAMETERS& params) {
    // A failure set by the test returns before any member changes, so the old size and pixels
    // stay.
    if (FAILED(m_record->createResult)) return m_record->createResult;
    m_width = params.BackBufferWidth;
    m_height = params.BackBufferHeight;
    m_back.assign(size_t(m_width) * m_height, 0);
    m_front = m_back;
    return D3D_OK;
}

HRESULT RecordingBackend::Reset(const D3DPRESENT_PARAMETERS& params) {
    // With any other answer, such as D3DERR_DEVICELOST, the reset is refused and not counted.
    if (m_record->cooperativeResult != D3DERR_DEVICENOTRESET && m_record->cooperativeResult != D3D_OK)
        return D3DERR_DEVICELOST;
    ++m_record->resets;
    m_record->presentResult = D3D_OK;
    m_record->cooperativeResult = D3D_OK;
    return Create(params);
}

HRESULT RecordingBackend::Present() {
    ++m_record->presents;
    // A failed present is still counted, but the front image keeps the last frame that was shown.
    if (SUCCEEDED(m_record->presentResult)) m_front = m_back;
    return m_record->presentResult;
}

void RecordingBackend::Clear(DeviceState& state, uint32_t rectCount, const RECT* rects, uint32_t flags,
                             D3DCOLOR color, float, uint32_t) {
    if (!(flags & D3DCLEAR_TARGET)) return;
    const D3DVIEWPORT9& vp = state.viewport;
    RECT area{int32_t(vp.X), int32_t(vp.Y), int32_t(vp.X + vp.Width), int32_t(vp.Y + vp.Height)};
    auto fill = [&](RECT r) {
        // Cuts the rectangle to the viewport and the image. In a 640x480 image with a full
        // viewport, {-10, 470, 20, 500} becomes {0, 470, 20, 480}. Without overlap the loops do
        // not run.
        r.left = std::max({r.left, area.left, 0});
        r.top = std::max({r.top, area.top, 0});
        r.right = std::min({r.right, area.right, int32_t(m_width)});
        r.bottom = std::min({r.bottom, area.bottom, int32_t(m_height)});
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) m_back[size_t(y) * m_width + x] = color;
    };
    if (rectCount == 0) fill(area);
    for (uint32_t i = 0; i < rectCount; ++i) fill(rects[i]);
}

void RecordingBackend::Draw(DeviceState& state, const DrawCall& call) {
    ++m_record->draws;
    m_record->lastDraw = call;
    // Only the drawn range is copied: firstVertex 2 with stride 24 starts 48 bytes in.
    const uint8_t* first = call.vertices + size_t(call.firstVertex) * call.layout.stride;
    m_record->lastVertices.assign(first, first + size_t(call.vertexCount) * call.layout.stride);
    // The recorded call must not point into the caller's arrays, which may be gone when the test
    // looks.
    m_record->lastDraw.vertices = nullptr;
    m_record->lastDraw.indices = nullptr;
    // Copied before dirty is cleared, so the record shows the flags this draw saw.
    m_record->lastState = state;
    state.dirty = 0;
}

bool RecordingBackend::Copy(const std::vector<uint32_t>& from, const PixelRect& out) const {
    if (out.width != m_width || out.height != m_height) return false;
    // Goes row by row because the caller's pitch may differ from width * 4.
    for (uint32_t y = 0; y < m_height; ++y)
        std::memcpy(out.bits + size_t(y) * out.pitch, &from[size_t(y) * m_width], size_t(m_width) * 4);
    return true;
}

bool RecordingBackend::ReadBackBuffer(const PixelRect& out) { return Copy(m_back, out); }
bool RecordingBackend::ReadFrontBuffer(const PixelRect& out) { return Copy(m_front, out); }

bool RecordingBackend::WriteBackBuffer(const PixelRect& in) {
    if (in.width != m_width || in.height != m_height) return false;
    for (uint32_t y = 0; y < m_height; ++y)
        std::memcpy(&m_back[size_t(y) * m_width], in.bits + size_t(y) * in.pitch, size_t(m_width) * 4);
    return true;
}

}  // namespace gfx

/*
 * Sizes a zeroed block of 32-bit parameter words by type, lets callers fill it through the
 * pointer, and reads it back on each evaluation as integers or floats.
 */
#include "engine/render/TextureAnim.h"

#include <bit>

#include "engine/render/RenderBanner.h"

CTextureAnim::CTextureAnim(uint32_t type) : m_type(type) {
    DebugPrint("      ○ CreateTextureAnim / ID [0x%08X]", RenderObjectId(this));
    if (type == kFlipBook) m_parameters.assign(11, 0);
    if (type == kScroll) m_parameters.assign(8, 0);
}

CTextureAnim::~CTextureAnim() { DebugPrint("      ● ReleaseTextureAnim / ID [0x%08X]", RenderObjectId(this)); }

// Reinterprets the stored bits as a float and converts no number; the index is not checked.
float CTextureAnim::Float(int word) const { return std::bit_cast<float>(m_parameters[size_t(word)]); }

void CTextureAnim::Evaluate(uint32_t time, float* uv) {
    m_lastTime = time;
    switch (m_type) {
    case kNone:
        uv[0] = uv[1] = 0.0f;
        break;
    case kFlipBook: {
        uint32_t columns = m_parameters[4], rows = m_parameters[5], ticks = m_parameters[8];
        // A grid without cells stays on the first one.
        if (columns == 0 || rows == 0 || ticks == 0) {
            uv[0] = uv[1] = 0.0f;
            break;
        }
        // With 4 columns, 2 rows and 100 ticks, time 650 gives cell 6: column 2, row 1. Cell 8
        // wraps to the first again.
        uint32_t cell = time / ticks;
        uv[0] = float(cell % columns) * Float(2);
        uv[1] = float((cell / columns) % rows) * Float(3);
        break;
    }
    case kScroll:
        uv[0] = float(time) * Float(4);
        uv[1] = float(time) * Float(5);
        break;
    default: break;
    }
}

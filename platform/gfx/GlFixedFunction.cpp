// Translation of the Direct3D 9 fixed-function state into OpenGL 2.1, done at each draw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/GlBackend.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

namespace gfx {

namespace {

// Shared by the depth, alpha and stencil tests. D3DCMP_ALWAYS has no case of its own: it takes the
// default, as does a value outside the enumeration such as 0, so an unset function lets fragments
// pass.
GLenum CompareFunc(uint32_t cmp) {
    switch (cmp) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// Direct3D's INCR and DECR wrap; INCRSAT and DECRSAT clamp.
GLenum StencilOp(uint32_t op) {
    // The plain GL names are the clamping ones, so the names cross over: with an 8-bit stencil at
    // 255, INCRSAT stays at 255 and INCR goes to 0. KEEP and unknown values share the default.
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// Translates one factor on its own. The two BOTH values describe a pair and must be handled by
// BlendPair first; here they would fall to the default, GL_ONE.
GLenum BlendFactor(uint32_t blend) {
    switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source one.
void BlendPair(uint32_t src, uint32_t dst, GLenum* glSrc, GLenum* glDst) {
    // With either BOTH value the dst argument is ignored. For example BOTHSRCALPHA with dst ZERO
    // still gives SRC_ALPHA and ONE_MINUS_SRC_ALPHA.
    if (src == D3DBLEND_BOTHSRCALPHA) {
        *glSrc = GL_SRC_ALPHA;
        *glDst = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        *glSrc = GL_ONE_MINUS_SRC_ALPHA;
        *glDst = GL_SRC_ALPHA;
    } else {
        *glSrc = BlendFactor(src);
        *glDst = BlendFactor(dst);
    }
}

// SUBTRACT is source minus destination and REVSUBTRACT destination minus source in both APIs, so
// the operands need no swap. ADD and unknown values share the default.
GLenum BlendEquation(uint32_t op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// D3DCOLOR packs alpha in the top byte, then red, green and blue, while OpenGL wants red first and
// alpha last. 0x80FF0000 becomes (1, 0, 0, 0.502).
void ColorToFloats(D3DCOLOR c, GLfloat out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// Relies on r, g, b and a being four floats in a row. The pointer leads into the caller's
// structure, so it may be used only while that structure lives; the gl calls here read it before
// they return.
const GLfloat* Floats(const D3DCOLORVALUE& c) { return &c.r; }

// a x b for row-vector matrices stored row by row (= GL column-major b x a).
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    // With row vectors a vertex goes through a first and then b, and a translation sits in row 3.
    // Read as column-major the same 16 floats are the matching matrix for OpenGL's column vectors,
    // so results are loaded without transposing.
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// Triangle lists and unknown types share the default.
GLenum PrimitiveMode(uint32_t type) {
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// One input of a texture combiner: where the value comes from, and whether its colour or its alpha
// is read, plain or as one minus the value.
struct CombineSource {
    GLenum source;
    GLenum operand;
};

// Turns a stage argument into a combiner input. The selector bits pick the source; the complement
// and alpha-replicate bits pick the operand. TEXTURE | COMPLEMENT in the colour part, for
// instance, gives GL_TEXTURE with GL_ONE_MINUS_SRC_COLOR.
CombineSource ArgumentSource(uint32_t arg, bool alpha, uint32_t unit) {
    CombineSource s;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR: s.source = GL_PRIMARY_COLOR; break;
    case D3DTA_TEXTURE: s.source = GL_TEXTURE; break;
    // Both read the unit's one environment colour, which ApplyUnit fills from the texture factor
    // render state.
    case D3DTA_TFACTOR:
    case D3DTA_CONSTANT: s.source = GL_CONSTANT; break;
    // The current colour is the result of the stage before. Stage 0 has none, so there it is the
    // vertex colour.
    default: s.source = unit == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS; break;
    }
    bool complement = (arg & D3DTA_COMPLEMENT) != 0;
    // The alpha combiner accepts only alpha operands, so the alpha part takes them even when the
    // argument has no replicate bit.
    if (alpha || (arg & D3DTA_ALPHAREPLICATE))
        s.operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else
        s.operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
    return s;
}

// Whether a stage operation uses its texture argument (args: ARG1, ARG2, ARG0).
bool ReadsTexture(uint32_t op, const uint32_t args[3]) {
    // An argument may name the texture and still not count: SELECTARG2 ignores ARG1, SELECTARG1
    // ignores ARG2, and ARG0 matters just to the two three-argument operations. ApplyCombiner asks
    // this to decide whether a stage without a texture must pass the current colour on.
    auto texture = [](uint32_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    if (op == D3DTOP_DISABLE) return false;
    if (texture(args[0]) && op != D3DTOP_SELECTARG2) return true;
    if (texture(args[1]) && op != D3DTOP_SELECTARG1) return true;
    return texture(args[2]) && (op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP);
}

}  // namespace

// ---- Viewport and render states

void GlBackend::ApplyViewport(const DeviceState& state) {
    // Viewport and scissor are sent together, so a new scissor rectangle reaches OpenGL when
    // kDirtyViewport is set.
    const D3DVIEWPORT9& vp = state.viewport;
    // OpenGL measures from the bottom of the window, so on the back buffer the rectangle's lower
    // edge becomes its origin. With a target height of 600, Y 100 and Height 200 give 600 - 300 =
    // 300. Targets stored y down take Y as it is.
    GLint y = m_targetYDown ? GLint(vp.Y) : GLint(m_targetHeight) - GLint(vp.Y + vp.Height);
    gl.Viewport(GLint(vp.X), y, GLsizei(vp.Width), GLsizei(vp.Height));
    gl.DepthRange(vp.MinZ, vp.MaxZ);
    const RECT& r = state.scissor;
    // An inverted rectangle becomes an empty one, because OpenGL rejects a negative size and would
    // keep the previous scissor.
    const int32_t width = std::max(r.right - r.left, 0), height = std::max(r.bottom - r.top, 0);
    gl.Scissor(r.left, m_targetYDown ? r.top : int32_t(m_targetHeight) - r.top - height, width, height);
}

// Reports whether a group of render states differs from what was last sent, and records the new
// values at once. A caller that gets true must therefore send the whole group, or the change is
// lost. A state listed in two groups would be hidden from the second, because the first call has
// already recorded it.
bool GlBackend::Changed(const uint32_t* rs, std::initializer_list<uint32_t> states) {
    bool changed = false;
    // An entry not marked valid counts as changed whatever its value, so a state whose OpenGL side
    // is unknown is sent even when it equals the stored number.
    for (uint32_t state : states) changed = changed || !m_rsValid[state] || m_appliedRs[state] != rs[state];
    if (!changed) return false;
    // The whole group is recorded, not just the entry that differed, since the caller sends all of
    // it.
    for (uint32_t state : states) {
        m_appliedRs[state] = rs[state];
        m_rsValid[state] = true;
    }
    return true;
}

// Only the groups whose render states changed since they were last applied are sent.
void GlBackend::ApplyRenderStates(const DeviceState& state, bool pretransformed) {
    const uint32_t* rs = state.renderStates;
    if (Changed(rs, {D3DRS_ZENABLE})) rs[D3DRS_ZENABLE] ? gl.Enable(GL_DEPTH_TEST) : gl.Disable(GL_DEPTH_TEST);
    if (Changed(rs, {D3DRS_ZWRITEENABLE})) gl.DepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (Changed(rs, {D3DRS_ZFUNC})) gl.DepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
    if (Changed(rs, {D3DRS_ALPHATESTENABLE}))
        rs[D3DRS_ALPHATESTENABLE] ? gl.Enable(GL_ALPHA_TEST) : gl.Disable(GL_ALPHA_TEST);
    // The reference is a byte in Direct3D and a fraction in OpenGL: 128 becomes 128 / 255 = 0.502.
    // The mask drops bits above the byte.
    if (Changed(rs, {D3DRS_ALPHAFUNC, D3DRS_ALPHAREF}))
        gl.AlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), (rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
    if (Changed(rs, {D3DRS_CULLMODE})) {
        // Front faces are Direct3D's clockwise ones (glFrontFace(GL_CW)).
        switch (rs[D3DRS_CULLMODE]) {
        // Culling clockwise faces means culling OpenGL's front faces here, and CCW the back ones.
        // NONE and unknown values turn culling off.
        case D3DCULL_CW: gl.Enable(GL_CULL_FACE); gl.CullFace(GL_FRONT); break;
        case D3DCULL_CCW: gl.Enable(GL_CULL_FACE); gl.CullFace(GL_BACK); break;
        default: gl.Disable(GL_CULL_FACE); break;
        }
    }
    if (Changed(rs, {D3DRS_FILLMODE})) {
        GLenum fill = rs[D3DRS_FILLMODE] == D3DFILL_POINT ? GL_POINT
                      : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
        gl.PolygonMode(GL_FRONT_AND_BACK, fill);
    }
    if (Changed(rs, {D3DRS_SHADEMODE})) gl.ShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    if (Changed(rs, {D3DRS_SCISSORTESTENABLE}))
        rs[D3DRS_SCISSORTESTENABLE] ? gl.Enable(GL_SCISSOR_TEST) : gl.Disable(GL_SCISSOR_TEST);
    if (Changed(rs, {D3DRS_DITHERENABLE})) rs[D3DRS_DITHERENABLE] ? gl.Enable(GL_DITHER) : gl.Disable(GL_DITHER);
    if (Changed(rs, {D3DRS_COLORWRITEENABLE})) {
        // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha. A mask of 7 writes the colour
        // and leaves the stored alpha alone.
        uint32_t mask = rs[D3DRS_COLORWRITEENABLE];
        gl.ColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                     mask & 8 ? GL_TRUE : GL_FALSE);
    }
    // The render state holds the bits of a float. Sizes below one pixel are raised to 1, which
    // also keeps out zero and negative sizes that OpenGL rejects.
    if (Changed(rs, {D3DRS_POINTSIZE})) gl.PointSize(std::max(1.0f, BitsToFloat(rs[D3DRS_POINTSIZE])));
    // Lighting depends on the kind of vertices as well as on its render state, so Changed cannot
    // track it. m_appliedLit does instead, with -1 for unknown, which differs from both 0 and 1
    // and forces the first call.
    int lit = rs[D3DRS_LIGHTING] && !pretransformed;
    if (lit != m_appliedLit) lit ? gl.Enable(GL_LIGHTING) : gl.Disable(GL_LIGHTING);
    m_appliedLit = lit;
    if (Changed(rs, {D3DRS_NORMALIZENORMALS}))
        rs[D3DRS_NORMALIZENORMALS] ? gl.Enable(GL_NORMALIZE) : gl.Disable(GL_NORMALIZE);
    if (Changed(rs, {D3DRS_LOCALVIEWER})) gl.LightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? 1 : 0);
    if (Changed(rs, {D3DRS_AMBIENT})) {
        GLfloat ambient[4];
        ColorToFloats(rs[D3DRS_AMBIENT], ambient);
        gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    }
    ApplyStencil(state);
    ApplyBlend(state);
    ApplyFog(state, pretransformed);
}

void GlBackend::ApplyStencil(const DeviceState& state) {
    const uint32_t* rs = state.renderStates;
    if (Changed(rs, {D3DRS_STENCILENABLE}))
        rs[D3DRS_STENCILENABLE] ? gl.Enable(GL_STENCIL_TEST) : gl.Disable(GL_STENCIL_TEST);
    // glStencilMask sets the write mask of both faces, so it stays out of the two-sided group
    // below.
    if (Changed(rs, {D3DRS_STENCILWRITEMASK})) gl.StencilMask(rs[D3DRS_STENCILWRITEMASK]);
    if (!Changed(rs, {D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILFUNC, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL,
                      D3DRS_STENCILPASS, D3DRS_TWOSIDEDSTENCILMODE, D3DRS_CCW_STENCILFUNC, D3DRS_CCW_STENCILFAIL,
                      D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS}))
        return;
    // Reference and read mask are shared by both faces; just the function and the three operations
    // have counter-clockwise versions.
    GLint ref = GLint(rs[D3DRS_STENCILREF] & 0xFF);
    GLuint mask = rs[D3DRS_STENCILMASK];
    gl.StencilFuncSeparate(GL_FRONT, CompareFunc(rs[D3DRS_STENCILFUNC]), ref, mask);
    gl.StencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                         StencilOp(rs[D3DRS_STENCILPASS]));
    // Back faces (Direct3D's counter-clockwise ones) take the CCW states in two-sided mode.
    bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    // With two-sided mode off, the back faces get the same values as the front. They must still be
    // sent, or back faces would keep the values of an earlier two-sided draw.
    uint32_t func = twoSided ? rs[D3DRS_CCW_STENCILFUNC] : rs[D3DRS_STENCILFUNC];
    uint32_t fail = twoSided ? rs[D3DRS_CCW_STENCILFAIL] : rs[D3DRS_STENCILFAIL];
    uint32_t zfail = twoSided ? rs[D3DRS_CCW_STENCILZFAIL] : rs[D3DRS_STENCILZFAIL];
    uint32_t pass = twoSided ? rs[D3DRS_CCW_STENCILPASS] : rs[D3DRS_STENCILPASS];
    gl.StencilFuncSeparate(GL_BACK, CompareFunc(func), ref, mask);
    gl.StencilOpSeparate(GL_BACK, StencilOp(fail), StencilOp(zfail), StencilOp(pass));
}

void GlBackend::ApplyBlend(const DeviceState& state) {
    const uint32_t* rs = state.renderStates;
    if (Changed(rs, {D3DRS_ALPHABLENDENABLE}))
        rs[D3DRS_ALPHABLENDENABLE] ? gl.Enable(GL_BLEND) : gl.Disable(GL_BLEND);
    if (Changed(rs, {D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP, D3DRS_SEPARATEALPHABLENDENABLE,
                     D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA})) {
        GLenum src, dst, srcAlpha, dstAlpha;
        BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
        // The alpha equation starts as the colour one and is replaced only when separate alpha
        // blending is on, so that the separate calls below serve both cases.
        GLenum equation = BlendEquation(rs[D3DRS_BLENDOP]), equationAlpha = equation;
        if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
            BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], &srcAlpha, &dstAlpha);
            equationAlpha = BlendEquation(rs[D3DRS_BLENDOPALPHA]);
        } else {
            srcAlpha = src;
            dstAlpha = dst;
        }
        gl.BlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
        gl.BlendEquationSeparate(equation, equationAlpha);
    }
    // The constant behind D3DBLEND_BLENDFACTOR and its inverse. It is a group of its own, so a new
    // constant does not resend the factors.
    if (Changed(rs, {D3DRS_BLENDFACTOR})) {
        GLfloat factor[4];
        ColorToFloats(rs[D3DRS_BLENDFACTOR], factor);
        gl.BlendColor(factor[0], factor[1], factor[2], factor[3]);
    }
}

void GlBackend::ApplyFog(const DeviceState& state, bool pretransformed) {
    const uint32_t* rs = state.renderStates;
    // Table fog wins when both modes are set. With FOGTABLEMODE NONE and FOGVERTEXMODE LINEAR the
    // result is linear fog; with both NONE fog is off even if FOGENABLE is set.
    uint32_t mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    // Pre-transformed vertices (rhw 1) lie at the eye: no fog.
    int fog = rs[D3DRS_FOGENABLE] && mode != D3DFOG_NONE && !pretransformed;
    // Like lighting, the switch depends on pretransformed and is tracked apart from the render
    // states.
    if (fog != m_appliedFog) fog ? gl.Enable(GL_FOG) : gl.Disable(GL_FOG);
    m_appliedFog = fog;
    if (!Changed(rs, {D3DRS_FOGTABLEMODE, D3DRS_FOGVERTEXMODE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY,
                      D3DRS_FOGCOLOR}))
        return;
    // The parameters are sent even while fog is off, because Changed has just recorded them and
    // would not report them again when fog is turned on.
    gl.Fogi(GL_FOG_MODE, mode == D3DFOG_EXP ? GL_EXP : mode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
    gl.Fogf(GL_FOG_START, BitsToFloat(rs[D3DRS_FOGSTART]));
    gl.Fogf(GL_FOG_END, BitsToFloat(rs[D3DRS_FOGEND]));
    gl.Fogf(GL_FOG_DENSITY, BitsToFloat(rs[D3DRS_FOGDENSITY]));
    GLfloat color[4];
    ColorToFloats(rs[D3DRS_FOGCOLOR] | 0xFF000000u, color);
    gl.Fogfv(GL_FOG_COLOR, color);
}

// ---- Transforms, lights, material

// Direct3D fills pixels whose centre lies on a top or left edge, OpenGL (window y up) on a
// bottom or left edge: geometry moves up by one sub-pixel step so that the same rows fill.
// Texture coordinates move with it, so the step is kept as small as the rasteriser allows
// (a larger one blends each texel row with its neighbour).
constexpr float kTopEdgeBias = 1.0f / 256.0f;

// Returns the upward shift, in pixels, that ApplyTransforms builds into its matrices for targets
// stored y up. Both use the same constant and must stay in step.
float GlBackend::GetBackBufferRowShift() const { return kTopEdgeBias; }

// Loads the projection and modelview matrices. The pixel shifts are built from the viewport's
// size, so a viewport change needs kDirtyTransforms as well as kDirtyViewport. Both paths leave
// GL_MODELVIEW as the matrix mode.
void GlBackend::ApplyTransforms(const DeviceState& state, bool pretransformed) {
    const D3DVIEWPORT9& vp = state.viewport;
    float w = float(vp.Width), h = float(vp.Height);
    gl.MatrixMode(GL_PROJECTION);
    if (pretransformed) {
        // Pixel coordinates (Direct3D pixel centres on integers) to clip space, y down,
        // z 0..1 to -1..1.
        D3DMATRIX m = {};
        // One pixel is 2 / w in clip units. At X 0 and width 640, x = 0 lands on 1 / 640 - 1, the
        // centre of the first pixel, and x = 639 on 1279 / 640 - 1, the centre of the last.
        m.m[0][0] = 2.0f / w;
        m.m[2][2] = 2.0f;
        // X is subtracted because the coordinates count from the target's edge, while glViewport
        // adds its own origin again.
        m.m[3][0] = (2.0f * (0.5f - float(vp.X))) / w - 1.0f;
        // When rows are stored y down, Direct3D's top edge is OpenGL's bottom edge, so the fill
        // rules already agree and no bias is needed.
        if (m_targetYDown) {
            m.m[1][1] = 2.0f / h;
            m.m[3][1] = (2.0f * (0.5f - float(vp.Y))) / h - 1.0f;
        } else {
            m.m[1][1] = -2.0f / h;
            // With Y 0, y = 0 lands 0.5 - 1/256 = 0.496 pixels below the top edge rather than 0.5,
            // which is the small upward step.
            m.m[3][1] = 1.0f - (2.0f * (0.5f - kTopEdgeBias - float(vp.Y))) / h;
        }
        m.m[3][2] = -1.0f;
        m.m[3][3] = 1.0f;
        gl.LoadMatrixf(&m.m[0][0]);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        return;
    }
    // Direct3D clip z runs 0..w (GL: -w..w); Direct3D pixel centres lie half a pixel left
    // and up of GL's.
    D3DMATRIX remap = IdentityMatrix();
    // Gives z' = 2z - w: z = 0 becomes -w, the near plane, and z = w stays w, the far plane.
    remap.m[2][2] = 2.0f;
    remap.m[3][2] = -1.0f;
    D3DMATRIX shift = IdentityMatrix();
    // The translation is multiplied by the clip w and divided out again, so it is the same on
    // screen at any depth. A pixel is 2 / w wide, so 1 / w is half a pixel to the right.
    shift.m[3][0] = 1.0f / w;
    if (m_targetYDown) {
        // Flips the image for a target stored y down. The half-pixel move down the image then has
        // a positive sign, because y now grows downwards.
        shift.m[1][1] = -1.0f;
        shift.m[3][1] = 1.0f / h;
    } else {
        // Half a pixel down less the upward bias: (1 - 2/256) / h is 0.496 pixels.
        shift.m[3][1] = -(1.0f - 2.0f * kTopEdgeBias) / h;
    }
    // The order matters: the depth remap works on Direct3D's clip coordinates, and the screen
    // shift comes last so that nothing scales it.
    D3DMATRIX projection = Multiply(Multiply(state.projection, remap), shift);
    gl.LoadMatrixf(&projection.m[0][0]);
    gl.MatrixMode(GL_MODELVIEW);
    D3DMATRIX modelView = Multiply(state.world, state.view);
    gl.LoadMatrixf(&modelView.m[0][0]);
}

// Gathers the enabled lights into consecutive OpenGL lights and sends them if they or the view
// changed. It may leave the bare view matrix in GL_MODELVIEW, so ApplyTransforms has to run
// afterwards; Draw sees to that.
void GlBackend::ApplyLights(const DeviceState& state) {
    // Cleared in full because the comparison below covers the whole structure, unused light slots
    // included; leftover bytes there would look like a change.
    AppliedLights wanted = {};
    wanted.view = state.view;
    for (const auto& [index, slot] : state.lights) {
        // Disabled lights take no slot: if lights 0 and 5 are enabled, they become GL_LIGHT0 and
        // GL_LIGHT1. Enabled lights past the eighth are dropped.
        if (!slot.enabled || wanted.count >= kLights) continue;
        wanted.lights[wanted.count++] = slot.light;
    }
    // Models set their lights again before each draw: only a change is sent (every light sent
    // makes the driver work its lighting out again).
    if (m_lightsKnown && std::memcmp(&wanted, &m_appliedLights, sizeof wanted) == 0) return;
    m_appliedLights = wanted;
    m_lightsKnown = true;
    // Light positions are given in world space: set them under the view matrix.
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(&state.view.m[0][0]);
    for (int used = 0; used < wanted.count; ++used) {
        GLenum light = GL_LIGHT0 + used;
        const D3DLIGHT9& l = wanted.lights[used];
        gl.Enable(light);
        gl.Lightfv(light, GL_DIFFUSE, Floats(l.Diffuse));
        gl.Lightfv(light, GL_SPECULAR, Floats(l.Specular));
        gl.Lightfv(light, GL_AMBIENT, Floats(l.Ambient));
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            // Direct3D gives the direction the light travels, OpenGL the direction towards the
            // light, hence the signs. The last component 0 makes it directional.
            GLfloat direction[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
            gl.Lightfv(light, GL_POSITION, direction);
            // The slot may have held a spot or an attenuated light before, and OpenGL keeps those
            // values, so the cone and attenuation are reset.
            gl.Lightf(light, GL_SPOT_CUTOFF, 180.0f);
            gl.Lightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
            gl.Lightf(light, GL_LINEAR_ATTENUATION, 0.0f);
            gl.Lightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
            continue;
        }
        GLfloat position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
        gl.Lightfv(light, GL_POSITION, position);
        gl.Lightf(light, GL_CONSTANT_ATTENUATION, l.Attenuation0);
        gl.Lightf(light, GL_LINEAR_ATTENUATION, l.Attenuation1);
        gl.Lightf(light, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
        if (l.Type == D3DLIGHT_SPOT) {
            GLfloat direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
            gl.Lightfv(light, GL_SPOT_DIRECTION, direction);
            // Phi is the full cone in radians, the cutoff half the cone in degrees: 1.5708 gives
            // 45. The clamp holds it in OpenGL's spot range, 0 to 90; 180, used for the other
            // types, means no cone.
            gl.Lightf(light, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
            gl.Lightf(light, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
        } else {
            gl.Lightf(light, GL_SPOT_CUTOFF, 180.0f);
        }
    }
    // Switches off the slots an earlier, longer list of lights may have left on.
    for (int i = wanted.count; i < kLights; ++i) gl.Disable(GL_LIGHT0 + i);
}

// Sends the material and decides which part of it the vertex colour replaces. Tracking depends on
// the vertex layout, which can change without a dirty flag, so Draw calls this each time and the
// early return keeps the usual case cheap.
void GlBackend::ApplyMaterial(const DeviceState& state, const VertexLayout& layout, bool lit) {
    const uint32_t* rs = state.renderStates;
    // Which material colour follows the vertex diffuse colour.
    int tracking = 0;
    if (lit && rs[D3DRS_COLORVERTEX] && layout.diffuseOffset >= 0) {
        bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
        bool ambient = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
        // OpenGL can track one mode at a time, and diffuse with ambient is the only pair it
        // offers. The tests run in order of preference, so if diffuse and specular both ask for
        // the vertex colour, diffuse gets it.
        if (diffuse && ambient) tracking = GL_AMBIENT_AND_DIFFUSE;
        else if (diffuse) tracking = GL_DIFFUSE;
        else if (ambient) tracking = GL_AMBIENT;
        else if (rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1) tracking = GL_EMISSION;
        else if (rs[D3DRS_SPECULARMATERIALSOURCE] == D3DMCS_COLOR1) tracking = GL_SPECULAR;
    }
    bool changed = tracking != m_colorMaterial;
    if (!changed && !(state.dirty & (kDirtyMaterial | kDirtyRenderStates))) return;
    if (changed) {
        if (tracking) {
            // The mode is chosen before the switch is turned on, because enabling copies the
            // current colour into the tracked property at once; the old mode would overwrite the
            // wrong one.
            gl.ColorMaterial(GL_FRONT_AND_BACK, GLenum(tracking));
            gl.Enable(GL_COLOR_MATERIAL);
        } else {
            gl.Disable(GL_COLOR_MATERIAL);
        }
        m_colorMaterial = tracking;
    }
    const D3DMATERIAL9& m = state.material;
    static const GLfloat black[4] = {0, 0, 0, 0};
    // A tracked property is skipped because the vertex colour supplies it. When tracking stops,
    // that property still holds a vertex colour, and since the change passes the early return
    // above, the material's own value is sent again here.
    if (tracking != GL_DIFFUSE && tracking != GL_AMBIENT_AND_DIFFUSE)
        gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, Floats(m.Diffuse));
    if (tracking != GL_AMBIENT && tracking != GL_AMBIENT_AND_DIFFUSE)
        gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Floats(m.Ambient));
    // With SPECULARENABLE off, highlights are removed by a black specular material.
    if (tracking != GL_SPECULAR)
        gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rs[D3DRS_SPECULARENABLE] ? Floats(m.Specular) : black);
    if (tracking != GL_EMISSION) gl.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, Floats(m.Emissive));
    // OpenGL rejects exponents outside 0 to 128, so a power of 200 is sent as 128 instead of
    // leaving the old value in place.
    gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
}

// ---- Texture stages

void GlBackend::SelectUnit(uint32_t unit) {
    if (m_activeUnit == unit) return;
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.ClientActiveTexture(GL_TEXTURE0 + unit);
    m_activeUnit = unit;
}

void GlBackend::ApplyStages(const DeviceState& state, const DrawCall& call, bool pretransformed) {
    if (!m_unitsKnown) {
        // A value no unit has, so that SelectUnit really sends its calls instead of trusting the
        // old cache.
        m_activeUnit = ~0u;
        for (uint32_t unit = 0; unit < kUnits; ++unit) {
            SelectUnit(unit);
            gl.Disable(GL_TEXTURE_2D);
            gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            // The fresh record holds values such as ~0u that match no real setting, so the binding
            // and the matrix are sent on next use.
            m_units[unit] = UnitState();
        }
        m_unitsKnown = true;
    }
    // A disabled stage ends the cascade: it and every later stage are off.
    bool active = true;
    for (uint32_t unit = 0; unit < kUnits; ++unit) {
        UnitState& u = m_units[unit];
        // Once false, active stays false. With stages 0 and 1 on, 2 off and 3 on, units 0 and 1
        // run, and unit 3 is off although its own operation is set.
        active = active && state.stageStates[unit][D3DTSS_COLOROP] != D3DTOP_DISABLE;
        if (!active) {
            if (!u.enabled) continue;
            SelectUnit(unit);
            gl.Disable(GL_TEXTURE_2D);
            u.enabled = false;
            continue;
        }
        SelectUnit(unit);
        if (!u.enabled) gl.Enable(GL_TEXTURE_2D);
        u.enabled = true;
        ApplyUnit(state, call, unit, pretransformed);
    }
    // Each draw ends with unit 0 active, whichever unit was translated last.
    SelectUnit(0);
}

// Sets up one enabled unit. The caller must have selected it, since the calls below act on the
// active unit.
void GlBackend::ApplyUnit(const DeviceState& state, const DrawCall& call, uint32_t unit, bool pretransformed) {
    BindTexture(state, unit, pretransformed);
    UnitState& u = m_units[unit];
    bool textured = state.textures[unit] != nullptr;
    // Whether a texture is present is part of the test because ApplyCombiner replaces operations
    // that read a missing texture. Setting or clearing a texture can thus change the combiner with
    // no stage state touched. Render states count because the texture factor is one of them.
    if (state.dirty & (kDirtyStages | kDirtyRenderStates) || !u.combinerSet || u.combinerTextured != textured) {
        ApplyCombiner(state.stageStates[unit], unit, textured);
        u.combinerTextured = textured;
        GLfloat factor[4];
        ColorToFloats(state.renderStates[D3DRS_TEXTUREFACTOR], factor);
        gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        u.combinerSet = true;
    }
    ApplyTexCoords(state, call, unit);
}

// Switches coordinate generation for the active unit; gen 0 means none. The mode is cached in the
// unit's record, so an unchanged one costs no calls.
void GlBackend::ApplyTexGen(UnitState& u, GLenum gen) {
    if (u.gen == gen) return;
    u.gen = gen;
    for (GLenum coord : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}) gen ? gl.Enable(coord) : gl.Disable(coord);
    if (!gen) return;
    gl.TexGeni(GL_S, GL_TEXTURE_GEN_MODE, GLint(gen));
    gl.TexGeni(GL_T, GL_TEXTURE_GEN_MODE, GLint(gen));
    // Sphere mapping yields two coordinates and is not a legal mode for R, which the loop above
    // has just enabled, so R is turned off again.
    if (gen == GL_SPHERE_MAP) gl.Disable(GL_TEXTURE_GEN_R);
    else gl.TexGeni(GL_R, GL_TEXTURE_GEN_MODE, GLint(gen));
}

void GlBackend::ApplyTexCoords(const DeviceState& state, const DrawCall& call, uint32_t unit) {
    UnitState& u = m_units[unit];
    // The low half names a coordinate set and the high half a way to generate coordinates.
    // 0x00020000 means camera-space position; a plain 1 means the vertices' second set. When
    // coordinates are generated, the set number is not used.
    uint32_t index = state.stageStates[unit][D3DTSS_TEXCOORDINDEX];
    uint32_t set = index & 0xFFFFu;
    const VertexLayout& layout = call.layout;
    int inputSize = 3;
    GLenum gen = 0;
    switch (index & 0xFFFF0000u) {
    case D3DTSS_TCI_CAMERASPACENORMAL: gen = GL_NORMAL_MAP; break;
    case D3DTSS_TCI_CAMERASPACEPOSITION: gen = GL_EYE_LINEAR; break;
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR: gen = GL_REFLECTION_MAP; break;
    case D3DTSS_TCI_SPHEREMAP: gen = GL_SPHERE_MAP; inputSize = 2; break;
    default: break;
    }
    ApplyTexGen(u, gen);
    // The count is tested before the size, which keeps a set number beyond the layout from
    // indexing past its arrays.
    bool fromArray = !gen && int(set) < layout.texCount && layout.texSize[set] > 0;
    if (fromArray) {
        if (!u.array) gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(layout.texSize[set], GL_FLOAT, GLsizei(layout.stride), call.vertices + layout.texOffset[set]);
        inputSize = layout.texSize[set];
    } else {
        // u.array still describes the previous draw here. Drawing from an array leaves the unit's
        // current coordinate undefined, so the constant must be sent again after an array was in
        // use; that is why u.array is updated only further down.
        if (u.array) gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        // A set the vertices do not carry reads as (0, 0).
        if (!gen && (u.array || !u.constantSet)) gl.MultiTexCoord4f(GL_TEXTURE0 + unit, 0, 0, 0, 1);
        u.constantSet = !gen;
        // The constant counts as a two-component input, so a texture transform treats it like (u,
        // v) = (0, 0).
        if (!gen) inputSize = 2;
    }
    u.array = fromArray;
    uint32_t flags = state.stageStates[unit][D3DTSS_TEXTURETRANSFORMFLAGS];
    bool identity = (flags & 0xFF) == D3DTTFF_DISABLE;
    // An identity matrix does not depend on the transforms, so it stays valid whatever is dirty.
    if (identity && u.matrixIdentity) return;
    // The record keeps the flags and input size but not the matrix itself, so dirty transforms
    // force a reload. Input size matters because ApplyTextureMatrix rearranges the rows for short
    // inputs.
    if (!identity && !(state.dirty & (kDirtyTransforms | kDirtyStages)) && u.matrixFlags == flags &&
        u.matrixInput == inputSize)
        return;
    ApplyTextureMatrix(state, unit, flags, inputSize);
    u.matrixIdentity = identity;
    u.matrixFlags = flags;
    u.matrixInput = inputSize;
}

void GlBackend::ApplyTextureMatrix(const DeviceState& state, uint32_t unit, uint32_t flags, int inputSize) {
    gl.MatrixMode(GL_TEXTURE);
    if ((flags & 0xFF) == D3DTTFF_DISABLE) {
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        return;
    }
    // A copy, because the rows and columns are rearranged below and the device state must keep
    // Direct3D's form.
    D3DMATRIX m = state.textureTransforms[unit];
    // For two components Direct3D keeps the translation in row 2, OpenGL in row 3. With 0.5 in
    // m[2][0], u = 0.25 must become 0.75; after the swap OpenGL's q of 1 picks that row up.
    if (inputSize <= 2) {
        // Direct3D extends (u, v) to (u, v, 1, 0); OpenGL sends (s, t, 0, 1).
        for (int j = 0; j < 4; ++j) std::swap(m.m[2][j], m.m[3][j]);
    }
    if (!(flags & D3DTTFF_PROJECTED)) {
        // OpenGL divides by q in any case. Without projection the last column is set to (0, 0, 0,
        // 1), so q passes through unchanged and a stray value in that column cannot scale the
        // coordinates.
        for (int i = 0; i < 4; ++i) m.m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    gl.LoadMatrixf(&m.m[0][0]);
    // The other matrix code and this function's early return leave GL_MODELVIEW selected too.
    gl.MatrixMode(GL_MODELVIEW);
}

void GlBackend::BindTexture(const DeviceState& state, uint32_t unit, bool pretransformed) {
    Texture* texture = state.textures[unit];
    if (texture && (texture->dirty || !texture->backendName)) {
        UploadTexture(*texture);
        // Records the uploaded texture as bound on this unit, so the comparison below skips a
        // second bind.
        m_units[unit].texture = texture->backendName;
    }
    // A unit with no usable texture counts as disabled and would skip its combiner, so a stage
    // without a texture gets m_whiteTexture.
    uint32_t name = texture ? texture->backendName : m_whiteTexture;
    if (m_units[unit].texture != name) {
        gl.BindTexture(GL_TEXTURE_2D, name);
        m_units[unit].texture = name;
    }
    // Sampler calls act on the bound texture, so this must follow the bind.
    if (texture) ApplySampler(*texture, state.samplerStates[unit], pretransformed);
}

// Pre-transformed vertices draw screen-aligned pictures (sprites, text, menus), whose footprint
// in the texture is as wide as it is high: there Direct3D's anisotropic filter is its linear
// one, and a picture drawn one texel a pixel shows exactly the texels of its source rectangle.
// Some OpenGL anisotropic filters (Mesa's software one) sample around a wider footprint even
// then and take in the texels beside the rectangle, so these draws get the linear filter.
namespace {

// Other filters pass through unchanged, and so does anisotropic filtering for transformed
// vertices.
uint32_t ScreenFilter(uint32_t filter, bool pretransformed) {
    return pretransformed && filter == D3DTEXF_ANISOTROPIC ? D3DTEXF_LINEAR : filter;
}

}  // namespace

void GlBackend::ApplySampler(Texture& texture, const uint32_t* sampler, bool pretransformed) {
    // The positions are fixed: the code below reads wanted by index, and the copy kept in the
    // texture is compared in the same order. The filters are stored after ScreenFilter, so drawing
    // one texture first as a sprite and then on a model counts as a change.
    uint32_t wanted[8] = {sampler[D3DSAMP_ADDRESSU],
                          sampler[D3DSAMP_ADDRESSV],
                          ScreenFilter(sampler[D3DSAMP_MAGFILTER], pretransformed),
                          ScreenFilter(sampler[D3DSAMP_MINFILTER], pretransformed),
                          sampler[D3DSAMP_MIPFILTER],
                          sampler[D3DSAMP_MAXANISOTROPY],
                          sampler[D3DSAMP_BORDERCOLOR],
                          sampler[D3DSAMP_MIPMAPLODBIAS]};
    // Direct3D keeps sampler state per stage, OpenGL per texture: apply on change.
    if (texture.samplerApplied && std::memcmp(wanted, texture.appliedSampler, sizeof wanted) == 0) return;
    std::memcpy(texture.appliedSampler, wanted, sizeof wanted);
    texture.samplerApplied = true;
    auto wrap = [](uint32_t address) -> GLint {
        switch (address) {
        // MIRRORONCE shares the repeating mirror. WRAP and unknown modes take the default.
        case D3DTADDRESS_MIRROR:
        case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
        }
    };
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(wanted[0]));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(wanted[1]));
    // Anything but POINT, anisotropic included, magnifies linearly; the anisotropy itself is set
    // further down.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, wanted[2] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    bool nearest = wanted[3] == D3DTEXF_POINT;
    // OpenGL joins Direct3D's minification and mip filters in one value. MINFILTER LINEAR with
    // MIPFILTER POINT becomes GL_LINEAR_MIPMAP_NEAREST. A texture with one level, or MIPFILTER
    // NONE, keeps the plain filter and reads the base level.
    GLint minFilter = nearest ? GL_NEAREST : GL_LINEAR;
    if (texture.GetLevelCount() > 1 && wanted[4] == D3DTEXF_POINT)
        minFilter = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    else if (texture.GetLevelCount() > 1 && wanted[4] >= D3DTEXF_LINEAR)
        minFilter = nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    if (m_anisotropic) {
        bool anisotropic = wanted[2] == D3DTEXF_ANISOTROPIC || wanted[3] == D3DTEXF_ANISOTROPIC;
        // A request of 16 on a driver that allows 8 gives 8, and a request of 0 gives 1. Without
        // an anisotropic filter, 1 is sent to undo what an earlier draw set on this texture.
        float level = anisotropic ? float(std::clamp<uint32_t>(wanted[5], 1, m_maxAnisotropy)) : 1.0f;
        gl.TexParameterf(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY_EXT */, level);
    }
    GLfloat border[4];
    ColorToFloats(wanted[6], border);
    gl.TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // The bias is a float stored as bits: 0xBF800000 is -1, which picks a level one step sharper.
    gl.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, BitsToFloat(wanted[7]));
}

// Translates one stage in two passes, colour and then alpha, each with its own operation, scale
// and three inputs. The unit must be the active one.
void GlBackend::ApplyCombiner(const uint32_t* stage, uint32_t unit, bool textured) {
    for (int part = 0; part < 2; ++part) {
        bool alpha = part == 1;
        uint32_t op = stage[alpha ? D3DTSS_ALPHAOP : D3DTSS_COLOROP];
        uint32_t args[3] = {stage[alpha ? D3DTSS_ALPHAARG1 : D3DTSS_COLORARG1],
                            stage[alpha ? D3DTSS_ALPHAARG2 : D3DTSS_COLORARG2],
                            stage[alpha ? D3DTSS_ALPHAARG0 : D3DTSS_COLORARG0]};
        // Direct3D passes the current colour on through a stage that has no texture to read.
        if (!textured && ReadsTexture(op, args)) {
            // The operation is rewritten before the switch, so a MODULATE of a missing texture
            // becomes a plain copy of the current colour.
            op = D3DTOP_SELECTARG1;
            args[0] = D3DTA_CURRENT;
        }
        GLenum combine = GL_MODULATE;
        // Sent for each part even when it is 1, since OpenGL keeps the scale of an earlier
        // operation. MODULATE2X of 0.5 and 0.6 gives 0.6 instead of 0.3.
        GLfloat scale = 1.0f;
        int order[3] = {0, 1, 2};  // which Direct3D argument feeds GL source 0, 1, 2
        CombineSource third{};
        bool useThird = false;
        switch (op) {
        case D3DTOP_SELECTARG1: combine = GL_REPLACE; break;
        // GL_REPLACE reads source 0, so the second argument is moved into that slot.
        case D3DTOP_SELECTARG2: combine = GL_REPLACE; order[0] = 1; break;
        case D3DTOP_MODULATE2X: scale = 2.0f; break;
        case D3DTOP_MODULATE4X: scale = 4.0f; break;
        case D3DTOP_ADD:
        case D3DTOP_ADDSMOOTH: combine = GL_ADD; break;
        case D3DTOP_ADDSIGNED: combine = GL_ADD_SIGNED; break;
        case D3DTOP_ADDSIGNED2X: combine = GL_ADD_SIGNED; scale = 2.0f; break;
        case D3DTOP_SUBTRACT: combine = GL_SUBTRACT; break;
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDFACTORALPHA:
        case D3DTOP_BLENDTEXTUREALPHAPM:
        case D3DTOP_BLENDCURRENTALPHA: {
            // OpenGL computes source 0 * f + source 1 * (1 - f), with f from source 2. ARG1 and
            // ARG2 already fit the first two slots, and the alpha chosen here is f: at 0.25 the
            // result is a quarter ARG1 and three quarters ARG2.
            combine = GL_INTERPOLATE;
            useThird = true;
            GLenum source = op == D3DTOP_BLENDDIFFUSEALPHA ? GL_PRIMARY_COLOR
                            : op == D3DTOP_BLENDFACTORALPHA ? GL_CONSTANT
                            : op == D3DTOP_BLENDCURRENTALPHA ? (unit == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS)
                                                             : GL_TEXTURE;
            third = {source, GL_SRC_ALPHA};
            break;
        }
        case D3DTOP_DOTPRODUCT3:
            // The RGBA form writes the dot product to alpha as well, overriding the alpha
            // combiner. The alpha combiner has no dot product of its own, so there the operation
            // copies ARG1.
            if (!alpha) combine = GL_DOT3_RGBA;
            else combine = GL_REPLACE;
            break;
        case D3DTOP_LERP:
            combine = GL_INTERPOLATE;
            order[0] = 0;
            order[1] = 1;
            order[2] = 2;
            useThird = true;
            // ARG0 is the blend factor in Direct3D and belongs in OpenGL's source 2. Here it goes
            // through ArgumentSource, so it can be a colour with a separate factor per channel,
            // unlike the alpha blends above.
            third = ArgumentSource(args[2], alpha, unit);
            break;
        case D3DTOP_BUMPENVMAP:
        case D3DTOP_BUMPENVMAPLUMINANCE:
        case D3DTOP_DISABLE:
            // No bump mapping in fixed-function OpenGL: the stage passes the colour on.
            combine = GL_REPLACE;
            // This also serves an alpha operation of DISABLE on a stage whose colour operation is
            // on: alpha passes through unchanged.
            args[0] = D3DTA_CURRENT;
            break;
        default: break;  // MODULATE and the rarer operations
        }
        GLenum target = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
        gl.TexEnvi(GL_TEXTURE_ENV, target, GLint(combine));
        gl.TexEnvi(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, GLint(scale));
        for (int i = 0; i < 3; ++i) {
            // Slot 2 takes the blend factor when there is one. Otherwise it is filled with the
            // first argument just to hold a valid source, as the two-input operations do not read
            // it.
            CombineSource s = (i == 2 && useThird) ? third : ArgumentSource(args[order[i] > 1 ? 0 : order[i]], alpha, unit);
            gl.TexEnvi(GL_TEXTURE_ENV, GLenum((alpha ? GL_SOURCE0_ALPHA : GL_SOURCE0_RGB) + i), GLint(s.source));
            gl.TexEnvi(GL_TEXTURE_ENV, GLenum((alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB) + i), GLint(s.operand));
        }
    }
}

// ---- Vertex arrays and the draw

void GlBackend::SetArrays(const DrawCall& call, bool lit) {
    const VertexLayout& layout = call.layout;
    GLsizei stride = GLsizei(layout.stride);
    const uint8_t* base = call.vertices;
    if (layout.pretransformed) {
        // (x, y, z, rhw) becomes the homogeneous (x, y, z, 1) / rhw.
        m_positions.resize(size_t(call.firstVertex + call.vertexCount) * 4);
        // Slots below firstVertex stay unfilled but are kept, so that vertex numbers and indices
        // mean the same in the converted array as in the source.
        for (uint32_t i = call.firstVertex; i < call.firstVertex + call.vertexCount; ++i) {
            float v[4];
            std::memcpy(v, base + size_t(i) * layout.stride + layout.positionOffset, sizeof v);
            // Undoing the projection keeps texture mapping perspective-correct: x = 100 with rhw
            // 0.5 gives w = 2 and x = 200, which OpenGL divides back to 100. A zero rhw is treated
            // as 1 to avoid dividing by zero.
            float w = v[3] != 0.0f ? 1.0f / v[3] : 1.0f;
            m_positions[i * 4 + 0] = v[0] * w;
            m_positions[i * 4 + 1] = v[1] * w;
            m_positions[i * 4 + 2] = v[2] * w;
            m_positions[i * 4 + 3] = w;
        }
        gl.VertexPointer(4, GL_FLOAT, 0, m_positions.data());
    } else {
        gl.VertexPointer(3, GL_FLOAT, stride, base + layout.positionOffset);
    }
    gl.EnableClientState(GL_VERTEX_ARRAY);

    if (layout.normalOffset >= 0 && !layout.pretransformed) {
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.NormalPointer(GL_FLOAT, stride, base + layout.normalOffset);
    } else {
        gl.DisableClientState(GL_NORMAL_ARRAY);
        // With a zero normal the lights add no diffuse or specular part, leaving ambient and
        // emissive. It is set each time because drawing from a normal array leaves the current
        // normal undefined.
        gl.Normal3f(0, 0, 0);
    }

    if (layout.diffuseOffset >= 0) {
        gl.EnableClientState(GL_COLOR_ARRAY);
        // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA reads that order directly;
        // without it the bytes are reordered on the CPU, so B 10, G 20, R 30, A 255 becomes 30,
        // 20, 10, 255.
        if (m_bgraArrays) {
            gl.ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + layout.diffuseOffset);
        } else {
            m_colors.resize(size_t(call.firstVertex + call.vertexCount) * 4);
            for (uint32_t i = call.firstVertex; i < call.firstVertex + call.vertexCount; ++i) {
                const uint8_t* c = base + size_t(i) * layout.stride + layout.diffuseOffset;
                m_colors[i * 4 + 0] = c[2];
                m_colors[i * 4 + 1] = c[1];
                m_colors[i * 4 + 2] = c[0];
                m_colors[i * 4 + 3] = c[3];
            }
            gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colors.data());
        }
    } else {
        // Without vertex colours the diffuse colour is opaque white.
        gl.DisableClientState(GL_COLOR_ARRAY);
        // Repeated for each such draw, since a draw from a colour array leaves the current colour
        // undefined.
        gl.Color4f(1, 1, 1, 1);
    }
}

void GlBackend::SubmitPrimitives(const DrawCall& call) {
    GLenum mode = PrimitiveMode(call.primitiveType);
    // Without indices the vertices are taken in order from firstVertex, and the index fields are
    // not read.
    if (!call.indices) {
        gl.DrawArrays(mode, GLint(call.firstVertex), GLsizei(call.vertexCount));
        return;
    }
    // Indices count from the start of the arrays set in SetArrays; firstVertex is not added. An
    // index size other than 4 is read as 16 bits.
    gl.DrawElements(mode, GLsizei(call.indexCount), call.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                    call.indices);
}

void GlBackend::Draw(DeviceState& state, const DrawCall& call) {
    // Returning here leaves the dirty flags set, so the changes are sent with the next draw that
    // succeeds.
    if (!MakeCurrent()) return;
    // A draw to the back buffer means it no longer holds just the last presented frame. Draws to
    // another target leave it alone.
    if (!m_target) m_frontInBack = false;
    bool pretransformed = call.layout.pretransformed;
    // Switching between the two kinds of vertices changes lighting, fog and both matrices with no
    // state set by the caller, so those groups are marked by hand. The initial -1 makes the first
    // draw count as a switch.
    if (int(pretransformed) != m_lastPretransformed) {
        state.dirty |= kDirtyRenderStates | kDirtyTransforms | kDirtyLights;
        m_lastPretransformed = int(pretransformed);
    }
    bool lit = state.renderStates[D3DRS_LIGHTING] && !pretransformed;
    if (state.dirty & kDirtyViewport) ApplyViewport(state);
    if (state.dirty & kDirtyRenderStates) ApplyRenderStates(state, pretransformed);
    // Pre-transformed draws skip the lights yet clear the flag at the end. No change is lost,
    // because the next switch back marks the lights dirty again.
    if ((state.dirty & kDirtyLights) && !pretransformed) {
        ApplyLights(state);
        // ApplyLights may have replaced the modelview matrix with the view alone, so the
        // transforms have to be loaded after it; swapping the two steps would draw models without
        // their world matrix.
        state.dirty |= kDirtyTransforms;
    }
    if (state.dirty & kDirtyTransforms) ApplyTransforms(state, pretransformed);
    // This and the steps after it run for each draw, because they depend on the vertex layout or
    // the vertex address as well as on the state; the first two do their own checks for changes.
    ApplyMaterial(state, call.layout, lit);
    ApplyStages(state, call, pretransformed);
    SetArrays(call, lit);
    SubmitPrimitives(call);
    // Cleared last, because the material and stage steps still read the flags.
    state.dirty = 0;
}

}  // namespace gfx

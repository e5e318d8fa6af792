// Render targets other than the back buffer: framebuffer objects over a texture level or a
// render-target surface's own texture, each with its own depth-stencil buffer.
#include <cstring>

#include "platform/gfx/GlBackend.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

namespace gfx {

// Fills object with a framebuffer whose colour goes to the target's own storage: a level of its
// container texture, or a texture made here when it has no container. It returns with the new
// framebuffer bound, and on failure leaves the names in object, so the caller has to delete them
// and rebind.
bool GlBackend::MakeTargetObject(Surface& target, TargetObject& object) {
    object.width = target.GetWidth();
    object.height = target.GetHeight();
    uint32_t colour = 0;
    GLint level = 0;
    if (Texture* texture = target.GetContainer()) {
        // A texture never uploaded has no name to attach, and one marked dirty has to be uploaded
        // before anything is drawn over it.
        if (texture->dirty || !texture->backendName) {
            UploadTexture(*texture);
            InvalidateUnits();
        }
        colour = texture->backendName;
        level = GLint(target.GetLevel());
    } else {
        GLuint name;
        gl.GenTextures(1, &name);
        gl.BindTexture(GL_TEXTURE_2D, name);
        // The default minifying filter needs mipmaps; with a single level the texture would be
        // incomplete for sampling without this line and the next.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(object.width), GLsizei(object.height), 0, GL_BGRA,
                      GL_UNSIGNED_BYTE, SurfacePixels(target));
        InvalidateUnits();
        // Set only in this branch, so DeleteTargetObject leaves a container texture's name alone.
        object.ownTexture = colour = name;
    }
    GLuint framebuffer, depth;
    gl.GenFramebuffers(1, &framebuffer);
    gl.GenRenderbuffers(1, &depth);
    object.framebuffer = framebuffer;
    object.depthStencil = depth;
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(object.width), GLsizei(object.height));
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, level);
    // One packed renderbuffer serves both attachment points, with 24 bits of depth and 8 of
    // stencil.
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlBackend::DeleteTargetObject(TargetObject& object) {
    GLuint framebuffer = object.framebuffer, depth = object.depthStencil, texture = object.ownTexture;
    if (framebuffer) gl.DeleteFramebuffers(1, &framebuffer);
    if (depth) gl.DeleteRenderbuffers(1, &depth);
    if (texture) gl.DeleteTextures(1, &texture);
    // Forgets the deleted names, so a second call cannot delete them again.
    object = TargetObject();
}

// Objects are made on first use and kept in m_targets by surface address. Null selects the default
// framebuffer, where rows flip and clockwise winding stays clockwise.
bool GlBackend::SetRenderTarget(Surface* target) {
    if (!MakeCurrent()) return false;
    if (!target) {
        if (gl.hasFramebuffers) gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        m_target = nullptr;
        m_targetHeight = m_height;
        m_targetYDown = false;
        gl.FrontFace(GL_CW);
        return true;
    }
    if (!gl.hasFramebuffers) return false;
    auto found = m_targets.find(target);
    if (found == m_targets.end()) {
        TargetObject object;
        if (!MakeTargetObject(*target, object)) {
            // m_target has not changed yet, so once the partial object is freed the previous
            // target's framebuffer can be bound again.
            DeleteTargetObject(object);
            RestoreTargetFramebuffer();
            return false;
        }
        found = m_targets.emplace(target, object).first;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, found->second.framebuffer);
    m_target = target;
    m_targetHeight = found->second.height;
    m_targetYDown = true;
    // Rows no longer flip, so the winding Direct3D calls clockwise is OpenGL's counter-clockwise.
    gl.FrontFace(GL_CCW);
    return true;
}

bool GlBackend::ReadRenderTarget(Surface& target) {
    auto found = m_targets.find(&target);
    if (found == m_targets.end()) return true;  // never drawn to: the memory copy is current
    if (!MakeCurrent() || target.GetByteSize() < size_t(target.GetWidth()) * target.GetHeight() * 4) return false;
    gl.BindFramebuffer(GL_FRAMEBUFFER, found->second.framebuffer);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    m_pixels.resize(size_t(target.GetWidth()) * target.GetHeight() * 4);
    gl.ReadPixels(0, 0, GLsizei(target.GetWidth()), GLsizei(target.GetHeight()), GL_BGRA, GL_UNSIGNED_BYTE,
                  m_pixels.data());
    // Tightly packed rows in m_pixels go to rows spaced by the surface's pitch: at width 100 a row
    // is 400 bytes, and row 2 is read from offset 800.
    size_t row = size_t(target.GetWidth()) * 4;
    for (uint32_t y = 0; y < target.GetHeight(); ++y)
        std::memcpy(target.GetBits() + size_t(y) * target.GetPitch(), &m_pixels[y * row], row);
    // The surface read need not be the current target, so drawing must be pointed back at that
    // one.
    RestoreTargetFramebuffer();
    return true;
}

void GlBackend::WriteRenderTarget(Surface& target) {
    auto found = m_targets.find(&target);
    if (found == m_targets.end() || !MakeCurrent()) return;
    Texture* texture = target.GetContainer();
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture ? texture->backendName : found->second.ownTexture);
    // Render targets keep Direct3D's row order: the rows go up as they are.
    gl.TexImage2D(GL_TEXTURE_2D, GLint(target.GetLevel()), GL_RGBA8, GLsizei(target.GetWidth()),
                  GLsizei(target.GetHeight()), 0, GL_BGRA, GL_UNSIGNED_BYTE, target.GetBits());
    InvalidateUnits();
}

void GlBackend::DestroySurface(Surface& surface) {
    auto found = m_targets.find(&surface);
    if (found == m_targets.end() || !MakeCurrent()) return;
    // Switching away comes first so that m_target does not outlive the surface's object; the call
    // leaves m_targets alone, so found stays valid.
    if (m_target == &surface) SetRenderTarget(nullptr);
    DeleteTargetObject(found->second);
    m_targets.erase(found);
}

// m_target stays set, which lets RestoreTargetFramebuffer return to it. With no target,
// framebuffer 0 is already the one selected.
void GlBackend::BindDefaultFramebuffer() {
    if (m_target) gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlBackend::RestoreTargetFramebuffer() {
    if (!gl.hasFramebuffers) return;
    // A null m_target yields end(), and so framebuffer 0 below.
    auto found = m_target ? m_targets.find(m_target) : m_targets.end();
    gl.BindFramebuffer(GL_FRAMEBUFFER, found != m_targets.end() ? found->second.framebuffer : 0);
}

}  // namespace gfx

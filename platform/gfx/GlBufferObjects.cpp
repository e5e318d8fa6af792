// Vertex and index buffers in OpenGL buffer objects.
#include "platform/gfx/Buffer.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/GlBackend.h"

namespace gfx {

void GlBackend::BindBufferName(GLenum target, uint32_t name) {
    uint32_t& bound = target == GL_ARRAY_BUFFER ? m_arrayBuffer : m_elementBuffer;
    if (bound == name) return;
    gl.BindBuffer(target, name);
    bound = name;
}

// Binds the buffer's object, made on first use, and sends what changed since the last draw
// from it: the whole buffer into fresh storage, or the changed bytes into the storage in use.
void GlBackend::SendBuffer(Buffer& buffer, GLenum target) {
    bool fresh = buffer.backendName == 0;
    if (fresh) {
        GLuint name = 0;
        gl.GenBuffers(1, &name);
        buffer.backendName = name;
    }
    BindBufferName(target, buffer.backendName);
    if (!fresh && !buffer.HasChanges()) return;
    if (fresh || (buffer.changedBegin == 0 && buffer.changedEnd == buffer.GetLength())) {
        GLenum usage = (buffer.GetUsage() & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW;
        gl.BufferData(target, GLsizeiptr(buffer.GetLength()), buffer.GetData(), usage);
    } else {
        gl.BufferSubData(target, GLintptr(buffer.changedBegin), GLsizeiptr(buffer.changedEnd - buffer.changedBegin),
                         buffer.GetData() + buffer.changedBegin);
    }
    buffer.MarkSent();
}

void GlBackend::DestroyBuffer(Buffer& buffer) {
    if (!buffer.backendName || !MakeCurrent()) return;
    GLuint name = buffer.backendName;
    // Deleting a bound object unbinds it.
    if (m_arrayBuffer == name) m_arrayBuffer = 0;
    if (m_elementBuffer == name) m_elementBuffer = 0;
    gl.DeleteBuffers(1, &name);
}

// Pre-transformed vertices are converted on the CPU each draw and colours without BGRA
// arrays too: those draws read memory like draws from the caller's memory.
void GlBackend::SelectVertexSource(const DrawCall& call) {
    const VertexLayout& layout = call.layout;
    bool converted = layout.pretransformed || (layout.diffuseOffset >= 0 && !m_bgraArrays);
    if (call.vertexBuffer && !converted) {
        SendBuffer(*call.vertexBuffer, GL_ARRAY_BUFFER);
        m_vertexBase = call.vertexByteOffset;
    } else {
        BindBufferName(GL_ARRAY_BUFFER, 0);
        m_vertexBase = reinterpret_cast<uintptr_t>(call.vertices);
    }
}

const void* GlBackend::VertexPointer(uint32_t byteOffset) const {
    return reinterpret_cast<const void*>(m_vertexBase + byteOffset);
}

const void* GlBackend::SelectIndexSource(const DrawCall& call) {
    if (!call.indexBuffer) {
        BindBufferName(GL_ELEMENT_ARRAY_BUFFER, 0);
        return call.indices;
    }
    SendBuffer(*call.indexBuffer, GL_ELEMENT_ARRAY_BUFFER);
    return reinterpret_cast<const void*>(uintptr_t(call.indexByteOffset));
}

}  // namespace gfx

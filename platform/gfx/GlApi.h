/*
 * Keeps the list of OpenGL functions in one place as macros that take another macro, X, and apply
 * it to each entry. The GlApi struct expands the lists into null function pointers, and Load
 * expands the same lists again to look each one up by name, so declaration and loading cannot
 * drift apart. The list an entry stands in decides what its absence means: a missing required
 * function fails the load, while a missing optional one just clears the flag of its group.
 */
#pragma once
// OpenGL entry points the backend uses, loaded through SDL once a context is current.
#include <SDL_opengl.h>

namespace gfx {

// Each entry gives the return type, the name without its gl prefix, and the argument list. The
// argument list has its own parentheses so that its commas do not split it into further macro
// arguments. Load casts the address it gets to exactly this type and the compiler cannot check it
// against the driver, so a wrong type here shows up as a broken call at run time. Each line but
// the last must end in a backslash, and a // comment inside the list would swallow the entries
// after it.
#define GM_GL_FUNCTIONS(X)                                                                           \
    X(GLenum, GetError, (void))                                                                      \
    X(const GLubyte*, GetString, (GLenum))                                                           \
    X(void, GetIntegerv, (GLenum, GLint*))                                                           \
    X(void, Enable, (GLenum))                                                                        \
    X(void, Disable, (GLenum))                                                                       \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                              \
    X(void, DepthRange, (GLclampd, GLclampd))                                                        \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                               \
    X(void, ClearColor, (GLclampf, GLclampf, GLclampf, GLclampf))                                    \
    X(void, ClearDepth, (GLclampd))                                                                  \
    X(void, ClearStencil, (GLint))                                                                   \
    X(void, Clear, (GLbitfield))                                                                     \
    X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                                 \
    X(void, DepthMask, (GLboolean))                                                                  \
    X(void, StencilMask, (GLuint))                                                                   \
    X(void, DepthFunc, (GLenum))                                                                     \
    X(void, AlphaFunc, (GLenum, GLclampf))                                                           \
    X(void, BlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                                     \
    X(void, BlendEquationSeparate, (GLenum, GLenum))                                                 \
    X(void, BlendColor, (GLclampf, GLclampf, GLclampf, GLclampf))                                    \
    X(void, StencilFuncSeparate, (GLenum, GLenum, GLint, GLuint))                                    \
    X(void, StencilOpSeparate, (GLenum, GLenum, GLenum, GLenum))                                     \
    X(void, CullFace, (GLenum))                                                                      \
    X(void, FrontFace, (GLenum))                                                                     \
    X(void, PolygonMode, (GLenum, GLenum))                                                           \
    X(void, ShadeModel, (GLenum))                                                                    \
    X(void, MatrixMode, (GLenum))                                                                    \
    X(void, LoadMatrixf, (const GLfloat*))                                                           \
    X(void, LoadIdentity, (void))                                                                    \
    X(void, Lightfv, (GLenum, GLenum, const GLfloat*))                                               \
    X(void, Lightf, (GLenum, GLenum, GLfloat))                                                       \
    X(void, LightModelfv, (GLenum, const GLfloat*))                                                  \
    X(void, LightModeli, (GLenum, GLint))                                                            \
    X(void, Materialfv, (GLenum, GLenum, const GLfloat*))                                            \
    X(void, Materialf, (GLenum, GLenum, GLfloat))                                                    \
    X(void, ColorMaterial, (GLenum, GLenum))                                                         \
    X(void, Fogi, (GLenum, GLint))                                                                   \
    X(void, Fogf, (GLenum, GLfloat))                                                                 \
    X(void, Fogfv, (GLenum, const GLfloat*))                                                         \
    X(void, ActiveTexture, (GLenum))                                                                 \
    X(void, ClientActiveTexture, (GLenum))                                                           \
    X(void, BindTexture, (GLenum, GLuint))                                                           \
    X(void, GenTextures, (GLsizei, GLuint*))                                                         \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                                \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(void, CompressedTexImage2D, (GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)) \
    X(void, CopyTexSubImage2D, (GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei))         \
    X(void, GetTexImage, (GLenum, GLint, GLenum, GLenum, void*))                                     \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                  \
    X(void, TexParameterf, (GLenum, GLenum, GLfloat))                                                \
    X(void, TexParameterfv, (GLenum, GLenum, const GLfloat*))                                        \
    X(void, TexEnvi, (GLenum, GLenum, GLint))                                                        \
    X(void, TexEnvfv, (GLenum, GLenum, const GLfloat*))                                              \
    X(void, TexGeni, (GLenum, GLenum, GLint))                                                        \
    X(void, TexGenfv, (GLenum, GLenum, const GLfloat*))                                              \
    X(void, PixelStorei, (GLenum, GLint))                                                            \
    X(void, ReadBuffer, (GLenum))                                                                    \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                     \
    X(void, DrawPixels, (GLsizei, GLsizei, GLenum, GLenum, const void*))                             \
    X(void, WindowPos2i, (GLint, GLint))                                                             \
    X(void, PixelZoom, (GLfloat, GLfloat))                                                           \
    X(void, EnableClientState, (GLenum))                                                             \
    X(void, DisableClientState, (GLenum))                                                            \
    X(void, VertexPointer, (GLint, GLenum, GLsizei, const void*))                                    \
    X(void, NormalPointer, (GLenum, GLsizei, const void*))                                           \
    X(void, ColorPointer, (GLint, GLenum, GLsizei, const void*))                                     \
    X(void, SecondaryColorPointer, (GLint, GLenum, GLsizei, const void*))                            \
    X(void, TexCoordPointer, (GLint, GLenum, GLsizei, const void*))                                  \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                    \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                    \
    X(void, DrawRangeElements, (GLenum, GLuint, GLuint, GLsizei, GLenum, const void*))               \
    X(void, GenBuffers, (GLsizei, GLuint*))                                                          \
    X(void, DeleteBuffers, (GLsizei, const GLuint*))                                                 \
    X(void, BindBuffer, (GLenum, GLuint))                                                            \
    X(void, BufferData, (GLenum, GLsizeiptr, const void*, GLenum))                                   \
    X(void, BufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))                              \
    X(void, Color4f, (GLfloat, GLfloat, GLfloat, GLfloat))                                           \
    X(void, Normal3f, (GLfloat, GLfloat, GLfloat))                                                   \
    X(void, MultiTexCoord4f, (GLenum, GLfloat, GLfloat, GLfloat, GLfloat))                           \
    X(void, PointSize, (GLfloat))                                                                    \
    X(void, Finish, (void))

// Framebuffer objects (render targets other than the back buffer); optional.
#define GM_GL_FRAMEBUFFER_FUNCTIONS(X)                                                \
    X(void, GenFramebuffers, (GLsizei, GLuint*))                                      \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                             \
    X(void, BindFramebuffer, (GLenum, GLuint))                                        \
    X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))            \
    X(void, FramebufferRenderbuffer, (GLenum, GLenum, GLenum, GLuint))                \
    X(GLenum, CheckFramebufferStatus, (GLenum))                                       \
    X(void, GenRenderbuffers, (GLsizei, GLuint*))                                     \
    X(void, DeleteRenderbuffers, (GLsizei, const GLuint*))                            \
    X(void, BindRenderbuffer, (GLenum, GLuint))                                       \
    X(void, RenderbufferStorage, (GLenum, GLenum, GLsizei, GLsizei))

// Fences (how far the renderer has come); optional.
#define GM_GL_SYNC_FUNCTIONS(X)                                                       \
    X(GLsync, FenceSync, (GLenum, GLbitfield))                                        \
    X(GLenum, ClientWaitSync, (GLsync, GLbitfield, GLuint64))                         \
    X(void, DeleteSync, (GLsync))

// The table of function pointers, through which calls read like the plain API: gl.Clear(bits)
// stands for glClear(bits). The pointers are null until Load has run, and Load needs a current
// context, because the addresses a driver hands out can depend on the context. After a successful
// Load the required functions can be called directly. The framebuffer and fence functions may
// still be null, so test hasFramebuffers or hasSync before using them.
struct GlApi {
// Turns an entry into a member with a null initialiser. X(GLenum, GetError, (void)) becomes
// GLenum(APIENTRY* GetError)(void) = nullptr. APIENTRY carries the calling convention of the
// OpenGL library, which differs from the compiler's default on some platforms, so a pointer
// declared without it could be called wrongly there.
#define GM_GL_DECLARE(ret, name, args) ret(APIENTRY* name) args = nullptr;
    // All three lists are expanded here, so optional functions have members even where the driver
    // lacks them, and code that uses them compiles everywhere. A new function needs just one new
    // line in the fitting list: its member and its lookup follow from that. A new list, however,
    // must be expanded both here and in Load, or its pointers would stay null.
    GM_GL_FUNCTIONS(GM_GL_DECLARE)
    GM_GL_FRAMEBUFFER_FUNCTIONS(GM_GL_DECLARE)
    GM_GL_SYNC_FUNCTIONS(GM_GL_DECLARE)
#undef GM_GL_DECLARE

    // False when a required entry point is missing.
    bool Load();
    // Set by Load when the whole framebuffer list was found and the required list as well. One
    // missing function turns the group off as a whole, so a caller tests this flag once instead of
    // checking each pointer.
    bool hasFramebuffers = false;
    // Set by Load when the fence functions were all found, whatever the outcome for the other two
    // lists. Without it the backend's WaitForOldestFrame returns at once, so no fences are made
    // and presenting is not held back by them.
    bool hasSync = false;
};

}  // namespace gfx

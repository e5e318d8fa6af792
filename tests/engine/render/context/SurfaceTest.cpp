// Off-screen surfaces of the surface manager (recording backend).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ContextFixture.h"
#include "engine/render/Surface.h"
#include "engine/render/SurfaceMgr.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"

using namespace gfx;

namespace {

// Exercises surfaces made by the surface manager: the format each kind gives, what a surface that
// was not created refuses to do, bitmap files, and clipped copies from the back buffer. The tests
// run on a windowed context with the program folder set to the temporary folder, so a bare file
// name given to SaveBitmap can be found again by its full path. Surfaces come from the manager and
// are given back with Release by the test that asked for them.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(::testing::TempDir());
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        // Kinds 0 and 1 still give 32-bit formats with this setting at zero, as the table in the
        // first test shows.
        desc.texture32 = 0;
        ASSERT_TRUE(f.Initialize(desc));
        mgr = f.context->GetSurfaceMgr();
    }
    // The program folder outlives the fixture, so it is reset to keep it from affecting later
    // tests in the same process.
    void TearDown() override { platform::SetProgramFolder({}); }
    // Opens at the end so that the position is the size. A file that is missing gives 0, just like
    // an empty one, so 0 stands for "nothing written".
    static size_t FileSize(const std::string& path) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        return in ? size_t(in.tellg()) : 0;
    }
    ContextFixture f;
    SurfaceMgr* mgr = nullptr;
};

TEST_F(SurfaceTest, FormatFollowsTheKind) {
    struct KindCase {
        uint32_t kind;
        bool compressed;
        D3DFORMAT format;
        bool created;
    } cases[] = {{0, false, D3DFMT_A8R8G8B8, true},  {4, false, D3DFMT_A8R8G8B8, true},
                 {1, false, D3DFMT_X8R8G8B8, true},  {2, false, D3DFMT_A1R5G5B5, true},
                 {3, false, D3DFMT_A4R4G4B4, true},  {2, true, D3DFMT_DXT1, true},
                 {9, false, D3DFMT_UNKNOWN, false}};
    // A kind that creates nothing still returns an object, with the requested width and an unknown
    // format. Callers must therefore ask IsCreated instead of testing for null.
    for (const KindCase& c : cases) {
        CSurface* surface = mgr->CreateSurface(16, 8, D3DPOOL_SYSTEMMEM, c.kind, c.compressed);
        ASSERT_NE(surface, nullptr);  // never null
        EXPECT_EQ(surface->GetFormat(), c.format) << c.kind;
        EXPECT_EQ(surface->IsCreated(), c.created) << c.kind;
        EXPECT_EQ(surface->GetWidth(), 16);
        surface->Release();
    }
    EXPECT_TRUE(f.Logged("Error Can't CreateSurface"));
    EXPECT_TRUE(f.Logged("[16x8] / [A8R8G8B8] /"));
}

TEST_F(SurfaceTest, LockOfASurfaceNotCreatedWritesNothing) {
    CSurface* surface = mgr->CreateSurface(4, 4, D3DPOOL_SYSTEMMEM, 9, false);
    // Marker values that the failed Lock must leave alone. The pointer is not dereferenced; it
    // just shows whether the output was written.
    void* bits = reinterpret_cast<void*>(0x1234);
    int32_t pitch = 77;
    EXPECT_FALSE(surface->Lock(&bits, &pitch));
    EXPECT_EQ(bits, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(pitch, 77);
    EXPECT_FALSE(surface->SaveBitmap("never.bmp"));
    surface->Release();
}

// A surface written as a bitmap must have been created: one never created writes nothing
// even when it is given a device surface; a created one is written at the size of the
// device surface it locks.
TEST_F(SurfaceTest, BitmapsOnlyFromCreatedSurfacesAtTheLockedSize) {
    struct Case {
        const char* what;
        uint32_t kind;  // 9: a kind that creates nothing
        bool saved;
        size_t bytes;
    } cases[] = {
        {"never created", 9, false, 0},
        {"created 4 x 4", 1, true, 54 + 16 * 3 * 8},
    };
    const std::string path = ::testing::TempDir() + "given.bmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes any earlier file, so that a size of 0 proves this case wrote nothing.
        std::remove(path.c_str());
        CSurface* surface = mgr->CreateSurface(4, 4, D3DPOOL_SYSTEMMEM, c.kind, false);
        Surface* given = nullptr;
        ASSERT_EQ(f.context->GetDevice()->CreateOffscreenPlainSurface(16, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &given),
                  D3D_OK);
        Surface* own = surface->GetD3DSurface();
        surface->SetD3DSurface(given);
        EXPECT_EQ(surface->SaveBitmap("given.bmp"), c.saved);
        EXPECT_EQ(FileSize(path), c.bytes);
        // Puts the original device surface back before the release, leaving the given one to be
        // released by the test that created it.
        surface->SetD3DSurface(own);
        given->Release();
        surface->Release();
    }
    std::remove(path.c_str());
}

TEST_F(SurfaceTest, BitmapsOnlyFrom32BitSurfaces) {
    std::string path = ::testing::TempDir() + "surface.bmp";
    std::remove(path.c_str());
    CSurface* sixteen = mgr->CreateSurface(8, 8, D3DPOOL_SYSTEMMEM, 2, false);  // A1R5G5B5
    EXPECT_FALSE(sixteen->SaveBitmap("surface.bmp"));
    EXPECT_EQ(FileSize(path), 0u);
    sixteen->Release();
    CSurface* surface = mgr->CreateSurface(800, 600, D3DPOOL_SYSTEMMEM, 1, false);  // X8R8G8B8
    ASSERT_TRUE(surface->SaveBitmap("surface.bmp"));
    EXPECT_EQ(FileSize(path), 54u + 800 * 600 * 3);
    surface->Release();
    // Odd widths pad each row to four bytes.
    CSurface* odd = mgr->CreateSurface(3, 2, D3DPOOL_SYSTEMMEM, 0, false);
    // A row of 3 pixels takes 9 bytes and is padded to 12, so two rows make 78 bytes with the
    // header. The small size also shows that the larger file written before was replaced.
    ASSERT_TRUE(odd->SaveBitmap("surface.bmp"));
    EXPECT_EQ(FileSize(path), 54u + 2 * 12);
    odd->Release();
    std::remove(path.c_str());
}

TEST_F(SurfaceTest, CopiesClipAgainstTheDestination) {
    f.context->SetClearColor(0xFF00FF00);
    f.context->ClearScreen();
    CSurface* surface = mgr->CreateSurface(8, 8, D3DPOOL_SYSTEMMEM, 1, false);
    void* bits;
    int32_t pitch;
    ASSERT_TRUE(surface->Lock(&bits, &pitch));
    // Clears whole rows by pitch, which may be wider than the 32 bytes of pixels. Zero then marks
    // every pixel that the copy did not touch.
    std::memset(bits, 0, size_t(pitch) * 8);
    surface->Unlock();
    // x = -10 takes the source from left + 10 and puts it at x 0: 4 columns land.
    surface->CopyFromBackBuffer(-10, 2, 0, 0, 14, 3);
    ASSERT_TRUE(surface->Lock(&bits, &pitch));
    // Captures bits and pitch by reference, so after the second Lock it reads through the new
    // pointer.
    auto pixel = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(bits) + y * pitch + x * 4, 4);
        return v;
    };
    // Columns 0 to 3 and rows 2 to 4 are filled; the zero checks sit just outside that block, to
    // the right, below and above.
    EXPECT_EQ(pixel(0, 2), 0xFF00FF00u);
    EXPECT_EQ(pixel(3, 4), 0xFF00FF00u);
    EXPECT_EQ(pixel(4, 2), 0u);
    EXPECT_EQ(pixel(0, 5), 0u);
    EXPECT_EQ(pixel(0, 1), 0u);
    surface->Unlock();
    // A rectangle hanging off the bottom right is cut to the surface.
    surface->CopyFromBackBuffer(6, 6, 0, 0, 10, 10);
    ASSERT_TRUE(surface->Lock(&bits, &pitch));
    EXPECT_EQ(pixel(7, 7), 0xFF00FF00u);
    EXPECT_EQ(pixel(5, 7), 0u);
    surface->Unlock();
    surface->Release();
}

}  // namespace

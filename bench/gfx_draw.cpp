// Cost of a draw on the OpenGL backend: state translation plus submission, for a batch of
// small screen quads with a state change between draws, and for one large indexed mesh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/HiddenGlWindow.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"

using namespace gfx;

namespace {

// The field order and the 20-byte size must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE, since
// DrawPrimitiveUP gets this size as its stride.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
};

struct DeviceOnWindow {
    DeviceOnWindow() {
        // The final 0 keeps a driver already chosen in the environment. The variable has to be set
        // before the window starts SDL's video.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = std::make_unique<HiddenGlWindow>(800, 600);
        // Without a window both pointers stay null; the benchmarks test device and skip, and the
        // destructor still runs.
        if (!window->Get()) return;
        SetAdapterOverride(StandardAdapterConfig(1024, 768));
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        // Present must not wait for the display's refresh, or the wait would hide the cost of the
        // draws.
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window->Get(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    }
    // The body runs before the members are destroyed, so the device goes first, then d3d, and the
    // window last. The adapter override is process-wide and is cleared even after an early return.
    ~DeviceOnWindow() {
        if (device) device->Release();
        if (d3d) d3d->Release();
        SetAdapterOverride(std::nullopt);
    }
    std::unique_ptr<HiddenGlWindow> window;
    Direct3D* d3d = nullptr;
    Device* device = nullptr;
};

void BM_ScreenQuads(benchmark::State& state) {
    DeviceOnWindow d;
    if (!d.device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    d.device->SetRenderState(D3DRS_LIGHTING, 0);
    d.device->SetRenderState(D3DRS_ZENABLE, 0);
    d.device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    const int quads = int(state.range(0));
    const bool changeState = state.range(1) != 0;
    for (auto _ : state) {
        for (int i = 0; i < quads; ++i) {
            // Forty quads a row, 20 pixels apart: quad 999 is in column 39, row 24, so it starts
            // at (780, 480) and ends at (796, 496), inside the 800 x 600 target.
            float x = float(i % 40) * 20, y = float(i / 40) * 20;
            ScreenVertex quad[4] = {{x, y, 0, 1, 0xFF808080}, {x + 16, y, 0, 1, 0xFF808080},
                                    {x + 16, y + 16, 0, 1, 0xFF808080}, {x, y + 16, 0, 1, 0xFF808080}};
            // The value alternates between 0 and 1. With an even number of quads a frame ends on 1
            // and the next begins with 0, so the state changes there too.
            if (changeState) d.device->SetRenderState(D3DRS_ALPHABLENDENABLE, i & 1);
            d.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
        }
        d.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * quads);
}
// The arguments are quads per frame and whether the state changes; the two runs of 1000 differ
// only in the second, which isolates the price of a change.
BENCHMARK(BM_ScreenQuads)->Args({100, 1})->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

// One terrain patch: 65x65 vertices, 8192 triangles, drawn as many times per frame.
void BM_IndexedMesh(benchmark::State& state) {
    DeviceOnWindow d;
    if (!d.device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    struct Vertex {
        float x, y, z, nx, ny, nz;
        uint32_t color;
    };
    std::vector<Vertex> vertices;
    // 65 vertices a side enclose 64 cells, with x and y running from -1 to 1. The highest index is
    // 64 * 65 + 64 = 4224, which fits 16 bits.
    for (int r = 0; r <= 64; ++r)
        for (int c = 0; c <= 64; ++c)
            vertices.push_back({c / 32.0f - 1, r / 32.0f - 1, 0.5f, 0, 0, -1, 0xFF80A060});
    std::vector<uint16_t> indices;
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c) {
            // a and b are neighbours in one row, e and f lie below them in the next: r = 1, c = 2
            // gives 67, 68, 132 and 133. The two triangles share the edge b-e.
            uint16_t a = uint16_t(r * 65 + c), b = uint16_t(a + 1), e = uint16_t(a + 65), f = uint16_t(e + 1);
            indices.insert(indices.end(), {a, e, b, b, e, f});
        }
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    d.device->CreateVertexBuffer(uint32_t(vertices.size() * sizeof(Vertex)), 0, 0, D3DPOOL_DEFAULT, &vb);
    d.device->CreateIndexBuffer(uint32_t(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib);
    void* data;
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices.data(), indices.size() * 2);
    d.device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    d.device->SetStreamSource(0, vb, 0, sizeof(Vertex));
    d.device->SetIndices(ib);
    d.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const int patches = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < patches; ++i)
            d.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 65 * 65, 0, 8192);
        d.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // Items are triangles here: 64 * 64 cells of two each make 8192 a patch.
    state.SetItemsProcessed(state.iterations() * patches * 8192);
    vb->Release();
    ib->Release();
}
BENCHMARK(BM_IndexedMesh)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

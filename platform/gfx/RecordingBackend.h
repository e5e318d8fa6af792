#pragma once
// Backend without OpenGL for tests: writes every device call to its trace, keeps a back
// buffer in memory that clears fill (draws are only counted), and can play a lost device.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Backend.h"

namespace gfx {

class RecordingBackend : public Backend {
public:
    // Shared with the test, which keeps reading after the device owns the backend.
    struct Record {
        std::vector<std::string> calls;
        uint32_t draws = 0;
        uint32_t presents = 0;
        uint32_t resets = 0;
        // Lost-device play: Present answers presentResult, TestCooperativeLevel
        // cooperativeResult; a successful Reset sets both back to D3D_OK.
        HRESULT presentResult = D3D_OK;
        HRESULT cooperativeResult = D3D_OK;
        HRESULT createResult = D3D_OK;
        DrawCall lastDraw;
        std::vector<uint8_t> lastVertices;  // copy of the last draw's vertices
        DeviceState lastState;              // state at the last draw (bound objects not owned)
    };

    explicit RecordingBackend(Record* record) : m_record(record) {}

    HRESULT Create(const D3DPRESENT_PARAMETERS& params) override;
    HRESULT Reset(const D3DPRESENT_PARAMETERS& params) override;
    HRESULT TestCooperativeLevel() override { return m_record->cooperativeResult; }
    HRESULT Present() override;
    void Clear(DeviceState& state, uint32_t rectCount, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
               uint32_t stencil) override;
    void Draw(DeviceState& state, const DrawCall& call) override;
    bool ReadBackBuffer(const PixelRect& out) override;
    bool WriteBackBuffer(const PixelRect& in) override;
    bool ReadFrontBuffer(const PixelRect& out) override;
    std::vector<std::string>* GetTrace() override { return &m_record->calls; }

private:
    bool Copy(const std::vector<uint32_t>& from, const PixelRect& out) const;

    Record* m_record;
    uint32_t m_width = 0, m_height = 0;
    std::vector<uint32_t> m_back, m_front;
};

}  // namespace gfx

#include "WindowRun.h"

#include <cstdio>

#include "BattleRunner.h"
#include "engine/core/AppMain.h"
#include "engine/core/Application.h"
#include "engine/core/DirectInput.h"
#include "engine/core/FrameRate.h"
#include "engine/core/ThreadManager.h"
#include "engine/core/ThreadSystem.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleChecksum.h"
#include "game/battle/BattleWorld.h"
#include "game/program/MainLoop.h"

namespace {

// The application thread's procedure: contexts on the window, then the battle's loop until the
// steps are run, the player withdraws or the window closes.
class CRunMain : public CAppMain {
public:
    CRunMain(const RunOptions& options, int& status) : m_options(options), m_status(status) {}

    void Run() override {
        VisualContextDesc desc = GameVisualContextDesc();
        desc.fullScreen = 0;
        if (!m_visual.Initialize(&desc)) {
            std::fprintf(stderr, "battlerun: the render context could not start\n");
            m_status = 1;
            return;
        }
        m_input.Init(CInputDesc{800, 600, 0, 0});
        CRunScene scene(&m_visual, nullptr, &m_input, m_options);
        if (!scene.StartSingle(CBattleScene::kPlay) || !scene.GetWorld()) {
            std::fprintf(stderr, "battlerun: the mission cannot be built\n");
            m_status = 2;
            return;
        }
        int32_t steps = 0;
        CFrameRate pacer;
        pacer.SetFps(60);
        RunMainLoop({[this] { return IsRunning(); }, [this] { m_input.Refresh(); },
                     [&] {
                         scene.Update();
                         if (++steps >= m_options.steps || scene.IsWithdrawn()) Interrupt();
                     },
                     [&] {
                         scene.Render();
                         m_visual.Present();
                     }},
                    pacer);
        std::printf("steps %d\nframe %u\nend state %d\nchecksum %016llx\n", steps, unsigned(scene.GetWorld()->GetFrame()),
                    scene.GetWorld()->GetEndState(),
                    static_cast<unsigned long long>(BattleChecksum::Compute(*scene.GetWorld())));
    }

private:
    const RunOptions& m_options;
    int& m_status;
    CY3DVisualContext m_visual;
    CDirectInput m_input;
};

class CRunApplication : public CApplication {
public:
    CRunApplication(const RunOptions& options, int& status) : m_options(options), m_status(status) {}

    bool SetupWindow(CWindowDesc& desc) override {
        desc.caption = "battlerun";
        desc.className = "BATTLERUN";
        desc.width = 800, desc.height = 600;
        desc.style = 0x02CA0000;
        desc.centre = true;
        return true;
    }
    bool CanClose() override { return true; }
    void Main() override {
        CRunMain main(m_options, m_status);
        main.Start();
    }

private:
    const RunOptions& m_options;
    int& m_status;
};

}  // namespace

int RunInWindow(const RunOptions& options) {
    int status = 0;
    {
        // Ending, the initializer waits for the application thread.
        AppInitializer initializer(nullptr, nullptr, "", 1);
        RegistThread(new CRunApplication(options, status));
    }
    return status;
}

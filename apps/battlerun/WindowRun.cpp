/*
 * Runs one battle in a window, paced at 60 frames a second, and turns its outcome into an exit
 * status. RunInWindow registers an application whose Main, on the application thread, starts
 * CRunMain; that sets up the render context and input, steps the scene through the main loop and
 * prints the end state and checksum. The status and the opened flag are locals of RunInWindow
 * written by reference from that thread, so they have to outlive it and are read only after it has
 * ended.
 */
#include "WindowRun.h"

#include <cstdio>
#include <string>

#include "BattleRunner.h"
#include "platform/encoding/Encoding.h"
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
#include "platform/window/DisplayCheck.h"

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
        bool shotWritten = false;
        std::string shotFailure;
        {
            // The scene points to the visual and input members and lives in a block of its own, so
            // it is gone before RecordFailure is asked about the record.
            CRunScene scene(&m_visual, nullptr, &m_input, m_options);
            // A run that cannot start keeps the status StartRun gave and skips the output checks
            // below, which would replace it with 1.
            if ((m_status = StartRun(scene, m_options)) != 0) return;
            const int32_t shotStep = m_options.shotStep >= 0 ? m_options.shotStep : m_options.steps - 1;
            int32_t steps = 0;
            int32_t endStep = -1;
            CFrameRate pacer;
            pacer.SetFps(60);
            // The functions are, in order, the condition to go on, the input refresh, the step and
            // the drawing. Steps are counted in the third, since a late frame may go undrawn and
            // the drawing would miscount.
            RunMainLoop({[this] { return IsRunning(); }, [this] { m_input.Refresh(); },
                         [&] {
                             scene.Update();
                             // The picture is taken as the step ends, whether or not its frame
                             // is drawn in time.
                             if (!m_options.shot.empty() && steps == shotStep) {
                                 // WriteShot gives an empty text on success; any other text is the
                                 // reason, kept for the report after the loop.
                                 shotFailure = WriteShot(m_visual, scene, m_options);
                                 shotWritten = shotFailure.empty();
                             }
                             // Keeps only the first step at which the battle had ended, as the run
                             // may go on past it; -1 stays if it never ended.
                             if (endStep < 0 && BattleEnded(scene)) endStep = steps;
                             // The counter rises before the test, so with 300 steps the loop is
                             // interrupted after the step numbered 299.
                             if (++steps >= m_options.steps || scene.IsWithdrawn()) Interrupt();
                         },
                         [&] {
                             scene.Render();
                             m_visual.Present();
                         }},
                        pacer);
            PrintEndState(scene, steps, endStep);
            std::printf("checksum %016llx\n", static_cast<unsigned long long>(BattleChecksum::Compute(*scene.GetWorld())));
        }
        // Every output asked for is written, or the run fails.
        if (!m_options.shot.empty() && !shotWritten)
            Fail(shotFailure.empty() ? CannotWrite(m_options.shot, "") : shotFailure);
        else if (const std::string failed = RecordFailure(m_options); !failed.empty())
            Fail(failed);
    }

private:
    void Fail(const std::string& text) {
        std::fprintf(stderr, "battlerun: %s\n", platform::PrintableText(text).c_str());
        m_status = 1;
    }

    const RunOptions& m_options;
    int& m_status;
    CY3DVisualContext m_visual;
    CDirectInput m_input;
};

class CRunApplication : public CApplication {
public:
    CRunApplication(const RunOptions& options, int& status, bool& opened)
        : m_options(options), m_status(status), m_opened(opened) {}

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
        // Set before the run starts, so that a run that fails still reports its own status and not
        // a missing window.
        m_opened = true;
        CRunMain main(m_options, m_status);
        main.Start();
    }

private:
    const RunOptions& m_options;
    int& m_status;
    bool& m_opened;
};

}  // namespace

int RunInWindow(const RunOptions& options) {
    // A window nobody can see is refused: the run would go on unseen.
    platform::RequireVisibleScreen();
    int status = 0;
    bool opened = false;  // set on the application thread, read once it has ended
    {
        // Ending, the initializer waits for the application thread.
        AppInitializer initializer(nullptr, nullptr, "", 1);
        RegistThread(new CRunApplication(options, status, opened));
    }
    // If the window never opened, status is still 0 although nothing ran, so the reason is looked
    // up and 1 returned instead.
    if (opened) return status;
    const std::string missing = platform::MissingDisplay();
    std::fprintf(stderr, "battlerun: %s\n", missing.empty() ? "the window could not be opened" : missing.c_str());
    return 1;
}

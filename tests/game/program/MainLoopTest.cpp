// The main loop: the order of a frame's steps, the late-frame rule (no drawing while the
// pacer asks to skip) and the end at the pump's stop; the start-up order around it, and the end
// without the menus when the render or the sound context cannot start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameRate.h"
#include "game/program/MainLoop.h"

namespace {

// A pacer on a fake clock: each Wait ends a frame; the frames listed in late are the ones the
// pacer reports as running late.
class FakePacer : public CFrameRateInterface {
public:
    explicit FakePacer(std::vector<bool> late, std::string* trace) : m_late(std::move(late)), m_trace(trace) {}
    void SetFps(uint32_t fps) override { m_fps = fps; }
    uint32_t GetFps() const override { return m_fps; }
    uint32_t GetMeasuredFps() const override { return 0; }
    uint32_t GetLoad() const override { return 0; }
    uint32_t GetSkipCount() const override { return 0; }
    void Reset() override {}
    // Writes its mark and then moves to the next frame, so IsSkip answers for the frame whose Wait
    // has not come yet. With late = {false, true, false}, the second frame is late: IsSkip turns
    // true after the first "W " and false again after the second.
    void Wait() override {
        *m_trace += "W ";
        ++m_frame;
    }
    // Frames past the end of the list count as on time; the size check also keeps an empty list
    // from being indexed.
    bool IsSkip() const override { return m_frame < m_late.size() && m_late[m_frame]; }
    void ClearWorkTime() override {}
    uint32_t GetWorkTime() const override { return 0; }
    void ClearFrameCount() override {}
    uint32_t GetFrameCount() const override { return m_frame; }

private:
    std::vector<bool> m_late;
    // Not owned: the test's loop steps append to the same string, which is what puts waits and
    // steps in one order. It must outlive the pacer.
    std::string* m_trace;
    size_t m_frame = 0;
    uint32_t m_fps = 60;
};

struct LoopCase {
    const char* name;
    // How many times the pump lets the loop go on. The pump that stops it is traced too, so each
    // expected trace ends in one more "P ".
    int frames;
    std::vector<bool> late;
    const char* trace;
};

TEST(MainLoopTest, FramesRunInOrderAndLateFramesAreNotDrawn) {
    const LoopCase cases[] = {
        {"stop at once", 0, {}, "P "},
        {"on time", 2, {false, false}, "P I U R W P I U R W P "},
        {"late frame keeps its update", 3, {false, true, false}, "P I U R W P I U W P I U R W P "},
        {"late run", 3, {true, true, true}, "P I U W P I U W P I U W P "},
    };
    for (const LoopCase& c : cases) {
        std::string trace;
        int pumps = 0;
        FakePacer pacer(c.late, &trace);
        MainLoopSteps steps{[&] {
                                trace += "P ";
                                // The count is compared before it grows: with frames = 2 the calls
                                // see 0, 1 and 2 and return true, true, false.
                                return pumps++ < c.frames;
                            },
                            [&] { trace += "I "; }, [&] { trace += "U "; }, [&] { trace += "R "; }};
        // Late frames count as well: "late run" expects 3 although nothing is drawn.
        EXPECT_EQ(RunMainLoop(steps, pacer), c.frames) << c.name;
        EXPECT_EQ(trace, c.trace) << c.name;
    }
}

TEST(MainLoopTest, StartUpOrderAndContextsThatCannotStart) {
    struct Case {
        const char* name;
        // What each start-up step returns. After a false one the later values play no part, as
        // those steps are not expected to run.
        bool render, sound, flow;
        const char* trace;
        GameProcedureEnd end;
    };
    const Case cases[] = {
        {"all start", true, true, true, "prepare render sound input ime flow loop finish ", GameProcedureEnd::Ran},
        {"no render context", false, true, true, "prepare render finish ", GameProcedureEnd::NoContexts},
        {"no sound context", true, false, true, "prepare render sound finish ", GameProcedureEnd::NoContexts},
        {"no first screen", true, true, false, "prepare render sound input ime flow finish ",
         GameProcedureEnd::NoFirstScreen},
    };
    for (const Case& c : cases) {
        std::string trace;
        const auto note = [&trace](const char* step) { trace += std::string(step) + " "; };
        const GameProcedureEnd end = RunGameProcedure({
            .prepare = [&] { note("prepare"); },
            .initRender =
                [&] {
                    // Noted before the result is returned, so a step that fails still shows in the
                    // trace.
                    note("render");
                    return c.render;
                },
            .initSound =
                [&] {
                    note("sound");
                    return c.sound;
                },
            .initInput = [&] { note("input"); },
            .initIme = [&] { note("ime"); },
            .initFlow =
                [&] {
                    note("flow");
                    return c.flow;
                },
            .loop = [&] { note("loop"); },
            .finish = [&] { note("finish"); },
        });
        // A failed render and a failed sound context share the end NoContexts; only the trace
        // tells them apart.
        EXPECT_EQ(trace, c.trace) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
    }
}

}  // namespace

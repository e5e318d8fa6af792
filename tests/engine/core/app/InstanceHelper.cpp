// A small program for the single-instance test: it starts the way the game starts (check for a
// running copy, then an application thread with the game's window) and reports on standard
// output: "running copy found" when it refused to start, "ready" once its window exists,
// "raised" when it was asked to restore and raise its window, "ended" at the end.
#include "engine/core/AppManager.h"
#include "engine/core/Application.h"
#include "engine/core/Mutex.h"
#include "engine/core/ThreadManager.h"
#include "engine/core/ThreadSystem.h"

#include <cstdio>

namespace {

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class RaiseReporter : public CMsgHook {
public:
    LRESULT OnMessage(HWND, UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_SYSCOMMAND && wParam == SC_RESTORE) {
            Say("raised");
        }
        return 0;
    }
};

class HelperApplication : public CApplication {
public:
    bool SetupWindow(CWindowDesc& desc) override {
        desc.caption = "GlenMarrow";
        desc.className = "GLENMARROW";
        desc.width = 800;
        desc.height = 600;
        return true;
    }
    void Main() override {
        SetMain(true);
        AddMessageHook(&reporter_);
        Say("ready");
        CApplication::Main();
        RemoveMessageHook(&reporter_);
    }

private:
    RaiseReporter reporter_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    CMutex mutex;
    {
        AppInitializer initializer(nullptr, nullptr, "", 0);
        if (!mutex.CheckDoubleStart(argv[1])) {
            Say("running copy found");
            return 0;
        }
        RegistThread(new HelperApplication);
    }
    Say("ended");
    return 0;
}

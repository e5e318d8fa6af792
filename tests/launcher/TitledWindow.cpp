// titled_window TITLE READY_FILE: shows a top-level window with the title (UTF-8), makes
// READY_FILE once it is up and closes it when that file is gone again (after half a minute at
// the most).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/window/NativeWindow.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    platform::NativeWindowDesc desc;
    desc.captionUtf8 = argv[1];
    desc.width = 64;
    desc.height = 48;
    desc.style = WS_VISIBLE;
    const HWND window = platform::CreateNativeWindow(desc, platform::DefWindowProc);
    if (window == nullptr) return 1;
    platform::PumpMessages();
    std::ofstream(argv[2]).put('\n');
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::filesystem::exists(argv[2]) && std::chrono::steady_clock::now() < end) {
        platform::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    platform::DestroyWindow(window);
    return 0;
}

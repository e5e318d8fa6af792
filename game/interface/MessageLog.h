#pragma once
// The console's radio log (top left, below the clock): up to nine lines, newest last; a tenth
// pushes the oldest out, and after 3600 frames without a change the oldest line goes.
//
// Threads: AddLine may be called from any thread; the lines are kept under a lock that
// Update holds too. (The battle world already brings network lines to the application
// thread.)
#include <cstdint>
#include <memory>
#include <mutex>

#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"

class CTextSurface;
class ConsoleSystem;

class CMessageLog : public CConsolePanel {
public:
    static constexpr int kMaxLines = 9;
    static constexpr int kLineBytes = 86;  // 85 bytes of CP932 text and the terminator
    static constexpr uint32_t kAgeFrames = 3600;

    explicit CMessageLog(ConsoleSystem* console = nullptr);
    ~CMessageLog() override;

    bool Init(int32_t layout) override;
    void Release() override;
    // Empties the texts of the lines (their count stays).
    bool Reset() override;
    // Ages the oldest line and redraws the text after a change.
    bool Update() override;
    bool Draw() override;

    // Appends a line, cut to 85 bytes without splitting a character; null adds an empty one.
    bool AddLine(const char* text);

    int32_t GetLineCount() const;
    // Line 0 is the oldest; null outside the lines in use. Application thread only.
    const char* GetLine(int32_t index) const;
    const CTextSurface* GetText() const { return m_text.get(); }

private:
    ConsoleBatch m_batch;
    std::unique_ptr<CTextSurface> m_text;
    mutable std::mutex m_lock;
    uint32_t m_frames = 0;
    bool m_redraw = false;
    int32_t m_count = 0;
    char m_lines[kMaxLines][kLineBytes]{};
};

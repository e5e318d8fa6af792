#pragma once
// The console's radio log: up to nine lines, newest last; a tenth pushes the oldest out.
#include <cstdint>

class CMessageLog {
public:
    static constexpr int kMaxLines = 9;
    static constexpr int kLineBytes = 86;  // 85 bytes of CP932 text and the terminator

    // Appends a line, cut to 85 bytes without splitting a character; null adds an empty one.
    bool AddLine(const char* text);

    int32_t GetLineCount() const { return m_count; }
    // Line 0 is the oldest; null outside the lines in use.
    const char* GetLine(int32_t index) const;

private:
    char m_lines[kMaxLines][kLineBytes]{};
    int32_t m_count = 0;
};

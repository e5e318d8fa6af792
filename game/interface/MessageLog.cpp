#include "game/interface/MessageLog.h"

#include <cstring>

#include "platform/encoding/Encoding.h"

bool CMessageLog::AddLine(const char* text) {
    if (m_count == kMaxLines) {
        std::memmove(m_lines[0], m_lines[1], sizeof(m_lines[0]) * (kMaxLines - 1));
        --m_count;
    }
    const std::string_view cut = platform::CutAtCharBoundary(text ? text : "", kLineBytes - 1);
    char* line = m_lines[m_count++];
    std::memset(line, 0, kLineBytes);
    std::memcpy(line, cut.data(), cut.size());
    return true;
}

const char* CMessageLog::GetLine(int32_t index) const {
    return index >= 0 && index < m_count ? m_lines[index] : nullptr;
}

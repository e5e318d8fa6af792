/*
 * Holds a short list of text lines that scrolls up when full and shrinks with time. AddLine only
 * stores the text and sets m_redraw; the surface is redrawn in Update, so adding a line does no
 * drawing. Lines, count, frame counter and redraw flag are shared by both and belong under m_lock.
 */
#include "game/interface/MessageLog.h"

#include <cstring>

#include "engine/render/TextSurface.h"
#include "platform/encoding/Encoding.h"

namespace {

constexpr int32_t kLogX = 6, kLogY = 49;  // placed without the layout offset
constexpr SpriteRect kLogCanvas = {0, 0, 512, 128};
constexpr int32_t kLogLineHeight = 12;

}  // namespace

CMessageLog::CMessageLog(ConsoleSystem* console) : CConsolePanel(console) {}

CMessageLog::~CMessageLog() { Release(); }

bool CMessageLog::Init(int32_t) {
    if (m_batch.Create(m_console, 1, "Keiki05.tga")) {
        m_text = MakeConsoleText(m_batch, kLogX, kLogY, kLogCanvas, 12, true);
        if (m_text) {
            m_text->Clear();
            m_text->Update();
        }
    }
    return Reset();
}

void CMessageLog::Release() {
    m_text.reset();
    m_batch.Release();
}

bool CMessageLog::Reset() {
    std::lock_guard<std::mutex> hold(m_lock);
    std::memset(m_lines, 0, sizeof m_lines);
    return true;
}

bool CMessageLog::AddLine(const char* text) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_count == kMaxLines) {
        // Source and target rows overlap, which memmove allows and memcpy does not.
        std::memmove(m_lines[0], m_lines[1], sizeof(m_lines[0]) * (kMaxLines - 1));
        --m_count;
    }
    const std::string_view cut = platform::CutAtCharBoundary(text ? text : "", kLineBytes - 1);
    char* line = m_lines[m_count++];
    std::memset(line, 0, kLineBytes);
    std::memcpy(line, cut.data(), cut.size());
    m_redraw = true;
    return true;
}

bool CMessageLog::Update() {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_frames;
    // Each redraw sets the counter to 0, so a new line also restarts the wait of the oldest one.
    // The test is strict: a line goes on the 3601st update after the last redraw, and the next one
    // needs as many again.
    if (!m_redraw && m_count > 0 && m_frames > kAgeFrames) {
        std::memmove(m_lines[0], m_lines[1], sizeof(m_lines[0]) * size_t(m_count - 1));
        std::memset(m_lines[m_count - 1], 0, kLineBytes);
        --m_count;
        m_redraw = true;
    }
    if (m_redraw) {
        if (m_text) {
            m_text->Clear();
            // The ninth line starts at 97, so all nine fit into the canvas height of 128.
            for (int32_t i = 0; i < m_count; ++i) m_text->DrawText(2, kLogLineHeight * i + 1, m_lines[i]);
            m_text->Update();
        }
        m_redraw = false;
        m_frames = 0;
    }
    return true;
}

bool CMessageLog::Draw() {
    m_batch.Draw();
    return true;
}

int32_t CMessageLog::GetLineCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_count;
}

// The pointer leads into m_lines, so a later shift changes the text behind it.
const char* CMessageLog::GetLine(int32_t index) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return index >= 0 && index < m_count ? m_lines[index] : nullptr;
}

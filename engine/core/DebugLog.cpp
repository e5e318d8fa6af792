/*
 * Formats lines and hands each to the sink when one is set, otherwise to standard error when the
 * log is enabled. Two atomic flags let PrintLine return before formatting when nobody listens, and
 * keep the mutex out of the path without a sink.
 */
#include "engine/core/DebugLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::atomic<bool> g_enabled{false};
std::atomic<bool> g_hasSink{false};
std::mutex g_sinkMutex;
std::function<void(const std::string&)> g_sink;
}  // namespace

CDebugLog DebugLog;

void CDebugStream::Write(const std::string& text) { Write(text.c_str()); }

void CDebugStream::Write(int value) { Write(std::to_string(value).c_str()); }

void CDebugLog::Write(const char* text) {
    if (g_hasSink.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        // Checked again under the mutex: SetSink may have cleared the sink since the flag was
        // read, and the line then falls through to standard error. The sink runs with the mutex
        // held, so it must not print or call SetSink.
        if (g_sink) {
            g_sink(text ? text : "");
            return;
        }
    }
    if (g_enabled.load(std::memory_order_relaxed)) {
        std::fprintf(stderr, "%s\n", text ? text : "");
    }
}

void CDebugLog::Enable() { g_enabled.store(true); }

bool CDebugLog::IsEnabled() const { return g_enabled.load(); }

bool CDebugLog::HasListener() const { return g_enabled.load() || g_hasSink.load(std::memory_order_acquire); }

void CDebugLog::SetSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
    g_hasSink.store(static_cast<bool>(g_sink), std::memory_order_release);
}

namespace {

void PrintLine(const char* format, va_list args) {
    if (!g_enabled.load(std::memory_order_relaxed) && !g_hasSink.load(std::memory_order_acquire)) {
        return;
    }
    char buffer[2048];
    // Longer text is cut to 2047 bytes plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    DebugLog.Write(buffer);
}

}  // namespace

void CDebugLog::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintLine(format, args);
    va_end(args);
}

void DebugPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintLine(format, args);
    va_end(args);
}

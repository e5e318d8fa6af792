#pragma once
// Every line the debug log writes while a LogLines lives, kept for the test to read.
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/DebugLog.h"

class LogLines {
public:
    LogLines() {
        DebugLog.SetSink([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~LogLines() { DebugLog.SetSink(nullptr); }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

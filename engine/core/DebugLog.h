#pragma once
// The engine's debug stream. Every engine step writes a line through DebugPrint. Lines go
// nowhere unless the log was enabled (the "-D" switch), then to standard error; tests can
// install a sink to see them.
#include <functional>
#include <string>

class CDebugStream {
public:
    virtual void Nop() {}
    virtual void Write(const std::string& text);
    virtual void Write(int value);
    virtual void Write(const char* text) = 0;
    virtual ~CDebugStream() = default;
};

class CDebugLog : public CDebugStream {
public:
    using CDebugStream::Write;
    void Write(const char* text) override;
    virtual void Enable();

    // printf-style print of one line (the same as DebugPrint).
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool IsEnabled() const;
    // True when a line printed now goes somewhere (the log is enabled or a sink is set), so
    // that checks made only for the log can be skipped otherwise.
    bool HasListener() const;
    // Replaces where lines go (null restores the default). For tests.
    void SetSink(std::function<void(const std::string&)> sink);
};

extern CDebugLog DebugLog;

// printf-style print to the debug stream. Texts are UTF-8 (the log is an edge of the program).
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

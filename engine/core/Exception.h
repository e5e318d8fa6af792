#pragma once
// The engine's exceptions. They report misuse of the engine's own facilities (counted
// pointers, locks, waits, monitors), are thrown by value and are caught by nothing but a
// handler for CException. Message texts are UTF-8 (they only ever reach the log).
#include <string>

class CException {
public:
    virtual ~CException() = default;
    virtual std::string GetMessage() const;
};

class CNullPointerException : public CException {
public:
    std::string GetMessage() const override;
};

class CIndexOutOfBoundsException : public CException {
public:
    std::string GetMessage() const override;
};

class CSyntaxException : public CException {
public:
    explicit CSyntaxException(std::string message);
    std::string GetMessage() const override;

private:
    std::string m_message;
};

class CRuntimeException : public CException {
public:
    // An empty message stands for an out-of-range value.
    explicit CRuntimeException(std::string message);
    std::string GetMessage() const override;

private:
    std::string m_message;
};

class CInterruptedException : public CException {
public:
    std::string GetMessage() const override;
};

class CIllegalMonitorStateException : public CException {
public:
    std::string GetMessage() const override;
};

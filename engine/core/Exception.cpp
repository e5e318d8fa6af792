/*
 * Supplies the message texts: an empty one from the base class, fixed ones from most of the
 * others, and a string stored at construction for syntax and runtime errors.
 */
#include "engine/core/Exception.h"

#include <utility>

std::string CException::GetMessage() const { return {}; }

std::string CNullPointerException::GetMessage() const { return "Null pointerからのアクセス"; }

std::string CIndexOutOfBoundsException::GetMessage() const {
    return "配列範囲外へのメモリへのアクセス";
}

CSyntaxException::CSyntaxException(std::string message) : m_message(std::move(message)) {}

std::string CSyntaxException::GetMessage() const { return m_message; }

// The default is chosen here, so GetMessage can return m_message without a test of its own.
CRuntimeException::CRuntimeException(std::string message)
    : m_message(message.empty() ? "実行時例外（範囲外の数値が指定されている)" : std::move(message)) {}

std::string CRuntimeException::GetMessage() const { return m_message; }

std::string CInterruptedException::GetMessage() const { return "InterruptedException例外が発生"; }

std::string CIllegalMonitorStateException::GetMessage() const {
    return "CIllegalMonitorStateException例外が発生";
}

/*
 * Walks one cursor through the CP932 text of a list: a call typically skips to a tag, reads the
 * value behind it and leaves the cursor there for the next call. Callers therefore have to ask for
 * fields in file order and stop at the first false. Integers are range-checked by Fits before they
 * are read. The section and record numbers set from outside serve only the debug lines.
 */
#include "game/data/ListTextReader.h"

#include "engine/core/DebugLog.h"
#include "engine/core/Tokenizer.h"
#include "platform/encoding/Encoding.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

std::string ListTagWord(const char* tag) {
    std::string word(tag);
    // Strips from the end only, so "総数 : " becomes "総数" and blanks inside a tag stay.
    while (!word.empty() && (word.back() == ' ' || word.back() == ':')) {
        word.pop_back();
    }
    return word;
}

const char* ListKeyword(const char* utf8) {
    // The map is shared by all readers, so the lock covers both lookup and insertion.
    static std::mutex mutex;
    static std::map<std::string, std::string> converted;
    std::lock_guard<std::mutex> lock(mutex);
    auto [it, added] = converted.try_emplace(utf8);
    if (added) {
        it->second = platform::Utf8ToCp932(utf8);
    }
    // The pointer stays valid after the lock is released: map nodes do not move, and entries are
    // neither erased nor changed once converted.
    return it->second.c_str();
}

CListTextReader::CListTextReader(const char* text, const char* className, std::string path)
    : m_text(text), m_cursor(text), m_className(className), m_path(std::move(path)) {}

// Works on a copy of the cursor, so the number is still there for ReadInt afterwards.
bool CListTextReader::Fits(const char* tag) const {
    const char* at = m_cursor;
    if (SkipBlanks(&at) != 0) return true;  // no value: the reader says so
    const char* p = at;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    while (*p == '0' && p[1] >= '0' && p[1] <= '9') ++p;
    // Past ten digits no value fits; counting stops there.
    int64_t number = 0;
    // Leading zeros are already skipped, so only significant digits count. At most eleven are
    // taken, and 99999999999 is far inside 64 bits.
    for (int digits = 0; *p >= '0' && *p <= '9' && digits <= 10; ++p, ++digits) number = number * 10 + (*p - '0');
    const int64_t value = negative ? -number : number;
    // 2147483647 and -2147483648 pass, 2147483648 does not. Without digits the value is 0 and
    // passes, leaving the verdict to ReadInt.
    if (value >= INT32_MIN && value <= INT32_MAX) return true;
    int line = 1;
    for (const char* c = m_text; c < at; ++c) line += *c == '\n' ? 1 : 0;
    DebugPrint("%s::LoadText %s 値が範囲外(%s)(%d行目)", m_className, ListTagWord(tag).c_str(), m_path.c_str(), line);
    return false;
}

bool CListTextReader::Header(const char* keyword) {
    // Not logged, because ReadText treats an absent section as empty.
    return SkipKeyword(&m_cursor, ListKeyword(keyword)) == 0;
}

bool CListTextReader::Count(int32_t& count) {
    if (SkipKeyword(&m_cursor, ListKeyword("総数 : ")) != 0) {
        DebugPrint("%s::LoadText 総数タグ ロードエラー(%s)(%d)", m_className, m_path.c_str(), m_section);
        return false;
    }
    // A count below 1 gives no records; one past 32 bits is refused rather than wrapped.
    if (!Fits("総数 : ")) return false;
    if (ReadInt(&m_cursor, &count) != 0) {
        DebugPrint("%s::LoadText 総数 ロードエラー(%s)(%d)", m_className, m_path.c_str(), m_section);
        return false;
    }
    return true;
}

bool CListTextReader::RecordNumber(int32_t expected) {
    int number = 0;
    if (ReadParenInt(&m_cursor, &number) != 0) {
        DebugPrint("%s::LoadText 登録番号検出エラー", m_className);
        return false;
    }
    // Numbers must run without gaps or repeats: after (1) and (2), a second (2) fails because 3 is
    // expected.
    if (number != expected) {
        DebugPrint("%s::LoadText 登録番号エラー", m_className);
        return false;
    }
    return true;
}

bool CListTextReader::Keyword(const char* tag) {
    if (SkipKeyword(&m_cursor, ListKeyword(tag)) != 0) {
        DebugPrint("%s::LoadText %s タグ ロードエラー(%d)", m_className, ListTagWord(tag).c_str(), m_record);
        return false;
    }
    return true;
}

bool CListTextReader::Int(const char* tag, int32_t& value) {
    if (!Keyword(tag)) {
        return false;
    }
    // Has to follow Keyword, which puts the cursor at the value. Fits logs its own failure, so
    // LogValueError is not called here.
    if (!Fits(tag)) return false;
    if (ReadInt(&m_cursor, &value) != 0) {
        LogValueError(tag);
        return false;
    }
    return true;
}

bool CListTextReader::Real(const char* tag, float& value) {
    if (!Keyword(tag)) {
        return false;
    }
    if (ReadFloat(&m_cursor, &value) != 0) {
        LogValueError(tag);
        return false;
    }
    return true;
}

bool CListTextReader::Word(const char* tag, std::span<const ListWord> words, int32_t& value) {
    if (!Keyword(tag)) {
        return false;
    }
    if (!MatchWord(ReadRest(), words, value)) {
        LogValueError(tag);
        return false;
    }
    return true;
}

std::string CListTextReader::ReadRest() {
    return ReadToken(&m_cursor);
}

// The first equal word wins; without a match value keeps what it held, and logging is left to the
// caller.
bool CListTextReader::MatchWord(const std::string& token, std::span<const ListWord> words, int32_t& value) {
    for (const ListWord& word : words) {
        if (token == ListKeyword(word.word)) {
            value = word.value;
            return true;
        }
    }
    return false;
}

void CListTextReader::LogValueError(const char* tag) const {
    DebugPrint("%s::LoadText %s ロードエラー(%s)(%d)", m_className, ListTagWord(tag).c_str(), m_path.c_str(), m_section);
}

void CListTextReader::CopyText(const char* tag, const std::string& value, char* field, size_t size) const {
    // One byte is kept for the terminator: a 64-byte field takes at most 63 bytes, or 62 if a
    // double-byte character would be split.
    std::string_view kept = platform::CutAtCharBoundary(value, size - 1);
    if (kept.size() < value.size()) {
        DebugPrint("%s::LoadText %s 文字数超過 切り詰め(%d)", m_className, tag != nullptr ? ListTagWord(tag).c_str() : "名称",
                   m_record);
    }
    // Zeroing the whole field supplies the terminator and removes leftovers behind a shorter text.
    std::memset(field, 0, size);
    std::memcpy(field, kept.data(), kept.size());
}

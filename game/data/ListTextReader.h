#pragma once
// Reads the tagged text form of a data list: section headers, counts, record numbers and tagged
// values, over the data-list tokenizer. Tags and words are given as UTF-8 literals and compared
// as CP932 bytes. Every failure writes its debug line and returns false.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// A word of an enumeration and the value it stands for.
struct ListWord {
    const char* word;  // UTF-8
    int32_t value;
};

class CListTextReader {
public:
    // text: zero-terminated CP932 that outlives the reader. className and path (UTF-8) name
    // the load in the debug lines.
    CListTextReader(const char* text, const char* className, std::string path);

    // Finds the keyword forward from the cursor; false (cursor at the end) when it is absent.
    bool Header(const char* keyword);
    // "総数 : " and the section's count.
    bool Count(int32_t& count);
    // The next "(n)", which must be expected; only blanks may stand before it.
    bool RecordNumber(int32_t expected);
    // The record's name: the rest of the number line.
    template <size_t N>
    bool Name(char (&field)[N]) {
        CopyText(nullptr, ReadRest(), field, N);
        return true;
    }

    // A tag followed by its value; tags end in " : " (or as the list spells them).
    template <size_t N>
    bool Text(const char* tag, char (&field)[N]) {
        if (!Keyword(tag)) {
            return false;
        }
        CopyText(tag, ReadRest(), field, N);
        return true;
    }
    bool Int(const char* tag, int32_t& value);
    bool Real(const char* tag, float& value);
    bool Word(const char* tag, std::span<const ListWord> words, int32_t& value);
    // A tag without a value; a missing tag is logged as such.
    bool Keyword(const char* tag);
    // The rest of the line from the cursor (no blanks skipped).
    std::string ReadRest();
    // The value of the word equal to token, or false.
    static bool MatchWord(const std::string& token, std::span<const ListWord> words, int32_t& value);

    // Logs a value that could not be read (for readers of list-specific values).
    void LogValueError(const char* tag) const;
    // The section and record number the debug lines name.
    void SetSection(int section) { m_section = section; }
    void SetRecord(int32_t number) { m_record = number; }

private:
    // Whether the number at the cursor fits in 32 bits; otherwise its debug line names the tag
    // and the line of the text it stands in.
    bool Fits(const char* tag) const;
    // Copies value into a field of size bytes (cut at a character boundary, logged).
    void CopyText(const char* tag, const std::string& value, char* field, size_t size) const;

    const char* m_text;  // the start, for line numbers
    const char* m_cursor;
    const char* m_className;
    std::string m_path;
    int m_section = 0;
    int32_t m_record = 0;
};

// A tag without its trailing colon and blanks, as debug lines and listings name it.
std::string ListTagWord(const char* tag);

// The CP932 form of a UTF-8 keyword, converted once and kept for the program's life.
const char* ListKeyword(const char* utf8);

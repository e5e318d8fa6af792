#pragma once
// The data-list tokenizer: free functions that move a cursor through a zero-terminated CP932
// text. Blanks are tab, LF, CR, space and the full-width space (0x81 0x40).
//
// Reader results: 0 a value was read, 1 no digit was found, 3 a parenthesis was missing
// (ReadParenInt), -1 the end of the text was reached while skipping blanks (value untouched).
#include <string>

// Moves the cursor just past the next occurrence of keyword (byte-wise, case-sensitive) and
// returns 0; returns 1 with the cursor on the terminating zero when there is none.
int SkipKeyword(const char** cursor, const char* keyword);

// Moves the cursor past blanks; returns 1 when it then stands on the terminating zero.
int SkipBlanks(const char** cursor);

// Reads an optionally signed decimal integer; 32-bit arithmetic wraps on overflow.
int ReadInt(const char** cursor, int* value);

// Reads "(", an optionally signed integer, ")" with no blanks inside.
int ReadParenInt(const char** cursor, int* value);

// Reads an optionally signed decimal number with an optional fraction (no exponent). Returns 1
// when no digit stands before the point, even when a fraction was read.
int ReadFloat(const char** cursor, float* value);

// The text from the cursor up to the next zero, tab, LF or CR byte; the cursor stays on it.
std::string ReadToken(const char** cursor);

/*
 * Replaces repeats within the last 4096 bytes by position and length pairs, and expands them
 * again. The public methods check sizes and settle who owns the buffers, while the byte loops run
 * in m_window. The encoder keeps strings from recent ring positions in binary trees, one per first
 * byte, so inserting a string also finds its longest match. EncodeBytes resets ring and trees at
 * its start; two encodes can't share one object at the same time. Decoding uses neither.
 */
#include "engine/core/Lzss.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {
constexpr unsigned kRingMask = CLzss::kRingSize - 1;

// How many of the first n bytes of a and b are equal: eight bytes at a time where the
// machine's byte order allows it.
unsigned CommonLength(const unsigned char* a, const unsigned char* b, unsigned n) {
    unsigned i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            uint64_t x;
            uint64_t y;
            std::memcpy(&x, a + i, sizeof x);
            std::memcpy(&y, b + i, sizeof y);
            if (x != y) {
                // The lowest set bit of the XOR lies in the first differing byte: bit 19 gives 19
                // / 8 = 2, so two more bytes are equal.
                return i + static_cast<unsigned>(std::countr_zero(x ^ y)) / 8;
            }
        }
    }
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}
}  // namespace

int CLzss::Decode(const char* source, unsigned sourceSize, char** output, unsigned length,
                  bool allocate) {
    // DecodeBytes tests for the end only after writing a byte, so a zero length has to stop here.
    if (length == 0) {
        if (allocate) {
            *output = nullptr;
        }
        return kFailed;
    }
    if (!allocate) {
        return m_window.DecodeBytes(reinterpret_cast<const unsigned char*>(source), sourceSize,
                           reinterpret_cast<unsigned char*>(*output), length);
    }
    std::unique_ptr<char[]> buffer(new char[length]);
    int result = m_window.DecodeBytes(reinterpret_cast<const unsigned char*>(source), sourceSize,
                             reinterpret_cast<unsigned char*>(buffer.get()), length);
    *output = result == kOk ? buffer.release() : nullptr;
    return result;
}

int CLzss::DecodeToPtr(const char* source, unsigned sourceSize, CCountedPtr<char>& output,
                       unsigned length) {
    if (length == 0) {
        return kFailed;
    }
    if (!output.IsNull()) {
        char* start = output.GetAt(0);
        output.GetAt(length - 1);
        return Decode(source, sourceSize, &start, length, false);
    }
    char* buffer = nullptr;
    int result = Decode(source, sourceSize, &buffer, length, true);
    if (result == kOk) {
        output.Reset(buffer, true, length, true);
    }
    return result;
}

// The ring holds the last 4096 bytes written, zeros before the first: a match reads them from
// the output itself, the same distance back for each of its bytes (zeros where that reaches
// before the output's start).
int CLzss::Window::DecodeBytes(const unsigned char* source, unsigned sourceSize,
                               unsigned char* output, unsigned length) {
    const unsigned char* const end = source + sourceSize;
    unsigned char* const outputStart = output;
    unsigned char* const outputEnd = output + length;
    unsigned flags = 0;
    while (true) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (source == end) {
                return kTruncated;
            }
            // The ones in the high byte count the eight items: bit 8 stays set through seven
            // shifts and is clear after the eighth, which loads the next flag byte.
            flags = *source++ | 0xFF00u;
        }
        if (flags & 1) {
            if (source == end) {
                return kTruncated;
            }
            *output++ = *source++;
            if (output == outputEnd) {
                return kOk;
            }
            continue;
        }
        if (end - source < 2) {
            return kTruncated;
        }
        // Bytes 0xEE 0xF2 give position 0xFEE = 4078 and length 2 + 3 = 5. A match running past
        // the requested length is cut to what is left.
        const unsigned position = source[0] | ((source[1] & 0xF0u) << 4);
        const size_t count = std::min<size_t>((source[1] & 0x0Fu) + kMinMatch, size_t(outputEnd - output));
        source += 2;
        const size_t written = size_t(output - outputStart);
        // r is the ring slot the next byte would take. With 10 bytes written it is 4088, so
        // position 4078 lies 10 back; a position equal to r means the full 4096, not 0.
        const unsigned r = unsigned(kFirstPosition + written) & kRingMask;
        const size_t back = ((r - position - 1) & kRingMask) + 1;  // 1 to 4096
        if (back <= written && back >= kMaxMatch && size_t(outputEnd - output) >= kMaxMatch) {
            // Far enough back not to read what it writes: the longest match's bytes move at
            // once; those past this match's end are written again by what follows.
            std::memcpy(output, output - back, kMaxMatch);
        } else if (back <= written) {
            // Byte by byte: a match may read what it writes.
            const unsigned char* from = output - back;
            for (size_t k = 0; k < count; ++k) {
                output[k] = from[k];
            }
        } else {
            for (size_t k = 0; k < count; ++k) {
                output[k] = written + k >= back ? outputStart[written + k - back] : 0;
            }
        }
        output += count;
        if (output == outputEnd) {
            return kOk;
        }
    }
}

int CLzss::Encode(const char* source, char** output, unsigned length, unsigned* codeSize,
                  bool allocate) {
    // Also keeps length - 8 below from wrapping round.
    if (length <= 16) {
        if (allocate) {
            *output = nullptr;
        }
        return kFailed;
    }
    const unsigned limit = length - 8;
    std::unique_ptr<char[]> buffer(allocate ? new char[limit] : nullptr);
    unsigned size = 0;
    bool ok = m_window.EncodeBytes(reinterpret_cast<const unsigned char*>(source), length,
                          reinterpret_cast<unsigned char*>(buffer.get()), limit, size);
    if (allocate) {
        *output = ok ? buffer.release() : nullptr;
    }
    if (!ok) {
        return kFailed;
    }
    *codeSize = size;
    return kOk;
}

int CLzss::EncodeToPtr(const char* source, CCountedPtr<char>& output, unsigned length,
                       unsigned* codeSize) {
    // The size is known only after encoding, so the code goes to a temporary buffer first.
    char* code = nullptr;
    unsigned size = 0;
    if (Encode(source, &code, length, &size, true) != kOk) {
        return kFailed;
    }
    std::unique_ptr<char[]> owned(code);
    if (!output.IsNull()) {
        char* start = output.GetAt(0);
        output.GetAt(size - 1);
        std::memcpy(start, owned.get(), size);
    } else {
        output.Reset(owned.release(), true, size, true);
    }
    *codeSize = size;
    return kOk;
}

// kNone, 4096, is also a valid index: all three arrays have a slot there, so relinking can write
// through a missing child without a test.
void CLzss::Window::InitTrees() {
    std::fill(std::begin(left), std::end(left), kNone);
    std::fill(std::begin(right), std::end(right), kNone);
    std::fill(std::begin(parent), std::end(parent), kNone);
}

// Inserts the string at ring position r and finds the longest match among the strings in
// the tree; a string equal over the whole look-ahead replaces the old node.
void CLzss::Window::InsertNode(unsigned r) {
    const unsigned char* key = &ring[r];
    unsigned p = kRingSize + 1 + key[0];
    // Roots sit at 4097 to 4352 and have only a right child, since left ends at 4096; the walk
    // must therefore start to the right.
    int cmp = 1;
    left[r] = right[r] = kNone;
    matchLength = 0;
    while (true) {
        uint16_t* child = cmp >= 0 ? &right[p] : &left[p];
        if (*child == kNone) {
            *child = static_cast<uint16_t>(r);
            parent[r] = static_cast<uint16_t>(p);
            return;
        }
        p = *child;
        const unsigned i = 1 + CommonLength(key + 1, &ring[p + 1], kMaxMatch - 1);
        cmp = i < kMaxMatch ? key[i] - ring[p + i] : 0;
        if (i > matchLength) {
            matchPosition = p;
            matchLength = i;
            if (i >= kMaxMatch) {
                break;
            }
        }
    }
    // All 18 bytes agree, so r takes over p's links and place. Dropping p loses no match, and r
    // stays in the ring longer.
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = static_cast<uint16_t>(r);
    parent[right[p]] = static_cast<uint16_t>(r);
    // The right link is tested first because the parent may be a root, which has no left slot.
    if (right[parent[p]] == p) {
        right[parent[p]] = static_cast<uint16_t>(r);
    } else {
        left[parent[p]] = static_cast<uint16_t>(r);
    }
    // Marks p as out of the trees, so a later DeleteNode for its slot returns at once.
    parent[p] = kNone;
}

void CLzss::Window::DeleteNode(unsigned p) {
    if (parent[p] == kNone) {
        return;
    }
    unsigned q;
    if (right[p] == kNone) {
        q = left[p];
    } else if (left[p] == kNone) {
        q = right[p];
    } else {
        // With two children, p is replaced by the largest string in its left subtree, which keeps
        // the order. That node has no right child, so its left child can take its old place.
        q = left[p];
        if (right[q] != kNone) {
            do {
                q = right[q];
            } while (right[q] != kNone);
            right[parent[q]] = left[q];
            parent[left[q]] = parent[q];
            left[q] = left[p];
            parent[left[p]] = static_cast<uint16_t>(q);
        }
        right[q] = right[p];
        parent[right[p]] = static_cast<uint16_t>(q);
    }
    parent[q] = parent[p];
    if (right[parent[p]] == p) {
        right[parent[p]] = static_cast<uint16_t>(q);
    } else {
        left[parent[p]] = static_cast<uint16_t>(q);
    }
    parent[p] = kNone;
}

bool CLzss::Window::EncodeBytes(const unsigned char* source, unsigned length,
                                unsigned char* output, unsigned limit, unsigned& codeSize) {
    const unsigned char* const sourceEnd = source + length;
    InitTrees();
    std::memset(ring, 0, sizeof ring);
    // s is the slot just past the look-ahead, 18 after r modulo 4096, where the next input byte
    // goes.
    unsigned s = 0;
    unsigned r = kFirstPosition;
    unsigned len = std::min(length, kMaxMatch);
    std::memcpy(ring + r, source, len);
    source += len;
    // Strings starting in the zeros let the first input bytes match them. r goes in last, since
    // its insertion leaves the match the loop reads first.
    for (unsigned i = 1; i <= kMaxMatch; ++i) {
        InsertNode(r - i);
    }
    InsertNode(r);

    unsigned char code[1 + 8 * 2] = {0};
    unsigned codeLength = 1;
    unsigned char mask = 1;
    codeSize = 0;
    // Appends the code buffer; false when the code would reach the limit.
    auto flush = [&]() {
        // Checked before copying, so output never overruns. For 100 bytes of input the limit is 92
        // and the largest accepted code 91.
        if (codeSize + codeLength >= limit) {
            return false;
        }
        if (output != nullptr) {
            std::memcpy(output + codeSize, code, codeLength);
        }
        codeSize += codeLength;
        return true;
    };

    do {
        // Near the end of the input the string at r runs on into old ring bytes, which must not
        // count as matched.
        matchLength = std::min(matchLength, len);
        // A match takes two bytes, so shorter repeats go out as one literal and the window moves
        // by one.
        if (matchLength < kMinMatch) {
            matchLength = 1;
            code[0] |= mask;
            code[codeLength++] = ring[r];
        } else {
            code[codeLength++] = static_cast<unsigned char>(matchPosition);
            code[codeLength++] = static_cast<unsigned char>(((matchPosition >> 4) & 0xF0) |
                                                            (matchLength - kMinMatch));
        }
        mask = static_cast<unsigned char>(mask << 1);
        if (mask == 0) {
            if (!flush()) {
                return false;
            }
            code[0] = 0;
            codeLength = 1;
            mask = 1;
        }
        // InsertNode overwrites matchLength, so the number of bytes to slide is kept here.
        const unsigned lastMatchLength = matchLength;
        unsigned i = 0;
        for (; i < lastMatchLength && source != sourceEnd; ++i) {
            // The string at s loses its first byte below, so it must leave the tree before the
            // next search.
            DeleteNode(s);
            unsigned char c = *source++;
            ring[s] = c;
            // The first 17 bytes are mirrored past the ring's end, so a string starting at 4095
            // can be compared without wrapping.
            if (s < kMaxMatch - 1) {
                ring[s + kRingSize] = c;
            }
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            InsertNode(r);
        }
        // With the input used up, the look-ahead shrinks by one per step until nothing is left to
        // insert.
        for (; i < lastMatchLength; ++i) {
            DeleteNode(s);
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            if (--len != 0) {
                InsertNode(r);
            }
        }
    } while (len > 0);
    // A group holding only its flag byte is dropped; a partial one must still fit under the limit.
    return codeLength <= 1 || flush();
}

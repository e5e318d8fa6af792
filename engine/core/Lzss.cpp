#include "engine/core/Lzss.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr unsigned kRingMask = CLzss::kRingSize - 1;
}  // namespace

int CLzss::Decode(const char* source, unsigned sourceSize, char** output, unsigned length,
                  bool allocate) {
    if (length == 0) {
        if (allocate) {
            *output = nullptr;
        }
        return kFailed;
    }
    if (!allocate) {
        return DecodeBytes(reinterpret_cast<const unsigned char*>(source), sourceSize,
                           reinterpret_cast<unsigned char*>(*output), length);
    }
    std::unique_ptr<char[]> buffer(new char[length]);
    int result = DecodeBytes(reinterpret_cast<const unsigned char*>(source), sourceSize,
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

int CLzss::DecodeBytes(const unsigned char* source, unsigned sourceSize, unsigned char* output,
                       unsigned length) {
    std::memset(m_ring, 0, sizeof m_ring);
    const unsigned char* const end = source + sourceSize;
    unsigned char* const outputEnd = output + length;
    unsigned r = kFirstPosition;
    unsigned flags = 0;
    while (true) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (source == end) {
                return kTruncated;
            }
            flags = *source++ | 0xFF00u;
        }
        if (flags & 1) {
            if (source == end) {
                return kTruncated;
            }
            unsigned char c = *source++;
            *output++ = c;
            if (output == outputEnd) {
                return kOk;
            }
            m_ring[r] = c;
            r = (r + 1) & kRingMask;
            continue;
        }
        if (end - source < 2) {
            return kTruncated;
        }
        unsigned position = source[0] | ((source[1] & 0xF0u) << 4);
        unsigned count = (source[1] & 0x0Fu) + kMinMatch;
        source += 2;
        for (unsigned k = 0; k < count; ++k) {
            unsigned char c = m_ring[(position + k) & kRingMask];
            *output++ = c;
            if (output == outputEnd) {
                return kOk;
            }
            m_ring[r] = c;
            r = (r + 1) & kRingMask;
        }
    }
}

int CLzss::Encode(const char* source, char** output, unsigned length, unsigned* codeSize,
                  bool allocate) {
    if (length <= 16) {
        if (allocate) {
            *output = nullptr;
        }
        return kFailed;
    }
    const unsigned limit = length - 8;
    std::unique_ptr<char[]> buffer(allocate ? new char[limit] : nullptr);
    unsigned size = 0;
    bool ok = EncodeBytes(reinterpret_cast<const unsigned char*>(source), length,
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

void CLzss::InitTrees() {
    std::fill(std::begin(m_left), std::end(m_left), kNone);
    std::fill(std::begin(m_right), std::end(m_right), kNone);
    std::fill(std::begin(m_parent), std::end(m_parent), kNone);
}

// Inserts the string at ring position r and finds the longest match among the strings in
// the tree; a string equal over the whole look-ahead replaces the old node.
void CLzss::InsertNode(unsigned r) {
    const unsigned char* key = &m_ring[r];
    unsigned p = kRingSize + 1 + key[0];
    int cmp = 1;
    m_left[r] = m_right[r] = kNone;
    m_matchLength = 0;
    while (true) {
        uint16_t* child = cmp >= 0 ? &m_right[p] : &m_left[p];
        if (*child == kNone) {
            *child = static_cast<uint16_t>(r);
            m_parent[r] = static_cast<uint16_t>(p);
            return;
        }
        p = *child;
        unsigned i = 1;
        for (; i < kMaxMatch; ++i) {
            cmp = key[i] - m_ring[p + i];
            if (cmp != 0) {
                break;
            }
        }
        if (i > m_matchLength) {
            m_matchPosition = p;
            m_matchLength = i;
            if (i >= kMaxMatch) {
                break;
            }
        }
    }
    m_parent[r] = m_parent[p];
    m_left[r] = m_left[p];
    m_right[r] = m_right[p];
    m_parent[m_left[p]] = static_cast<uint16_t>(r);
    m_parent[m_right[p]] = static_cast<uint16_t>(r);
    if (m_right[m_parent[p]] == p) {
        m_right[m_parent[p]] = static_cast<uint16_t>(r);
    } else {
        m_left[m_parent[p]] = static_cast<uint16_t>(r);
    }
    m_parent[p] = kNone;
}

void CLzss::DeleteNode(unsigned p) {
    if (m_parent[p] == kNone) {
        return;
    }
    unsigned q;
    if (m_right[p] == kNone) {
        q = m_left[p];
    } else if (m_left[p] == kNone) {
        q = m_right[p];
    } else {
        q = m_left[p];
        if (m_right[q] != kNone) {
            do {
                q = m_right[q];
            } while (m_right[q] != kNone);
            m_right[m_parent[q]] = m_left[q];
            m_parent[m_left[q]] = m_parent[q];
            m_left[q] = m_left[p];
            m_parent[m_left[p]] = static_cast<uint16_t>(q);
        }
        m_right[q] = m_right[p];
        m_parent[m_right[p]] = static_cast<uint16_t>(q);
    }
    m_parent[q] = m_parent[p];
    if (m_right[m_parent[p]] == p) {
        m_right[m_parent[p]] = static_cast<uint16_t>(q);
    } else {
        m_left[m_parent[p]] = static_cast<uint16_t>(q);
    }
    m_parent[p] = kNone;
}

bool CLzss::EncodeBytes(const unsigned char* source, unsigned length, unsigned char* output,
                        unsigned limit, unsigned& codeSize) {
    const unsigned char* const sourceEnd = source + length;
    InitTrees();
    std::memset(m_ring, 0, sizeof m_ring);
    unsigned s = 0;
    unsigned r = kFirstPosition;
    unsigned len = std::min(length, kMaxMatch);
    std::memcpy(m_ring + r, source, len);
    source += len;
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
        m_matchLength = std::min(m_matchLength, len);
        if (m_matchLength < kMinMatch) {
            m_matchLength = 1;
            code[0] |= mask;
            code[codeLength++] = m_ring[r];
        } else {
            code[codeLength++] = static_cast<unsigned char>(m_matchPosition);
            code[codeLength++] = static_cast<unsigned char>(((m_matchPosition >> 4) & 0xF0) |
                                                            (m_matchLength - kMinMatch));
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
        const unsigned lastMatchLength = m_matchLength;
        unsigned i = 0;
        for (; i < lastMatchLength && source != sourceEnd; ++i) {
            DeleteNode(s);
            unsigned char c = *source++;
            m_ring[s] = c;
            if (s < kMaxMatch - 1) {
                m_ring[s + kRingSize] = c;
            }
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            InsertNode(r);
        }
        for (; i < lastMatchLength; ++i) {
            DeleteNode(s);
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            if (--len != 0) {
                InsertNode(r);
            }
        }
    } while (len > 0);
    return codeLength <= 1 || flush();
}

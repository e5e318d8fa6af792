/*
 * Holds the rules both ends of a session share: ids, text cleaning and the verdict on a join.
 * CleanSessionName narrows what CleanText returns, and CheckJoin works out the expected proof with
 * ProvePassword and compares it through SameProof.
 */
#include "platform/net/Transport.h"

#include <algorithm>
#include <atomic>
#include <random>

#include "platform/encoding/Encoding.h"
#include "platform/net/PasswordProof.h"

namespace platform::net {

PlayerId NewPlayerId() {
    static std::atomic<PlayerId> next{1};
    PlayerId id = next.fetch_add(1);
    while (id == 0) id = next.fetch_add(1);  // after 2^32 ids the counter wraps past 0
    return id;
}

Guid NewGuid() {
    std::random_device device;
    Guid guid;
    // Each 32-bit draw fills four bytes, lowest byte first.
    for (size_t i = 0; i < sizeof guid.bytes; i += 4) {
        const uint32_t value = device();
        for (size_t k = 0; k < 4; ++k) guid.bytes[i + k] = static_cast<uint8_t>(value >> (8 * k));
    }
    return guid;
}

std::string CleanText(const char* bytes, size_t size, size_t limit) {
    std::string clean;
    for (size_t i = 0; i < size && bytes[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Safe on single bytes of CP932 text, since trail bytes start at 0x40 and leave out 0x7F.
        if (c < 0x20 || c == 0x7F) continue;
        clean.push_back(static_cast<char>(c));
    }
    // A lead byte left without its trail byte at the end is dropped too.
    std::string_view cut = CutAtCharBoundary(clean, limit);
    // Walks whole characters: for 'A' followed by a lone 0x83, the walk stops at length 1 and the
    // half character goes.
    size_t length = 0;
    while (length < cut.size()) {
        const size_t step = IsSjisLeadByte(static_cast<unsigned char>(cut[length])) ? 2 : 1;
        if (length + step > cut.size()) break;
        length += step;
    }
    return std::string(cut.substr(0, length));
}

std::string CleanSessionName(const char* bytes, size_t size) {
    // 32 characters take at most 64 bytes, so this byte limit cuts nothing the character count
    // below would keep.
    std::string clean = CleanText(bytes, size, 2 * kSessionNameLimit);
    size_t length = 0;
    for (size_t characters = 0; length < clean.size() && characters < kSessionNameLimit; ++characters)
        length += IsSjisLeadByte(static_cast<unsigned char>(clean[length])) ? 2 : 1;
    clean.resize(std::min(length, clean.size()));
    return clean;
}

// The first rule broken decides the answer: a wrong password at a full session gives
// WrongPassword, not Full. The proof is worked out after the cheap comparisons have passed.
JoinResult CheckJoin(const HostState& host, const Guid& application, const Guid& instance, uint16_t version,
                     const Challenge& challenge, const PasswordProof& proof) {
    if (version != kProtocolVersion) return JoinResult::WrongVersion;
    if (application != host.application) return JoinResult::WrongApplication;
    if (instance != host.instance) return JoinResult::WrongInstance;
    if (host.hasPassword) {
        const std::optional<PasswordProof> expected = ProvePassword(host.passwordKey, challenge, application, instance);
        if (!expected || !SameProof(proof, *expected)) return JoinResult::WrongPassword;
    }
    if (host.currentPlayers >= host.maxPlayers) return JoinResult::Full;
    return JoinResult::Joined;
}

}  // namespace platform::net

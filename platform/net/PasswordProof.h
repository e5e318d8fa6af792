#pragma once
// How a joiner shows that it knows a session's password. The host sends each new connection a
// fresh random challenge; the joiner answers with a keyed hash (HMAC-SHA-256) of the challenge
// and the session it asks for, under a key drawn from the password with a password hash
// (Argon2id) salted by the session's instance. Neither the password nor an answer worth sending
// again crosses the network, and the host keeps only the key. Whoever overhears a join can test
// guesses of the password against it offline: the password hash makes each guess cost tens of
// milliseconds and its memory. The host draws the key once a session, a joiner once a join.
// Hashing comes from libsodium; where it cannot start, no proof can be made or checked, and a
// session with a password admits nobody.
#include <optional>
#include <string>

#include "platform/net/Transport.h"

namespace platform::net {

// The cost of drawing a key from a password: passes over the memory, and the memory's bytes.
inline constexpr uint64_t kPasswordHashPasses = 3;
inline constexpr size_t kPasswordHashMemory = size_t(32) << 20;

// A fresh challenge from the system's secure random source; nothing without hashing.
std::optional<Challenge> NewChallenge();
// The key a password gives for the session instance (CP932 bytes as given); nothing when the
// hashing cannot be used or its memory cannot be had.
std::optional<PasswordKey> MakePasswordKey(const Guid& instance, const std::string& password);
// The answer to a challenge for the session (application, instance) under key.
std::optional<PasswordProof> ProvePassword(const PasswordKey& key, const Challenge& challenge, const Guid& application,
                                           const Guid& instance);
// Compares every byte whatever the first difference, so the time taken tells nothing.
bool SameProof(const PasswordProof& a, const PasswordProof& b);

// Tests only: makes hashing unusable (false) or usable again, for the whole process.
void SetPasswordHashingForTest(bool usable);

}  // namespace platform::net

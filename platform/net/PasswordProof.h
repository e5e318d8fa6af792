#pragma once
// How a joiner shows that it knows a session's password. The host sends each new connection a
// fresh random challenge; the joiner answers with a keyed hash (HMAC-SHA-256) of the challenge
// and the session it asks for, under a key drawn from the session's instance and the password.
// Neither the password nor an answer worth sending again crosses the network, and the host
// keeps only the key. Hashing comes from libsodium; where it cannot start, no proof can be made
// or checked, and a session with a password admits nobody.
#include <optional>
#include <string>

#include "platform/net/Transport.h"

namespace platform::net {

// A fresh challenge from the system's secure random source; nothing without hashing.
std::optional<Challenge> NewChallenge();
// The key a password gives for the session instance (CP932 bytes as given).
std::optional<PasswordKey> MakePasswordKey(const Guid& instance, const std::string& password);
// The answer to a challenge for the session (application, instance) under key.
std::optional<PasswordProof> ProvePassword(const PasswordKey& key, const Challenge& challenge, const Guid& application,
                                           const Guid& instance);
// Compares every byte whatever the first difference, so the time taken tells nothing.
bool SameProof(const PasswordProof& a, const PasswordProof& b);

// Tests only: makes hashing unusable (false) or usable again, for the whole process.
void SetPasswordHashingForTest(bool usable);

}  // namespace platform::net

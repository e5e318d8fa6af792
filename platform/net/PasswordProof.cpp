/*
 * Draws challenges, password keys and proofs with libsodium. A password becomes a key in
 * MakePasswordKey, ProvePassword turns that key, a challenge and the session into an answer, and
 * SameProof compares two answers. The three that make something ask HashingReady first and return
 * nothing when it says no.
 */
#include "platform/net/PasswordProof.h"

#include <sodium.h>

#include <atomic>

namespace platform::net {
namespace {

std::atomic<bool> g_hashingDisabled{false};

bool HashingReady() {
    // Initialised once per process, on the first call; sodium_init gives 1 when the library was
    // already set up, which counts as success too. The test flag is read anew each time.
    static const bool started = sodium_init() >= 0;
    return started && !g_hashingDisabled;
}

}  // namespace

std::optional<Challenge> NewChallenge() {
    if (!HashingReady()) return std::nullopt;
    Challenge challenge;
    randombytes_buf(challenge.data(), challenge.size());
    return challenge;
}

std::optional<PasswordKey> MakePasswordKey(const Guid& instance, const std::string& password) {
    // The instance's bytes are the salt as they stand, so their size must match exactly.
    static_assert(sizeof instance.bytes == crypto_pwhash_SALTBYTES);
    static_assert(kPasswordHashPasses >= crypto_pwhash_OPSLIMIT_MIN && kPasswordHashMemory >= crypto_pwhash_MEMLIMIT_MIN);
    if (!HashingReady() || password.size() > crypto_pwhash_PASSWD_MAX) return std::nullopt;
    PasswordKey key;
    if (crypto_pwhash(key.data(), key.size(), password.data(), password.size(), instance.bytes, kPasswordHashPasses,
                      kPasswordHashMemory, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return key;
}

std::optional<PasswordProof> ProvePassword(const PasswordKey& key, const Challenge& challenge, const Guid& application,
                                           const Guid& instance) {
    static_assert(kPasswordProofSize == crypto_auth_hmacsha256_BYTES);
    if (!HashingReady()) return std::nullopt;
    crypto_auth_hmacsha256_state state;
    PasswordProof proof;
    // Both ends must feed the same three parts in the same order, or their proofs differ.
    if (crypto_auth_hmacsha256_init(&state, key.data(), key.size()) != 0 ||
        crypto_auth_hmacsha256_update(&state, challenge.data(), challenge.size()) != 0 ||
        crypto_auth_hmacsha256_update(&state, application.bytes, sizeof application.bytes) != 0 ||
        crypto_auth_hmacsha256_update(&state, instance.bytes, sizeof instance.bytes) != 0 ||
        crypto_auth_hmacsha256_final(&state, proof.data()) != 0) {
        sodium_memzero(&state, sizeof state);
        return std::nullopt;
    }
    // The state is derived from the key, so it is wiped on success as on failure.
    sodium_memzero(&state, sizeof state);
    return proof;
}

bool SameProof(const PasswordProof& a, const PasswordProof& b) { return sodium_memcmp(a.data(), b.data(), a.size()) == 0; }

void SetPasswordHashingForTest(bool usable) { g_hashingDisabled = !usable; }

}  // namespace platform::net

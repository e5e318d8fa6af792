#pragma once
// The session layer's own packets, beside the game's messages: the search request and answer
// (raw datagrams on the host's port), the join ticket (raw datagrams, before the connection) and
// the join handshake (the host's challenge, the joiner's hello, then a welcome or a refusal) on the
// control channel. All little-endian, every unused byte zero. A request is never smaller than
// its answer, so that a forged sender address gains nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Transport.h"

namespace platform::net {

inline constexpr uint32_t kControlMagic = 0x544E4D47;  // "GMNT"
inline constexpr size_t kSearchRequestSize = 1152;
inline constexpr size_t kHelloSize = 104;

enum class ControlType : uint16_t {
    SearchRequest = 1,
    SearchAnswer = 2,
    Hello = 3,
    Welcome = 4,
    Refusal = 5,
    Challenge = 6,
};
// The join ticket, numbered apart from the handshake.
inline constexpr ControlType kTicketRequest = static_cast<ControlType>(16);
inline constexpr ControlType kTicketAnswer = static_cast<ControlType>(17);

struct SearchRequest {
    Guid application;
    uint32_t nonce = 0;
};

struct SearchAnswer {
    Guid application;
    Guid instance;
    uint32_t nonce = 0;
    int32_t maxPlayers = 0;
    int32_t currentPlayers = 0;
    bool hasPassword = false;
    std::string name;
    std::vector<uint8_t> appData;
};

struct Hello {
    Guid application;
    Guid instance;
    std::string name;
    PasswordProof password{};  // ProvePassword of the host's challenge with what the joiner gives
};

struct Welcome {
    PlayerId own = 0;
    PlayerId host = 0;
};

// A joiner asks the host for a ticket before it connects and connects with it: the host makes
// the ticket from a secret of its own and the asker's address, so only a sender that receives
// at its address holds one. Both ends mark their disconnects with it.
struct TicketRequest {
    uint32_t nonce = 0;
};

struct TicketAnswer {
    uint32_t nonce = 0;  // the request's
    uint32_t ticket = 0;
};

std::vector<uint8_t> EncodeSearchRequest(const SearchRequest& request);
std::vector<uint8_t> EncodeSearchAnswer(const SearchAnswer& answer);
std::vector<uint8_t> EncodeHello(const Hello& hello);
std::vector<uint8_t> EncodeWelcome(const Welcome& welcome);
std::vector<uint8_t> EncodeRefusal(JoinResult reason);
std::vector<uint8_t> EncodeTicketRequest(const TicketRequest& request);
std::vector<uint8_t> EncodeTicketAnswer(const TicketAnswer& answer);
std::vector<uint8_t> EncodeChallenge(const Challenge& challenge);

// The type of a control packet: magic and version checked; nothing for anything else.
std::optional<ControlType> ControlTypeOf(const uint8_t* data, size_t size);
// Each decoder checks the packet's exact layout and refuses anything else.
std::optional<SearchRequest> DecodeSearchRequest(const uint8_t* data, size_t size);
std::optional<SearchAnswer> DecodeSearchAnswer(const uint8_t* data, size_t size);
std::optional<Hello> DecodeHello(const uint8_t* data, size_t size);
std::optional<Welcome> DecodeWelcome(const uint8_t* data, size_t size);
std::optional<JoinResult> DecodeRefusal(const uint8_t* data, size_t size);
std::optional<TicketRequest> DecodeTicketRequest(const uint8_t* data, size_t size);
std::optional<TicketAnswer> DecodeTicketAnswer(const uint8_t* data, size_t size);
std::optional<Challenge> DecodeChallenge(const uint8_t* data, size_t size);

}  // namespace platform::net

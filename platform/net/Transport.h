#pragma once
// One end of a network session, in place of a DirectPlay client or server object. A host
// accepts players and sends to one of them or to all; a client searches for hosts, joins one
// and sends to it. Whatever arrives becomes an event in a bounded inbox that the application
// thread drains with Poll, in arrival order; nothing calls back into the game from another
// thread. Two kinds exist: EnetTransport (UDP through ENet, one network thread each) and the
// endpoints of MemoryHub (in memory, for tests).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::net {

using PlayerId = uint32_t;  // never 0; 0 as a recipient means every player

// The port a host listens on when it asks for none, and that a search for a named host asks.
inline constexpr uint16_t kDefaultPort = 2309;
inline constexpr uint16_t kProtocolVersion = 4;
// Longest player name in bytes, without its terminator.
inline constexpr size_t kNameLimit = 31;
// Longest session name in characters (one or two bytes each), without its terminator: all that
// the server creation screen's 32 bytes hold.
inline constexpr size_t kSessionNameLimit = 32;
inline constexpr size_t kAppDataLimit = 1024;
// The largest message a peer may send.
inline constexpr size_t kPacketLimit = 4096;
// Events waiting beyond this are refused: the player holding most of them is disconnected and
// its waiting messages dropped.
inline constexpr size_t kInboxLimit = 4096;
// A join waits this long for the host's answer.
inline constexpr uint32_t kJoinTimeoutMs = 5000;

struct Guid {
    uint8_t bytes[16]{};
    bool operator==(const Guid&) const = default;
};

enum class Channel : uint8_t {
    Reliable = 0,   // delivered once, in order
    Sequenced = 1,  // may be lost; an older packet arriving after a newer one is dropped
    Voice = 2,      // voice chat's frames: as Sequenced, on a channel of their own
};

enum class Reason : uint8_t {
    None,
    Left,       // the player or the host ended the session
    TimedOut,   // nothing more was heard
    Refused,    // the player broke the limits (rate, size, inbox) and was disconnected
};

enum class JoinResult : uint8_t {
    Joined,
    NoAnswer,          // no host answered in time
    WrongApplication,  // the host runs another program
    WrongInstance,     // the session is no longer the one that was found
    WrongVersion,
    Full,
    Failed,            // no network, or the transport is in use
    WrongPassword,     // the session asks for a password the joiner did not give
};

// What a joiner answers a session's password challenge with (see PasswordProof.h); all zero
// for no password.
inline constexpr size_t kPasswordProofSize = 32;
using PasswordProof = std::array<uint8_t, kPasswordProofSize>;
// What the host sends each new connection to answer, and the key a password gives.
inline constexpr size_t kChallengeSize = 32;
using Challenge = std::array<uint8_t, kChallengeSize>;
using PasswordKey = std::array<uint8_t, 32>;

struct HostOptions {
    Guid application;
    int32_t port = -1;  // negative: kDefaultPort; 0: a free port chosen by the system
    std::string name;   // session name, CP932
    int32_t maxPlayers = 2;
    bool hostPlays = true;  // the host's own player counts towards maxPlayers
    bool hasPassword = false;
    // With hasPassword, what a joiner must give (CP932). The transport keeps only a key drawn
    // from it; hosting fails when that cannot be made.
    std::string password;
    std::vector<uint8_t> appData;  // at most kAppDataLimit bytes
};

// A session that answered a search.
struct SessionFound {
    Guid instance;
    std::string address;  // the host, as the search reached it
    uint16_t port = 0;
    int32_t maxPlayers = 0;
    int32_t currentPlayers = 0;
    bool hasPassword = false;
    std::string name;  // CP932, cut and cleaned
    std::vector<uint8_t> appData;
    bool fromNamedHost = false;  // the answer came from the host the search named
};

struct NetEvent {
    enum class Kind : uint8_t {
        PlayerCreated,    // host: a player joined (player, name, address)
        PlayerDestroyed,  // host: a player left (player, reason)
        Received,         // bytes from a player (host) or from the host (client)
        Terminated,       // client: the session ended (reason)
        SessionFound,     // client: a search answer (session)
    };
    Kind kind = Kind::Received;
    PlayerId player = 0;
    std::string name;
    std::string address;  // PlayerCreated: where the player joined from (its host, without the port)
    std::vector<uint8_t> data;
    Channel channel = Channel::Reliable;
    Reason reason = Reason::None;
    SessionFound session;
};

struct JoinRequest {
    Guid application;
    Guid instance;
    std::string address;
    uint16_t port = 0;
    std::string name;  // the joining player's name, CP932
    std::string password;  // what the joiner gives for a session's password; empty for none
};

struct JoinAnswer {
    PlayerId own = 0;
    PlayerId host = 0;  // the host's own player id
};

class Transport {
public:
    virtual ~Transport() = default;

    // Host side. Starts a session; the host's own player id is given back at once. False when
    // the port cannot be taken or the transport is in use.
    virtual bool Host(const HostOptions& options, PlayerId& hostPlayer) = 0;
    // The port the host listens on (after Host); a client's own port once it searched or joined.
    virtual uint16_t GetPort() const = 0;

    // Client side. Asks the named host at port (an empty address: the local network at
    // kDefaultPort) for sessions of the application, a few times over about five seconds;
    // answers arrive as SessionFound events. A new search ends the one before.
    virtual bool Search(const Guid& application, const std::string& address, uint16_t port) = 0;
    virtual void CancelSearch() = 0;
    // Connects and waits for the host's answer, at most kJoinTimeoutMs.
    virtual JoinResult Join(const JoinRequest& request, JoinAnswer& answer) = 0;

    // Host: to one player, or to every player with 0 (never to itself). Client: to the host
    // (to is ignored). False when there is no such player or no session.
    virtual bool Send(PlayerId to, const void* data, size_t size, Channel channel) = 0;
    // Host: disconnects one player (a Destroyed event follows).
    virtual void Disconnect(PlayerId player) = 0;
    // Ends the session: the host tells every player, a client tells the host, and waits
    // briefly for them to acknowledge. Events not yet polled are dropped.
    virtual void Close() = 0;

    // The next event of the inbox; false when it is empty.
    virtual bool Poll(NetEvent& event) = 0;
};

// A new player id: never 0 and never handed out twice in this process.
PlayerId NewPlayerId();

// A random instance identifier.
Guid NewGuid();

// Text from the network or the user: up to the first zero byte, without control bytes, cut to
// at most limit bytes without splitting (or ending on half of) a double-byte character.
std::string CleanText(const char* bytes, size_t size, size_t limit);
// A player name: CleanText cut to kNameLimit bytes.
inline std::string CleanName(const char* bytes, size_t size) { return CleanText(bytes, size, kNameLimit); }
// A session name: CleanText cut to kSessionNameLimit characters.
std::string CleanSessionName(const char* bytes, size_t size);

// The host's verdict on a player who asks to join.
struct HostState {
    Guid application;
    Guid instance;
    int32_t maxPlayers = 0;
    int32_t currentPlayers = 0;  // the host's own player included when it plays
    bool hasPassword = false;    // else anyone may join
    PasswordKey passwordKey{};  // with hasPassword: MakePasswordKey of the password
};
// With a password, the joiner's proof must answer the challenge this connection was sent; a
// proof that cannot be checked admits nobody.
JoinResult CheckJoin(const HostState& host, const Guid& application, const Guid& instance, uint16_t version,
                     const Challenge& challenge = {}, const PasswordProof& proof = {});

}  // namespace platform::net

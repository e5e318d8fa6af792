// The session layer's decoders of network input: the control packets (search, hello,
// welcome, refusal) and the engine messages. Nothing is read outside the input, every text
// taken out is terminated within its field, and what decodes encodes back to a packet that
// decodes the same.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzFolder.h"
#include "game/net/EngineMessages.h"
#include "platform/net/ControlMessages.h"

namespace {

using namespace platform::net;

// Offers the same bytes to each control decoder in turn. A decoder that refuses them gives an
// empty result and its block is skipped, so no selector byte is needed.
void CheckControl(const uint8_t* data, size_t size) {
    // The result is dropped: the call is made only for what it reads of the input.
    ControlTypeOf(data, size);
    if (const auto request = DecodeSearchRequest(data, size)) {
        const auto bytes = EncodeSearchRequest(*request);
        // The second decode is dereferenced untested, which relies on the encoder's own packet
        // being accepted.
        FUZZ_CHECK(DecodeSearchRequest(bytes.data(), bytes.size())->nonce == request->nonce);
    }
    if (const auto answer = DecodeSearchAnswer(data, size)) {
        FUZZ_CHECK(answer->name.size() <= 2 * kSessionNameLimit && answer->appData.size() <= kAppDataLimit);
        const auto bytes = EncodeSearchAnswer(*answer);
        // The re-encoded answer must fit in the size set for a search request.
        FUZZ_CHECK(bytes.size() <= kSearchRequestSize);
        const auto again = DecodeSearchAnswer(bytes.data(), bytes.size());
        FUZZ_CHECK(again && again->name == answer->name && again->appData == answer->appData);
    }
    if (const auto hello = DecodeHello(data, size)) {
        const auto bytes = EncodeHello(*hello);
        FUZZ_CHECK(DecodeHello(bytes.data(), bytes.size())->name == hello->name);
    }
    // Zero is not a valid id for either side, so a decoded welcome must carry neither.
    if (const auto welcome = DecodeWelcome(data, size)) FUZZ_CHECK(welcome->own != 0 && welcome->host != 0);
    DecodeRefusal(data, size);
    if (const auto ticket = DecodeTicketRequest(data, size)) {
        // Tickets must give back the exact input, length included, where the packets above compare
        // only decoded fields.
        FUZZ_CHECK(EncodeTicketRequest(*ticket) == std::vector<uint8_t>(data, data + size));
    }
    if (const auto ticket = DecodeTicketAnswer(data, size)) {
        FUZZ_CHECK(EncodeTicketAnswer(*ticket) == std::vector<uint8_t>(data, data + size));
    }
    if (const auto challenge = DecodeChallenge(data, size)) {
        const auto bytes = EncodeChallenge(*challenge);
        // Compares optionals, so a second decode that fails is unequal too and trips the check.
        FUZZ_CHECK(DecodeChallenge(bytes.data(), bytes.size()) == challenge);
    }
}

void CheckEngine(const uint8_t* data, size_t size) {
    ChannelOf(data, size);
    if (const auto create = DecodeCreatePlayerMsg(data, size)) {
        // Checked first because the strcmp below reads the name up to its terminator.
        FUZZ_CHECK(std::memchr(create->name, '\0', sizeof create->name) != nullptr);
        const auto bytes = EncodeCreatePlayerMsg(create->id, create->name);
        FUZZ_CHECK(std::strcmp(DecodeCreatePlayerMsg(bytes.data(), bytes.size())->name, create->name) == 0);
    }
    DecodeIdMsg(kDestroyPlayerMsg, data, size);
    DecodeIdMsg(kPlayerIdMsg, data, size);
    if (const auto request = DecodeChatRequestMsg(data, size)) {
        FUZZ_CHECK(std::memchr(request->text, '\0', sizeof request->text) != nullptr);
    }
    if (const auto chat = DecodeChatMsg(data, size)) {
        FUZZ_CHECK(std::memchr(chat->text, '\0', sizeof chat->text) != nullptr);
        // Encoding takes the text as a C string, so only the part before the terminator has to
        // survive the trip.
        const auto bytes = EncodeChatMsg(chat->sender, chat->text);
        FUZZ_CHECK(std::strcmp(DecodeChatMsg(bytes.data(), bytes.size())->text, chat->text) == 0);
    }
}

}  // namespace

// Both layers see every input whole, which is why the seeds for this target are bare packets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckControl(data, size);
    CheckEngine(data, size);
    return 0;
}

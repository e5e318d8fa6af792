// The game protocol's decoders: any bytes decode or are refused without reading outside the
// input; what decodes encodes to bytes that decode to the same message, with every text
// terminated inside its field and every record count within its limit. The same bytes are
// read as a session's application data too (any mode: a session of a mode the game cannot
// play is still listed).
#include <cstdint>
#include <cstring>

#include "fuzz/support/FuzzFolder.h"
#include "game/net/GameProtocol.h"
#include "game/net/SessionAppData.h"

namespace {

void GameMessageRoundTrip(const uint8_t* data, size_t size) {
    Refusal why = Refusal::None;
    const auto message = DecodeGameMessage(data, size, &why);
    FUZZ_CHECK(message.has_value() == (why == Refusal::None));
    if (!message) return;
    FUZZ_CHECK(std::memchr(message->name, '\0', sizeof message->name) != nullptr);
    FUZZ_CHECK(std::memchr(message->text, '\0', sizeof message->text) != nullptr);
    FUZZ_CHECK(message->states.size() <= kUnitStatesLimit && message->aiInputs.size() <= kAiInputsLimit &&
               message->aiTargets.size() <= kAiTargetsLimit);
    const auto bytes = EncodeGameMessage(*message);
    const auto again = DecodeGameMessage(bytes.data(), bytes.size());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(EncodeGameMessage(*again) == bytes);
}

void AppDataRoundTrip(const uint8_t* data, size_t size) {
    const auto appData = DecodeSessionAppData(data, size);
    if (!appData) return;
    FUZZ_CHECK(std::memchr(appData->missionName, '\0', sizeof appData->missionName) != nullptr);
    const auto bytes = EncodeSessionAppData(*appData);
    const auto again = DecodeSessionAppData(bytes.data(), bytes.size());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(EncodeSessionAppData(*again) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameMessageRoundTrip(data, size);
    AppDataRoundTrip(data, size);
    return 0;
}

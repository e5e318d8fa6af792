// The game protocol's decoder: any bytes decode or are refused without reading outside the
// input; what decodes encodes to bytes that decode to the same message, with every text
// terminated inside its field and every record count within its limit.
#include <cstdint>
#include <cstring>

#include "fuzz/support/FuzzFolder.h"
#include "game/net/GameProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Refusal why = Refusal::None;
    const auto message = DecodeGameMessage(data, size, &why);
    FUZZ_CHECK(message.has_value() == (why == Refusal::None));
    if (!message) return 0;
    FUZZ_CHECK(std::memchr(message->name, '\0', sizeof message->name) != nullptr);
    FUZZ_CHECK(std::memchr(message->text, '\0', sizeof message->text) != nullptr);
    FUZZ_CHECK(message->states.size() <= kUnitStatesLimit && message->aiInputs.size() <= kAiInputsLimit &&
               message->aiTargets.size() <= kAiTargetsLimit);
    const auto bytes = EncodeGameMessage(*message);
    const auto again = DecodeGameMessage(bytes.data(), bytes.size());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(EncodeGameMessage(*again) == bytes);
    return 0;
}

// A key chord (Ctrl+Q) read from one refresh's keyboard block: the modifier followed through
// the refresh's events, so a chord pressed and let go within one frame counts, and one whose
// key came before or after the modifier does not.
#include "engine/core/InputBlocks.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

constexpr int kLeftCtrl = 0x1D, kRightCtrl = 0x9D, kQ = 0x10;

uint32_t Press(int key) { return kKeyEventPress | uint32_t(key); }
uint32_t Release(int key) { return uint32_t(key); }

KeyboardBlock Block(std::initializer_list<int> heldAtEnd, std::initializer_list<uint32_t> events) {
    KeyboardBlock block{};
    for (int key : heldAtEnd) block.keys[key] = 0x80;
    int n = 0;
    for (uint32_t event : events) block.events[n++] = event;
    return block;
}

TEST(Chord, APressOfTheKeyCountsWhileEitherModifierIsDownAtThatEvent) {
    const struct Case {
        const char* name;
        KeyboardBlock block;
        bool pressed;
    } cases[] = {
        {"all within the frame", Block({}, {Press(kLeftCtrl), Press(kQ), Release(kQ), Release(kLeftCtrl)}), true},
        {"Ctrl let go before Q", Block({}, {Press(kLeftCtrl), Release(kLeftCtrl), Press(kQ), Release(kQ)}), false},
        {"Q before Ctrl", Block({kLeftCtrl}, {Press(kQ), Release(kQ), Press(kLeftCtrl)}), false},
        {"Ctrl held from before", Block({kRightCtrl}, {Press(kQ), Release(kQ)}), true},
        {"Ctrl held, let go after Q", Block({}, {Press(kQ), Release(kRightCtrl)}), true},
        {"both held at the end", Block({kLeftCtrl, kQ}, {Press(kLeftCtrl), Press(kQ)}), true},
        {"Q held from before, no press", Block({kLeftCtrl, kQ}, {Press(kLeftCtrl)}), false},
        {"one Ctrl let go, the other held", Block({kRightCtrl}, {Release(kLeftCtrl), Press(kQ)}), true},
        {"no Ctrl", Block({}, {Press(kQ), Release(kQ)}), false},
        {"nothing", Block({}, {}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WasChordPressed(c.block, kLeftCtrl, kRightCtrl, kQ), c.pressed) << c.name;
    }
}

}  // namespace

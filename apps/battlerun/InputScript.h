#pragma once
// Scripted input for battlerun: a text of frame ranges and what is held in them, turned into
// the keyboard and mouse blocks of each step.
//
//   # a comment; blank lines are skipped
//   0-119    forward                 held over steps 0 to 119 (counted from 0)
//   120      tab                     one step
//   200-260  forward fire turn=4     several at once; turn/look/wheel move the mouse per step
//
// Names: the twelve actions through the key bindings of Config.dat (forward back left right
// dash fire next-weapon prev-weapon radar-range radar enemy-target friend-target), the fixed
// keys (tab f p enter ctrl q f1..f12, num2 num4 num6 num8 num-minus num-plus), key=N for a
// key code, turn=DX look=DY wheel=DZ for mouse motion, mouse-left and mouse-right for the
// buttons, and at=X,Y to put the pointer at a window position from the span's first step on
// (until a later span puts it elsewhere). A key that goes down in a step is also a press
// event of that step; one that goes up, a release event; a button's change is flagged so.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/InputBlocks.h"
#include "game/shell/KeyBinding.h"

class CInputScript {
public:
    // False, with the line told in error, for a line that cannot be read.
    bool Parse(std::string_view text, const int32_t (&bindings)[kActionCount], std::string& error);
    void Frame(int32_t step, KeyboardBlock& keyboard, MouseBlock& mouse) const;

private:
    struct Span {
        int32_t first = 0, last = 0;
        std::vector<int32_t> bindings;  // key binding codes held
        int32_t dx = 0, dy = 0, dz = 0;
        bool at = false;
        int32_t x = 0, y = 0;
    };

    bool ParseLine(std::string_view line, const int32_t (&bindings)[kActionCount], Span& span) const;
    void Held(int32_t step, KeyboardBlock& keyboard, MouseBlock& mouse) const;

    std::vector<Span> m_spans;
};

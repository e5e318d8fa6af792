#pragma once
// Scripted play for the game program (glenmarrow --script FILE): a text of steps, one a line,
// run in place of the player's mouse and keyboard. The script waits for what the menus show,
// clicks, types, checks, takes pictures, and ends the program when it ends; the program's exit
// status then says whether every step held.
//
//   # a comment; blank lines are skipped
//   wait screen = 15           each frame until the condition holds (at most 3600 frames)
//   expect start = disabled    the condition must hold now
//   click 602 100              button 0 pressed at the window position, released next frame
//   rclick 602 100             the same with button 1
//   move 602 100               the mouse moves there, no button changes
//   pause 30                   lets that many frames pass
//   type hello                 keyboard characters (other than ASCII: the input method's text)
//   key enter                  enter or backspace through the input method; tab and ctrl+q
//                              pressed on the keyboard for one frame (the battle's keys)
//   shot /path/to/picture.bmp  a picture of the frame as drawn now
//   quit                       ends the program (so does the end of the script)
//
// A condition is NAME = VALUE and holds when one of NAME's values is VALUE:
//   screen  the active menu screen's number, "battle" while a battle runs, "-" between screens
//   panel   server select's address panel: closed, opening, open, closing
//   row     each session row of server select, its columns joined by " | "
//   players the number of players in the lobby's room
//   seat    each taken lobby slot as F1..F4 or H1..H4, a space and the player's name
//   ready   each lobby slot whose player is ready, as F1..H4
//   start   the lobby's start button: hidden, disabled, usable
//   box     the lobby's closed-server box: hidden, opening, open, closing
//   log     each line of the lobby's message log
//   view    a battle's view: battle, map, end
//   prompt  map mode's prompt line
//   menu    map mode's command menu: closed, main, move, attack-mode, search
//   order   each member of the player's squad as F1..F4, a space and its move order as map
//           mode left it: formation, route, stop
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/InputBlocks.h"

class CDirectInput;
class CGameFlow;
class CImeEdit;
class CY3DVisualContext;

class CMenuScript {
public:
    static constexpr int32_t kWaitFrames = 3600;

    // False, with the line told in error, for a text that cannot be read.
    bool Parse(std::string_view text, std::string& error);
    // Runs the script's steps for one frame, between the input's refresh and the game's update.
    // False once the script has ended, passed or failed.
    bool Frame(CGameFlow& flow, CDirectInput& input, CImeEdit& ime, CY3DVisualContext& visual);
    // True once every step has held.
    bool Passed() const { return m_state == kPassed; }

private:
    enum Verb : int32_t { kWait, kExpect, kPress, kRelease, kMove, kPause, kType, kKey, kShot, kQuit };
    enum State : int32_t { kRunning, kPassed, kFailed };
    enum Outcome : int32_t { kNext, kNextFrame, kAgain, kFail };
    struct Step {
        int32_t line = 0;
        Verb verb = kQuit;
        std::string name, value;  // a condition; the text of type, key and shot
        int32_t x = 0, y = 0;
        int32_t button = 0;  // of a click; the frames of a pause
    };

    bool ParseLine(std::string_view line, int32_t number, std::string& error);
    Outcome Run(const Step& step, CGameFlow& flow, CImeEdit& ime, CY3DVisualContext& visual);
    Outcome Check(const Step& step, CGameFlow& flow, bool wait);
    Outcome PressKey(const Step& step, CImeEdit& ime);
    void Fail(const Step& step, const std::string& why);

    std::vector<Step> m_steps;
    size_t m_next = 0;
    int32_t m_waited = 0;
    MouseBlock m_mouse{};
    KeyboardBlock m_keys{};  // the keys the script presses this frame
    State m_state = kRunning;
};

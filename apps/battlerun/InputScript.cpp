/*
 * Reads a text of step ranges into spans and answers, for any step, which keys and buttons are
 * down and how far the mouse moves. Parse cuts off comments and gives each remaining line to
 * ParseLine, which turns names into binding codes through BindingOfName. Frame keeps no state
 * between calls: it works out the step and the one before it through Held and compares them, so
 * steps can be asked for in any order.
 */
#include "InputScript.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <sstream>

#include "platform/input/KeyCodes.h"

using namespace platform;

namespace {

// The order has to match the bindings array: BindingOfName uses a name's position here as the
// index of its code there.
constexpr const char* kActionNames[kActionCount] = {"forward",     "back",        "left",  "right",
                                                    "dash",        "fire",        "next-weapon", "prev-weapon",
                                                    "radar-range", "radar",       "enemy-target", "friend-target"};

struct NamedKey {
    const char* name;
    int32_t code;
};

// Keys and mouse buttons share one code space; the buttons sit above the low 16 bits, as 65536 and
// 131072.
constexpr NamedKey kKeys[] = {
    {"tab", DIK_TAB},         {"f", DIK_F},           {"p", DIK_P},           {"enter", DIK_RETURN},
    {"ctrl", DIK_LCONTROL},   {"q", DIK_Q},           {"f1", DIK_F1},         {"f2", DIK_F2},
    {"f3", DIK_F3},           {"f4", DIK_F4},         {"f5", DIK_F5},         {"f6", DIK_F6},
    {"f7", DIK_F7},           {"f8", DIK_F8},         {"f9", DIK_F9},         {"f10", DIK_F10},
    {"f11", DIK_F11},         {"f12", DIK_F12},       {"num2", DIK_NUMPAD2},  {"num4", DIK_NUMPAD4},
    {"num6", DIK_NUMPAD6},    {"num8", DIK_NUMPAD8},  {"num-minus", DIK_SUBTRACT}, {"num-plus", DIK_ADD},
    {"mouse-left", 1 << 16},  {"mouse-right", 2 << 16},
};

// The whole text has to be one number: 12x, an empty text or a value outside int32_t gives false.
// 0x1F is read as 31, its prefix cut off first because from_chars does not take one.
bool ToInt(std::string_view text, int32_t& out) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, out, base);
    return ec == std::errc() && at == end;
}

// The value after "name=", if the word starts so.
bool Assigned(std::string_view word, std::string_view name, int32_t& out) {
    return word.size() > name.size() + 1 && word.substr(0, name.size()) == name && word[name.size()] == '=' &&
           ToInt(word.substr(name.size() + 1), out);
}

// Tries actions, then the fixed keys, then key=N. -1 stands for a word that is none of these or an
// N that is no key.
int32_t BindingOfName(std::string_view word, const int32_t (&bindings)[kActionCount]) {
    for (int i = 0; i < kActionCount; ++i) {
        if (word == kActionNames[i]) return bindings[i];
    }
    for (const NamedKey& key : kKeys) {
        if (word == key.name) return key.code;
    }
    int32_t code = 0;
    if (Assigned(word, "key", code) && KeyOfBinding(code) >= 0) return code;
    return -1;
}

int32_t ClampToInt32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

bool CInputScript::ParseLine(std::string_view line, const int32_t (&bindings)[kActionCount], Span& span) const {
    std::istringstream words{std::string(line)};
    std::string range, word;
    words >> range;
    // A lone 120 has no dash, so substr takes the whole word and last becomes first. A leading
    // minus leaves an empty first number, which ToInt turns down.
    const size_t dash = range.find('-');
    if (!ToInt(std::string_view(range).substr(0, dash), span.first)) return false;
    span.last = span.first;
    if (dash != std::string::npos && !ToInt(std::string_view(range).substr(dash + 1), span.last)) return false;
    if (span.first < 0 || span.last < span.first) return false;
    while (words >> word) {
        if (Assigned(word, "turn", span.dx) || Assigned(word, "look", span.dy) || Assigned(word, "wheel", span.dz))
            continue;
        if (word.rfind("at=", 0) == 0) {
            const size_t comma = word.find(',');
            if (comma == std::string::npos || !ToInt(std::string_view(word).substr(3, comma - 3), span.x) ||
                !ToInt(std::string_view(word).substr(comma + 1), span.y))
                return false;
            span.at = true;
            continue;
        }
        const int32_t code = BindingOfName(word, bindings);
        if (code < 0) return false;
        // An action whose code is 0 is accepted but adds nothing to hold, so the line still
        // parses.
        if (code > 0) span.bindings.push_back(code);
    }
    return true;
}

bool CInputScript::Parse(std::string_view text, const int32_t (&bindings)[kActionCount], std::string& error) {
    m_spans.clear();
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Span span;
        if (!ParseLine(line, bindings, span)) {
            error = "line " + std::to_string(number) + ": " + line;
            return false;
        }
        m_spans.push_back(span);
    }
    return true;
}

void CInputScript::Held(int32_t step, KeyboardBlock& keyboard, MouseBlock& mouse) const {
    keyboard = KeyboardBlock{};
    mouse = MouseBlock{};
    // Overlapping spans add up; the sums are taken wide and kept in the blocks' range.
    int64_t dx = 0, dy = 0, dz = 0;
    for (const Span& span : m_spans) {
        if (step < span.first || step > span.last) continue;
        for (int32_t code : span.bindings) {
            if (const int key = KeyOfBinding(code); key >= 0) keyboard.keys[key] = 0x80;
            if (const int button = MouseButtonOfBinding(code); button >= 0) mouse.buttons[button] = 1;
        }
        dx += span.dx;
        dy += span.dy;
        dz += span.dz;
    }
    // The pointer stays where the latest span that placed it (by first step) put it.
    const Span* placed = nullptr;
    for (const Span& span : m_spans) {
        // With >= a tie on the first step goes to the span further down the text. The last step is
        // not looked at, so at=5,5 on 10-12 still places the pointer at step 50.
        if (span.at && span.first <= step && (!placed || span.first >= placed->first)) placed = &span;
    }
    if (placed) {
        mouse.screenX = mouse.clientX = placed->x;
        mouse.screenY = mouse.clientY = placed->y;
    }
    mouse.deltaX = ClampToInt32(dx);
    mouse.deltaY = ClampToInt32(dy);
    mouse.deltaZ = ClampToInt32(dz);
}

void CInputScript::Frame(int32_t step, KeyboardBlock& keyboard, MouseBlock& mouse) const {
    KeyboardBlock before;
    MouseBlock mouseBefore;
    // For step 0 this asks for step -1, which no span covers since ParseLine refuses negative
    // steps, so whatever is held at step 0 counts as newly pressed.
    Held(step - 1, before, mouseBefore);
    Held(step, keyboard, mouse);
    int events = 0;
    // Takes up to 16 events, lowest key numbers first. Going down sets 0x8000 on the key number:
    // key 15 gives 0x800F, its release 0x000F.
    for (int key = 0; key < 256 && events < 16; ++key) {
        if (keyboard.keys[key] != before.keys[key])
            keyboard.events[events++] = (keyboard.keys[key] ? 0x8000u : 0u) | uint32_t(key);
    }
    for (int b = 0; b < kMouseButtonCount; ++b) mouse.changed[b] = mouse.buttons[b] != mouseBefore.buttons[b] ? 1 : 0;
}

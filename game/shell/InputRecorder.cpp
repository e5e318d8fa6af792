/*
 * Takes one keyboard and one mouse snapshot per Update, from the live devices or from a loaded
 * replay, and derives the frame's actions and key flags from them. Recording and playing meet in
 * m_frames, m_position and m_frameCounter: a snapshot is stored with the counter's value and
 * played when the counter reaches that value again. The replay image is a count followed by
 * fixed-size frames, and the Put and Get helpers must keep the same field order. StartRecording or
 * LoadReplay chooses the mode before the Update calls it is to affect.
 */
#include "game/shell/InputRecorder.h"

#include "engine/core/DirectInput.h"
#include "game/data/ByteCodec.h"
#include "game/shell/GameFile.h"
#include "platform/files/GamePath.h"
#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

// The most of a replay file that is read (18000 recorded frames take 6.7 MB); the frames its
// count announces are read from its start and what follows them is ignored.
// Actions sampled while held; the others count only in the frame they are pressed.
constexpr bool kHeldAction[kActionCount] = {true, true, true, true, false, true,
                                            false, false, false, false, false, false};

float Clamped(float value) {
    return std::clamp(value, -1.0f, 1.0f);
}

// The KeyFlags byte of a fixed key, or -1.
int KeyFlagOf(uint8_t key) {
    // F1 to F10 have consecutive key codes, so F1 gives 2 and F10 gives 11; F11 and F12 lie apart
    // from them and need their own cases.
    if (key >= DIK_F1 && key <= DIK_F10) {
        return 2 + (key - DIK_F1);
    }
    switch (key) {
        case DIK_F: return 0;
        case DIK_P: return 1;
        case DIK_F11: return 12;
        case DIK_F12: return 13;
        case DIK_TAB: return 14;
        default: return -1;
    }
}

void PutMouse(CByteWriter& out, const MouseBlock& m) {
    for (int32_t v : {m.screenX, m.screenY, m.clientX, m.clientY, m.posZ, m.deltaX, m.deltaY, m.deltaZ}) {
        out.I32(v);
    }
    out.Bytes(m.buttons, sizeof m.buttons);
    out.Bytes(m.changed, sizeof m.changed);
}

// Reads in exactly the order PutMouse writes. Results are not checked here, because DecodeReplay
// asks the reader once at the end.
void GetMouse(CByteReader& in, MouseBlock& m) {
    for (int32_t* v : {&m.screenX, &m.screenY, &m.clientX, &m.clientY, &m.posZ, &m.deltaX, &m.deltaY, &m.deltaZ}) {
        in.I32(*v);
    }
    in.Bytes(m.buttons, sizeof m.buttons);
    in.Bytes(m.changed, sizeof m.changed);
}

void PutKeyboard(CByteWriter& out, const KeyboardBlock& k) {
    out.Bytes(k.keys, sizeof k.keys);
    for (uint32_t e : k.events) {
        out.U32(e);
    }
}

void GetKeyboard(CByteReader& in, KeyboardBlock& k) {
    in.Bytes(k.keys, sizeof k.keys);
    for (uint32_t& e : k.events) {
        in.U32(e);
    }
}

// Compares whole structures byte for byte, so a change in a single mouse delta already makes a new
// snapshot.
bool SameBlocks(const InputFrame& frame, const KeyboardBlock& keyboard, const MouseBlock& mouse) {
    return std::memcmp(&frame.keyboard, &keyboard, sizeof keyboard) == 0 &&
           std::memcmp(&frame.mouse, &mouse, sizeof mouse) == 0;
}

// A replay file holding every frame its count announces (what follows them is not read).
bool HoldsItsCount(std::string_view bytes, size_t decoded) {
    CByteReader in(bytes);
    int32_t count = 0;
    // Fails for a file cut short: a count of 100 with only 2 whole frames behind it decodes to 2,
    // and 100 is not 2.
    return in.I32(count) && count >= 0 && static_cast<size_t>(count) == decoded;
}

// Frame numbers from 0 up, each above the one before, as a recording stores them.
bool IsRising(const std::vector<InputFrame>& frames) {
    // Starting at -1 lets frame 0 pass and refuses a negative first number.
    int32_t last = -1;
    for (const InputFrame& frame : frames) {
        if (frame.frame <= last) return false;
        last = frame.frame;
    }
    return true;
}

}  // namespace

CInputRecorder::CInputRecorder(CDirectInput* input) : m_input(input) {}

CInputRecorder::~CInputRecorder() = default;

bool CInputRecorder::StartRecording(uint32_t capacity) {
    m_mode = kRecorderRecord;
    // The whole buffer is allocated here, so Record only fills slots; once capacity snapshots are
    // stored, later changes are dropped.
    m_frames.assign(capacity, InputFrame{});
    m_capacity = capacity;
    m_actions = {};
    m_keyFlags = {};
    m_frameCounter = 0;
    m_position = 0;
    return true;
}

bool CInputRecorder::LoadReplay(const char* path) {
    // The mode changes before the file is read, so after a failed load Update no longer copies the
    // live devices.
    m_mode = kRecorderPlay;
    m_wholeReplay = false;
    m_position = 0;
    m_frames.clear();
    m_capacity = 0;
    std::string bytes;
    if (path == nullptr || !ReadGameFileStart(path, kMaxReplayFileBytes, bytes) || !DecodeReplay(bytes, m_frames)) {
        m_frames.clear();
        return false;
    }
    m_capacity = static_cast<uint32_t>(m_frames.size());
    m_wholeReplay = HoldsItsCount(bytes, m_frames.size()) && IsRising(m_frames);
    return true;
}

bool CInputRecorder::IsWholeReplayImage(std::string_view bytes) {
    std::vector<InputFrame> frames;
    return DecodeReplay(bytes, frames) && HoldsItsCount(bytes, frames.size()) && IsRising(frames);
}

bool CInputRecorder::LoadWholeReplay(const char* path) {
    // A replay that decodes but is incomplete has filled m_frames by now, so the frames are
    // dropped below; the mode stays kRecorderPlay.
    if (LoadReplay(path) && m_wholeReplay) return true;
    m_frames.clear();
    m_capacity = 0;
    return false;
}

bool CInputRecorder::SaveReplay(const char* path) const {
    if (m_mode != kRecorderRecord || m_frames.empty() || path == nullptr) {
        return false;
    }
    // m_frames is as long as the capacity, so only the first m_position entries hold recorded
    // snapshots; the zeroed rest must not reach the file.
    const std::vector<InputFrame> recorded(m_frames.begin(), m_frames.begin() + m_position);
    return platform::WriteGameFile(path, EncodeReplay(recorded));
}

void CInputRecorder::SetKeyConfig(const int32_t (&keys)[kActionCount]) {
    std::memcpy(m_keys, keys, sizeof m_keys);
}

// The order matters: the blocks are settled first, the actions are derived from them, and the
// counter rises last, so a snapshot carries the number of the frame it acted in. Without an input
// object the blocks keep their contents.
void CInputRecorder::Update() {
    if (m_mode != kRecorderPlay && m_input != nullptr) {
        m_keyboard = *m_input->GetKeyboardState();
        m_mouse = *m_input->GetMouseState();
    }
    if (m_mode == kRecorderRecord) {
        Record();
    } else if (m_mode == kRecorderPlay) {
        Play();
    }
    m_actions = {};
    m_keyFlags = {};
    DeriveActions();
    DeriveKeyFlags();
    ++m_frameCounter;
}

void CInputRecorder::Record() {
    if (m_position >= m_capacity) {
        return;
    }
    // An unchanged frame takes no slot. If frames 0 to 4 are alike and frame 5 differs, only 0 and
    // 5 are stored. The first frame has nothing to compare with and is stored whatever it holds.
    if (m_position > 0 && SameBlocks(m_frames[m_position - 1], m_keyboard, m_mouse)) {
        return;
    }
    InputFrame& frame = m_frames[m_position++];
    frame.frame = static_cast<int32_t>(m_frameCounter);
    frame.mouse = m_mouse;
    frame.keyboard = m_keyboard;
}

void CInputRecorder::Play() {
    // Between stored frames the blocks keep their last values, which restores the repeats Record
    // left out. Only an exact match advances, so a number the counter has already passed holds up
    // everything after it.
    if (m_position >= m_frames.size() || m_frames[m_position].frame != static_cast<int32_t>(m_frameCounter)) {
        return;
    }
    m_keyboard = m_frames[m_position].keyboard;
    m_mouse = m_frames[m_position].mouse;
    ++m_position;
}

bool CInputRecorder::IsHeld(int32_t binding) const {
    if (const int key = KeyOfBinding(binding); key >= 0) {
        return m_keyboard.keys[key] != 0;
    }
    const int button = MouseButtonOfBinding(binding);
    return button >= 0 && m_mouse.buttons[button] != 0;
}

bool CInputRecorder::IsPressed(int32_t binding) const {
    if (const int key = KeyOfBinding(binding); key >= 0) {
        return WasKeyPressed(m_keyboard, key);
    }
    const int button = MouseButtonOfBinding(binding);
    // Down and changed in the same snapshot means the button went down just now; a button merely
    // held has no change.
    return button >= 0 && m_mouse.buttons[button] != 0 && m_mouse.changed[button] != 0;
}

void CInputRecorder::DeriveActions() {
    // A movement of 5 gives 0.5, and 10 or more gives 1. The wheel divides by 1000, so 120 gives
    // 0.12.
    m_actions.mouseY = Clamped(static_cast<float>(m_mouse.deltaY) / 10.0f);
    m_actions.mouseX = Clamped(static_cast<float>(m_mouse.deltaX) / 10.0f);
    m_actions.wheel = Clamped(static_cast<float>(m_mouse.deltaZ) / 1000.0f);
    for (int i = 0; i < kActionCount; ++i) {
        const bool on = kHeldAction[i] ? IsHeld(m_keys[i]) : IsPressed(m_keys[i]);
        m_actions.actions[i] = on ? 1 : 0;
    }
    // Update has zeroed these fields, so they stay 0 with no key down; with opposite actions both
    // on, the later line wins.
    if (m_actions.actions[3]) m_actions.strafe = 1.0f;
    if (m_actions.actions[2]) m_actions.strafe = -1.0f;
    if (m_actions.actions[0]) m_actions.forward = 1.0f;
    if (m_actions.actions[1]) m_actions.forward = -1.0f;
}

void CInputRecorder::DeriveKeyFlags() {
    for (uint32_t e : m_keyboard.events) {
        if ((e & kKeyEventPress) == 0) {
            continue;
        }
        // The low byte of an event is its key code; keys without a flag give -1 and are passed
        // over.
        if (const int flag = KeyFlagOf(static_cast<uint8_t>(e & 0xFF)); flag >= 0) {
            m_keyFlags.keys[flag] = 1;
        }
    }
    // Ctrl+Q from the held states alone.
    const bool ctrl = m_keyboard.keys[DIK_LCONTROL] != 0 || m_keyboard.keys[DIK_RCONTROL] != 0;
    if (ctrl && (m_keyboard.keys[DIK_Q] & 0x80) != 0) {
        m_keyFlags.keys[15] = 1;
    }
}

std::string CInputRecorder::EncodeReplay(const std::vector<InputFrame>& frames) {
    CByteWriter out;
    out.I32(static_cast<int32_t>(frames.size()));
    for (const InputFrame& frame : frames) {
        out.I32(frame.frame);
        PutMouse(out, frame.mouse);
        PutKeyboard(out, frame.keyboard);
    }
    return out.Data();
}

bool CInputRecorder::DecodeReplay(std::string_view bytes, std::vector<InputFrame>& frames) {
    frames.clear();
    CByteReader in(bytes);
    int32_t count = 0;
    if (!in.I32(count) || count < 0) {
        return false;
    }
    // The count is limited to the whole frames present, so a damaged count cannot make resize
    // allocate more than the data supports. With 1000 bytes left and 372 per frame, 2 frames are
    // decoded.
    const size_t present = std::min(static_cast<size_t>(count), in.Remaining() / kInputFrameBytes);
    frames.resize(present);
    for (InputFrame& frame : frames) {
        in.I32(frame.frame);
        GetMouse(in, frame.mouse);
        GetKeyboard(in, frame.keyboard);
    }
    return in.Ok();
}

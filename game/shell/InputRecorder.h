#pragma once
// Once a frame, takes the keyboard and mouse blocks of the input context (or, when playing a
// replay, the recorded ones) and turns them into the player's actions through the key
// bindings. It can record the snapshots that changed and write them to a replay file, or read
// a replay file and feed its snapshots back in place of the live devices.
#include "engine/core/InputBlocks.h"
#include "game/shell/KeyBinding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDirectInput;

// The player's actions of one frame.
struct ActionState {
    float mouseY;   // relative y / 10, clamped to -1..1
    float mouseX;   // relative x / 10, clamped to -1..1
    float forward;  // +1 action 0 held, -1 action 1 held (action 1 wins)
    float strafe;   // +1 action 3 held, -1 action 2 held (action 2 wins)
    float wheel;    // wheel / 1000, clamped to -1..1
    uint8_t actions[kActionCount];  // in key-binding order: 1 or 0
};
static_assert(sizeof(ActionState) == 32);

// Fixed keys pressed this frame: F, P, F1-F10, F11, F12, Tab, then Ctrl+Q (held).
struct KeyFlags {
    uint8_t keys[16];
};
static_assert(sizeof(KeyFlags) == 16);

// One recorded snapshot.
struct InputFrame {
    int32_t frame;  // the frame counter when it was taken
    MouseBlock mouse;
    KeyboardBlock keyboard;
};
constexpr size_t kInputFrameBytes = 372;

enum RecorderMode : int32_t { kRecorderLive = 0, kRecorderRecord = 1, kRecorderPlay = 2 };

class CInputRecorder {
public:
    explicit CInputRecorder(CDirectInput* input);
    ~CInputRecorder();
    CInputRecorder(const CInputRecorder&) = delete;
    CInputRecorder& operator=(const CInputRecorder&) = delete;

    // Record mode with a zeroed buffer of capacity frames; the frame counter restarts.
    bool StartRecording(uint32_t capacity);
    // Play mode from a replay file (CP932 game path). False when the file cannot be read or
    // does not hold a count; the recorder then plays nothing.
    bool LoadReplay(const char* path);
    // Whether the loaded file held every frame its count announced, in rising frame order: a
    // file cut short, or out of order, stops playing part way through a session. Bytes after
    // the announced frames are not read, as in any replay.
    bool IsWholeReplay() const { return m_wholeReplay; }
    // LoadReplay that takes only a whole replay: false, and nothing to play, for one that is
    // missing, damaged, cut short or out of order.
    bool LoadWholeReplay(const char* path);
    // Writes the recorded frames (record mode only); false, and the old file kept, otherwise.
    bool SaveReplay(const char* path) const;
    void SetKeyConfig(const int32_t (&keys)[kActionCount]);
    void Update();

    void GetActionState(ActionState& out) const { out = m_actions; }
    void GetKeyFlags(KeyFlags& out) const { out = m_keyFlags; }
    const MouseBlock* GetMouseState() const { return &m_mouse; }
    const KeyboardBlock* GetKeyboardState() const { return &m_keyboard; }

    RecorderMode GetMode() const { return m_mode; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    // Frames recorded so far, or the next frame to play.
    uint32_t GetPosition() const { return m_position; }

    // The replay file image of frames, and back. Decoding fails for a file without a full
    // count or with a negative count; frames the file announces but does not hold are left out.
    static std::string EncodeReplay(const std::vector<InputFrame>& frames);
    static bool DecodeReplay(std::string_view bytes, std::vector<InputFrame>& frames);
    // Whether a replay file image decodes to every frame its count announces, in rising order:
    // what LoadWholeReplay takes. Only its first kMaxReplayFileBytes are ever read.
    static bool IsWholeReplayImage(std::string_view bytes);
    static constexpr size_t kMaxReplayFileBytes = 64u << 20;

private:
    void Record();
    void Play();
    void DeriveActions();
    void DeriveKeyFlags();
    bool IsHeld(int32_t binding) const;
    bool IsPressed(int32_t binding) const;

    CDirectInput* m_input;
    ActionState m_actions{};
    KeyFlags m_keyFlags{};
    MouseBlock m_mouse{};
    KeyboardBlock m_keyboard{};
    int32_t m_keys[kActionCount] = {};
    RecorderMode m_mode = kRecorderLive;
    uint32_t m_frameCounter = 0;
    uint32_t m_capacity = 0;
    uint32_t m_position = 0;
    std::vector<InputFrame> m_frames;
    bool m_wholeReplay = false;
};

#pragma once
// The input context: reads the keyboard, the mouse and the first joystick once a frame into
// fixed blocks. It is a message hook of its application's window and lets go of the devices
// while the window is inactive or in a menu or size/move loop.
#include "engine/core/InputBlocks.h"
#include "engine/core/MsgHook.h"

#include <memory>

namespace platform {
class InputSystem;
class KeyboardDevice;
class MouseDevice;
class JoystickDevice;
struct JoystickInstance;
enum class JoystickAxis;
}  // namespace platform

class CDirectInput : public CMsgHook {
public:
    CDirectInput();
    ~CDirectInput() override;

    // Creates the devices for the calling thread's application window. False when input
    // cannot be had at all.
    bool Init(const CInputDesc& desc);
    bool Destroy();
    // Reads every acquired device. False while suspended.
    bool Refresh();

    const KeyboardBlock* GetKeyboardState() const { return &keyboard_; }
    const MouseBlock* GetMouseState() const { return &mouse_; }
    const JoystickBlock* GetJoystickState() const { return &joystick_; }
    // Replaces the frame's keyboard and mouse blocks: headless runs feed scripted input so.
    void SetState(const KeyboardBlock& keyboard, const MouseBlock& mouse) {
        keyboard_ = keyboard;
        mouse_ = mouse;
    }

    bool SetMousePosition(int32_t x, int32_t y, int32_t z);
    // which: 0 all devices (mouse, keyboard, joystick), 1 keyboard, 2 mouse, 3 joystick.
    bool SetAcquire(int32_t which, bool acquire);
    bool IsSuspended() const { return suspended_; }
    // While captured, the mouse reports its motion however far it moves: the pointer is held
    // in the window and hidden. A battle captures it while it has the input; menus and map mode
    // let it go, and the pointer comes back where the cursor was. IsMouseCaptured tells what
    // was asked, whether or not the window system could hold the pointer.
    void CaptureMouse(bool capture);
    bool IsMouseCaptured() const { return mouseCaptured_; }

    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool InitKeyboard();
    bool InitMouse();
    bool InitJoystick();
    void SetUpJoystickAxes();
    bool RefreshMouse();
    bool RefreshKeyBoard();
    bool RefreshJoystick();
    void ClearFrameEvents();
    bool IsActive() const;

    HWND hwnd_ = nullptr;
    CInputDesc desc_{};
    std::unique_ptr<platform::InputSystem> directInput_;
    bool suspended_ = true;
    std::unique_ptr<platform::KeyboardDevice> keyboardDevice_;
    KeyboardBlock keyboard_{};
    bool keyboardAcquired_ = false;
    std::unique_ptr<platform::MouseDevice> mouseDevice_;
    MouseBlock mouse_{};
    bool mouseAcquired_ = false;
    bool mouseCaptured_ = false;
    platform::JoystickDevice* joystickDevice_ = nullptr;  // owned by the joystick table
    JoystickBlock joystick_{};
    bool joystickAcquired_ = false;
};

// Enumeration callbacks over the process-wide joystick table (one input context a process).
struct JoystickEntry;
bool DINPUT_EnumDeviceCallBack(const platform::JoystickInstance& instance, void* context);
bool DINPUT_EnumAxisCallBack(platform::JoystickAxis axis, JoystickEntry* entry);

/*
 * Turns the platform's input devices into three state blocks. Init opens the input system, then
 * creates and acquires keyboard, mouse and joystick; Refresh clears the per-frame events and reads
 * the devices whose acquired flag is set; OnMessage changes suspended_ and those flags as the
 * window changes state. Joysticks live in a process-wide table filled by the enumeration
 * callbacks, and joystickDevice_ only points into its first entry. Constructing or destroying a
 * context resets that table for the whole process.
 */
#include "engine/core/DirectInput.h"

#include "engine/core/AppManager.h"
#include "engine/core/Com.h"
#include "engine/core/DInputError.h"
#include "engine/core/DebugLog.h"
#include "platform/dialog/MessageBox.h"
#include "platform/encoding/Encoding.h"
#include "platform/ime/TextInput.h"
#include "platform/input/InputSystem.h"
#include "platform/input/JoystickDevice.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/input/MouseDevice.h"
#include "platform/window/NativeWindow.h"

#include <array>
#include <cstring>

using platform::DI_OK;
using platform::DIERR_INPUTLOST;
using platform::InputResult;
using platform::JoystickAxis;

// One enumerated joystick.
struct JoystickEntry {
    uint8_t forceFeedback = 0;
    uint8_t polled = 0;
    uint32_t axes = 0;
    uint32_t buttons = 0;
    uint32_t povs = 0;
    // Centre and half range come from the range the device reports during enumeration, before
    // SetUpJoystickAxes sets a new one.
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t halfRangeX = 0;
    int32_t halfRangeY = 0;
    std::unique_ptr<platform::JoystickDevice> device;  // null when dropped during set-up
};

namespace {

constexpr int kMaxJoysticks = platform::InputSystem::kMaxJoysticks;
// Serves as both the device's buffer size and the capacity of the record array in RefreshKeyBoard,
// so one read can take a full buffer.
constexpr uint32_t kKeyBufferSize = 16;

// Process-wide, as the enumeration callbacks get no context of their own.
std::array<JoystickEntry, kMaxJoysticks> joystickTable;
int joystickCount = 0;
// Borrowed from the context's directInput_: set in Init before the joysticks are enumerated,
// cleared in Destroy.
platform::InputSystem* inputInterface = nullptr;

// Lets go of each device before resetting its entry, which destroys it. Pointers into the table,
// such as joystickDevice_, dangle afterwards and must be cleared by the caller.
void ReleaseJoystickTable() {
    for (JoystickEntry& entry : joystickTable) {
        if (entry.device != nullptr) {
            entry.device->Unacquire();
        }
        entry = JoystickEntry{};
    }
}

const char* YesNo(bool value) { return value ? "YES" : "NO"; }

const char* AxisName(JoystickAxis axis) {
    switch (axis) {
    case JoystickAxis::X:
        return "Ｘ軸";
    case JoystickAxis::Y:
        return "Ｙ軸";
    case JoystickAxis::Z:
        return "Ｚ軸";
    case JoystickAxis::Rx:
        return "Ｘ軸を中心とする回転";
    case JoystickAxis::Ry:
        return "Ｙ軸を中心とする回転";
    case JoystickAxis::Rz:
        return "Ｚ軸を中心とする回転";
    case JoystickAxis::Slider0:
    case JoystickAxis::Slider1:
        return "スライダ軸";
    }
    return "不明";
}

// Range and dead zone for one axis. The failure text is used as a printf format and must hold
// exactly one %s, for the error text.
struct AxisSetup {
    JoystickAxis axis;
    int32_t min;
    int32_t max;
    uint32_t deadZone;
    const char* failure;
};

// The ranges pair with the scales in RefreshJoystick, so change both together: X at 10000 *
// 0.0001, Z at (2000 - 1000) * 0.001 and Rz at 5000 * 0.0002 all give 1.0. Sliders have no row and
// keep the device's own range.
constexpr AxisSetup kAxisSetups[] = {
    {JoystickAxis::X, -10000, 10000, 5000,
     "DINPUT_EnumDeviceCallBack SetProperty（Ｘ軸無効ゾーン） Error!! (%s)"},
    {JoystickAxis::Y, -10000, 10000, 5000,
     "DINPUT_EnumDeviceCallBack SetProperty（Ｙ軸無効ゾーン） Error!! (%s)"},
    {JoystickAxis::Z, 0, 2000, 0,
     "DINPUT_EnumDeviceCallBack SetProperty（Ｚ軸無効ゾーン） Error!! (%s)"},
    {JoystickAxis::Rx, -10000, 10000, 5000,
     "DINPUT_EnumDeviceCallBack SetProperty（Ｘ軸回転無効ゾーン） Error!! (%s)"},
    {JoystickAxis::Ry, -10000, 10000, 5000,
     "DINPUT_EnumDeviceCallBack SetProperty（Ｙ軸回転無効ゾーン） Error!! (%s)"},
    {JoystickAxis::Rz, -5000, 5000, 5000,
     "DINPUT_EnumDeviceCallBack SetProperty（Ｚ軸回転無効ゾーン） Error!! (%s)"},
};

}  // namespace

// Returning false ends the enumeration, here once the table is full. A joystick that cannot be
// created returns true without advancing the count, so the next one takes the same slot and the
// table has no gaps at this stage.
bool DINPUT_EnumDeviceCallBack(const platform::JoystickInstance& instance, void* context) {
    if (inputInterface == nullptr || joystickCount >= kMaxJoysticks) {
        return false;
    }
    JoystickEntry& entry = joystickTable[joystickCount];
    if (inputInterface->CreateJoystick(instance, entry.device) != DI_OK) {
        return true;
    }
    ++joystickCount;
    return joystickCount < kMaxJoysticks;
}

// Needs a live device in the entry. When the range cannot be read, the device is dropped and the
// entry stays in the table as a null one, which InitJoystick checks for before the next axis.
bool DINPUT_EnumAxisCallBack(JoystickAxis axis, JoystickEntry* entry) {
    int32_t min = 0;
    int32_t max = 0;
    if (entry->device->GetRange(axis, min, max) != DI_OK) {
        entry->device.reset();
        DebugPrint("軸データ取得に失敗\n");
        return true;
    }
    switch (axis) {
    case JoystickAxis::X:
        // Integer division rounds toward zero: a range of 0 to 65535 gives centre 32767 and half
        // range 32768.
        entry->centerX = (min + max) / 2;
        entry->halfRangeX = max - entry->centerX;
        break;
    case JoystickAxis::Y:
        entry->centerY = (min + max) / 2;
        entry->halfRangeY = max - entry->centerY;
        break;
    default:
        DebugPrint("        %s\n", AxisName(axis));
        break;
    }
    return true;
}

CDirectInput::CDirectInput() {
    AddMessageHook(this);
    ReleaseJoystickTable();
    joystickCount = 0;
    inputInterface = nullptr;
    InitializeCOM();
}

// The hook goes first, so that no window message reaches a context being torn down. COM is left
// last, after Destroy has released the devices.
CDirectInput::~CDirectInput() {
    RemoveMessageHook(this);
    Destroy();
    UninitializeCOM();
}

// Only a failure to open the input system makes this false. The results of the three device
// set-ups are ignored, so a missing joystick does not stop the program. Refresh reads nothing
// until suspended_ is cleared at the end.
bool CDirectInput::Init(const CInputDesc& desc) {
    DebugPrint("\n============================================== Initialize DirectInput");
    hwnd_ = GetMainWindow();
    desc_ = desc;
    auto system = std::make_unique<platform::InputSystem>();
    if (!system->Open()) {
        DebugPrint("  エラー : DirectInputオブジェクトの生成に失敗\n");
        DebugPrint("    [ DirectX9 以降をインストールしてください。 ]\n");
        platform::MessageBox(hwnd_, SJIS("DirectX9 が正しくインストールされていない可能性があります"),
                             SJIS("エラー"), platform::MB_ICONERROR);
        return false;
    }
    directInput_ = std::move(system);
    // Must be set before InitJoystick, whose callback stops the enumeration at once when it is
    // null.
    inputInterface = directInput_.get();
    InitKeyboard();
    InitMouse();
    InitJoystick();
    suspended_ = false;
    return true;
}

bool CDirectInput::InitKeyboard() {
    keyboardDevice_ = directInput_->CreateKeyboard();
    // The buffer size comes before Acquire, as DirectInput does not let it change on an acquired
    // device. On failure the keyboard stays unacquired and Refresh passes over it until SetAcquire
    // takes it.
    const InputResult result = keyboardDevice_->SetBufferSize(kKeyBufferSize);
    if (result != DI_OK) {
        DebugPrint("CDirectInput:Init SetProperty(KeyBoard) Error!!(%s)",
                   DINPUT_GetErrorText(result));
        return false;
    }
    keyboardDevice_->Acquire();
    keyboardAcquired_ = true;
    return true;
}

bool CDirectInput::InitMouse() {
    mouseDevice_ = directInput_->CreateMouse();
    // Gives the block a position before the first refresh: the screen centre in full screen, 320,
    // 240 for 640 x 480, and the pointer's actual place in a window.
    if (desc_.fullScreen != 0) {
        SetMousePosition(desc_.screenWidth / 2, desc_.screenHeight / 2, 0);
    } else {
        int32_t x = 0;
        int32_t y = 0;
        mouseDevice_->GetClientPos(x, y);
        SetMousePosition(x, y, 0);
    }
    mouseDevice_->Acquire();
    mouseAcquired_ = true;
    // A capture asked for before the device existed was only remembered; it takes effect here.
    if (mouseCaptured_) {
        mouseDevice_->SetRelativeMode(true);
    }
    return true;
}

bool CDirectInput::InitJoystick() {
    joystickCount = 0;
    if (directInput_->EnumJoysticks([](const platform::JoystickInstance& instance) {
            return DINPUT_EnumDeviceCallBack(instance, nullptr);
        }) != DI_OK) {
        ReleaseJoystickTable();
        DebugPrint("  エラー : ジョイスティックデバイスの列挙に失敗");
        return false;
    }
    for (int i = 0; i < joystickCount; ++i) {
        JoystickEntry& entry = joystickTable[i];
        DebugPrint("    * Device No [%d]", i);
        if (entry.device == nullptr) {
            DebugPrint("        エラー : デバイスの生成に失敗\n");
            continue;
        }
        const platform::JoystickCaps caps = entry.device->GetCaps();
        entry.forceFeedback = caps.forceFeedback;
        entry.polled = caps.polled;
        entry.axes = caps.axes;
        entry.buttons = caps.buttons;
        entry.povs = caps.povs;
        DebugPrint("        %d軸 %dボタン %dPov", static_cast<int>(caps.axes),
                   static_cast<int>(caps.buttons), static_cast<int>(caps.povs));
        DebugPrint("        ForceFeedback   [%s]", YesNo(caps.forceFeedback));
        DebugPrint("        Polling         [%s]", YesNo(caps.polled));
        for (JoystickAxis axis : entry.device->GetAxes()) {
            // The previous axis may have dropped the device.
            if (entry.device == nullptr) {
                break;
            }
            DINPUT_EnumAxisCallBack(axis, &entry);
        }
    }
    // Only the first entry is used. If its device was dropped, there is no joystick input, even
    // when a later entry is intact.
    if (joystickCount == 0 || joystickTable[0].device == nullptr) {
        return false;
    }
    joystickDevice_ = joystickTable[0].device.get();
    // Ranges are set while the device is still unacquired, for the same reason as the keyboard's
    // buffer size.
    SetUpJoystickAxes();
    joystickDevice_->Acquire();
    joystickAcquired_ = true;
    return true;
}

void CDirectInput::SetUpJoystickAxes() {
    for (const AxisSetup& setup : kAxisSetups) {
        // An axis that refuses its range, such as one the stick lacks, is skipped without a log
        // line. Only a failed dead zone is reported.
        if (joystickDevice_->SetRange(setup.axis, setup.min, setup.max) != DI_OK) {
            continue;
        }
        const InputResult result = joystickDevice_->SetDeadZone(setup.axis, setup.deadZone);
        if (result != DI_OK) {
            DebugPrint(setup.failure, DINPUT_GetErrorText(result));
        }
    }
}

// Devices are released before the input system that created them. A second call, as when the
// destructor follows an explicit Destroy, finds nothing left to release. The state blocks and
// suspended_ are left as they were.
bool CDirectInput::Destroy() {
    DebugPrint("\n============================================== Destroy DirectInput");
    if (keyboardDevice_ != nullptr) {
        keyboardDevice_->Unacquire();
        keyboardDevice_.reset();
    }
    if (mouseDevice_ != nullptr) {
        mouseDevice_->Unacquire();
        mouseDevice_.reset();
    }
    ReleaseJoystickTable();
    joystickDevice_ = nullptr;
    directInput_.reset();
    inputInterface = nullptr;
    joystickCount = 0;
    keyboardAcquired_ = mouseAcquired_ = joystickAcquired_ = false;
    return true;
}

bool CDirectInput::Refresh() {
    // An edit field that polled the IME during the last frame keeps text input on.
    platform::EndTextInputFrame();
    // Comes before the suspended check, so that a suspended frame also drops the old events.
    ClearFrameEvents();
    if (suspended_) {
        return false;
    }
    if (mouseDevice_ != nullptr && mouseAcquired_) {
        RefreshMouse();
    }
    if (keyboardDevice_ != nullptr && keyboardAcquired_) {
        RefreshKeyBoard();
    }
    if (joystickDevice_ != nullptr && joystickAcquired_) {
        RefreshJoystick();
    }
    return true;
}

// Key events, clicks and motion belong to the frame that read them: a refresh that reads
// nothing (suspended, input lost, device failing) must not repeat them. Held states stay.
void CDirectInput::ClearFrameEvents() {
    std::memset(keyboard_.events, 0, sizeof(keyboard_.events));
    std::memset(mouse_.changed, 0, sizeof(mouse_.changed));
    mouse_.deltaX = mouse_.deltaY = mouse_.deltaZ = 0;
}

bool CDirectInput::RefreshMouse() {
    platform::MouseState state;
    const InputResult result = mouseDevice_->GetState(state);
    // Reacquires and leaves reading to the next refresh. This frame reports no motion or changes,
    // while the buttons keep their last known state.
    if (result == DIERR_INPUTLOST) {
        mouseDevice_->Acquire();
        return true;
    }
    if (result != DI_OK) {
        return false;
    }
    mouse_.deltaX = state.x;
    mouse_.deltaY = state.y;
    mouse_.deltaZ = state.z;
    mouseDevice_->GetCursorPos(mouse_.screenX, mouse_.screenY);
    // In full screen, screen and client coordinates are taken as the same.
    if (desc_.fullScreen != 0) {
        mouse_.clientX = mouse_.screenX;
        mouse_.clientY = mouse_.screenY;
    } else {
        mouseDevice_->GetClientPos(mouse_.clientX, mouse_.clientY);
    }
    for (int i = 0; i < 8; ++i) {
        // The top bit means pressed, so 0x80 becomes 1. changed is set on press and on release
        // alike; buttons tells which it was.
        const uint8_t down = state.buttons[i] >> 7;
        mouse_.changed[i] = down != mouse_.buttons[i] ? 1 : 0;
        mouse_.buttons[i] = down;
    }
    return true;
}

bool CDirectInput::RefreshKeyBoard() {
    platform::KeyboardDevice::KeyStates keys;
    const InputResult result = keyboardDevice_->GetState(keys);
    if (result == DIERR_INPUTLOST) {
        keyboardDevice_->Acquire();
        return true;
    }
    if (result != DI_OK) {
        return false;
    }
    // Two views of the keyboard: keys holds what is down now, while events holds the buffered
    // presses and releases since the last read, including a tap too short for the snapshot to
    // show.
    std::memcpy(keyboard_.keys, keys.data(), sizeof(keyboard_.keys));
    platform::KeyRecord records[kKeyBufferSize];
    // Passes the capacity in and comes back as the number of records read.
    uint32_t count = kKeyBufferSize;
    const InputResult dataResult = keyboardDevice_->GetData(records, count);
    // Accepts success codes other than DI_OK too, so that records delivered with one are kept. On
    // failure keys is already updated and events stays empty.
    if (!platform::Succeeded(dataResult)) {
        DebugPrint("CDirectInput::RefreshKeyBoard GetDeviceData Error!!(%s)",
                   DINPUT_GetErrorText(dataResult));
        keyboardDevice_->Acquire();
        return true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Packs the key's data into the high byte and its offset into the low one: offset 0x1E
        // with data 0x80 gives 0x801E, and with data 0 gives 0x001E. Entries past count remain
        // zero from ClearFrameEvents.
        keyboard_.events[i] = ((records[i].data & 0xFF) << 8) + (records[i].offset & 0xFF);
    }
    return true;
}

bool CDirectInput::RefreshJoystick() {
    joystickDevice_->Poll();
    platform::JoystickState state;
    // Any failure, not just lost input, leads to a reacquire. The joystick block then keeps its
    // last values, since ClearFrameEvents does not touch it.
    if (joystickDevice_->GetState(state) != DI_OK) {
        joystickDevice_->Acquire();
        return true;
    }
    // Scales the axes to -1 to 1 by the ranges in kAxisSetups: x of -5000 becomes -0.5, and z of
    // 0, 1000 and 2000 becomes -1, 0 and 1. Sliders and POVs are only converted to float.
    joystick_.x = static_cast<float>(state.x * 0.0001);
    joystick_.y = static_cast<float>(state.y * 0.0001);
    joystick_.z = static_cast<float>((state.z - 1000) * 0.001);
    joystick_.rx = static_cast<float>(state.rx * 0.0001);
    joystick_.ry = static_cast<float>(state.ry * 0.0001);
    joystick_.rz = static_cast<float>(state.rz * 0.0002);
    for (int i = 0; i < 2; ++i) {
        joystick_.slider[i] = static_cast<float>(state.slider[i]);
    }
    for (int i = 0; i < 4; ++i) {
        joystick_.pov[i] = static_cast<float>(state.pov[i]);
    }
    for (int i = 0; i < 32; ++i) {
        joystick_.buttons[i] = state.buttons[i] >> 7;
    }
    return true;
}

// Writes the block only and does not move the pointer. The next successful RefreshMouse overwrites
// the client position, but posZ keeps the value given here.
bool CDirectInput::SetMousePosition(int32_t x, int32_t y, int32_t z) {
    mouse_.clientX = x;
    mouse_.clientY = y;
    mouse_.posZ = z;
    return true;
}

// The wish is stored even without a mouse device, and InitMouse applies it later.
void CDirectInput::CaptureMouse(bool capture) {
    if (capture == mouseCaptured_) {
        return;
    }
    mouseCaptured_ = capture;
    if (mouseDevice_ != nullptr) {
        mouseDevice_->SetRelativeMode(capture);
    }
}

bool CDirectInput::SetAcquire(int32_t which, bool acquire) {
    auto apply = [acquire](platform::InputDevice* device, bool& acquired) {
        // A device that does not exist is skipped and its flag stays unchanged.
        if (device == nullptr) {
            return;
        }
        if (acquire) {
            device->Acquire();
        } else {
            device->Unacquire();
        }
        // Records what was asked, not whether Acquire succeeded. The refresh methods therefore
        // still try the device and reacquire it when its input is lost.
        acquired = acquire;
    };
    if (which == 0 || which == 2) {
        apply(mouseDevice_.get(), mouseAcquired_);
    }
    if (which == 0 || which == 1) {
        apply(keyboardDevice_.get(), keyboardAcquired_);
    }
    if (which == 0 || which == 3) {
        apply(joystickDevice_, joystickAcquired_);
    }
    return true;
}

// The window is active unless it lost the focus or is minimised; without the input system
// (before Init, or when it could not start) no focus loss was heard of.
bool CDirectInput::IsActive() const {
    return (directInput_ == nullptr || directInput_->HasFocus()) && !platform::IsIconic(hwnd_);
}

LRESULT CDirectInput::OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        suspended_ = wParam == WA_INACTIVE;
        SetAcquire(0, !suspended_);
        break;
    case WM_SYSCOMMAND:
        if (platform::IsWindow(hwnd_)) {
            // Applies the current state again without changing suspended_.
            SetAcquire(0, !suspended_);
        }
        break;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
        // Menus and window dragging need the mouse themselves, so the devices are released even
        // though the window may still be active.
        suspended_ = true;
        SetAcquire(0, false);
        break;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
        // The window may have lost the focus or been minimised during the loop, so activity is
        // asked afresh instead of assumed.
        suspended_ = !IsActive();
        SetAcquire(0, !suspended_);
        break;
    default:
        break;
    }
    return 0;
}

#pragma once
// A joystick read through SDL, shaped as DirectInput presents one: axes scaled into a range
// set per axis with a dead zone, point-of-view hats in hundredths of a degree and buttons.
#include "platform/input/InputDevice.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct _SDL_Joystick;

namespace platform {

// Axes in the order of the joystick state; SDL axes 0 to 7 map onto them in this order.
enum class JoystickAxis { X, Y, Z, Rx, Ry, Rz, Slider0, Slider1 };
constexpr int kJoystickAxisCount = 8;

// A centred hat.
constexpr uint32_t kPovCentred = 0xFFFFFFFF;

struct JoystickCaps {
    bool forceFeedback = false;
    bool polled = false;
    uint32_t axes = 0;
    uint32_t buttons = 0;
    uint32_t povs = 0;
};

// DirectInput's 80-byte joystick state.
struct JoystickState {
    int32_t x = 0, y = 0, z = 0;
    int32_t rx = 0, ry = 0, rz = 0;
    int32_t slider[2] = {};
    uint32_t pov[4] = {};
    uint8_t buttons[32] = {};  // 0x80 while down
};

class JoystickDevice : public InputDevice {
public:
    // Full axis scale of dead zones and saturation.
    static constexpr uint32_t kFullScale = 10000;

    JoystickDevice(InputSystem& system, _SDL_Joystick* joystick);
    ~JoystickDevice() override;

    std::string GetName() const;
    JoystickCaps GetCaps() const;
    // The axes this joystick has, in state order.
    std::vector<JoystickAxis> GetAxes() const;

    // Range of an axis (0 to 65535 until set). DIERR_NOTFOUND for an axis the joystick lacks.
    InputResult GetRange(JoystickAxis axis, int32_t& min, int32_t& max) const;
    InputResult SetRange(JoystickAxis axis, int32_t min, int32_t max);
    // Dead zone in 1/10000 of the axis: the middle part of that size reads as the centre,
    // and the rest is stretched over the whole range.
    InputResult SetDeadZone(JoystickAxis axis, uint32_t deadZone);

    InputResult Poll();
    InputResult GetState(JoystickState& state);

    // An SDL axis value scaled into [min, max] with the dead zone applied.
    static int32_t ScaleAxis(int16_t raw, int32_t min, int32_t max, uint32_t deadZone);
    // An SDL hat value in hundredths of a degree clockwise from up; kPovCentred when centred.
    static uint32_t HatToPov(uint8_t hat);

protected:
    void OnSystemGone() override;

private:
    struct AxisSetting {
        int32_t min = 0;
        int32_t max = 65535;
        uint32_t deadZone = 0;
    };

    bool HasAxis(JoystickAxis axis) const;
    int32_t ReadAxis(int index) const;
    void Close();

    _SDL_Joystick* joystick_;
    std::array<AxisSetting, kJoystickAxisCount> axes_{};
};

}  // namespace platform

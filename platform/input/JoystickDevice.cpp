/*
 * Reads one SDL joystick and presents its axes, hats and buttons in the layout of JoystickState.
 * GetCaps limits SDL's counts to what that state can hold, and the axis calls and GetState rely on
 * those limits before they touch an index. Poll refreshes SDL's values and GetState copies them
 * out, both only while ReadResult allows it. The device owns the SDL handle until Close.
 */
#include "platform/input/JoystickDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// These match the sizes of pov and buttons in JoystickState, so raising them means enlarging those
// arrays too.
constexpr int kMaxPovs = 4;
constexpr int kMaxButtons = 32;

// SDL reports a failed count as a negative number, which becomes 0 here.
int Clamp(int value, int limit) { return std::min(std::max(value, 0), limit); }

}  // namespace

JoystickDevice::JoystickDevice(InputSystem& system, SDL_Joystick* joystick)
    : InputDevice(system), joystick_(joystick) {}

JoystickDevice::~JoystickDevice() { Close(); }

// Runs while SDL's joystick part is still up, so the handle is closed in time even if the device
// lives on.
void JoystickDevice::OnSystemGone() { Close(); }

// Clearing the pointer lets both the destructor and OnSystemGone call this without closing the
// handle twice.
void JoystickDevice::Close() {
    if (joystick_ != nullptr) {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    }
}

std::string JoystickDevice::GetName() const {
    const char* name = joystick_ != nullptr ? SDL_JoystickName(joystick_) : nullptr;
    return name != nullptr ? name : "";
}

JoystickCaps JoystickDevice::GetCaps() const {
    JoystickCaps caps;
    // A closed joystick has zero axes, so HasAxis then refuses each axis and the range calls
    // return DIERR_NOTFOUND.
    if (joystick_ == nullptr) {
        return caps;
    }
    caps.forceFeedback = SDL_JoystickHasRumble(joystick_) == SDL_TRUE;
    caps.axes = Clamp(SDL_JoystickNumAxes(joystick_), kJoystickAxisCount);
    caps.buttons = Clamp(SDL_JoystickNumButtons(joystick_), kMaxButtons);
    caps.povs = Clamp(SDL_JoystickNumHats(joystick_), kMaxPovs);
    return caps;
}

std::vector<JoystickAxis> JoystickDevice::GetAxes() const {
    std::vector<JoystickAxis> axes;
    const uint32_t count = GetCaps().axes;
    for (uint32_t i = 0; i < count; ++i) {
        axes.push_back(static_cast<JoystickAxis>(i));
    }
    return axes;
}

bool JoystickDevice::HasAxis(JoystickAxis axis) const {
    // The cast turns a negative value into a very large one, so a single comparison rejects both
    // ends.
    return static_cast<uint32_t>(axis) < GetCaps().axes;
}

InputResult JoystickDevice::GetRange(JoystickAxis axis, int32_t& min, int32_t& max) const {
    if (!HasAxis(axis)) {
        return DIERR_NOTFOUND;
    }
    const AxisSetting& setting = axes_[static_cast<int>(axis)];
    min = setting.min;
    max = setting.max;
    return DI_OK;
}

InputResult JoystickDevice::SetRange(JoystickAxis axis, int32_t min, int32_t max) {
    if (!HasAxis(axis)) {
        return DIERR_NOTFOUND;
    }
    // An equal pair is refused as well, so a stored range has a width of at least 1.
    if (min >= max) {
        return DIERR_INVALIDPARAM;
    }
    AxisSetting& setting = axes_[static_cast<int>(axis)];
    setting.min = min;
    setting.max = max;
    return DI_OK;
}

InputResult JoystickDevice::SetDeadZone(JoystickAxis axis, uint32_t deadZone) {
    if (!HasAxis(axis)) {
        return DIERR_NOTFOUND;
    }
    if (deadZone > kFullScale) {
        return DIERR_INVALIDPARAM;
    }
    axes_[static_cast<int>(axis)].deadZone = deadZone;
    return DI_OK;
}

InputResult JoystickDevice::Poll() {
    const InputResult result = ReadResult();
    if (result == DI_OK) {
        SDL_JoystickUpdate();
    }
    return result;
}

InputResult JoystickDevice::GetState(JoystickState& state) {
    InputResult result = ReadResult();
    if (result != DI_OK) {
        return result;
    }
    // An unplugged joystick reports lost input although it still counts as acquired; state is left
    // untouched.
    if (SDL_JoystickGetAttached(joystick_) != SDL_TRUE) {
        return DIERR_INPUTLOST;
    }
    // The order must follow JoystickAxis, because the loop uses one index for both this table and
    // the axis settings.
    int32_t* const axisValues[kJoystickAxisCount] = {&state.x,  &state.y,  &state.z,
                                                     &state.rx, &state.ry, &state.rz,
                                                     &state.slider[0], &state.slider[1]};
    for (int i = 0; i < kJoystickAxisCount; ++i) {
        *axisValues[i] = ReadAxis(i);
    }
    const JoystickCaps caps = GetCaps();
    // Hats the joystick lacks read as centred, not as 0, which would mean up.
    for (int i = 0; i < kMaxPovs; ++i) {
        state.pov[i] = i < static_cast<int>(caps.povs) ? HatToPov(SDL_JoystickGetHat(joystick_, i))
                                                       : kPovCentred;
    }
    for (int i = 0; i < kMaxButtons; ++i) {
        // The count is tested first, so SDL is not asked for a button the joystick does not have.
        const bool down = i < static_cast<int>(caps.buttons) &&
                          SDL_JoystickGetButton(joystick_, i) != 0;
        state.buttons[i] = down ? 0x80 : 0x00;
    }
    return DI_OK;
}

int32_t JoystickDevice::ReadAxis(int index) const {
    if (!HasAxis(static_cast<JoystickAxis>(index))) {
        // A missing axis reads 0 whatever its range, not the centre of the range.
        return 0;
    }
    const AxisSetting& setting = axes_[index];
    return ScaleAxis(SDL_JoystickGetAxis(joystick_, index), setting.min, setting.max,
                     setting.deadZone);
}

// Works on the distance from the centre and puts the sign back afterwards. With range -1000 to
// 1000 and dead zone 2000, raw -19661 lies about 0.6 out; (0.6 - 0.2) / 0.8 is 0.5, so the result
// is -500.
int32_t JoystickDevice::ScaleAxis(int16_t raw, int32_t min, int32_t max, uint32_t deadZone) {
    // Position in [-1, 1]; SDL's negative side is one step longer than its positive side.
    const double position = raw >= 0 ? raw / 32767.0 : raw / 32768.0;
    const double dead = std::min(deadZone, kFullScale) / static_cast<double>(kFullScale);
    const double magnitude = std::fabs(position);
    double scaled = 0.0;
    // A full dead zone makes dead 1.0, which no magnitude exceeds, so the division by 1.0 - dead
    // never sees zero and the axis stays centred.
    if (magnitude > dead) {
        scaled = magnitude >= 1.0 ? 1.0 : (magnitude - dead) / (1.0 - dead);
    }
    if (position < 0) {
        scaled = -scaled;
    }
    // Using double keeps min + max and max - min from overflowing. For 0 to 65535 the centre is
    // 32767.5, which lround takes to 32768.
    const double centre = (static_cast<double>(min) + max) / 2.0;
    const double half = (static_cast<double>(max) - min) / 2.0;
    return static_cast<int32_t>(std::lround(centre + scaled * half));
}

// A diagonal is its two direction bits set together, so it needs its own case: right and up give
// 4500, or 45 degrees. Other combinations read as centred.
uint32_t JoystickDevice::HatToPov(uint8_t hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kPovCentred;
    }
}

}  // namespace platform

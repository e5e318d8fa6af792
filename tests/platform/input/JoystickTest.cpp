/*
 * Checks the joystick device, first its pure scaling functions on tables of values, then a whole
 * device fed by an SDL virtual joystick. The fixture attaches the virtual joystick, finds it by
 * enumeration and opens it through InputSystem. Tests then set raw values through the SDL handle
 * and read them back scaled through Poll and GetState.
 */
#include "platform/input/InputSystem.h"
#include "platform/input/JoystickDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The dead zone is in ten-thousandths of the way from the centre to either end, and the rest of
// the travel is stretched over the full range. With 5000, raw 16000 lies inside and reads as the
// centre, while 24575 is three quarters out, halfway through the live part, and gives 5000 of
// 10000. A dead zone of 10000 leaves the centre even at full deflection. The centre is the middle
// of the range, so 0 in 0..2000 gives 1000.
TEST(JoystickScaleTest, AxesScaleIntoTheRangeWithADeadZone) {
    const struct {
        int16_t raw;
        int32_t min, max;
        uint32_t deadZone;
        int32_t expected;
    } cases[] = {
        {32767, -10000, 10000, 5000, 10000},   {-32768, -10000, 10000, 5000, -10000},
        {0, -10000, 10000, 5000, 0},           {16000, -10000, 10000, 5000, 0},
        {-16000, -10000, 10000, 5000, 0},      {24575, -10000, 10000, 5000, 5000},
        {-24576, -10000, 10000, 5000, -5000},  {32767, 0, 2000, 0, 2000},
        {-32768, 0, 2000, 0, 0},               {0, 0, 2000, 0, 1000},
        {16384, -5000, 5000, 0, 2500},         {32767, 0, 65535, 0, 65535},
        {32767, -100, 100, 10000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoystickDevice::ScaleAxis(c.raw, c.min, c.max, c.deadZone), c.expected)
            << c.raw << " in " << c.min << ".." << c.max << " dead " << c.deadZone;
    }
}

// Angles run clockwise from up, 4500 per eighth of a turn; a centred hat gives kPovCentred, since
// 0 already means up.
TEST(JoystickScaleTest, HatsTurnIntoHundredthsOfADegree) {
    const struct {
        uint8_t hat;
        uint32_t pov;
    } cases[] = {{SDL_HAT_UP, 0},           {SDL_HAT_RIGHTUP, 4500},   {SDL_HAT_RIGHT, 9000},
                 {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},     {SDL_HAT_LEFTDOWN, 22500},
                 {SDL_HAT_LEFT, 27000},     {SDL_HAT_LEFTUP, 31500},   {SDL_HAT_CENTERED, kPovCentred}};
    for (const auto& c : cases) {
        EXPECT_EQ(JoystickDevice::HatToPov(c.hat), c.pov);
    }
}

class VirtualJoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(system_.Open());
        // The joystick has 6 axes, 12 buttons and 1 hat, the counts that the capability test
        // expects.
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 12, 1);
        ASSERT_GE(index_, 0) << SDL_GetError();
        // Real joysticks may be attached too, so the virtual one is picked out by its device
        // index.
        system_.EnumJoysticks([this](const JoystickInstance& instance) {
            if (instance.index == index_) {
                instance_ = instance;
                found_ = true;
            }
            return true;
        });
        ASSERT_TRUE(found_);
        ASSERT_EQ(system_.CreateJoystick(instance_, device_), DI_OK);
        // SDL finds a joystick by instance ID only once it is opened, so this must follow
        // CreateJoystick. The handle is borrowed and is not closed here.
        handle_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_));
        ASSERT_NE(handle_, nullptr);
    }

    void TearDown() override {
        // The device goes first, so that it is closed before its joystick is detached.
        device_.reset();
        if (index_ >= 0) {
            SDL_JoystickDetachVirtual(index_);
        }
    }

    // Virtual values set through SDL show up at the next joystick update, so a poll comes before
    // the read.
    JoystickState Read() {
        JoystickState state;
        EXPECT_EQ(device_->Poll(), DI_OK);
        EXPECT_EQ(device_->GetState(state), DI_OK);
        return state;
    }

    InputSystem system_;
    int index_ = -1;
    bool found_ = false;
    JoystickInstance instance_;
    std::unique_ptr<JoystickDevice> device_;
    SDL_Joystick* handle_ = nullptr;
};

TEST_F(VirtualJoystickTest, ReportsItsCapabilities) {
    const JoystickCaps caps = device_->GetCaps();
    EXPECT_EQ(caps.axes, 6u);
    EXPECT_EQ(caps.buttons, 12u);
    EXPECT_EQ(caps.povs, 1u);
    EXPECT_FALSE(caps.polled);
    EXPECT_EQ(device_->GetAxes().size(), 6u);
    int32_t min = 0, max = 0;
    ASSERT_EQ(device_->GetRange(JoystickAxis::X, min, max), DI_OK);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 65535);
    EXPECT_EQ(device_->GetRange(JoystickAxis::Slider0, min, max), DIERR_NOTFOUND);
    EXPECT_EQ(device_->SetRange(JoystickAxis::Slider0, -1, 1), DIERR_NOTFOUND);
    // An empty range is refused, as is a dead zone above 10000.
    EXPECT_EQ(device_->SetRange(JoystickAxis::X, 5, 5), DIERR_INVALIDPARAM);
    EXPECT_EQ(device_->SetDeadZone(JoystickAxis::X, 10001), DIERR_INVALIDPARAM);
}

TEST_F(VirtualJoystickTest, ReadsAxesHatsAndButtonsWhileAcquired) {
    JoystickState state;
    EXPECT_EQ(device_->GetState(state), DIERR_NOTACQUIRED);
    ASSERT_EQ(device_->SetRange(JoystickAxis::X, -10000, 10000), DI_OK);
    ASSERT_EQ(device_->SetDeadZone(JoystickAxis::X, 5000), DI_OK);
    ASSERT_EQ(device_->SetRange(JoystickAxis::Z, 0, 2000), DI_OK);
    ASSERT_EQ(device_->Acquire(), DI_OK);

    SDL_JoystickSetVirtualAxis(handle_, 0, 32767);
    SDL_JoystickSetVirtualAxis(handle_, 1, -32768);
    SDL_JoystickSetVirtualAxis(handle_, 2, -32768);
    SDL_JoystickSetVirtualHat(handle_, 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(handle_, 3, SDL_PRESSED);
    state = Read();
    EXPECT_EQ(state.x, 10000);
    EXPECT_EQ(state.y, 0) << "Y keeps the default range";
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.pov[0], 9000u);
    EXPECT_EQ(state.pov[1], kPovCentred) << "missing hats read centred";
    EXPECT_EQ(state.buttons[3], 0x80);
    EXPECT_EQ(state.buttons[2], 0x00);
    EXPECT_EQ(state.buttons[20], 0x00);
    EXPECT_EQ(state.slider[0], 0);

    SDL_JoystickSetVirtualAxis(handle_, 0, 12000);  // inside the dead zone
    SDL_JoystickSetVirtualAxis(handle_, 2, 32767);
    SDL_JoystickSetVirtualHat(handle_, 0, SDL_HAT_CENTERED);
    state = Read();
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.z, 2000);
    EXPECT_EQ(state.pov[0], kPovCentred);
}

}  // namespace

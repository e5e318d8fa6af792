#pragma once
// Machine guns, launchers and cannons of the sample weapon list, armed with recording pools,
// flashes and cases, mounted on a frame at a known place, carried by an owner with a target,
// and sounds on a loopback device that never advances: a sound once started plays until it
// is stopped.
#include <gtest/gtest.h>

#include <string>

#include "game/units/PowerLoader.h"
#include "platform/audio/AudioDevice.h"
#include "tests/game/weapons/ToneSound.h"
#include "tests/game/weapons/WeaponTestSupport.h"
#include "tests/platform/audio/NullAudioDriver.h"

namespace gun_test {

using namespace weapon_test;

// Where the mount frame holds the weapon model: the model's axes are the world's.
const CVector3 kMountAt(10.0f, 0.0f, 20.0f);

// A point of the weapon model, given in the model's own axes.
inline CVector3 FromMount(float x, float y, float z) { return CVector3(kMountAt.x + x, kMountAt.y + y, kMountAt.z + z); }

class GunFixture : public WeaponFolder {
protected:
    void SetUp() override {
        WeaponFolder::SetUp();
        CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
        ASSERT_TRUE(sound.Initialize(CSoundSettings{1, 0, 2, kRate, 255, 64, 50, 1000, 1.0f, 0}));
        tone_sound::WriteTone(folder, kRate);
        CMatrix m;
        m.Identity();
        m.Set(4, 1, kMountAt.x), m.Set(4, 2, kMountAt.y), m.Set(4, 3, kMountAt.z);
        mount.SetWorldMatrix(m);
        owner.SetTarget(&enemy);
    }
    void TearDown() override {
        WeaponFolder::TearDown();  // the weapons give their sounds back first
        sound.Release();
        CAudioDevice::SetDefaultOptions({});
    }

    // A weapon of the sample list with the fire interval and rounds, a recording pool with
    // room for that many projectiles (-1: no pool) and cases, on the mount frame and the
    // owner, resting: its shot counter has come up to the interval.
    template <class T>
    T* Armed(int32_t type, int32_t interval, uint32_t rounds, int32_t room = 1000, bool left = false) {
        auto* w = dynamic_cast<T*>(Make(type, 0, left));
        EXPECT_NE(w, nullptr);
        w->GetData().FireInterval = interval;
        w->SetAmmo(rounds);
        pool = room >= 0 ? new FakePool(room) : nullptr;
        w->SetBulletPool(pool);
        thrown = new FakeCases;
        w->SetCartridgePool(thrown);
        w->SetMountFrame(&mount);
        w->SetOwner(&owner);
        for (int i = 0; i < interval; ++i) w->Update();
        return w;
    }

    // A new handle on a one-second tone (the caller takes its reference).
    CSoundEffect* Tone() { return tone_sound::MakeTone(sound); }

    static constexpr int kRate = 44100;
    CY3DSoundContext sound;
    CFrame mount{nullptr, 0};
    CPowerLoader owner;
    CPowerLoader enemy;
    FakePool* pool = nullptr;
    FakeCases* thrown = nullptr;
};

}  // namespace gun_test

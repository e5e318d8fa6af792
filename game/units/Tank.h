#pragma once
// The tank (unit type 1) and the tracked vehicle (types 2 and 4): one hull design with a turret,
// scrolling tracks and up to five body weapons. The tank keeps out of buildings and walls; the
// tracked vehicle raises and lowers its gun instead.
#include "game/units/GroundVehicle.h"

class CTankBase : public CGroundVehicle {
public:
    static constexpr int kRanges = 6;
    enum Range { kRestRange = 0, kForwardRange = 1, kReverseRange = 2, kDestroyedRange = 5 };
    static constexpr int kChannels = 3;  // channels 1 to 3
    static constexpr int32_t kDestroyedPose = 5;
    // Texture scroll of the tracks per step of TrackScroll.
    static constexpr float kTrackScrollUnit = 0.002734375f;
    // Frame ids of the two track frames.
    static constexpr int32_t kTrackFrameIds[2] = {426, 427};

    bool Init() override;
    // Version 1, AnimStart[6], AnimEnd[6], turret, gun and spare frame, 11 mount frames.
    bool LoadFrameInfo(const char* path) override;
    bool Update() override;
    int32_t SetupViewCamera(CCamera* camera) override;
    int32_t SetupZoomCamera(CCamera* camera) override;
    // The turret frame's world matrix, or the model's.
    CMatrix* GetAimMatrix() override;

    // The model's frames with the track ids, their texture offsets made ready (last match
    // wins); called by the creator once the model exists.
    void FindTrackFrames();

    int32_t GetAnimStart(int range) const { return AnimStart[range]; }
    int32_t GetChannelState(int channel) const { return ChannelState[channel]; }
    CFrame* GetGunFrame() const { return GunFrame; }
    CFrame* GetTrackFrame(int i) const { return TrackFrames[i]; }
    int32_t GetTrackScroll() const { return TrackScroll; }

protected:
    // A destroyed vehicle's Alive value.
    virtual uint8_t AliveWhenDestroyed() const { return 0; }
    // After the turret: the tracked vehicle's gun.
    virtual void AimGun() {}
    // Whether the vehicle keeps its frame's motion and collides with buildings and walls.
    virtual bool Collides() const { return false; }
    void InitTank(int32_t type);
    void ScrollTracks(int direction) override;

    int32_t AnimStart[kRanges]{};
    int32_t AnimEnd[kRanges]{};
    int32_t ChannelState[kChannels]{};
    CFrame* SpareFrame = nullptr;
    CFrame* GunFrame = nullptr;
    CFrame* TrackFrames[2]{};
    float GunElevation = 0.0f;
    int32_t TrackScroll = 0;

private:
    void Wreck();
    void AfterFall() override;
};

class CTank : public CTankBase {
public:
    CTank() { Init(); }

    // Out of buildings and onto their surfaces, and back from walls crossed this frame; true
    // when a wall face or a wall stopped the tank.
    bool CollideMapObjects() override;
    const CVector3& GetPrevPosition() const { return PrevPosition; }
    const CVector3& GetMotion() const { return Motion; }

protected:
    bool Collides() const override { return true; }
};

class CCaterpillarVehicle : public CTankBase {
public:
    static constexpr float kGunStep = 0.01f;
    static constexpr float kGunLowest = -0.2f;

    CCaterpillarVehicle() { Init(); }
    bool Init() override;

    float GetGunElevation() const { return GunElevation; }

protected:
    // The vehicle of type 2, number 1 stays in the battle when destroyed.
    uint8_t AliveWhenDestroyed() const override { return Type == kUnitCaterpillar && Reg == 1 ? 1 : 0; }
    void AimGun() override;
};

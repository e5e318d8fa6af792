#include "apps/mkdata/LoaderSteps.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "apps/mkdata/ListSteps.h"
#include "apps/mkdata/ModelSteps.h"
#include "apps/mkdata/Picture.h"
#include "engine/render/ModelCache.h"
#include "game/data/ByteCodec.h"
#include "platform/d3dx/Quaternion.h"
#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace loader_model {

// Stand, walk, walk back, the five dashes, the five raises, one unused, destruction, two unused.
const int32_t kAnimStart[kRanges] = {0, 40, 110, 180, 220, 260, 300, 340, 380, 410, 440, 470, 500, 0, 530, 0, 0};
const int32_t kAnimEnd[kRanges] = {30, 100, 170, 210, 250, 290, 330, 370, 400, 430, 460, 490, 520, 0, 590, 0, 0};

}  // namespace loader_model

namespace {

using namespace loader_model;

constexpr int32_t kFrameInfoVersion = 1;
constexpr int kWeaponSlots = 11;
constexpr uint32_t kAnimationLength = 600;  // key ticks; every range lies within
constexpr const char* kPlateTexture = "PL_Plate.tga";
constexpr float kPi = 3.14159265f;

// The legs are short so that the machine's head stays just under the view camera's target
// (8 above the feet): the player sees over it. The upper body keeps its full size, its hand
// and shoulder mounts about 6 above the upper-body frame, where the attack aim expects them.
constexpr float kLegScale = 0.55f;
constexpr float kHipHeight = 4.4f * kLegScale;

constexpr uint32_t kGlassColour = 0xFF284058;

// Seen from behind by the chase camera, the machine is slim so that the player sees past it:
// shoulder joints and arms close to a narrow chest, the legs close under narrow hips.
constexpr float kShoulderX = 1.2f;
constexpr float kHipX = 0.55f;

// ---- Joints and their poses

enum Joint : int {
    kHips,
    kThighL, kShinL, kFootL,
    kThighR, kShinR, kFootR,
    kArmL, kForearmL,
    kArmR, kForearmR,
    kShoulderL, kShoulderR,
    kJoints,
};

// The animation channel of each joint: legs 1 and 2, hips 7, arms 3 and 4, shoulders 5 and 6.
constexpr int32_t kJointChannel[kJoints] = {7, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 6};

// A joint's turn from its rest pose, applied about x (pitch: negative swings a hanging limb
// forward), then y, then z (roll: positive swings a hanging limb towards +x); lift moves the
// hips up.
struct Angles {
    float pitch = 0, yaw = 0, roll = 0, lift = 0;
};
using Pose = std::array<Angles, kJoints>;

// The raised hand: the straight arm points forward, turned in so that the hand comes before
// the chest.
constexpr float kRaisedPitch = -kPi / 2;
constexpr float kRaisedYaw = 0.15f;

float Smooth(float u) { return u * u * (3.0f - 2.0f * u); }

Angles Mix(const Angles& a, const Angles& b, float s) {
    return {a.pitch + (b.pitch - a.pitch) * s, a.yaw + (b.yaw - a.yaw) * s, a.roll + (b.roll - a.roll) * s,
            a.lift + (b.lift - a.lift) * s};
}

Pose Standing() {
    Pose p;
    p[kArmL] = {-0.08f, 0, -0.06f};
    p[kArmR] = {-0.08f, 0, 0.06f};
    p[kForearmL].pitch = p[kForearmR].pitch = -0.3f;
    return p;
}

// Keeps the soles level whatever the thigh and shin do.
void LevelFeet(Pose& p) {
    p[kFootL].pitch = -(p[kThighL].pitch + p[kShinL].pitch);
    p[kFootR].pitch = -(p[kThighR].pitch + p[kShinR].pitch);
}

// One stride of each leg over u from 0 to 1: the left foot strikes at 0, the right at one half.
Pose Walking(float u, float stride) {
    Pose p = Standing();
    const float c = std::cos(2 * kPi * u), s = std::sin(2 * kPi * u);
    p[kThighL].pitch = -stride * c;
    p[kThighR].pitch = stride * c;
    p[kShinL].pitch = 0.1f + 0.75f * std::fmax(0.0f, -s);
    p[kShinR].pitch = 0.1f + 0.75f * std::fmax(0.0f, s);
    LevelFeet(p);
    p[kHips].lift = -0.3f * kLegScale * c * c;
    p[kHips].roll = 0.04f * s;
    p[kArmL].pitch += 0.3f * c;
    p[kArmR].pitch -= 0.3f * c;
    p[kForearmL].pitch -= 0.2f * std::fmax(0.0f, -c);
    p[kForearmR].pitch -= 0.2f * std::fmax(0.0f, c);
    return p;
}

// A crouch and spring over u, leaning and reaching out towards the dash's side.
Pose Dashing(int32_t range, float u) {
    Pose p = Standing();
    const float e = std::sin(kPi * u);
    p[kHips].lift = -1.0f * kLegScale * e;
    for (Joint thigh : {kThighL, kThighR}) p[thigh].pitch = -0.6f * e;
    for (Joint shin : {kShinL, kShinR}) p[shin].pitch = 1.1f * e;
    switch (range) {
        case 4:  // forward: a lunge, the arms thrown back
            p[kThighL].pitch -= 0.4f * e, p[kThighR].pitch += 0.5f * e;
            p[kArmL].pitch += 0.7f * e, p[kArmR].pitch += 0.7f * e;
            break;
        case 5:  // back
            p[kThighL].pitch += 0.5f * e, p[kThighR].pitch -= 0.3f * e;
            p[kArmL].pitch -= 0.6f * e, p[kArmR].pitch -= 0.6f * e;
            break;
        case 6:  // left
            p[kHips].roll = 0.15f * e;
            p[kThighL].roll = -0.45f * e, p[kThighR].roll = -0.2f * e;
            p[kArmL].roll -= 0.8f * e, p[kArmR].roll -= 0.3f * e;
            break;
        case 7:  // right
            p[kHips].roll = -0.15f * e;
            p[kThighR].roll = 0.45f * e, p[kThighL].roll = 0.2f * e;
            p[kArmR].roll += 0.8f * e, p[kArmL].roll += 0.3f * e;
            break;
        default:  // on the spot: the arms out
            p[kArmL].roll -= 0.4f * e, p[kArmR].roll += 0.4f * e;
            break;
    }
    LevelFeet(p);
    return p;
}

Angles RaisedArm(bool left) { return {kRaisedPitch, left ? kRaisedYaw : -kRaisedYaw, 0}; }

// A raise over u: the hand's arm comes up to point forward, a shoulder plate swings up level.
Pose Raising(int32_t range, float u) {
    Pose p = Standing();
    const float s = Smooth(u);
    switch (range) {
        case 8:
            p[kArmL] = Mix(p[kArmL], RaisedArm(true), s);
            p[kForearmL] = Mix(p[kForearmL], {}, s);
            break;
        case 9:
            p[kArmR] = Mix(p[kArmR], RaisedArm(false), s);
            p[kForearmR] = Mix(p[kForearmR], {}, s);
            break;
        case 10: p[kShoulderL].pitch = -0.6f * (1.0f - s); break;
        case 11: p[kShoulderR].pitch = -0.6f * (1.0f - s); break;
        default:  // two-handed: the right hand raised, the left reaching to steady the weapon
            p[kArmR] = Mix(p[kArmR], RaisedArm(false), s);
            p[kForearmR] = Mix(p[kForearmR], {}, s);
            p[kArmL] = Mix(p[kArmL], {-1.35f, 0.75f, 0}, s);
            p[kForearmL] = Mix(p[kForearmL], {-0.5f, 0, 0}, s);
            break;
    }
    return p;
}

// The machine sinks to its knees and slumps.
Pose Collapsing(float u) {
    Pose p = Standing();
    const float s = Smooth(u);
    p[kHips] = {0, 0, 0.12f * s, -2.0f * kLegScale * s};
    for (Joint thigh : {kThighL, kThighR}) p[thigh].pitch = -1.1f * s;
    for (Joint shin : {kShinL, kShinR}) p[shin].pitch = 1.9f * s;
    p[kFootL].pitch = p[kFootR].pitch = -0.8f * s;
    p[kArmL] = Mix(p[kArmL], {0.3f, 0, -0.5f}, s);
    p[kArmR] = Mix(p[kArmR], {0.1f, 0, 0.5f}, s);
    p[kShoulderL].pitch = 0.5f * s;
    p[kShoulderR] = {0.3f * s, 0, 0.2f * s};
    return p;
}

Pose PoseOfRange(int32_t range, float u) {
    switch (range) {
        case 1: return Walking(u, 0.42f);
        case 2: return Walking(1.0f - u, 0.3f);
        case 3: case 4: case 5: case 6: case 7: return Dashing(range, u);
        case 8: case 9: case 10: case 11: case 12: return Raising(range, u);
        case 14: return Collapsing(u);
        default: return Standing();
    }
}

Pose PoseAtTick(int32_t tick) {
    for (int32_t range = 0; range < kRanges; ++range) {
        const int32_t start = kAnimStart[range], end = kAnimEnd[range];
        if (start < end && tick >= start && tick <= end) return PoseOfRange(range, float(tick - start) / float(end - start));
    }
    return Standing();
}

// ---- Rotations

d3dx::Quaternion AxisTurn(int axis, float angle) {
    float v[3] = {0, 0, 0};
    v[axis] = std::sin(angle / 2);
    return {v[0], v[1], v[2], std::cos(angle / 2)};
}

// The rotation of `first` followed by `second` (row vectors: the matrix first x second).
d3dx::Quaternion Then(const d3dx::Quaternion& first, const d3dx::Quaternion& second) {
    const d3dx::Quaternion& a = second;
    const d3dx::Quaternion& b = first;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

d3dx::Quaternion TurnOf(const Angles& a) { return Then(Then(AxisTurn(0, a.pitch), AxisTurn(1, a.yaw)), AxisTurn(2, a.roll)); }

// The frame's local matrix for the turn, at the offset.
CMatrix MatrixOf(const d3dx::Quaternion& q, const float offset[3]) {
    const d3dx::Matrix m = d3dx::MatrixRotationQuaternion(q);
    CMatrix out;
    out.Identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.Set(r + 1, c + 1, m.m[r][c]);
    for (int c = 0; c < 3; ++c) out.Set(4, c + 1, offset[c]);
    return out;
}

// ---- Frames

struct Layout {
    std::vector<ModelPart> parts;
    int32_t joints[kJoints] = {};
    int32_t hand[2] = {};  // the forearm frames carrying the hand mounts
};

int32_t Add(Layout& layout, ModelPart part) {
    layout.parts.push_back(std::move(part));
    return int32_t(layout.parts.size() - 1);
}

// A part of the plated armour: the plate texture over its colour.
ModelPart Plated(ModelPart part) {
    part.texture = kPlateTexture;
    return part;
}

// A joint frame without a mesh, and a plated box hanging below it (or standing on it when `drop`
// is 0).
int32_t AddLimb(Layout& layout, Joint joint, const char* name, int32_t parent, float x, float y, float z,
                const char* boxName, float w, float h, float d, float drop, float forward, uint32_t colour) {
    const int32_t frame = Add(layout, BoxPart(name, parent, x, y, z));
    layout.joints[joint] = frame;
    Add(layout, Plated(BoxPart(boxName, frame, 0, -drop, forward, w, h, d, colour)));
    return frame;
}

void AddLeg(Layout& layout, bool left, const LoaderLivery& livery) {
    const float side = left ? -1.0f : 1.0f;
    const float k = kLegScale;
    const int32_t thigh = AddLimb(layout, left ? kThighL : kThighR, left ? "ThighL" : "ThighR", layout.joints[kHips],
                                  side * kHipX, 0, 0, left ? "ThighArmourL" : "ThighArmourR", 0.6f, 2.2f * k, 0.9f,
                                  2.1f * k, 0, livery.hull);
    const int32_t shin = AddLimb(layout, left ? kShinL : kShinR, left ? "ShinL" : "ShinR", thigh, 0, -2.0f * k, 0,
                                 left ? "ShinArmourL" : "ShinArmourR", 0.7f, 2.0f * k, 1.1f, 1.9f * k, 0.1f, livery.hull);
    AddLimb(layout, left ? kFootL : kFootR, left ? "FootL" : "FootR", shin, 0, -1.9f * k, 0, left ? "SoleL" : "SoleR",
            0.8f, 0.5f * k, 2.2f, 0.5f * k, 0.35f, livery.trim);
}

void AddArm(Layout& layout, bool left, const LoaderLivery& livery) {
    const float side = left ? -1.0f : 1.0f;
    const int32_t body = kUpperBodyFrame;
    const int32_t arm = AddLimb(layout, left ? kArmL : kArmR, left ? "ArmL" : "ArmR", body, side * kShoulderX, 5.2f, 0,
                                left ? "UpperArmL" : "UpperArmR", 0.5f, 2.0f, 0.5f, 2.0f, 0, livery.trim);
    const int32_t forearm = AddLimb(layout, left ? kForearmL : kForearmR, left ? "ForearmL" : "ForearmR", arm, 0, -2.0f,
                                    0, left ? "ForearmArmourL" : "ForearmArmourR", 0.6f, 2.0f, 0.7f, 2.0f, 0, livery.hull);
    Add(layout, Plated(BoxPart(left ? "HandL" : "HandR", forearm, 0, -2.5f, 0, 0.5f, 0.5f, 0.5f, livery.trim)));
    layout.hand[left ? 0 : 1] = forearm;
}

void AddShoulder(Layout& layout, bool left, const LoaderLivery& livery) {
    const float side = left ? -1.0f : 1.0f;
    AddLimb(layout, left ? kShoulderL : kShoulderR, left ? "ShoulderL" : "ShoulderR", kUpperBodyFrame, side * kShoulderX,
            5.2f, 0, left ? "ShoulderPlateL" : "ShoulderPlateR", 0.8f, 1.1f, 1.7f, 0.4f, -0.1f, livery.accent);
}

// Where each weapon slot's mount sits: its parent and offset. The hands are placed later.
void AddMounts(Layout& layout, const LoaderLivery& livery) {
    struct Mount {
        int32_t parent;
        float x, y, z;
    };
    const Mount mounts[kWeaponSlots] = {
        {layout.hand[0], 0, -2.25f, 0}, {layout.hand[1], 0, -2.25f, 0},
        {layout.joints[kShoulderL], 0, 0.9f, -0.2f}, {layout.joints[kShoulderR], 0, 0.9f, -0.2f},
        {kUpperBodyFrame, -0.8f, 0.9f, 1.0f}, {kUpperBodyFrame, 0.8f, 0.9f, 1.0f},
        {kUpperBodyFrame, 0, 5.6f, -1.0f}, {kUpperBodyFrame, -0.6f, 4.6f, -2.1f}, {kUpperBodyFrame, 0.6f, 4.6f, -2.1f},
        {kUpperBodyFrame, -0.6f, 2.0f, -2.1f}, {kUpperBodyFrame, 0.6f, 2.0f, -2.1f},
    };
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "Mount%02d", slot);
        const Mount& m = mounts[slot];
        Add(layout, BoxPart(name, m.parent, m.x, m.y, m.z));
    }
    // The brackets that show a shoulder weapon's own mounting.
    Add(layout, BoxPart("GripL", layout.joints[kShoulderL], 0, 0.7f, -0.2f, 0.5f, 0.2f, 0.5f, livery.trim, 351));
    Add(layout, BoxPart("GripR", layout.joints[kShoulderR], 0, 0.7f, -0.2f, 0.5f, 0.2f, 0.5f, livery.trim, 352));
}

// The kind's stripes, bright bands across the back pack (what the player sees of his own
// machine) and across the chest (what the other side sees), and a band round the head.
// They follow the frames every other part and mount keeps, so that no frame moves.
void AddMarkings(Layout& layout, int32_t cockpit, int32_t backPack, const LoaderLivery& livery) {
    const int stripes = livery.stripes < 1 ? 1 : livery.stripes > 3 ? 3 : livery.stripes;
    for (int i = 0; i < stripes; ++i) {
        const float y = 2.3f - 0.55f * float(i);
        char name[16];
        std::snprintf(name, sizeof name, "BackStripe%d", i);
        Add(layout, BoxPart(name, backPack, 0, y, -0.46f, 1.3f, 0.3f, 0.04f, livery.marking));
        std::snprintf(name, sizeof name, "ChestStripe%d", i);
        Add(layout, BoxPart(name, kUpperBodyFrame, 0, 4.0f - 0.55f * float(i), 1.32f, 1.4f, 0.3f, 0.04f, livery.marking));
    }
    Add(layout, BoxPart("HeadBand", cockpit, 0, 0.85f, 0, 1.24f, 0.22f, 1.64f, livery.marking));
}

Layout MakeLayout(const LoaderLivery& livery) {
    Layout layout;
    Add(layout, BoxPart("Root", -1, 0, 0, 0));
    Add(layout, BoxPart("Legs", 0, 0, 0, 0));
    layout.joints[kHips] = Add(layout, BoxPart("Hips", kLegsFrame, 0, kHipHeight, 0));
    Add(layout, Plated(BoxPart("Pelvis", kHipsFrame, 0, -0.6f, -0.1f, 1.5f, 1.2f, 1.4f, livery.trim)));
    Add(layout, Plated(BoxPart("UpperBody", kHipsFrame, 0, 0.2f, 0, 1.0f, 0.8f, 1.0f, livery.trim)));
    Add(layout, Plated(BoxPart("Chest", kUpperBodyFrame, 0, 0.6f, 0, 2.0f, 4.6f, 2.6f, livery.hull)));
    const int32_t cockpit =
        Add(layout, Plated(BoxPart("Cockpit", kUpperBodyFrame, 0, 5.2f, 0.2f, 1.2f, 1.2f, 1.6f, livery.accent)));
    Add(layout, BoxPart("Visor", cockpit, 0, 0.4f, 0.8f, 1.0f, 0.45f, 0.12f, kGlassColour));
    Add(layout, Plated(BoxPart("Sensor", cockpit, 0.35f, 1.2f, -0.5f, 0.2f, 0.9f, 0.2f, livery.trim)));
    const int32_t backPack =
        Add(layout, Plated(BoxPart("BackPack", kUpperBodyFrame, 0, 1.5f, -1.7f, 1.6f, 3.0f, 0.9f, livery.trim)));
    AddShoulder(layout, true, livery);
    AddShoulder(layout, false, livery);
    AddArm(layout, true, livery);
    AddArm(layout, false, livery);
    AddLeg(layout, true, livery);
    AddLeg(layout, false, livery);
    AddMounts(layout, livery);
    AddMarkings(layout, cockpit, backPack, livery);
    return layout;
}

// The hand mount turned against the raised arm: the weapon points along the upper body's aim
// when the arm is up, a little above the hand.
void TurnHandMount(CModelCache& image, int32_t mount, bool left) {
    const d3dx::Quaternion raised = TurnOf(RaisedArm(left));
    const d3dx::Quaternion back = {-raised.x, -raised.y, -raised.z, raised.w};
    const float* hand = image.frames[size_t(mount)].matrix.GetData() + 12;
    // 0.3 up in the upper body's space, taken back into the forearm's.
    const d3dx::Matrix undo = d3dx::MatrixRotationQuaternion(back);
    const float offset[3] = {hand[0] + 0.3f * undo.m[1][0], hand[1] + 0.3f * undo.m[1][1], hand[2] + 0.3f * undo.m[1][2]};
    image.frames[size_t(mount)].matrix = MatrixOf(back, offset);
}

// One key per tick on every joint; a key holds the inverse turn, as the engine reads keys.
void AddJointKeys(CModelCache& image, const Layout& layout) {
    std::array<CModelCache::AnimationSet, kJoints> sets;
    for (uint32_t tick = 0; tick <= kAnimationLength; ++tick) {
        const Pose pose = PoseAtTick(int32_t(tick));
        for (int joint = 0; joint < kJoints; ++joint) {
            const d3dx::Quaternion q = TurnOf(pose[size_t(joint)]);
            sets[size_t(joint)].rotationKeys.push_back({tick, -q.x, -q.y, -q.z, q.w});
        }
        const float* rest = image.frames[size_t(layout.joints[kHips])].matrix.GetData() + 12;
        sets[kHips].positionKeys.push_back({tick, rest[0], rest[1] + pose[kHips].lift, rest[2]});
    }
    for (int joint = 0; joint < kJoints; ++joint) {
        CModelCache::Frame& frame = image.frames[size_t(layout.joints[joint])];
        std::snprintf(sets[size_t(joint)].name, sizeof sets[size_t(joint)].name, "%s", frame.name);
        frame.channel = kJointChannel[joint];
        frame.animation = int32_t(image.animations.size());
        image.animations.push_back(std::move(sets[size_t(joint)]));
    }
}

// Light armour plates with dark seams, rivets along them and a little wear.
Picture PlateTexture() {
    constexpr int kSide = 64;
    Picture p(kSide, kSide);
    p.Fill(0, 0, kSide, kSide, 0xFFE0E0E0);
    uint32_t state = 7;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t shade = 0xD8 + ((state >> 24) & 0x1F);
            p.pixels[size_t(y) * kSide + x] = 0xFF000000 | shade << 16 | shade << 8 | shade;
        }
    }
    for (int seam : {0, 31}) {
        p.Fill(0, seam, kSide, seam + 2, 0xFF707070);
        p.Fill(seam, 0, seam + 2, kSide, 0xFF707070);
    }
    for (int at = 6; at < kSide; at += 8) {
        for (int seam : {4, 35}) {
            p.Fill(at, seam, at + 2, seam + 2, 0xFF909090);
            p.Fill(seam, at, seam + 2, at + 2, 0xFF909090);
        }
    }
    return p;
}

// The power-loader model files of the unit list by side (the countries in list order, each of
// which opens with its power loaders) and kind: each file once, in the order its first record
// comes.
bool LoaderModelNames(const fs::path& text, std::vector<std::vector<std::string>>& sides) {
    std::string utf8;
    if (!platform::ReadWholeFile(text, kMaxListSourceBytes, utf8)) {
        std::fprintf(stderr, "mkdata: cannot read %s\n", text.c_str());
        return false;
    }
    std::istringstream lines(utf8);
    const std::string header = "＜パワーローダー＞";
    const std::string key = "ファイル名 : ";
    bool inLoaders = false;
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.rfind("＜", 0) == 0) {
            inLoaders = line == header;
            if (inLoaders) sides.emplace_back();
        }
        if (!inLoaders || line.rfind(key, 0) != 0) continue;
        std::vector<std::string>& kinds = sides.back();
        const std::string name = line.substr(key.size());
        if (std::find(kinds.begin(), kinds.end(), name) == kinds.end()) kinds.push_back(name);
    }
    return true;
}

bool WriteLoaders(const BuildContext& context) {
    std::vector<std::vector<std::string>> sides;
    if (!LoaderModelNames(context.source / "lists" / "ユニットリスト.txt", sides)) return false;
    const std::string info = LoaderFrameInfo();
    const fs::path folder = context.out / "Data" / "Unit";
    bool ok = WriteSampleFile(folder / kPlateTexture, EncodeTga32(PlateTexture()));
    std::set<std::string> written;
    for (size_t side = 0; side < sides.size(); ++side) {
        for (size_t kind = 0; kind < sides[side].size(); ++kind) {
            const std::string& name = sides[side][kind];
            if (!written.insert(name).second) continue;  // a model two sides share wears the first one's paint
            CModelCache image;
            FillLoaderModel(image, LoaderLiveryOf(int(side), int(kind)));
            ok = WriteModelImage(folder / name, image) && ok;
            if (!platform::WriteFileReplacing(folder / FrameInfoName(name), info)) {
                std::fprintf(stderr, "mkdata: cannot write the frame information of %s\n", name.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace

LoaderLivery LoaderLiveryOf(int side, int kind) {
    // The player's side: pale blue-grey plates, blue shoulders and head; its kinds differ by
    // the colour and number of their stripes.
    static const LoaderLivery kPlayers[] = {
        {0xFF9CB0C8, 0xFF3C4450, 0xFF2A62D8, 0xFFF4F4F4, 1},
        {0xFF9CB0C8, 0xFF3C4450, 0xFF2A62D8, 0xFFF4F4F4, 2},
        {0xFF9CB0C8, 0xFF3C4450, 0xFF2A62D8, 0xFF7CDCFF, 1},
        {0xFF9CB0C8, 0xFF3C4450, 0xFF2A62D8, 0xFF7CDCFF, 2},
        {0xFF9CB0C8, 0xFF3C4450, 0xFF2A62D8, 0xFFF4F4F4, 3},
    };
    // The enemy's side: red, grey, tan, olive or black plates under black, red, yellow or orange
    // shoulders and head, each kind its own.
    static const LoaderLivery kEnemies[] = {
        {0xFFA8402C, 0xFF2C2622, 0xFF1E1E1E, 0xFFF0C820, 1},
        {0xFF46423E, 0xFF241E1C, 0xFFC8281E, 0xFFF0C820, 2},
        {0xFF8C6A3C, 0xFF2C2622, 0xFFC8281E, 0xFF1E1E1E, 1},
        {0xFF5C6234, 0xFF24261C, 0xFFF0C820, 0xFF1E1E1E, 3},
        {0xFF303030, 0xFF181818, 0xFFE07820, 0xFFF0C820, 1},
    };
    // Units of no side: sand with grey.
    static const LoaderLivery kNeutral = {0xFFC0B088, 0xFF484440, 0xFF707070, 0xFFF4F4F4, 1};
    const auto pick = [kind](const auto& table) { return table[size_t(kind) % std::size(table)]; };
    if (kind < 0) return kNeutral;
    if (side == 0) return pick(kPlayers);
    if (side == 1) return pick(kEnemies);
    return kNeutral;
}

void FillLoaderModel(CModelCache& image, const LoaderLivery& livery) {
    const Layout layout = MakeLayout(livery);
    FillModelParts(image, layout.parts);
    TurnHandMount(image, kFirstMountFrame, true);
    TurnHandMount(image, kFirstMountFrame + 1, false);
    AddJointKeys(image, layout);
}

std::string LoaderFrameInfo() {
    CByteWriter out;
    out.I32(kFrameInfoVersion);
    for (int32_t v : kAnimStart) out.I32(v);
    for (int32_t v : kAnimEnd) out.I32(v);
    out.I32(kUpperBodyFrame);
    out.I32(kLegsFrame);
    for (int slot = 0; slot < kWeaponSlots; ++slot) out.I32(kFirstMountFrame + slot);
    return std::string(out.Data());
}

std::vector<BuildStep> LoaderBuildSteps() { return {{"power loaders", WriteLoaders}}; }

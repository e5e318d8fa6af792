/*
 * Builds the vehicle and map-object models from coloured boxes and cylinders, and paints the three
 * small textures they share. FillVehicleModel looks the file name up in kLooks, runs the builder
 * found there with its colour, and hands the resulting part list to FillModelParts. A builder
 * fills a Shape from the root outwards, because a part names its parent by the index that an
 * earlier call returned. Positions are relative to the parent. A Shape marked as wrecking then
 * gets a sinking animation on its "Hull" frame, which has to exist in the image by that time.
 */
#include "apps/mkdata/VehicleModels.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>

#include "apps/mkdata/ModelSteps.h"
#include "apps/mkdata/Picture.h"
#include "engine/render/ModelCache.h"

namespace vehicle_shapes {
namespace {

using namespace vehicle_model;

// Parts store these names and VehicleTextures returns the pictures under the same constants, so a
// part and its picture stay matched if a name changes here.
constexpr const char* kPanel = "UnitPanel.tga";
constexpr const char* kTread = "UnitTread.tga";
constexpr const char* kTyre = "UnitTyre.tga";
// Indexed by the side argument of Track: entry 0 goes to TrackL, entry 1 to TrackR.
constexpr int32_t kTrackIds[2] = {426, 427};
constexpr int32_t kHullChannel = 1;  // the channel the vehicles play their ranges on

constexpr uint32_t kTrackColour = 0xFF4A4A48;
constexpr uint32_t kMetal = 0xFF3A3C3A;
constexpr uint32_t kGlass = 0xFF203040;
constexpr uint32_t kTyreColour = 0xFF303030;

// The parts of one model in frame-list order; part 0 is the root.
class Shape {
public:
    // The root goes in first so that index 0 is a valid parent for the first real part; -1 stands
    // for having no parent itself.
    explicit Shape(uint32_t colour) : colour(colour) { Frame("Root", -1, 0, 0, 0); }

    // Adds a part without size or colour, used as a pivot or a marker. What hangs from it is
    // placed around its origin, so the origin belongs where the parts should turn.
    int Frame(const char* name, int parent, float x, float y, float z) {
        return Add(BoxPart(NameOr(name).c_str(), parent, x, y, z));
    }
    // Adds a block and returns its index for use as a parent. x and z give its middle but y gives
    // its underside, so a block of height 1.15 carries the next one at y = 1.15. A null name gets
    // a generated one.
    int Box(const char* name, int parent, float x, float y, float z, float w, float h, float d, uint32_t c,
            const char* texture = kPanel) {
        // The string from NameOr is a temporary that dies at the end of this statement, so its
        // pointer is good for the BoxPart call and no longer.
        ModelPart part = BoxPart(NameOr(name).c_str(), parent, x, y, z, w, h, d, c);
        part.texture = texture;
        return Add(part);
    }
    // Takes the same numbers as Box: w, h and d are the extents round the solid, and y is still
    // its underside. To centre a barrel of diameter 0.24 on its pivot, y must therefore be -0.12.
    int Cylinder(Solid solid, const char* name, int parent, float x, float y, float z, float w, float h, float d,
                 uint32_t c, const char* texture = kPanel) {
        const int index = Box(name, parent, x, y, z, w, h, d, c, texture);
        // Box has already stored the part, so the solid is changed in place through the index
        // rather than on a copy.
        parts[size_t(index)].solid = solid;
        return index;
    }
    // A wheel of diameter size and width 0.4 whose axle lies on (x, y + size / 2, z).
    int Wheel(int number, int parent, float x, float y, float z, float size) {
        char name[16];
        std::snprintf(name, sizeof name, "Wheel%d", number);
        return Cylinder(Solid::kCylinderX, name, parent, x, y, z, 0.4f, size, size, kTyreColour, kTyre);
    }
    // A wheel on each side (x = -halfTrack, then +halfTrack) of every axle, numbered left side
    // first, front to back.
    void Wheels(int parent, float halfTrack, float y, std::initializer_list<float> axles, float size) {
        // The number runs on across both sides. With four axles the left side gets Wheel0 to
        // Wheel3 and the right side Wheel4 to Wheel7, so adding an axle renumbers the right side.
        int number = 0;
        for (float x : {-halfTrack, halfTrack})
            for (float z : axles) Wheel(number++, parent, x, y, z, size);
    }
    // Where body weapon slot 6 + index sits.
    int Mount(int index, int parent, float x, float y, float z) {
        // Index 0 gives "Mount06" and index 1 gives "Mount07".
        char name[16];
        std::snprintf(name, sizeof name, "Mount%02d", 6 + index);
        return Frame(name, parent, x, y, z);
    }
    int Track(int side, int parent, float x, float y, float w, float h, float d) {
        // The side picks the name here and the id below, so both must keep 0 for left and 1 for
        // right. The track is centred along its parent, at z = 0.
        const int index = Box(side ? "TrackR" : "TrackL", parent, x, y, 0, w, h, d, kTrackColour, kTread);
        parts[size_t(index)].id = kTrackIds[side];
        return index;
    }

    // The body colour, kept here so that TrackedHull can paint the hull without being passed it.
    uint32_t colour;
    // Parent indices point into this list, so parts are appended and not reordered or removed.
    std::vector<ModelPart> parts;
    bool wrecks = false;  // the hull settles over the destruction range

private:
    // Runs before the part is added, so the number equals the index the part will get. In
    // AntiAirTank the radar pivot follows Root, Hull, two tracks and Turret and becomes "Part05".
    std::string NameOr(const char* name) {
        if (name) return name;
        char text[16];
        std::snprintf(text, sizeof text, "Part%02zu", parts.size());
        return text;
    }
    int Add(ModelPart part) {
        parts.push_back(std::move(part));
        return int(parts.size() - 1);
    }
};

// Takes three quarters of red, green and blue, rounded down, and keeps the alpha. 0xFF5E6650 has
// 94, 102 and 80, which become 70, 76 and 60, giving 0xFF464C3C.
uint32_t Darker(uint32_t colour) {
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= ((((colour >> shift) & 0xFFu) * 3 / 4) << shift);
    return out;
}

// ---- Tracked vehicles: the tank, the tracked carrier, the anti-aircraft tank and gun

// A hull lifted onto two tracks that reach the ground, with the hull's wreck animation.
int TrackedHull(Shape& s, float lift, float w, float h, float d, float trackX, const float track[3]) {
    s.wrecks = true;
    const int hull = s.Box("Hull", 0, 0, lift, 0, w, h, d, s.colour);
    // The tracks are children of the hull, so they must go down by the same lift that raised it to
    // stand at height 0. As children they also follow the hull when it sinks.
    s.Track(0, hull, -trackX, -lift, track[0], track[1], track[2]);
    s.Track(1, hull, trackX, -lift, track[0], track[1], track[2]);
    return hull;
}

// Gun hangs from Turret and Turret from Hull, so turning or raising one carries along what is
// mounted on it. The same chain of names recurs in the other turreted vehicles.
Shape Tank(uint32_t colour) {
    Shape s(colour);
    // Width, height and length of one track, in the order TrackedHull reads them.
    const float track[3] = {0.8f, 1.1f, 7.0f};
    const int hull = TrackedHull(s, 0.45f, 3.0f, 1.15f, 6.6f, 1.6f, track);
    s.Box(nullptr, hull, 0, 1.15f, 2.9f, 3.0f, 0.15f, 0.8f, Darker(colour));  // glacis lip
    const int turret = s.Box("Turret", hull, 0, 1.15f, -0.4f, 2.5f, 0.85f, 3.0f, colour);
    s.Cylinder(Solid::kCylinderY, nullptr, turret, 0.6f, 0.85f, -0.6f, 0.75f, 0.35f, 0.75f, Darker(colour));
    s.Box(nullptr, turret, 0, 0.1f, -1.8f, 2.2f, 0.65f, 0.7f, Darker(colour));  // bustle
    const int gun = s.Frame("Gun", turret, 0, 0.45f, 1.5f);
    s.Box(nullptr, gun, 0, -0.3f, 0.1f, 1.0f, 0.6f, 0.4f, Darker(colour));  // mantlet
    s.Cylinder(Solid::kCylinderZ, nullptr, gun, 0, -0.12f, 2.5f, 0.24f, 0.24f, 4.8f, kMetal);
    // The barrel is centred at 2.5 and 4.8 long, so it runs from 0.1 to 4.9 and this mount sits
    // exactly at its muzzle. Changing the barrel's length or position means moving the mount too.
    s.Mount(0, gun, 0, 0, 4.9f);
    s.Mount(1, turret, -0.6f, 1.0f, 0.5f);
    return s;
}

Shape TrackedCarrier(uint32_t colour) {
    Shape s(colour);
    const float track[3] = {0.6f, 1.0f, 6.4f};
    const int hull = TrackedHull(s, 0.4f, 2.8f, 1.7f, 6.2f, 1.45f, track);
    s.Box(nullptr, hull, 0, 0.2f, 3.2f, 2.6f, 1.1f, 0.3f, Darker(colour));   // nose plate
    s.Box(nullptr, hull, 0, 0.2f, -3.15f, 1.4f, 1.2f, 0.15f, Darker(colour));  // rear door
    s.Box(nullptr, hull, -0.7f, 1.7f, -1.4f, 1.0f, 0.12f, 1.6f, Darker(colour));  // roof hatch
    const int turret = s.Box("Turret", hull, 0.5f, 1.7f, 0.9f, 1.1f, 0.5f, 1.2f, colour);
    // The pivot lies on the turret's front face: the turret is 1.2 deep, so its front is at 0.6.
    const int gun = s.Frame("Gun", turret, 0, 0.25f, 0.6f);
    s.Cylinder(Solid::kCylinderZ, nullptr, gun, 0, -0.06f, 0.8f, 0.12f, 0.12f, 1.6f, kMetal);
    s.Mount(0, gun, 0, 0, 1.7f);
    return s;
}

Shape AntiAirTank(uint32_t colour) {
    Shape s(colour);
    const float track[3] = {0.7f, 1.05f, 6.3f};
    const int hull = TrackedHull(s, 0.45f, 2.9f, 1.05f, 6.0f, 1.55f, track);
    const int turret = s.Box("Turret", hull, 0, 1.05f, -0.3f, 2.3f, 1.2f, 2.3f, colour);
    // The mast and the dish hang from a frame of their own, so they can turn together apart from
    // the turret.
    const int radar = s.Frame(nullptr, turret, 0, 1.2f, -0.9f);
    s.Box(nullptr, radar, 0, 0, 0, 0.15f, 0.8f, 0.15f, kMetal);
    s.Box(nullptr, radar, 0, 0.8f, 0, 1.7f, 1.0f, 0.12f, Darker(colour));
    const int gun = s.Frame("Gun", turret, 0, 0.7f, 1.15f);
    for (float x : {-0.8f, 0.8f}) {
        s.Box(nullptr, gun, x, -0.3f, 0.1f, 0.35f, 0.6f, 0.8f, Darker(colour));
        s.Cylinder(Solid::kCylinderZ, nullptr, gun, x, -0.08f, 1.8f, 0.16f, 0.16f, 3.2f, kMetal);
    }
    // Both barrels share one Gun frame and one mount, which lies midway between them at x = 0, 0.1
    // beyond their muzzles at 3.4.
    s.Mount(0, gun, 0, 0, 3.5f);
    return s;
}

// An emplaced twin gun: no hull to drive, a cross of outriggers, a carriage that turns and a
// pair of long barrels behind a shield.
Shape AntiAirGun(uint32_t colour) {
    Shape s(colour);
    s.wrecks = true;
    // The outriggers lie on the ground, so this hull has no lift. The second beam crosses the
    // first as its child and sinks with it.
    const int hull = s.Box("Hull", 0, 0, 0, 0, 7.0f, 0.3f, 0.8f, Darker(colour));
    s.Box(nullptr, hull, 0, 0, 0, 0.8f, 0.3f, 7.0f, Darker(colour));
    s.Cylinder(Solid::kCylinderY, nullptr, hull, 0, 0.3f, 0, 1.3f, 1.0f, 1.3f, colour);
    const int turret = s.Box("Turret", hull, 0, 1.3f, 0, 2.4f, 0.4f, 2.4f, colour);
    for (float x : {-1.0f, 1.0f}) s.Box(nullptr, turret, x, 0.4f, 0, 0.15f, 1.3f, 1.8f, colour);
    s.Box(nullptr, turret, 0, 0.4f, 1.15f, 2.4f, 1.5f, 0.1f, Darker(colour));  // shield
    const int gun = s.Frame("Gun", turret, 0, 1.2f, 0.2f);
    s.Box(nullptr, gun, 0, -0.35f, -0.4f, 1.0f, 0.7f, 1.4f, kMetal);  // breech
    for (float x : {-0.3f, 0.3f}) s.Cylinder(Solid::kCylinderZ, nullptr, gun, x, -0.08f, 2.2f, 0.16f, 0.16f, 4.4f, kMetal);
    s.Mount(0, gun, 0, 0, 4.5f);
    return s;
}

// ---- Wheeled vehicles: the carrier, the trucks and the missile launcher

Shape WheeledCarrier(uint32_t colour) {
    Shape s(colour);
    s.wrecks = true;
    const int hull = s.Box("Hull", 0, 0, 0.7f, 0, 2.7f, 1.5f, 7.0f, colour);
    s.Box(nullptr, hull, 0, 0.2f, 3.6f, 2.5f, 0.9f, 0.4f, Darker(colour));  // nose wedge
    // The wheels are 1.2 across and start 0.7 below a hull that stands at 0.7, so they touch
    // height 0 and their axles lie at 0.6. The drop must match the hull's height.
    s.Wheels(hull, 1.35f, -0.7f, {2.5f, 0.9f, -0.9f, -2.5f}, 1.2f);
    const int turret = s.Box("Turret", hull, 0, 1.5f, 0.6f, 1.5f, 0.6f, 1.7f, colour);
    const int gun = s.Frame("Gun", turret, 0, 0.3f, 0.85f);
    s.Cylinder(Solid::kCylinderZ, nullptr, gun, 0, -0.07f, 1.0f, 0.14f, 0.14f, 2.0f, kMetal);
    s.Mount(0, gun, 0, 0, 2.1f);
    return s;
}

Shape Truck(uint32_t colour) {
    Shape s(colour);
    s.wrecks = true;
    const int hull = s.Box("Hull", 0, 0, 0.7f, 0, 2.2f, 0.4f, 7.4f, kMetal);
    // The windscreen hangs from the cab and moves with it. It is centred on the cab's front face
    // at z = 1.0, so half its thickness, 0.03, stands out in front.
    const int cab = s.Box(nullptr, hull, 0, 0.4f, 2.6f, 2.4f, 2.0f, 2.0f, colour);
    s.Box(nullptr, cab, 0, 1.1f, 1.0f, 2.0f, 0.7f, 0.06f, kGlass);
    s.Box(nullptr, hull, 0, 0.4f, -1.1f, 2.5f, 0.5f, 5.0f, colour);               // bed
    s.Box(nullptr, hull, 0, 0.9f, -1.1f, 2.5f, 2.0f, 5.0f, Darker(colour), kTread);  // canvas
    s.Wheels(hull, 1.2f, -0.7f, {2.6f, -0.9f, -2.5f}, 1.1f);
    return s;
}

// A long eight-wheeled carrier whose turntable at the rear raises a missile over the cab.
Shape Launcher(uint32_t colour) {
    Shape s(colour);
    s.wrecks = true;
    const int hull = s.Box("Hull", 0, 0, 0.8f, 0, 2.6f, 0.5f, 10.0f, colour);
    const int cab = s.Box(nullptr, hull, 0, 0.5f, 3.9f, 2.7f, 2.0f, 2.2f, colour);
    s.Box(nullptr, cab, 0, 1.1f, 1.1f, 2.3f, 0.6f, 0.06f, kGlass);
    s.Wheels(hull, 1.3f, -0.8f, {3.6f, 2.0f, -2.0f, -3.6f}, 1.3f);
    // The turntable itself is the "Turret" part, so the rail, the missile and the mount turn with
    // it.
    const int turret = s.Cylinder(Solid::kCylinderY, "Turret", hull, 0, 0.5f, -2.0f, 2.2f, 0.5f, 2.2f, Darker(colour));
    s.Box(nullptr, turret, 0, 0.5f, 1.0f, 1.2f, 0.4f, 8.0f, kMetal);  // rail
    // The missile's pieces share one axis at y = 1.4: 0.9 + 0.5 here, 1.05 + 0.35 and 1.2 + 0.2
    // for the two nose pieces. A new diameter needs a new y to stay in line, and the mount uses
    // the same height.
    s.Cylinder(Solid::kCylinderZ, nullptr, turret, 0, 0.9f, 1.0f, 1.0f, 1.0f, 8.0f, 0xFFE0E0D8);
    s.Cylinder(Solid::kCylinderZ, nullptr, turret, 0, 1.05f, 5.5f, 0.7f, 0.7f, 1.0f, 0xFFE0E0D8);
    s.Cylinder(Solid::kCylinderZ, nullptr, turret, 0, 1.2f, 6.2f, 0.4f, 0.4f, 0.6f, 0xFFB03020);
    s.Box(nullptr, turret, 0, 0.9f, -2.6f, 2.2f, 1.0f, 1.0f, 0xFFB03020);  // fins
    s.Mount(0, turret, 0, 1.4f, 6.6f);
    return s;
}

// ---- The battery, the train, the transport plane, the helicopter and the submarine

Shape Battery(uint32_t colour) {
    Shape s(colour);
    s.wrecks = true;
    const int hull = s.Cylinder(Solid::kCylinderY, "Hull", 0, 0, 0, 0, 7.0f, 1.6f, 7.0f, colour);
    const int turret = s.Box("Turret", hull, 0, 1.6f, 0, 3.2f, 1.3f, 3.4f, Darker(colour));
    const int gun = s.Frame("Gun", turret, 0, 0.6f, 1.7f);
    s.Cylinder(Solid::kCylinderZ, nullptr, gun, 0, -0.15f, 2.0f, 0.3f, 0.3f, 4.0f, kMetal);
    s.Mount(0, gun, 0, 0, 4.1f);
    return s;
}

Shape Train(uint32_t colour) {
    Shape s(colour);
    const int hull = s.Box("Hull", 0, 0, 1.1f, 7.0f, 3.0f, 3.0f, 15.0f, colour);
    s.Box(nullptr, hull, 0, 3.0f, -5.0f, 3.0f, 0.8f, 4.0f, Darker(colour));  // cab roof
    s.Box(nullptr, hull, 0, 1.4f, 7.55f, 2.4f, 1.0f, 0.1f, kGlass);
    // The wagon hangs from the root, not from the engine. The engine spans z from -0.5 to 14.5 and
    // the wagon from -15.5 to -1.5, which leaves a gap of 1.0 between them.
    const int wagon = s.Box(nullptr, 0, 0, 1.1f, -8.5f, 3.0f, 2.8f, 14.0f, 0xFF6A4A38, kTread);
    // Both cars stand at height 1.1, so one set of wheel offsets serves them. These wheels have no
    // name of their own and get "PartNN" names, unlike those made by Wheels.
    for (int car : {hull, wagon}) {
        for (float z : {-5.0f, -3.5f, 3.5f, 5.0f}) {
            for (float x : {-1.3f, 1.3f})
                s.Cylinder(Solid::kCylinderX, nullptr, car, x, -1.1f, z, 0.3f, 1.1f, 1.1f, kTyreColour, kTyre);
        }
    }
    return s;
}

Shape TransportPlane(uint32_t colour) {
    Shape s(colour);
    const int hull = s.Cylinder(Solid::kCylinderZ, "Hull", 0, 0, 0, 0, 4.4f, 4.4f, 30.0f, colour);
    s.Cylinder(Solid::kCylinderZ, nullptr, hull, 0, 0.6f, 16.0f, 3.2f, 3.2f, 2.4f, colour);
    s.Box(nullptr, hull, 0, 2.4f, 17.0f, 2.2f, 0.6f, 0.8f, kGlass);
    s.Box(nullptr, hull, 0, 3.0f, 1.0f, 40.0f, 0.5f, 5.5f, colour);  // wing
    for (float x : {-12.0f, -6.0f, 6.0f, 12.0f})
        s.Cylinder(Solid::kCylinderZ, nullptr, hull, x, 1.8f, 2.5f, 1.5f, 1.5f, 3.6f, Darker(colour));
    s.Box(nullptr, hull, 0, 4.2f, -13.0f, 0.4f, 6.0f, 4.0f, colour);   // fin
    s.Box(nullptr, hull, 0, 3.9f, -13.8f, 14.0f, 0.3f, 3.0f, colour);  // tailplane
    return s;
}

Shape Helicopter(uint32_t colour) {
    Shape s(colour);
    const int hull = s.Box("Hull", 0, 0, 0.95f, 0, 1.7f, 1.9f, 7.5f, colour);
    s.Box(nullptr, hull, 0, 0.2f, 4.3f, 1.3f, 1.3f, 1.2f, colour);           // nose
    s.Box(nullptr, hull, 0, 1.9f, 1.6f, 1.2f, 0.7f, 3.0f, kGlass);          // canopy
    s.Box(nullptr, hull, 0, 1.1f, -6.8f, 0.5f, 0.6f, 6.5f, colour);          // tail boom
    s.Box(nullptr, hull, 0, 1.3f, -9.8f, 0.15f, 2.2f, 1.0f, Darker(colour));  // fin
    s.Box(nullptr, hull, 0, 0.7f, 0.2f, 4.4f, 0.2f, 1.2f, Darker(colour));   // stub wings
    for (float x : {-2.0f, 2.0f}) s.Cylinder(Solid::kCylinderZ, nullptr, hull, x, 0.35f, 0.2f, 0.5f, 0.5f, 1.8f, kMetal);
    // The hub is the "MainRotor" part and the crossed blades are its children, so turning this one
    // frame turns the rotor.
    const int rotor = s.Cylinder(Solid::kCylinderY, "MainRotor", hull, 0, 1.9f, 0, 0.4f, 0.7f, 0.4f, kMetal);
    s.Box(nullptr, rotor, 0, 0.7f, 0, 13.0f, 0.08f, 0.45f, kMetal);
    s.Box(nullptr, rotor, 0, 0.7f, 0, 0.45f, 0.08f, 13.0f, kMetal);
    const int tail = s.Frame("TailRotor", hull, 0.25f, 2.2f, -9.9f);
    // The blade is 2.6 tall and starts at -1.3, which puts its middle on the pivot; otherwise it
    // would swing off centre.
    s.Box(nullptr, tail, 0, -1.3f, 0, 0.08f, 2.6f, 0.3f, kMetal);
    s.Box(nullptr, tail, 0, -0.15f, 0, 0.08f, 0.3f, 2.6f, kMetal);
    const int turret = s.Cylinder(Solid::kCylinderY, "Turret", hull, 0, -0.45f, 3.8f, 0.7f, 0.45f, 0.7f, kMetal);
    s.Cylinder(Solid::kCylinderZ, nullptr, turret, 0, 0.12f, 0.9f, 0.12f, 0.12f, 1.6f, kMetal);
    // This mount belongs to the left pod alone: the pod's axis is at 0.35 + 0.25 = 0.6 and its
    // front at 1.1, just behind the mount.
    s.Mount(0, hull, -2.0f, 0.6f, 1.2f);
    s.Mount(1, turret, 0, 0.18f, 1.8f);
    for (float x : {-1.0f, 1.0f}) {
        // The skids hang from the root, so their y of 0 is the ground. Their struts rise to 1.0,
        // slightly into the hull, whose underside is at 0.95.
        const int gear = s.Box(x < 0 ? "GearL" : "GearR", 0, x, 0, 0, 0.15f, 0.15f, 4.0f, kMetal);
        // The factor -x * 0.2 moves a strut inwards on either side: a skid at 1.0 gets struts at
        // 0.8, under the hull's half width of 0.85.
        for (float z : {-1.0f, 1.0f}) s.Box(nullptr, gear, -x * 0.2f, 0.15f, z, 0.1f, 0.85f, 0.1f, kMetal);
    }
    return s;
}

// The hull lies mostly below the origin, which stands at the waterline.
Shape Submarine(uint32_t colour) {
    Shape s(colour);
    // A hull 7 across that starts at -4 leaves 3 above the waterline. The bow and stern pieces are
    // centred on the same axis, 3.5 above the hull's underside.
    const int hull = s.Cylinder(Solid::kCylinderZ, "Hull", 0, 0, -4.0f, 0, 7.0f, 7.0f, 56.0f, colour);
    s.Cylinder(Solid::kCylinderZ, nullptr, hull, 0, 1.0f, 29.5f, 5.0f, 5.0f, 3.0f, colour);
    s.Cylinder(Solid::kCylinderZ, nullptr, hull, 0, 1.5f, -29.5f, 4.0f, 4.0f, 3.0f, colour);
    s.Box(nullptr, hull, 0, 6.7f, 0, 2.0f, 0.3f, 40.0f, Darker(colour));  // deck
    const int sail = s.Box(nullptr, hull, 0, 6.5f, 8.0f, 2.2f, 4.5f, 8.0f, colour);
    s.Box(nullptr, sail, 0, 3.0f, 1.5f, 7.0f, 0.3f, 1.5f, Darker(colour));  // sail planes
    s.Box(nullptr, hull, 0, 2.0f, -30.5f, 0.3f, 5.0f, 2.5f, Darker(colour));  // rudder
    return s;
}

// ---- Map-object units

Shape Container(uint32_t colour) {
    Shape s(colour);
    const int hull = s.Box("Hull", 0, 0, 0, 0, 2.44f, 2.6f, 6.1f, colour, kTread);
    // Centred 0.01 behind the container's rear face at -3.05, so the doors stand out from it
    // instead of lying in the same plane.
    s.Box(nullptr, hull, 0, 0.1f, -3.06f, 2.3f, 2.4f, 0.06f, Darker(colour));  // doors
    return s;
}

Shape DummyMissile(uint32_t colour) {
    Shape s(colour);
    const int hull = s.Box("Hull", 0, 0, 0, 0, 2.6f, 0.9f, 10.0f, colour);
    for (float z : {-3.0f, 3.0f}) s.Box(nullptr, hull, 0, 0.9f, z, 2.0f, 0.5f, 0.6f, Darker(colour));
    const uint32_t white = 0xFFE8E8E0;
    s.Cylinder(Solid::kCylinderZ, nullptr, hull, 0, 1.3f, 0, 1.1f, 1.1f, 10.0f, white);
    s.Cylinder(Solid::kCylinderZ, nullptr, hull, 0, 1.45f, 5.6f, 0.8f, 0.8f, 1.2f, white);
    s.Cylinder(Solid::kCylinderZ, nullptr, hull, 0, 1.6f, 6.5f, 0.5f, 0.5f, 0.6f, 0xFFB03020);
    // The two crossed fin plates meet on the missile's axis at 1.85: 1.81 + 0.04 for the flat one
    // and 0.55 + 1.3 for the upright one.
    s.Box(nullptr, hull, 0, 1.81f, -4.5f, 2.6f, 0.08f, 1.2f, 0xFFB03020);
    s.Box(nullptr, hull, 0, 0.55f, -4.5f, 0.08f, 2.6f, 1.2f, 0xFFB03020);
    return s;
}

Shape FuelTank(uint32_t colour) {
    Shape s(colour);
    const int hull = s.Cylinder(Solid::kCylinderY, "Hull", 0, 0, 0, 0, 6.0f, 5.0f, 6.0f, colour);
    s.Cylinder(Solid::kCylinderY, nullptr, hull, 0, 5.0f, 0, 4.6f, 0.5f, 4.6f, Darker(colour));
    // The ladder stands against the wall at x = 3.0 and rises 0.6 above the tank's 5.0.
    s.Box(nullptr, hull, 3.05f, 0, 0, 0.1f, 5.6f, 0.6f, kMetal, kTread);  // ladder
    return s;
}

Shape Antenna(uint32_t colour) {
    Shape s(colour);
    const int hull = s.Box("Hull", 0, 0, 0, 0, 1.8f, 0.5f, 1.8f, Darker(colour));
    s.Box(nullptr, hull, 0, 0.5f, 0, 0.5f, 16.0f, 0.5f, colour, kTread);
    s.Cylinder(Solid::kCylinderZ, nullptr, hull, 0, 13.0f, 0.6f, 3.0f, 3.0f, 0.4f, 0xFFD8D8D8);
    s.Cylinder(Solid::kCylinderY, nullptr, hull, 0, 16.5f, 0, 0.1f, 3.0f, 0.1f, kMetal);
    return s;
}

// A builder and the colour to call it with, so one shape can serve several files, as Truck does
// for two.
struct Look {
    Shape (*build)(uint32_t colour);
    uint32_t colour;
};

constexpr uint32_t kSeifertOlive = 0xFF5E6650;
constexpr uint32_t kOmniSand = 0xFF9C8C64;

// The model file names of the unit list and their looks.
const std::map<std::string, Look> kLooks = {
    {"Tank_Wolf.yxf", {Tank, kSeifertOlive}},
    {"Apc_Sturm.yxf", {TrackedCarrier, kSeifertOlive}},
    {"Apc_Luchs.yxf", {WheeledCarrier, 0xFF6A6A58}},
    {"Aa_Flak.yxf", {AntiAirTank, kSeifertOlive}},
    {"Aa_Zwilling.yxf", {AntiAirGun, 0xFF6B6B5E}},
    {"Truck_Omni.yxf", {Truck, kOmniSand}},
    {"Truck_Seifert.yxf", {Truck, kSeifertOlive}},
    {"Launcher_Speer.yxf", {Launcher, 0xFF56604E}},
    {"Battery_Pillbox.yxf", {Battery, 0xFF8A8A80}},
    {"Train_Cargo.yxf", {Train, 0xFF3A4A5A}},
    {"Transport_Condor.yxf", {TransportPlane, 0xFF7A8088}},
    {"Heli_Hornisse.yxf", {Helicopter, 0xFF4E5A48}},
    {"Sub_Ronstadt.yxf", {Submarine, 0xFF2E3238}},
    {"Object_Container.yxf", {Container, 0xFFA05A30}},
    {"Object_Missile.yxf", {DummyMissile, kSeifertOlive}},
    {"Object_FuelTank.yxf", {FuelTank, 0xFFB8B8B0}},
    {"Object_Antenna.yxf", {Antenna, 0xFF909090}},
};

// Rest pose until the destruction range, then the hull sinks by half a metre and rolls.
void AddWreckAnimation(CModelCache& image, size_t hull) {
    // The hull's frame must already be filled in, since its name and rest position are read from
    // the image. The keys hold whole positions, not offsets, so they start from that rest position
    // to keep the hull from jumping.
    CModelCache::AnimationSet set;
    std::snprintf(set.name, sizeof set.name, "%s", image.frames[hull].name);
    const CMatrix& rest = image.frames[hull].matrix;
    const float x = rest.Get(4, 1), y = rest.Get(4, 2), z = rest.Get(4, 3);
    const float roll = 0.15f;
    const uint32_t start = uint32_t(kWreckStart), end = uint32_t(kWreckEnd);
    // Equal neighbouring keys hold the hull still before the start and after the end. A tank's
    // hull goes from y = 0.45 to -0.05 between them.
    set.positionKeys = {{0, x, y, z}, {start, x, y, z}, {end, x, y - 0.5f, z}, {vehicle_model::kAnimationLength, x, y - 0.5f, z}};
    // Quaternions as x, y, z, w, where 0, 0, 0, 1 means no turn. A roll about z uses half the
    // angle: 0.15 radians gives about 0.075 and 0.997.
    set.rotationKeys = {{0, 0, 0, 0, 1},
                        {start, 0, 0, 0, 1},
                        {end, 0, 0, std::sin(roll / 2), std::cos(roll / 2)},
                        {vehicle_model::kAnimationLength, 0, 0, std::sin(roll / 2), std::cos(roll / 2)}};
    // The index is taken before the set is appended, when the list's size is still the place the
    // set will occupy.
    image.frames[hull].animation = int32_t(image.animations.size());
    image.frames[hull].channel = kHullChannel;
    image.animations.push_back(std::move(set));
}

// ---- Textures: grey patterns that the parts' colours tint

uint32_t Grey(int level) { return 0xFF000000u | uint32_t(level) * 0x010101u; }

Picture PanelTexture() {
    Picture p(64, 64);
    // The fixed seed gives the same picture on each run.
    uint32_t noise = 12345;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The unsigned product wraps on overflow, as this generator needs. The next line takes
            // bits from 16 up, because the low bits of such a generator repeat quickly, and gets
            // levels from 220 to 235.
            noise = noise * 1103515245u + 12345u;
            int level = 220 + int((noise >> 16) % 16);
            if (x % 32 == 0 || y % 32 == 0) level = 150;  // plate seams
            if ((x % 32 == 4 || x % 32 == 28) && (y % 8 == 4)) level = 180;  // rivets
            p.pixels[size_t(y) * 64 + x] = Grey(level);
        }
    }
    return p;
}

Picture TreadTexture() {
    Picture p(64, 64);
    for (int y = 0; y < 64; ++y) {
        // Rows repeat every 8: five light ones, with a darker pixel at columns 16 and 48, then
        // three dark ones. As 8 divides 64, the rows also continue evenly where the picture
        // repeats.
        for (int x = 0; x < 64; ++x) p.pixels[size_t(y) * 64 + x] = Grey(y % 8 < 5 ? (x % 32 == 16 ? 120 : 200) : 90);
    }
    return p;
}

Picture TyreTexture() {
    Picture p(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The middle of pixels 0 to 63 is 31.5. Within 12 of it lies a light disc and up to 16
            // a darker ring, then diagonal stripes; the corner pixel is about 44.5 away and gets
            // 110.
            const float r = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
            p.pixels[size_t(y) * 64 + x] = Grey(r < 12 ? 200 : r < 16 ? 120 : (x + y) % 6 < 3 ? 110 : 80);
        }
    }
    return p;
}

}  // namespace
}  // namespace vehicle_shapes

// Returns false and leaves the image untouched for a name not in kLooks. The match is exact, upper
// and lower case included.
bool FillVehicleModel(const std::string& file, CModelCache& image) {
    using namespace vehicle_shapes;
    const auto look = kLooks.find(file);
    if (look == kLooks.end()) return false;
    const Shape shape = look->second.build(look->second.colour);
    FillModelParts(image, shape.parts);
    // Runs after FillModelParts because it reads the finished frame. FrameIndex gives -1 for a
    // missing name, which would become a huge index here, so a builder that sets wrecks must also
    // name a part "Hull".
    if (shape.wrecks) AddWreckAnimation(image, size_t(FrameIndex(image, "Hull")));
    return true;
}

// Returns the first frame with exactly this name, or -1 if there is none, so callers must rule out
// -1 before indexing.
int32_t FrameIndex(const CModelCache& image, const std::string& name) {
    for (size_t i = 0; i < image.frames.size(); ++i) {
        if (name == image.frames[i].name) return int32_t(i);
    }
    return -1;
}

// Pairs of file name and encoded TGA bytes, one for each texture the parts can name. A new texture
// constant needs an entry here as well.
std::vector<std::pair<std::string, std::string>> VehicleTextures() {
    using namespace vehicle_shapes;
    return {{kPanel, EncodeTga32(PanelTexture())},
            {kTread, EncodeTga32(TreadTexture())},
            {kTyre, EncodeTga32(TyreTexture())}};
}

#pragma once
// The sample models of every unit of the unit list that is not a power loader: each kind is
// built from textured boxes and cylinders at the metre scale (one unit is a metre), facing +z,
// standing on y = 0 (a submarine floats with its hull below it).
//
// Frame names that the frame-information files point at (absent where a kind has none):
//   Hull       the body, child of Root; on animation channel 1 it settles and tilts over the
//              destruction range (ticks 400-460 of the model's 600-tick animation)
//   Turret     turned about its y axis by the unit (tank, carriers, anti-aircraft guns,
//              launcher, battery, the helicopter's chin turret, which is also its aim frame)
//   Gun        child of Turret, tilted about its x axis by the tracked vehicles
//   TrackL/R   the track solids with frame ids 426 and 427, whose texture scrolls
//   Wheel0-7   the wheels of wheeled vehicles
//   MainRotor  turned about y; TailRotor turned about x (helicopter)
//   GearL/R    the helicopter's skids, hidden once it flies
//   Mount06-10 where the body weapons B1 to B5 sit (at the muzzle end of their barrels)
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CModelCache;

namespace vehicle_model {

// Length of the animation set and the ranges the frame-information files give.
constexpr uint32_t kAnimationLength = 600;
constexpr int32_t kReverseStart = 200;
constexpr int32_t kWreckStart = 400;
constexpr int32_t kWreckEnd = 460;

}  // namespace vehicle_model

// Fills the image with the model of the unit-list file name; false (image untouched) for a
// name that has no sample model.
bool FillVehicleModel(const std::string& file, CModelCache& image);
// The position of the named frame in the image's frame list; -1 when there is none.
int32_t FrameIndex(const CModelCache& image, const std::string& name);
// The texture files the vehicle models name (file name, Targa bytes), written beside them.
std::vector<std::pair<std::string, std::string>> VehicleTextures();

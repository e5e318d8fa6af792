#pragma once
// Sample models of the Data tree, written as engine model files.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "apps/mkdata/BuildStep.h"

class CModelCache;

// A named frame without a mesh, placed at an offset from the box frame.
struct SampleFrame {
    std::string name;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int32_t id = 0;  // the frame id stored in the file
};

// The solid a part carries: a box, or a twelve-sided cylinder along one axis that fills the
// box's extent across it.
enum class Solid : uint8_t { kBox, kCylinderX, kCylinderY, kCylinderZ };

// One frame of a model: a solid (none when a size is zero) standing on the frame's y = 0,
// centred on its x and z axes, with its collision faces.
struct ModelPart {
    std::string name;
    int32_t parent = -1;  // position in the part list
    float offset[3] = {};
    int32_t id = 0;
    float size[3] = {};
    uint32_t colour = 0xFF808080;
    Solid solid = Solid::kBox;
    std::string texture{};  // a texture file beside the model, times the colour; empty for none
};

// A part at (x, y, z) from its parent carrying a w x h x d box (none when a size is zero).
ModelPart BoxPart(const char* name, int32_t parent, float x, float y, float z, float w = 0, float h = 0, float d = 0,
                  uint32_t colour = 0xFF808080, int32_t id = 0);
// Fills an engine model file image with the parts, in list order.
void FillModelParts(CModelCache& image, const std::vector<ModelPart>& parts);
// The model file names a list text gives after "ファイル名" keys ("ファイル名 : ",
// "ファイル名（左） : " and "ファイル名（右） : "), each once, "なし" left out.
bool ListedModels(const std::filesystem::path& text, std::set<std::string>& names);
// The frame-information file of a model: its name with the extension "PRM".
std::string FrameInfoName(const std::string& model);
// Writes a model file image (folders are made); false when it cannot be written.
bool WriteModelImage(const std::filesystem::path& file, const CModelCache& image);
// Writes a file of the sample tree (folders are made); false, with a message, when it cannot.
bool WriteSampleFile(const std::filesystem::path& file, const std::string& bytes);

// A box standing on y = 0, centred on the x and z axes, with its collision faces.
struct BoxModelDesc {
    std::string name;          // the name of the frame that carries the box
    float width = 1.0f;        // along x
    float height = 1.0f;       // along y
    float depth = 1.0f;        // along z
    uint32_t colour = 0xFF808080;  // diffuse colour, 0xAARRGGBB
    std::vector<SampleFrame> frames;  // children of the box frame
};

// Fills an engine model file image with the box model (root frame "Root", the box frame
// below it, the named frames below the box frame).
void FillBoxModel(CModelCache& image, const BoxModelDesc& desc);
// Writes the box model to a file (folders are made); false when it cannot be written.
bool WriteBoxModel(const std::filesystem::path& file, const BoxModelDesc& desc);

// The models the lists name, each in its list's folder (the units' models: LoaderSteps.h and
// VehicleSteps.h):
//   Data/Bullet    projectiles: Root, Body (box), the flame "Frame3_000bMFlare_Layer1" (box);
//   Data/Cartridge cases: Root and one small box.
// (The effect models and the model projectiles' own shapes: EffectSteps.h.)
std::vector<BuildStep> ModelBuildSteps();

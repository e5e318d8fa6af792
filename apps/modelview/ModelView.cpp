// modelview FILE --shot OUT.bmp [--time T]: loads an engine model file with shadows, plays its
// animation for a while (or holds every channel at time T), draws it lit with its stencil
// shadow on a hidden window and writes the screenshot. FILE and OUT are the user's own paths,
// absolute or relative to the current folder; the program folder is the root folder, so that
// the game's paths reach them (the model's textures are looked for beside it).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "apps/common/ReportOutput.h"
#include "apps/common/ToolInputs.h"
#include "apps/common/ToolOptions.h"
#include "engine/core/MathTable.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/MeshData.h"
#include "engine/render/Model.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/HiddenRenderContext.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"

namespace {

constexpr int kAnimationUpdates = 30;
constexpr uint32_t kChannels = 12;  // as many as any unit kind drives

constexpr const char* kUsage = "usage: modelview FILE --shot OUT.bmp [--time T]\n";

// The problem, then the usage, on standard error.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "modelview: %s\n", platform::PrintableText(problem).c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// The model kinds the model manager reads by their file name's extension.
bool IsModelFileName(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".yxf" || extension == ".x";
}

// The game path of a file for a model name, or nothing (said on standard error).
std::optional<std::string> ModelPathOf(const char* file) {
    std::optional<std::string> path = GamePathFromRoot("modelview", file);
    if (path && path->size() >= sizeof(ModelDesc{}.name)) {
        std::fprintf(stderr, "modelview: the path %s is too long (at most %zu bytes from the root folder)\n", ShownName(file).c_str(),
                     sizeof(ModelDesc{}.name) - 1);
        return std::nullopt;
    }
    return path;
}

void SetUpScene(CY3DVisualContext& context, const CModel& model) {
    const CVector3* low = model.GetBoxMin();
    const CVector3* high = model.GetBoxMax();
    CVector3 centre((low->x + high->x) / 2, (low->y + high->y) / 2, (low->z + high->z) / 2);
    float size = std::max({high->x - low->x, high->y - low->y, high->z - low->z, 1.0f});
    CCamera* camera = context.GetCameraMgr()->CreateCamera();
    camera->SetPerspective(60, size * 0.05f, size * 20.0f, 0);
    // From ahead and to the side: models face +z.
    CVector3 eye(centre.x + size * 0.9f, centre.y + size * 0.7f, centre.z + size * 1.6f);
    camera->LookAt(&eye, &centre, nullptr);
    camera->Update();
    context.GetCameraMgr()->SetCamera(camera);
    camera->Release();
    LightMgr* lights = context.GetLightMgr();
    CLight* light = lights->CreateLight(3);
    CVector3 direction(-0.4f, -1.0f, -0.5f);
    light->SetDirection(&direction);
    const float sun[4] = {1.0f, 0.95f, 0.85f, 1.0f};
    light->SetDiffuse(sun);
    light->SetEnable(1);
    lights->SetAmbient(0xFF404850);
}

// A grey floor that takes the model's shadow: a square facing up, three times the model's size,
// on the ground (y = 0) or under the model.
CModel* MakeFloor(CY3DVisualContext& context, const CModel& model) {
    const CVector3* low = model.GetBoxMin();
    const CVector3* high = model.GetBoxMax();
    const float half = 1.5f * std::max({high->x - low->x, high->y - low->y, high->z - low->z, 1.0f});
    // The ground of the model's space, or below the model when it reaches lower.
    const float cx = (low->x + high->x) / 2, cz = (low->z + high->z) / 2, y = std::min(low->y, 0.0f) - 0.01f * half;
    CModelCache image;
    image.frames.resize(1);
    image.frames[0].mesh = 0;
    image.frames[0].matrix.Identity();
    CModelCache::Level& level = image.groups.emplace_back().levels.emplace_back();
    level.kinds = 1;
    level.vertexSize = CModelCache::kVertexSize;
    level.vertexCount = 4;
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& c : corners) {
        MeshVertex v = {{cx + c[0] * half, y, cz + c[1] * half}, {0, 1, 0}, 0xFFFFFFFF, {0, 0}, {0, 0}};
        const auto* bytes = reinterpret_cast<const uint8_t*>(&v);
        level.vertices.insert(level.vertices.end(), bytes, bytes + sizeof v);
    }
    level.indices = {0, 1, 2, 2, 1, 3};
    CModelCache::Material& material = level.materials.emplace_back();
    for (auto& texture : material.textures) std::strcpy(texture, "NONE");
    material.material.Diffuse = material.material.Ambient = {0.5f, 0.5f, 0.5f, 1.0f};
    material.primitiveCount = 2;
    level.center[0] = cx, level.center[1] = y, level.center[2] = cz;
    level.radius = half * 1.5f;
    level.boxMin[0] = cx - half, level.boxMin[1] = y, level.boxMin[2] = cz - half;
    level.boxMax[0] = cx + half, level.boxMax[1] = y, level.boxMax[2] = cz + half;
    image.SetValid(true);
    auto* floor = new CModel(&context);
    if (!floor->BuildFromCache(image, false)) {
        floor->Release();
        return nullptr;
    }
    floor->CalcBoundingBox();
    floor->UpdateMatrix();
    return floor;
}

// Plays the model's animation (or holds it at the time when one is given), draws it lit on the
// floor with its shadow and writes the shot; otherwise why is the reason.
bool DrawAndShoot(CY3DVisualContext& context, CModel& model, CModel& floor, const char* shot, float time,
                  std::string& why) {
    model.UpdateMatrix();
    model.PlayAnimation(-1, 0, -1, 1, true);
    if (time >= 0) {
        model.SetAnimationTime(-1, time);
        model.UpdateMatrix();
    } else {
        for (int i = 0; i < kAnimationUpdates; ++i) model.UpdateAnimation();
    }
    context.BeginRender();
    context.SetClearColor(0xFF607080);
    context.SetClearZ(1.0f);
    context.ClearScreen();
    context.ClearZBuffer();
    context.SetRenderState(gfx::D3DRS_ZENABLE, 1);
    floor.Draw(true);
    model.Draw(true);
    context.DrawShadowVolumes();
    context.DrawShadow();
    context.EndRender();
    context.CreateCaptureSurface();
    const bool written = context.SaveScreenShotAs(shot, &why);
    context.Present();
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("modelview");
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage, {{"--shot", true}, {"--time", true}}))
        return *end;
    if (argc < 2) return Usage("no model FILE given");
    if (argc > 2 && argv[2][0] != '-') return Usage(std::string("unexpected argument ") + argv[2]);
    if (argc < 4 || std::strcmp(argv[2], "--shot") != 0) return Usage("no --shot OUT.bmp given after the FILE");
    float time = -1.0f;
    if (argc > 4) {
        if (argc != 6 || std::strcmp(argv[4], "--time") != 0) return Usage(std::string("unexpected argument ") + argv[4]);
        char* end = nullptr;
        time = std::strtof(argv[5], &end);
        if (end == argv[5] || *end != 0 || !(time >= 0) || !std::isfinite(time))
            return Usage(std::string("not a time (seconds, 0 or more): ") + argv[5]);
    }
    // Far above any model of the game (the sample's largest is 268 KB): a larger file is refused
    // by its size before the model loader reads any of it.
    constexpr size_t kMaxModelBytes = size_t(256) << 20;
    if (!ToolFileWithin("modelview", argv[1], "a model file", kMaxModelBytes)) return 1;
    if (!IsModelFileName(argv[1])) {
        std::fprintf(stderr, "modelview: %s is not a model file (.yxf or .x)\n", ShownName(argv[1]).c_str());
        return 1;
    }
    if (!ToolFileWritable("modelview", argv[3])) return 1;
    InitMathTables();
    platform::SetProgramFolder("/");
    const std::optional<std::string> modelPath = ModelPathOf(argv[1]);
    if (!modelPath) return 2;
    const std::string& modelName = *modelPath;
    // The picture is drawn on a hidden window, at a desktop as without a display (where probing
    // the drivers of a desktop would only print their complaints).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HiddenRenderContext render(800, 600);
    VisualContextDesc desc = GameVisualContextDesc();
    desc.fullScreen = 0;
    if (int failed = HiddenRenderContext::ExitStatus(render.Initialize(desc), "modelview")) return failed;
    CY3DVisualContext& context = render.Context();
    ModelDesc request;
    std::memcpy(request.name, modelName.c_str(), modelName.size() + 1);
    request.shadow = true;
    request.animationChannels = kChannels;
    CModel* model = context.GetModelMgr()->CreateModel(request);
    if (!model || model->GetMeshCount() == 0) {
        std::fprintf(stderr, "modelview: %s could not be loaded%s\n", ShownName(argv[1]).c_str(),
                     model ? ": it holds no mesh" : "");
        if (model) model->Release();
        return 1;
    }
    SetUpScene(context, *model);
    context.SetShadowEnable(true);
    CModel* floor = MakeFloor(context, *model);
    std::string why = "the model could not be drawn";
    const bool written = floor && DrawAndShoot(context, *model, *floor, argv[3], time, why);
    const float animationTime = model->GetAnimationTime(0);
    if (floor) floor->Release();
    model->Release();
    if (!written) {
        std::fprintf(stderr, "modelview: cannot write %s: %s\n", ShownName(argv[3]).c_str(), ShownName(why).c_str());
        return 1;
    }
    std::printf("%s: animation time %.1f\n", ShownName(argv[3]).c_str(), animationTime);
    return 0;
}

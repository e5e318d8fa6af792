// renderdemo [--scene quads|sprites|meshes|widgets|world] --shot FILE.bmp: draws one frame
// through the render context on a hidden window and writes the screenshot. Scenes: quads
// (clear, 2D quads, a fade; the default), sprites (textured sprites and a Japanese text label),
// meshes (lit, textured meshes in fog), widgets (a menu screen with each menu widget) and world
// (terrain under a sky box with a model on it).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "apps/common/ReportOutput.h"
#include "MeshScene.h"
#include "SpriteScene.h"
#include "WidgetScene.h"
#include "WorldScene.h"
#include "apps/common/ToolInputs.h"
#include "apps/common/ToolOptions.h"
#include "engine/render/HiddenRenderContext.h"
#include "engine/render/SpriteEntry.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/window/DisplayCheck.h"

using namespace gfx;

namespace {

void DrawQuad(CY3DVisualContext& context, float left, float top, float right, float bottom, const uint32_t colors[4]) {
    // Corners on pixel edges, as the sprites place them.
    const float bias = -0.5f;
    SpriteVertex quad[4] = {{left + bias, top + bias, 0, 1, colors[0], 0, 0},
                            {right + bias, top + bias, 0, 1, colors[1], 1, 0},
                            {right + bias, bottom + bias, 0, 1, colors[2], 1, 1},
                            {left + bias, bottom + bias, 0, 1, colors[3], 0, 1}};
    context.GetDevice()->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SpriteVertex));
    context.AddTriangleCount(2);
}

void DrawFrame(CY3DVisualContext& context) {
    context.SetClearColor(0xFF203040);
    context.ClearScreen();
    context.Begin2D(1);
    const uint32_t gradient[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    DrawQuad(context, 200, 150, 600, 450, gradient);
    const uint32_t glass[4] = {0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF};
    DrawQuad(context, 100, 100, 300, 250, glass);
    context.End2D();
    context.DrawFade(0, 0, 0, 64);
}

constexpr const char* kUsage =
    "usage: renderdemo [--scene quads|sprites|meshes|widgets|world] --shot FILE.bmp\n"
    "  draws one frame through the render context and saves it: quads (2D quads and a fade; the\n"
    "  default), sprites (sprites and text), meshes (lit, fogged meshes), widgets (a screen of menu\n"
    "  widgets) or world (terrain under a sky box with a model on it)\n";

// The usage on standard error, after the problem when there is one.
int Usage(const char* problem = nullptr, const char* what = "") {
    if (problem != nullptr) std::fprintf(stderr, "renderdemo: %s%s\n", problem, platform::PrintableText(what).c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("renderdemo");
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage, {{"--scene", true}, {"--shot", true}}))
        return *end;
    const char* scene = "quads";
    const char* shot = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--scene") == 0)
            scene = argv[i + 1];
        else if (std::strcmp(argv[i], "--shot") == 0)
            shot = argv[i + 1];
        else
            return Usage("unexpected argument ", argv[i]);
    }
    bool sprites = std::strcmp(scene, "sprites") == 0;
    bool meshes = std::strcmp(scene, "meshes") == 0;
    bool widgets = std::strcmp(scene, "widgets") == 0;
    bool world = std::strcmp(scene, "world") == 0;
    if (!sprites && !meshes && !widgets && !world && std::strcmp(scene, "quads") != 0)
        return Usage("unknown scene ", scene);
    if (argc % 2 == 0) {
        const char* last = argv[argc - 1];
        const bool option = std::strcmp(last, "--scene") == 0 || std::strcmp(last, "--shot") == 0;
        return option ? Usage(last, " needs a value") : Usage("unexpected argument ", last);
    }
    if (!shot) return Usage("no --shot FILE.bmp given");
    if (!ToolFileWritable("renderdemo", shot)) return 1;
    // The files a scene makes of its own (the world scene's scenery) go to the shot's folder: it is
    // the program folder.
    std::error_code ec;
    const std::filesystem::path shotPath = std::filesystem::absolute(shot, ec);
    platform::SetProgramFolder(shotPath.parent_path());
    // Without a screen it ends with the skip code, unless SDL_VIDEODRIVER asks for one that
    // draws nowhere.
    platform::RequireVisibleScreen();
    HiddenRenderContext render(800, 600);
    if (int failed = HiddenRenderContext::ExitStatus(render.Initialize(GameVisualContextDesc()), "renderdemo"))
        return failed;
    CY3DVisualContext& context = render.Context();
    bool written = false;
    std::string why = "the scene could not be drawn";
    {
        std::unique_ptr<SpriteScene> spriteScene;
        if (sprites) {
            spriteScene = std::make_unique<SpriteScene>(context);
            if (!spriteScene->IsReady()) {
                std::fprintf(stderr, "renderdemo: the sprite scene could not be made\n");
                return 1;
            }
        }
        std::unique_ptr<MeshScene> meshScene;
        if (meshes) {
            meshScene = std::make_unique<MeshScene>(context);
            if (!meshScene->IsReady()) {
                std::fprintf(stderr, "renderdemo: the mesh scene could not be made\n");
                return 1;
            }
        }
        std::unique_ptr<WidgetScene> widgetScene;
        if (widgets) {
            widgetScene = std::make_unique<WidgetScene>(context);
            if (!widgetScene->IsReady()) {
                std::fprintf(stderr, "renderdemo: the widget scene could not be made\n");
                return 1;
            }
        }
        std::unique_ptr<WorldScene> worldScene;
        if (world) {
            worldScene = std::make_unique<WorldScene>(context);
            if (!worldScene->IsReady()) {
                std::fprintf(stderr, "renderdemo: the world scene could not be made\n");
                return 1;
            }
        }
        context.BeginRender();
        if (spriteScene)
            spriteScene->Draw();
        else if (meshScene)
            meshScene->Draw();
        else if (widgetScene)
            widgetScene->Draw();
        else if (worldScene)
            worldScene->Draw();
        else
            DrawFrame(context);
        context.EndRender();
        context.CreateCaptureSurface();
        // Full screen shoots the presented frame, a window its back buffer.
        if (context.IsFullScreen()) {
            context.Present();
            written = context.SaveScreenShotAs(shotPath, &why);
        } else {
            written = context.SaveScreenShotAs(shotPath, &why);
            context.Present();
        }
    }
    if (!written) {
        std::fprintf(stderr, "renderdemo: cannot write %s: %s\n", ShownName(shot).c_str(), ShownName(why).c_str());
        return 1;
    }
    std::printf("%s\n", ShownName(shot).c_str());
    return 0;
}

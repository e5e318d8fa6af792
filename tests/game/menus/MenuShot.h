#pragma once
// A picture of the menus as drawn now, kept as GM_PICTURE_DIR/shots/NAME: the front end draws,
// the frame is presented and captured into the program folder, then copied.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Y3DVisualContext.h"
#include "game/menus/MenuFrontEnd.h"

inline void SaveMenuShot(CMenuFrontEnd& menus, CY3DVisualContext& context, const std::filesystem::path& programFolder,
                         const char* name) {
    menus.Draw();
    context.Present();
    ASSERT_TRUE(context.CreateCaptureSurface());
    ASSERT_TRUE(context.SaveScreenShot("shot.bmp"));
    const std::filesystem::path shots = std::filesystem::path(GM_PICTURE_DIR) / "shots";
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    std::filesystem::copy_file(programFolder / "shot.bmp", shots / name, std::filesystem::copy_options::overwrite_existing,
                               ec);
    EXPECT_GT(std::filesystem::file_size(shots / name, ec), 800u * 600u * 3u) << name;
}

#pragma once
// A sprite batch over a blank texture for the widgets' cells and labels, and mouse blocks
// read by the input context from SDL events pushed to a test window, a frame at a time.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/core/DirectInput.h"
#include "game/shell/TextLabel.h"
#include "platform/gfx/D3D9Types.h"
#include "tests/engine/core/input/TestWindow.h"
#include "tests/engine/render/context/ContextFixture.h"

class CSprite;
class CTexture;

class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A label over the texture area (0, 256 + 32 k) of the given size, at (x, y).
    CTextLabel* MakeLabel(int32_t x, int32_t y, int32_t width, int32_t height, int32_t fontHeight = 16);

    // One frame of input: the cursor moves to (x, y), then button 0 goes down or up when
    // asked, and the input context reads the mouse.
    enum Button { kKeep, kDown, kUp };
    const MouseBlock* Frame(int32_t x, int32_t y, Button button = kKeep, int wheel = 0);
    const MouseBlock* Click(int32_t x, int32_t y);  // down and up in two frames; the up frame's block

    gfx::RECT CellRect(int32_t cell) const;
    bool CellShown(int32_t cell) const;
    std::array<int32_t, 2> CellPosition(int32_t cell) const;
    std::array<int32_t, 2> CellCenter(int32_t cell) const;
    int32_t LabelPixels(const CTextLabel& label) const;  // non-empty pixels of its bitmap

    std::unique_ptr<input_test::TestApplication> app;
    std::unique_ptr<ContextFixture> f;
    CDirectInput input;
    CTexture* texture = nullptr;
    CSprite* sprite = nullptr;
    std::vector<std::unique_ptr<CTextLabel>> labels;
    int32_t cursorX = 0, cursorY = 0;
};

std::string Sjis(const char* utf8);

// Render faults found in review, on the recording device: the context's buffer caches after
// sprite batches and direct binds, textures after device-side writes, a sprite batch given the
// texture it already holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/MathTable.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/support/TempFolder.h"

using namespace gfx;

namespace {

class RenderMendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
    }
    // The vertex buffer and stride the last draw read from.
    std::pair<VertexBuffer*, uint32_t> LastStream() const {
        return {f.record.lastState.streams[0].buffer, f.record.lastState.streams[0].stride};
    }

    ContextFixture f;
};

constexpr uint32_t kScreenStride = 20;

// A sprite batch draws from its own buffers; the fade drawn next must not take them for the
// fade quad still bound (nor must it after a bind made on the device behind the context).
TEST_F(RenderMendsTest, FadeAfterOtherBindsDrawsFromTheFadeQuad) {
    ASSERT_TRUE(f.context->DrawFade(0, 0, 0, 128));
    const auto fade = LastStream();
    ASSERT_EQ(fade.second, kScreenStride);

    CSprite* sprite = f.context->GetSpriteMgr()->CreateSprite(4, 1);
    const int32_t rect[4] = {0, 0, 16, 16};
    sprite->AddSprite(rect, 10, 10, 0, true);
    sprite->Draw(0, 65535);
    ASSERT_EQ(LastStream().first, sprite->GetVertexBuffer()) << "the batch drew from its own buffer";
    ASSERT_TRUE(f.context->DrawFade(0, 0, 0, 128));
    EXPECT_EQ(LastStream(), fade);
    sprite->Release();

    VertexBuffer* other = nullptr;
    ASSERT_EQ(f.context->GetDevice()->CreateVertexBuffer(80, 0, 0, D3DPOOL_DEFAULT, &other), D3D_OK);
    f.context->GetDevice()->SetStreamSource(0, other, 0, kScreenStride);
    ASSERT_TRUE(f.context->DrawFade(0, 0, 0, 128));
    EXPECT_EQ(LastStream(), fade);
    other->Release();
}

// A blank in the back-buffer format, black, beside a back buffer cleared to green.
class DeviceWriteTest : public RenderMendsTest {
protected:
    void SetUp() override {
        RenderMendsTest::SetUp();
        texture = new CTexture(f.context.get());
        ASSERT_TRUE(texture->CreateBlankScreenFormat("copy", 8, 8, false));
        texture->Fill(0);
        f.context->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    }
    void TearDown() override {
        if (texture) texture->Release();
    }
    uint32_t LockedPixel(int32_t x, int32_t y) {
        void* bits = nullptr;
        int32_t pitch = 0;
        EXPECT_TRUE(texture->Lock(&bits, &pitch));
        uint32_t v = 0;
        if (bits) std::memcpy(&v, static_cast<uint8_t*>(bits) + size_t(y) * pitch + size_t(x) * 4, 4);
        texture->Unlock();
        return v & 0xFFFFFF;
    }

    static constexpr uint32_t kGreen = 0xFF00FF00;
    CTexture* texture = nullptr;
};

// After a copy from the back buffer, Lock, SaveBitmap and a restore from the backup see the
// copy; a later Fill still wins.
TEST_F(DeviceWriteTest, LockAndRestoreSeeCopiesFromTheBackBuffer) {
    texture->CopyFromBackBuffer(0, 0, 0, 0, 4, 8);
    EXPECT_EQ(LockedPixel(1, 1), 0x00FF00u);
    EXPECT_EQ(LockedPixel(6, 1), 0u) << "outside the copied rectangle";

    texture->CopyFromBackBuffer(4, 0, 0, 0, 4, 8);
    texture->Restore();
    EXPECT_EQ(LockedPixel(6, 1), 0x00FF00u);
    uint32_t shown = 0;
    std::memcpy(&shown, texture->GetD3DTexture()->GetLevel(0)->GetBits() + 4 * 6, 4);
    EXPECT_EQ(shown & 0xFFFFFF, 0x00FF00u) << "the restored texture keeps the copy";

    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    texture->CopyFromBackBuffer(0, 0, 0, 0, 8, 8);
    const bool saved = texture->SaveBitmap("shot.bmp");
    platform::SetProgramFolder({});
    ASSERT_TRUE(saved);
    EXPECT_EQ(CTempFolder::Read(folder.Path() / "shot.bmp").substr(54, 3), std::string("\x00\xFF\x00", 3)) << "green";

    texture->Fill(0x00FF0000);
    EXPECT_EQ(LockedPixel(3, 3), 0xFF0000u);
    std::memcpy(&shown, texture->GetD3DTexture()->GetLevel(0)->GetBits(), 4);
    EXPECT_EQ(shown & 0xFFFFFF, 0xFF0000u);
}

class CountedTexture : public CTexture {
public:
    CountedTexture(CY3DVisualContext* context, int* deleted) : CTexture(context), m_deleted(deleted) {}

protected:
    ~CountedTexture() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// The batch holds the last reference of its texture and is given the same texture again.
TEST_F(RenderMendsTest, SpriteKeepsTheTextureItIsGivenAgain) {
    int deleted = 0;
    auto* texture = new CountedTexture(f.context.get(), &deleted);
    ASSERT_TRUE(texture->CreateBlankARGB("sprite", 8, 8, true));
    CSprite* sprite = f.context->GetSpriteMgr()->CreateSprite(1, 1);
    sprite->SetTexture(texture);
    texture->Release();
    ASSERT_EQ(texture->GetRefCount(), 1);

    sprite->SetTexture(texture);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(sprite->GetTexture(), texture);
    EXPECT_EQ(texture->GetRefCount(), 1);
    sprite->Release();
    EXPECT_EQ(deleted, 1);
}

}  // namespace

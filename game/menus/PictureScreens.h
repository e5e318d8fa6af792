#pragma once
// The two one-picture screens: the chapter card (screen 9), chosen by the campaign's
// progress, and the still picture (screen 10) that follows a won battle's result. Each fades
// its picture in, waits for a click anywhere and fades it out.
#include <cstdint>
#include <string>

#include "game/menus/MenuScreen.h"

class CSprite;

class CPictureScreen : public CMenuScreen {
public:
    static constexpr int32_t kFadeFrames = 20;

    ~CPictureScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    const std::string& GetImage() const { return m_image; }
    CSprite* GetSprites() const { return m_sprites; }
    int32_t GetPicture() const { return m_picture; }

protected:
    // The picture and its source rectangle, and the screen after a click.
    CPictureScreen(CMenuFrontEnd* owner, std::string image, const int32_t (&rect)[4], int32_t next);
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    std::string m_image;
    int32_t m_rect[4];
    int32_t m_next;
    CSprite* m_sprites = nullptr;
    int32_t m_picture = -1;
    CSoundEffect* m_decideSound = nullptr;
};

class CChapterCardScreen : public CPictureScreen {
public:
    explicit CChapterCardScreen(CMenuFrontEnd* owner);
    // "mc09.bmp" for progress 0, "mc00.bmp" to "mc08.bmp" for 1 to 9, "mc00.bmp" otherwise.
    static std::string ImageFor(int32_t progress);
};

class CStillScreen : public CPictureScreen {
public:
    explicit CStillScreen(CMenuFrontEnd* owner);
};

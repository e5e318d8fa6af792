#pragma once
// The opening movie screen (screen 0): plays Data\Movie\Opening.mpg over the cleared frame
// until a click or 9720 frames, then hands over to the title. It has no fades.
#include <cstdint>
#include <memory>

#include "game/menus/MenuScreen.h"

class CShow;

class COpeningScreen : public CMenuScreen {
public:
    static constexpr uint32_t kMaxFrames = 9720;

    explicit COpeningScreen(CMenuFrontEnd* owner);
    ~COpeningScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override { return true; }

    uint32_t GetFrameCount() const { return m_frames; }
    CShow* GetMovie() const { return m_movie.get(); }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    void Stop();

    std::unique_ptr<CShow> m_movie;
    uint32_t m_frames = 0;
};

#pragma once
// Plays a movie file over the game window (the opening movie). The pictures are decoded as
// time passes and drawn over every frame by the render context, stretched to the screen size
// at (0, 0) whatever the movie's own size; the sound plays through the sound device. There is
// no notice at the end of the movie (its last picture stays) and no position query: the user
// decides when to stop, and the picture goes with the object.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/render/ScreenOverlay.h"
#include "platform/window/WindowMessages.h"

class CMovieDecoder;
class CTexture;
class CY3DVisualContext;
class SoundMgr;
struct AudioStream;
struct MovieFrame;

class CShow : public CScreenOverlay {
public:
    // The sound manager is optional: without one (or without a running device) the movie is
    // silent.
    explicit CShow(CY3DVisualContext* context, SoundMgr* sound = nullptr);
    ~CShow() override;
    CShow(const CShow&) = delete;
    CShow& operator=(const CShow&) = delete;

    bool Create();
    // Starts the movie of a game path over the owner window; false (and nothing shown) when the
    // file is missing or is no movie that can be decoded.
    bool Play(const char* path, HWND owner);
    // Halts the movie (its picture stays until the object goes); false before a Play succeeded.
    bool Stop();

    // Shows the picture due at the current time over the frame (called by Present).
    void DrawOverlay() override;

    bool IsPlaying() const { return m_running; }
    // Pictures decoded so far (the one on screen is the last of them).
    int32_t GetFrameNumber() const { return m_frameNumber; }
    bool HasSound() const { return m_stream != nullptr; }

private:
    bool OpenMovie(const char* path);
    bool CreatePicture();
    void StartSound();
    void StopSound();
    void Advance();
    void UploadPicture();

    CY3DVisualContext* m_context;
    SoundMgr* m_soundMgr;
    bool m_created = false;
    bool m_playing = false;  // Play succeeded (the "media control" exists)
    bool m_running = false;  // the movie advances
    std::filesystem::path m_file;  // the movie's file: the pictures and the sound read it as they play
    std::unique_ptr<CMovieDecoder> m_decoder;
    std::unique_ptr<MovieFrame> m_frame;  // the picture on screen
    std::unique_ptr<MovieFrame> m_next;   // the next picture, decoded ahead
    bool m_hasNext = false;
    bool m_pictureDirty = false;
    CTexture* m_texture = nullptr;
    AudioStream* m_stream = nullptr;
    uint32_t m_startMs = 0;
    uint32_t m_stopMs = 0;
    int32_t m_frameNumber = 0;
};

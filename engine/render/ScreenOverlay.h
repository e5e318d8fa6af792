#pragma once
// A picture the render context lays over every frame just before showing it (the movie
// window over the game window). It draws through the context's device and state caches.
class CScreenOverlay {
public:
    virtual ~CScreenOverlay() = default;
    virtual void DrawOverlay() = 0;
};

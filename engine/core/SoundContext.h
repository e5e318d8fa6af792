#pragma once
// The sound device interface of the game's contexts.

class CSoundContext {
public:
    // True when this is a working sound context.
    virtual bool IsSoundContext() const = 0;
    virtual ~CSoundContext() = default;
};

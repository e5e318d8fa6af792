#pragma once
// Abstract base of the render context, through which the application registry stores it.
class CVisualContext {
public:
    // Nothing asks it; the render context answers true.
    virtual bool IsVisualContext() const = 0;
    virtual ~CVisualContext() = default;
};

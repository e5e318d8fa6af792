#pragma once
// The console's compass tape at the top centre: a 178-pixel window on a heading tape that
// holds a full turn as two strips of half a turn each (178 pixels per pi radians). Each
// frame the two strips are cut and placed so that together they fill the window at the
// player unit's heading.
#include <cstdint>

#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"

class CVector3;
class ConsoleSystem;

class CCompassTape : public CConsolePanel {
public:
    // One strip's columns in the tape image and its screen x (design position).
    struct Strip {
        int32_t left, right, x;
        bool operator==(const Strip&) const = default;
    };
    struct Strips {
        Strip a, b;
    };

    explicit CCompassTape(ConsoleSystem* console = nullptr) : CConsolePanel(console) {}
    ~CCompassTape() override { Release(); }

    bool Init(int32_t layout) override;
    void Release() override;
    bool Reset() override { return true; }
    bool Update() override;
    bool Draw() override;

    // The heading in [0, 2 pi) of a forward vector, growing from +z towards +x; a vector
    // pointing straight up or down counts as facing +z.
    static float Heading(const CVector3& front);
    // The strips at a heading, without the layout offset.
    static Strips StripsAt(float heading);

    const ConsoleBatch& GetBatch() const { return m_batch; }
    int32_t GetStripA() const { return m_stripA; }
    int32_t GetStripB() const { return m_stripB; }

private:
    void Place(int32_t sprite, const Strip& strip, int32_t top, int32_t bottom);

    int32_t m_offsetX = 0, m_offsetY = 0;
    ConsoleBatch m_batch;
    int32_t m_scale = -1, m_stripA = -1, m_stripB = -1;
};

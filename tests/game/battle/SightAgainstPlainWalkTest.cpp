// Line of sight, with and without a kept path, against a plain walk over every cell of the
// line: many lines between cells on the grid over hilly, spiky and tall ground, with ends that
// creep, jump and move inside their cells, and cells that change under kept paths.
#include "BattleMapFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Both passes, one cell at a time.
bool PlainSight(const CBattleMap& map, float x1, float y1, float z1, float x2, float y2, float z2) {
    // Cells are 4 units wide, so x = 10.5 lies in column 2. Only the end cells enter the walk,
    // never the place inside them. The two ends must lie in different cells, or n is 0 and the
    // divisions below fail.
    const int32_t c1 = int32_t(x1 / 4.0), r1 = int32_t(z1 / 4.0), c2 = int32_t(x2 / 4.0), r2 = int32_t(z2 / 4.0);
    const int32_t dc = c2 - c1, dr = r2 - r1;
    const bool alongColumns = dc * dc >= dr * dr;
    const int32_t n = alongColumns ? dc : dr;
    // The walk takes one cell per step along the longer axis, and s is the drift across it. With
    // dc = 4 and dr = -2, s is -0.5 and the row offsets are 0, 0, -1, -1, -2, because the cast
    // cuts toward zero.
    const float s = alongColumns ? float(dr) / float(dc) : float(dc) / float(dr);
    const float h = (y2 - y1) / float(n);
    const int32_t step = n < 0 ? -1 : 1;
    // The second pass starts from the far end, and cutting toward zero can lead it through other
    // cells. In the example above, column c1 + 1 is tested at row r1 on the first pass and at r1 -
    // 1 on the second.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0;; i += step) {
            const int32_t along = alongColumns ? i : int32_t(float(i) * s);
            const int32_t across = alongColumns ? int32_t(float(i) * s) : i;
            const int32_t col = pass == 0 ? c1 + along : c2 - along;
            const int32_t row = pass == 0 ? r1 + across : r2 - across;
            const float y = pass == 0 ? y1 + float(i) * h : y2 - float(i) * h;
            // Adding a half and cutting gives 3 for 2.5, but -1 for -2.4, since the cast cuts
            // toward zero. Ground at exactly the line's height does not block.
            const int32_t line = int32_t(double(y) + 0.5);
            MapCell cell{};
            EXPECT_TRUE(map.GetCellAt(col, row, &cell));
            if (cell.Height > line) return false;
            // Leaving only after the test includes the far end's cell. The step has the sign of n,
            // so i meets it exactly.
            if (i == n) break;
        }
    }
    return true;
}

class SightAgainstPlainWalkTest : public BattleMapFixture {
protected:
    void SetUp() override {
        BattleMapFixture::SetUp();
        ASSERT_TRUE(LoadFlat());
    }
};

TEST_F(SightAgainstPlainWalkTest, EveryAnswerIsThePlainWalks) {
    struct Ground {
        const char* name;
        int32_t base, hills, spikes;  // hill amplitude; one cell in `spikes` rises by 3 hills
    } grounds[] = {
        {"low hills", 0, 12, 40},
        {"tall hills", 200, 900, 25},
        {"below zero", -60, 30, 15},
        {"flat with walls", 5, 0, 7},
    };
    std::mt19937 random(2026);
    for (const Ground& g : grounds) {
        SCOPED_TRACE(g.name);
        std::uniform_int_distribution<int32_t> spike(0, g.spikes - 1);
        for (int32_t row = 0; row < kSide; ++row) {
            for (int32_t col = 0; col < kSide; ++col) {
                const double hill = std::sin(col * 0.07) * std::cos(row * 0.05) * g.hills;
                SetHeight(col, row, g.base + int32_t(hill) + (spike(random) == 0 ? 3 * g.hills + 20 : 0));
            }
        }
        // Generated ground reaches at most base + 4 * hills + 20, so ends can lie above all of it:
        // for the low hills, 120 against 68.
        const float top = float(g.base + 5 * g.hills + 60);
        // The small margin keeps ends off the map's far edge, where the division by 4 would give
        // column or row kSide, one past the last.
        std::uniform_real_distribution<float> place(0.0f, kSide * 4.0f - 0.01f);
        std::uniform_real_distribution<float> height(float(g.base - g.hills - 10), top);
        std::uniform_real_distribution<float> creep(-0.4f, 0.4f);
        std::uniform_real_distribution<float> inCell(0.0f, 3.99f);
        int32_t asked = 0, blocked = 0;
        for (int32_t pair = 0; pair < 300; ++pair) {
            float x1 = place(random), z1 = place(random), x2 = place(random), z2 = place(random);
            if (pair % 3 == 0) {  // short lines, kept
                x2 = std::clamp(x1 + (x2 - x1) * 0.1f, 0.0f, kSide * 4.0f - 0.01f);
                z2 = std::clamp(z1 + (z2 - z1) * 0.1f, 0.0f, kSide * 4.0f - 0.01f);
            }
            // PlainSight cannot walk a line that stays in one cell.
            if (int32_t(x1 / 4) == int32_t(x2 / 4) && int32_t(z1 / 4) == int32_t(z2 / 4)) continue;
            float y1 = height(random), y2 = height(random);
            // One path serves all 30 asks of a pair, so later answers can lean on what earlier
            // asks left in it. The next pair starts with a fresh one.
            SightPath path;
            for (int32_t ask = 0; ask < 30; ++ask) {
                if (ask % 10 == 9) {  // a jump
                    y1 = height(random);
                    y2 = height(random);
                } else {
                    y1 += creep(random);
                    y2 += creep(random) * 0.5f;
                }
                if (ask % 13 == 12) {  // a cell under the line changes
                    // Dividing the sum by 8 gives the cell of the midpoint: ends at x = 8 and x =
                    // 40 give column 6. This happens at asks 12 and 25, when the path is already
                    // in use, so an answer resting on the old height would differ from the plain
                    // walk.
                    const int32_t c = int32_t((x1 + x2) / 8.0f), r = int32_t((z1 + z2) / 8.0f);
                    SetHeight(c, r, int32_t(height(random)));
                }
                // Points anywhere in the same end cells.
                const float ax = std::floor(x1 / 4.0f) * 4.0f + inCell(random);
                const float az = std::floor(z1 / 4.0f) * 4.0f + inCell(random);
                const bool plain = PlainSight(map, ax, y1, az, x2, y2, z2);
                const bool quick = map.HasLineOfSight(ax, y1, az, x2, y2, z2);
                const bool kept = map.HasLineOfSight(ax, y1, az, x2, y2, z2, &path);
                ASSERT_EQ(quick, plain) << "pair " << pair << " ask " << ask;
                ASSERT_EQ(kept, plain) << "pair " << pair << " ask " << ask << " (kept path)";
                ++asked;
                blocked += plain ? 0 : 1;
            }
        }
        // Guards against a run that proves little: more than a tenth of the answers must be
        // blocked and more than a tenth clear on each kind of ground.
        EXPECT_GT(blocked, asked / 10);
        EXPECT_LT(blocked, asked - asked / 10);
    }
}

}  // namespace

// The squad screen's display model reads the frame table at the start of the machine's frame
// file, as the battle unit does: bytes after it (however many) are ignored; a file shorter
// than the table still gives no mount frames.
#include <filesystem>
#include <string>

#include "apps/mkdata/LoaderSteps.h"
#include "engine/render/Model.h"
#include "game/data/UnitData.h"
#include "game/menus/MenuDisplayModels.h"
#include "platform/encoding/Encoding.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

using MenuFrameTableTest = FrontEndFixture;

TEST_F(MenuFrameTableTest, TheTableAtTheStartOfALongerFileGivesTheMountFrames) {
    MenuUnitMgr units(render_->context.get(), ".");
    const UnitKey key{0, 0, 0};
    const UnitRecord* record = units.GetUnitData()->GetData(&key);
    ASSERT_NE(record, nullptr);
    const std::string model = platform::Cp932ToUtf8(record->FileName);
    const std::filesystem::path table =
        temp_.Path() / "Data" / "Unit" / (model.substr(0, model.find_last_of('.') + 1) + "PRM");
    const std::string good = CTempFolder::Read(table);
    ASSERT_EQ(good.size(), menu_models::kFrameTableBytes);
    const struct {
        const char* what;
        std::string bytes;
        bool mounts;
    } cases[] = {
        {"the table alone", good, true},
        {"one byte past four tables", good + std::string(3 * good.size() + 1, '\x7F'), true},
        {"a megabyte after it", good + std::string(1 << 20, '\x01'), true},
        {"one byte short", good.substr(0, good.size() - 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_.Write(std::filesystem::relative(table, temp_.Path()).string(), c.bytes);
        CMenuUnit* unit = units.CreateUnit(key);
        ASSERT_NE(unit, nullptr);
        for (int32_t slot = 0; slot < menu_models::kSlots; ++slot) {
            CFrame* expected = c.mounts ? unit->GetModel()->GetFrame(loader_model::kFirstMountFrame + slot) : nullptr;
            EXPECT_EQ(unit->GetMountFrame(slot), expected) << slot;
        }
        units.ReleaseUnit(unit);
    }
}

}  // namespace

// The options screen on the sample Data: the bytes of Config.dat after each kind of change,
// the default settings of each tab, key bindings by key-down and by mouse release, music
// switched at once, leaving during a tab fade, the network form, a damaged settings file,
// and a picture of each tab.
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/DirectInput.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/menus/KeyNames.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/OptionsScreen.h"
#include "game/shell/Bgm.h"
#include "game/shell/Config.h"
#include "platform/encoding/Encoding.h"
#include "platform/input/KeyCodes.h"
#include "tests/game/menus/MenuShot.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

using namespace platform;

// Drives the real options menu by feeding it made-up keyboard and mouse blocks one frame at a
// time. The fixture's helpers build on each other: Open creates the menus and waits out the fade,
// Click and Frames pass through Frame, and OpenTab and Back add the waiting that a fade needs.
// Tests read the live settings block while the screen is open and Config.dat after leaving it,
// mostly comparing encoded bytes with a block built from the defaults. Positions are screen
// pixels, so a change of layout has to be followed here.
constexpr int32_t kArrowLeftX = 620, kArrowRightX = 730;
constexpr int32_t kTabX[3] = {490, 600, 710};

// A key block with these keys going down this frame, in this order.
KeyboardBlock Pressed(std::initializer_list<int> keys) {
    // Events fill from slot 0 in list order, which the key tab relies on: {Q, Z} must bind Q. The
    // rest of the block stays zero.
    KeyboardBlock block{};
    int event = 0;
    for (int key : keys) {
        block.keys[key] = 0x80;
        block.events[event++] = kKeyEventPress | uint32_t(key);
    }
    return block;
}

class OptionsScreenTest : public FrontEndFixture {
protected:
    // The menus were given pointers to the fixture's render context and sound, so they go before
    // the base class tears down.
    void TearDown() override {
        menus.reset();
        FrontEndFixture::TearDown();
    }

public:  // the case tables' steps call these
    // The menus on the options screen (6, or 18), active.
    COptionsScreen* Open(int32_t id = CMenuFrontEnd::kOptions) {
        // The new menus are built before the assignment destroys the old ones, so loops that call
        // Open again reset menus first to avoid two sets at once.
        menus = std::make_unique<CMenuFrontEnd>(render_->context.get(), sound_.get(), &input_, nullptr, nullptr, ".");
        menus->Start(CMenuFrontEnd::kTitle, 0);
        menus->ChangeScreen(id);
        // Gives null if another screen came up, which callers must check. The menus own the
        // screen, so the pointer is not the caller's to delete.
        auto* screen = dynamic_cast<COptionsScreen*>(menus->GetScreen());
        if (screen) Frames(COptionsScreen::kFadeFrames);
        return screen;
    }
    COptionsScreen* Screen() const { return dynamic_cast<COptionsScreen*>(menus->GetScreen()); }
    void Frame(const KeyboardBlock& keys, const MouseBlock& mouse) {
        input_.SetState(keys, mouse);
        menus->Update();
    }
    // The mouse rests at (790, 590), away from every spot the tests click, with no key or button
    // down.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame(KeyboardBlock{}, Mouse(790, 590));
    }
    // A click takes two frames: one with the button down and changed, then one with it changed but
    // no longer down, which is how a release is told from a press.
    void Click(int32_t x, int32_t y, int button = 0) {
        MouseBlock down = Mouse(x, y), up = Mouse(x, y);
        down.buttons[button] = 1, down.changed[button] = 1;
        up.changed[button] = 1;
        Frame(KeyboardBlock{}, down);
        Frame(KeyboardBlock{}, up);
    }
    // The 40 idle frames let the old tab fade out and the new one fade in. A failed ASSERT here
    // returns only from this helper; the calling test carries on.
    void OpenTab(int32_t tab) {
        Click(kTabX[tab], 136);
        Frames(40);
        ASSERT_EQ(Screen()->GetTab(), tab);
        ASSERT_EQ(Screen()->GetTabPhase(), COptionsScreen::kTabActive);
    }
    // Rows are 16 pixels high and start at 158 + 31 = 189, and the 8 aims at the middle: row 5
    // gives 189 + 80 + 8 = 277.
    static int32_t RowY(int32_t row) { return 158 + 31 + 16 * row + 8; }
    void ClickRow(int32_t row) { Click(500, RowY(row)); }
    void ClickArrow(int32_t row, bool right) { Click(right ? kArrowRightX : kArrowLeftX, 189 + 16 * row + 7); }
    // The extra frame after the fade lets the next screen take over; only then do the tests read
    // the file.
    void Back() {
        Click(720, 100);
        Frames(COptionsScreen::kFadeFrames + 1);
    }
    std::string File() const { return CTempFolder::Read(temp_.Path() / "Config.dat"); }
    // This is a reference to the live block: writing through it changes the settings at once, and
    // a test that needs the earlier values must copy them.
    ConfigBlock& Settings() const { return *menus->GetConfig()->GetSettings(); }
    void Shot(const char* name) { SaveMenuShot(*menus, *render_->context, temp_.Path(), name); }

    // Declared before menus, which hold a pointer to it, so it is destroyed after them.
    CDirectInput input_;
    std::unique_ptr<CMenuFrontEnd> menus;
};

TEST_F(OptionsScreenTest, ConfigFileHoldsEachKindOfChangeAfterBack) {
    struct Case {
        const char* what;
        int32_t tab;
        // The steps get the fixture as an argument because the table's lambdas capture nothing.
        std::function<void(OptionsScreenTest&)> act;
        // Edits a block of defaults into what the file should hold; an empty body means the
        // defaults are written.
        std::function<void(ConfigBlock&)> expect;
    } cases[] = {
        {"nothing changed", 0, [](OptionsScreenTest&) {}, [](ConfigBlock&) {}},
        {"shadows off by the left arrow", 0,
         [](OptionsScreenTest& t) {
             t.ClickRow(0);
             t.ClickArrow(0, false);
         },
         [](ConfigBlock& b) { b.shadows = 0; }},
        {"shadows toggled twice", 0,
         [](OptionsScreenTest& t) {
             // Two clicks must bring shadows back to the default 1, so the expected block is left
             // alone.
             t.ClickRow(0);
             t.ClickArrow(0, true);
             t.ClickArrow(0, true);
         },
         [](ConfigBlock&) {}},
        {"sound effects off", 1,
         [](OptionsScreenTest& t) {
             // The second left click must leave the value at 0 rather than flip it back to 1.
             t.ClickRow(0);
             t.ClickArrow(0, false);
             t.ClickArrow(0, false);
         },
         [](ConfigBlock& b) { b.soundEffects = 0; }},
        {"music off, right arrow ignored while on", 1,
         [](OptionsScreenTest& t) {
             // If the arrows merely toggled, right then left would go 1, 0, 1; the expected 0
             // shows that right does nothing while music is on.
             t.ClickRow(1);
             t.ClickArrow(1, true);
             t.ClickArrow(1, false);
         },
         [](ConfigBlock& b) { b.music = 0; }},
        {"quality low", 1,
         [](OptionsScreenTest& t) {
             t.ClickRow(2);
             t.ClickArrow(2, false);
         },
         [](ConfigBlock& b) { b.quality = 1; }},
        {"fire on Escape", 2,
         [](OptionsScreenTest& t) {
             // While a row waits for a key, Escape is bound like any other key, as code 0x01, and
             // does not leave the screen.
             t.ClickRow(5);
             t.Frame(Pressed({DIK_ESCAPE}), Mouse(790, 590));
         },
         [](ConfigBlock& b) { b.keys[5] = 0x01; }},
    };
    for (const Case& c : cases) {
        // A file left by the previous case would load its settings into this one and fail the
        // check made before Back.
        std::filesystem::remove(temp_.Path() / "Config.dat");
        ASSERT_NE(Open(), nullptr) << c.what;
        if (c.tab != 0) OpenTab(c.tab);
        c.act(*this);
        ConfigBlock expected = CConfig::Defaults();
        c.expect(expected);
        EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "Config.dat")) << c.what << ": written only on back";
        Back();
        EXPECT_EQ(dynamic_cast<COptionsScreen*>(menus->GetScreen()), nullptr) << c.what;
        EXPECT_EQ(File(), CConfig::Encode(expected)) << c.what;
        menus.reset();
    }
}

TEST_F(OptionsScreenTest, DefaultSettingsResetOnlyTheCurrentTab) {
    COptionsScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    Settings() = ConfigBlock{0, 0, 0, 0, 1, {}};
    // 0x2C is Z, which no default binding uses, so a reset of the keys shows in every row.
    for (int32_t& key : Settings().keys) key = 0x2C;
    const ConfigBlock changed = Settings();
    struct Step {
        int32_t tab;
        std::function<void(ConfigBlock&)> reset;
    } steps[] = {
        {0, [](ConfigBlock& b) { b.shadows = 1; }},
        {1, [](ConfigBlock& b) { b.soundEffects = 1, b.music = 1, b.quality = 0; }},
        {2, [](ConfigBlock& b) { std::memcpy(b.keys, CConfig::Defaults().keys, sizeof b.keys); }},
    };
    // Resets pile up in this block: after tab 0 the sound and key fields must still hold the
    // changed values, and each later step restores its own part.
    ConfigBlock expected = changed;
    for (const Step& s : steps) {
        if (s.tab != 0) OpenTab(s.tab);
        Click(540, 100);
        s.reset(expected);
        EXPECT_EQ(CConfig::Encode(Settings()), CConfig::Encode(expected)) << "tab " << s.tab;
    }
    const char* const names[] = {"W", "S", "A", "D", SJIS("マウスボタン２"), SJIS("マウスボタン１"), SJIS("マウスボタン３"),
                                 "SPACE", "R", "E", "C", "LEFT CTRL"};
    // Reads the rows of the key tab, which the last step left open.
    for (int32_t row = 0; row < 12; ++row) EXPECT_STREQ(screen->GetValueText(row), names[row]) << row;
}

TEST_F(OptionsScreenTest, KeyTabBindsTheFirstKeyDownElseTheFirstReleasedButton) {
    COptionsScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    OpenTab(COptionsScreen::kKeyTab);
    const MouseBlock away = Mouse(790, 590);
    MouseBlock rightUp = away;
    // Changed but not down means released in this frame.
    rightUp.changed[1] = 1;
    MouseBlock fifthUp = away;
    fifthUp.changed[4] = 1, fifthUp.changed[6] = 1;
    struct Case {
        const char* what;
        int32_t row;
        KeyboardBlock keys;
        MouseBlock mouse;
        // A key is stored as its DIK code, a mouse button as its index plus one, shifted left by
        // 16: index 1 gives 0x20000, index 4 gives 0x50000.
        int32_t code;
        const char* shown;
    } cases[] = {
        {"two keys in one frame", 0, Pressed({DIK_Q, DIK_Z}), away, 0x10, "Q"},
        {"a key and a button in one frame", 1, Pressed({DIK_UP}), rightUp, 0xC8, SJIS("↑")},
        {"the right button released", 2, KeyboardBlock{}, rightUp, 0x20000, SJIS("マウスボタン２")},
        {"the first of two released buttons", 3, KeyboardBlock{}, fifthUp, 0x50000, SJIS("マウスボタン５")},
        {"a key without a name", 4, Pressed({0x54}), away, 0x54, ""},
        {"a key bound twice", 7, Pressed({DIK_Q}), away, 0x10, "Q"},
    };
    for (const Case& c : cases) {
        // A copy, since the live block changes below. Bindings carry over between cases, so Q is
        // still on row 0 when the last case binds it to row 7.
        const ConfigBlock before = Settings();
        ClickRow(c.row);
        EXPECT_EQ(screen->GetRow(), c.row) << c.what;
        EXPECT_STREQ(screen->GetValueText(c.row), SJIS("キーを押して下さい")) << c.what;
        EXPECT_EQ(Settings().keys[c.row], before.keys[c.row]) << c.what << ": the picking click binds nothing";
        Frames(2);
        EXPECT_EQ(screen->GetRow(), c.row) << c.what << ": still waiting";
        Frame(c.keys, c.mouse);
        // Row -1 means that no row is waiting any more.
        EXPECT_EQ(screen->GetRow(), -1) << c.what;
        ConfigBlock expected = before;
        expected.keys[c.row] = c.code;
        EXPECT_EQ(CConfig::Encode(Settings()), CConfig::Encode(expected)) << c.what;
        EXPECT_STREQ(screen->GetValueText(c.row), c.shown) << c.what;
    }
    EXPECT_STREQ(screen->GetValueText(0), "Q") << "both rows show the key bound twice";
    // Default settings while a row waits: every name redrawn, the row still waiting.
    ClickRow(9);
    // The release of this click must not be taken as a binding: row 9 gets its default 0x12, not
    // the left button's 0x10000.
    Click(540, 100);
    EXPECT_EQ(screen->GetRow(), 9);
    EXPECT_STREQ(screen->GetValueText(9), "E");
    EXPECT_EQ(Settings().keys[9], 0x12);
    Frame(Pressed({DIK_F1}), away);
    EXPECT_EQ(Settings().keys[9], 0x3B);
    EXPECT_STREQ(screen->GetValueText(9), "F1");
}

TEST_F(OptionsScreenTest, MusicStopsAndStartsAtOnce) {
    COptionsScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    CBgm* music = menus->GetCurrentBgm();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->IsPlaying());
    OpenTab(COptionsScreen::kSoundTab);
    ClickRow(1);
    // The checks follow the click directly, without Back, and use the same CBgm object for
    // stopping and starting again.
    ClickArrow(1, false);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(Settings().music, 0);
    EXPECT_STREQ(screen->GetValueText(1), "OFF");
    ClickArrow(1, true);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_STREQ(screen->GetValueText(1), "ON");
}

TEST_F(OptionsScreenTest, BackDuringATabFadeLeavesAtOnce) {
    COptionsScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    Click(kTabX[1], 136);
    // Five frames stop inside the fade-out, which is why OpenTab, with its full wait, is not used.
    Frames(5);
    ASSERT_EQ(screen->GetTabPhase(), COptionsScreen::kTabFadeOut);
    Click(720, 100);
    EXPECT_EQ(screen->GetState(), CMenuScreen::kFadeOut);
    Frames(COptionsScreen::kFadeFrames + 1);
    // The cast gives null once another kind of screen is up, and that also differs from the old
    // pointer.
    EXPECT_NE(dynamic_cast<COptionsScreen*>(menus->GetScreen()), screen);
    EXPECT_EQ(File(), CConfig::Encode(CConfig::Defaults()));
}

TEST_F(OptionsScreenTest, NetworkFormShowsItsStripAndReturnsToTheMultiplayerTop) {
    const std::pair<int32_t, int32_t> forms[] = {{CMenuFrontEnd::kOptions, 602}, {CMenuFrontEnd::kNetworkOptions, 656}};
    for (auto [id, strip] : forms) {
        COptionsScreen* screen = Open(id);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetBottomStripTop(), strip) << id;
        // A plain click rather than Back, so the screen is still there to be asked for its next
        // screen.
        Click(720, 100);
        EXPECT_EQ(screen->GetNextScreen(), id == CMenuFrontEnd::kOptions ? CMenuFrontEnd::kSingleTop
                                                                          : CMenuFrontEnd::kMultiTop)
            << id;
        menus.reset();
    }
}

TEST_F(OptionsScreenTest, ADamagedFileShowsTheDefaultsAndIsRewrittenWhole) {
    const std::string odd = [] {
        ConfigBlock block = CConfig::Defaults();
        block.quality = 7;
        return CConfig::Encode(block);
    }();
    // A short file keeps the fields it holds whole and takes the defaults for the rest.
    const std::string shortFile(20, '\x01');
    // The first 20 bytes stay as they were, and the defaults supply everything from byte 20 on.
    const std::string shortRewritten = shortFile + CConfig::Encode(CConfig::Defaults()).substr(shortFile.size());
    struct Case {
        const char* what;
        std::string bytes;
        const char* shown;
        std::string written;
    } cases[] = {{"empty file", "", SJIS("高"), CConfig::Encode(CConfig::Defaults())},
                 {"short file", shortFile, "", shortRewritten},
                 {"quality 7", odd, "", odd}};
    for (const Case& c : cases) {
        // The file has to be in place before Open, because the new menus take their settings from
        // it.
        temp_.Write("Config.dat", c.bytes);
        COptionsScreen* screen = Open();
        ASSERT_NE(screen, nullptr) << c.what;
        OpenTab(COptionsScreen::kSoundTab);
        EXPECT_STREQ(screen->GetValueText(2), c.shown) << c.what;
        ClickRow(2);
        // Left then right must end where it began: the default quality goes 0, 1, 0, while a value
        // without a name, such as 7, has to survive both clicks.
        ClickArrow(2, false);
        ClickArrow(2, true);
        Back();
        EXPECT_EQ(File(), c.written) << c.what;
        menus.reset();
    }
}

TEST_F(OptionsScreenTest, KeyNamesCoverTheTable) {
    int named = 0;
    for (int32_t code = 0; code <= 0xFF; ++code) named += KeyName(code) != nullptr;
    // Button codes start at 1 << 16. With n = 0 the code is 0, already counted by the loop above,
    // so it is left out.
    for (int32_t n = 0; n <= 9; ++n) named += KeyName(n << 16) != nullptr && n != 0;
    EXPECT_EQ(named, 152);
    // An empty name still counts towards the 152, unlike null, which means no entry. The screen
    // shows both as empty text.
    EXPECT_STREQ(KeyName(0x90), "");
    EXPECT_EQ(KeyName(0x54), nullptr);
    EXPECT_EQ(KeyName(0x90000), nullptr);
    EXPECT_STREQ(KeyName(0x2B), "\\");
    EXPECT_STREQ(KeyName(0x27), ";");
}

TEST_F(OptionsScreenTest, PicturesOfEachTab) {
    ASSERT_NE(Open(), nullptr);
    ClickRow(0);
    Shot("options-graphics.bmp");
    OpenTab(COptionsScreen::kSoundTab);
    ClickRow(1);
    Shot("options-sound.bmp");
    OpenTab(COptionsScreen::kKeyTab);
    // Picking a key row leaves it waiting, so this picture includes the prompt to press a key.
    ClickRow(3);
    Shot("options-keys.bmp");
}

}  // namespace

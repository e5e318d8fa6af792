/*
 * Checks the edit buffer at two levels: by calling its operations directly, and behind a window,
 * where pushed SDL events pass through the pump and a hook into it. The text is held as CP932, so
 * the length limit and the cursor count bytes while moving and deleting go by whole characters;
 * the limit can therefore split a double-byte character. In the window tests Pump delivers typed
 * text and keys, but a composition is read only by the Update after it, so the order is push,
 * pump, update.
 */
#include "engine/core/ImeEdit.h"
#include "platform/encoding/Encoding.h"
#include "platform/ime/ImeContext.h"
#include "platform/window/VirtualKeys.h"
#include "tests/engine/core/input/TestWindow.h"

#include <gtest/gtest.h>

#include <string>

using namespace input_test;

namespace {

// Copies into a std::string so that comparisons go by content and not by pointer.
std::string Text(const CImeEdit& ime) { return ime.GetText(); }

// The buffer alone, driven through its operations.
class ImeEditBufferTest : public ::testing::Test {
protected:
    CImeEdit ime_;
};

TEST_F(ImeEditBufferTest, StartsEmptyInPlainModeWith255Bytes) {
    EXPECT_EQ(ime_.GetMode(), 0);
    EXPECT_EQ(Text(ime_), "");
    std::string longText(300, 'x');
    ime_.SetText(longText.c_str());
    EXPECT_EQ(Text(ime_).size(), 255u);
    EXPECT_EQ(ime_.GetCursor(), 255);
}

TEST_F(ImeEditBufferTest, CountsCharactersAndBytesOverDoubleByteText) {
    ime_.SetText(SJIS("aあb"));  // a, two bytes, b
    // The bytes are a, lead, trail, b. A byte count that cuts the double-byte character counts it
    // whole, so CountChars(2) is 2; two characters take 1 + 2 bytes, so CharsToBytes(2) is 3.
    // Negative input gives 0, and 99 is held to the end of the text.
    const struct {
        int32_t in;
        int32_t chars;  // CountChars(in)
        int32_t bytes;  // CharsToBytes(in)
    } cases[] = {{-1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 3}, {3, 2, 4}, {4, 3, 4}, {99, 3, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(ime_.CountChars(c.in), c.chars) << c.in;
        EXPECT_EQ(ime_.CharsToBytes(c.in), c.bytes) << c.in;
    }
}

TEST_F(ImeEditBufferTest, CursorMovesByWholeCharactersAndStaysInTheText) {
    ime_.SetText(SJIS("aあb"));
    EXPECT_EQ(ime_.GetCursor(), 4);
    // The cursor starts behind all 4 bytes. It steps 4, 3, 1, 0, passing the double-byte character
    // in one move, and stays put at either end.
    ime_.OnKeyDown(VK_RIGHT);
    EXPECT_EQ(ime_.GetCursor(), 4);
    ime_.OnKeyDown(VK_LEFT);
    EXPECT_EQ(ime_.GetCursor(), 3);
    ime_.OnKeyDown(VK_LEFT);
    EXPECT_EQ(ime_.GetCursor(), 1);
    EXPECT_EQ(std::string(ime_.GetTextBeforeCursor()), "a");
    EXPECT_EQ(std::string(ime_.GetTextAfterCursor()), SJIS("あb"));
    ime_.OnKeyDown(VK_LEFT);
    ime_.OnKeyDown(VK_LEFT);
    EXPECT_EQ(ime_.GetCursor(), 0);
    ime_.OnKeyDown(VK_DELETE);
    EXPECT_EQ(Text(ime_), SJIS("あb"));
    ime_.OnKeyDown(VK_DELETE);
    EXPECT_EQ(Text(ime_), "b");
    EXPECT_FALSE(ime_.Backspace()) << "nothing before the cursor";
}

TEST_F(ImeEditBufferTest, InsertAndCharactersStopAtTheByteLimit) {
    ime_.SetMaxLength(4);
    ime_.SetText("abcdef");
    EXPECT_EQ(Text(ime_), "abcd");
    ime_.SetText("abc");
    const std::string a = SJIS("あ");
    // OnChar takes one byte a call, so the limit can fall inside a character: with 3 of 4 bytes
    // used the lead byte goes in and the trail byte is refused.
    ime_.OnChar(static_cast<uint8_t>(a[0]));
    ime_.OnChar(static_cast<uint8_t>(a[1]));
    EXPECT_EQ(Text(ime_), std::string("abc") + a[0]) << "only the lead byte fits";
    ime_.Insert("z");
    EXPECT_EQ(Text(ime_).size(), 4u);

    // A lower limit cuts text already there and pulls the cursor back with it, here from 4 to 2.
    ime_.SetMaxLength(2);
    EXPECT_EQ(Text(ime_), "ab");
    EXPECT_EQ(ime_.GetCursor(), 2);
}

TEST_F(ImeEditBufferTest, ALoneLeadByteAtTheEndIsRemovedAlone) {
    ime_.SetMaxLength(4);
    ime_.SetText("abc");
    ime_.Insert(SJIS("あ"));
    ASSERT_EQ(Text(ime_).size(), 4u);
    EXPECT_TRUE(ime_.Backspace());
    EXPECT_EQ(Text(ime_), "abc");
    EXPECT_EQ(ime_.GetCursor(), 3);

    ime_.Insert(SJIS("い"));
    // Moving and deleting must treat the lone lead byte as one byte: a step of two would put the
    // cursor at 2, and Delete would reach past the end of the text.
    ime_.MoveCursor(-1);
    EXPECT_EQ(ime_.GetCursor(), 3);
    ime_.Delete();
    EXPECT_EQ(Text(ime_), "abc");
    EXPECT_EQ(ime_.GetCursor(), 3);
    EXPECT_EQ(std::string(ime_.GetTextAfterCursor()), "");
}

TEST_F(ImeEditBufferTest, BackspaceRemovesAWholeDoubleByteCharacter) {
    ime_.SetText(SJIS("xあ"));
    ime_.OnChar(8);
    EXPECT_EQ(Text(ime_), "x");
    EXPECT_EQ(ime_.GetCursor(), 1);
    EXPECT_TRUE(ime_.IsTextChanged());
}

TEST_F(ImeEditBufferTest, DigitModeTakesOnlyDigits) {
    ime_.SetMode(CImeEdit::kModeDigits);
    // Fed as unsigned bytes, so the double-byte character arrives as two values above 127, and
    // each must be refused.
    for (uint8_t c : std::string("7A-") + SJIS("あ")) {
        ime_.OnChar(c);
    }
    EXPECT_EQ(Text(ime_), "7");
}

// Every byte but Enter and Backspace is text, Tab and Escape included: taken at the cursor while
// there is room, and refused in the digit mode.
TEST_F(ImeEditBufferTest, EveryCharacterButEnterAndBackspaceIsText) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t maxLength;
        std::string typed;
        std::string text;
    } cases[] = {
        {"tab and escape", CImeEdit::kModePlain, 255, "a\tb\x1B", "a\tb\x1B"},
        {"a space and a letter", CImeEdit::kModePlain, 255, " z", " z"},
        {"escape at the limit", CImeEdit::kModePlain, 2, "ab\x1B", "ab"},
        {"escape a byte inside the limit", CImeEdit::kModePlain, 3, "ab\x1B", "ab\x1B"},
        {"digits only", CImeEdit::kModeDigits, 255, "1\t2\x1B", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the mode the buffer already has keeps its text, so SetText empties it between
        // cases.
        ime_.SetMode(c.mode);
        ime_.SetMaxLength(c.maxLength);
        ime_.SetText("");
        for (char ch : c.typed) {
            ime_.OnChar(static_cast<uint8_t>(ch));
        }
        EXPECT_EQ(Text(ime_), c.text);
        EXPECT_EQ(ime_.GetCursor(), static_cast<int32_t>(c.text.size()));
    }
}

TEST_F(ImeEditBufferTest, EnterLastsUntilTheNextUpdate) {
    // Enter adds no text but still marks it changed. The two flags end apart: one by
    // ClearTextChanged, the other by Update.
    ime_.OnChar(13);
    EXPECT_TRUE(ime_.IsEntered());
    EXPECT_TRUE(ime_.IsTextChanged());
    ime_.ClearTextChanged();
    EXPECT_FALSE(ime_.IsTextChanged());
    ime_.Update();
    EXPECT_FALSE(ime_.IsEntered());
}

TEST_F(ImeEditBufferTest, OnlyAModeChangeEmptiesTheText) {
    ime_.SetText("keep");
    ime_.SetMode(CImeEdit::kModePlain);
    EXPECT_EQ(Text(ime_), "keep");
    ime_.SetMode(CImeEdit::kModeDigits);
    EXPECT_EQ(Text(ime_), "");
}

TEST(ImeEditLabelTest, LabelFollowsTheConversionAndSentenceModes) {
    using namespace platform;
    // A closed input method or the no-conversion flag gives the plain label whatever else is set.
    // Otherwise the parts follow in a fixed order: Roman input, width, script, then sentence mode.
    // With no conversion flags that is half width and alphanumeric.
    const struct {
        bool open;
        uint32_t conversion;
        uint32_t sentence;
        const char* label;
    } cases[] = {
        {false, IME_CMODE_NATIVE, 0, "英数"},
        {true, IME_CMODE_NOCONVERSION | IME_CMODE_NATIVE, 0, "英数"},
        {true, IME_CMODE_ROMAN | IME_CMODE_FULLSHAPE | IME_CMODE_NATIVE, IME_SMODE_PHRASEPREDICT,
         "Ｒ全ひ連"},
        {true, IME_CMODE_FULLSHAPE | IME_CMODE_KATAKANA | IME_CMODE_NATIVE, 0, "全カ"},
        {true, 0, IME_SMODE_PLAURALCLAUSE | IME_SMODE_SINGLECONVERT | IME_SMODE_AUTOMATIC,
         "半英複単自"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CImeEdit::BuildModeLabel(c.open, c.conversion, c.sentence),
                  Utf8ToCp932(c.label))
            << c.label;
    }
}

// The buffer behind a window: characters, keys and compositions come as pushed SDL events
// through the pump and the window's hooks, as in the game.
class ImeEditWindowTest : public ::testing::Test, public CMsgHook {
protected:
    void SetUp() override {
        ASSERT_FALSE(window_.Failed());
        window_.AddHook(this);
        ime_.Initialize(window_.Hwnd(), CImeEdit::kModePlain, 255);
        ime_.Update();  // a focused edit field turns text input on
    }
    // ime_ is destroyed before window_, so the hook must be gone before the window is torn down,
    // or a late message would reach a dead buffer.
    void TearDown() override { window_.RemoveHook(this); }

    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        ime_.OnMessage(message, wParam, lParam);
        return 0;
    }

    TestWindow window_;
    CImeEdit ime_;
};

TEST_F(ImeEditWindowTest, TypedTextStopsAtTheByteLimit) {
    ime_.SetMode(CImeEdit::kModeJapanese);
    ime_.SetMaxLength(4);
    PushText("abc");
    PushText("あ");
    Pump();
    EXPECT_EQ(Text(ime_), std::string("abc") + SJIS("あ")[0]);
    Type(SDL_SCANCODE_BACKSPACE);
    Pump();
    EXPECT_EQ(Text(ime_), "abc") << "the lone lead byte goes alone";
    PushText("z");
    PushText("y");
    Pump();
    EXPECT_EQ(Text(ime_), "abcz");
}

TEST_F(ImeEditWindowTest, KeysEditDoubleByteTextByCharacters) {
    ime_.SetMode(CImeEdit::kModeJapanese);
    PushText("aあいb");
    // The cursor goes from 6 to 5, Backspace takes the two bytes before it and leaves 3; the later
    // Left and Delete remove the other double-byte character from 1.
    Type(SDL_SCANCODE_LEFT);
    Type(SDL_SCANCODE_BACKSPACE);
    Pump();
    EXPECT_EQ(Text(ime_), SJIS("aあb"));
    EXPECT_EQ(ime_.GetCursor(), 3);
    Type(SDL_SCANCODE_LEFT);
    Type(SDL_SCANCODE_DELETE);
    Pump();
    EXPECT_EQ(Text(ime_), "ab");
    Type(SDL_SCANCODE_TAB);
    Type(SDL_SCANCODE_ESCAPE);
    Type(SDL_SCANCODE_RETURN);
    Pump();
    // The literal is split because a b right after \x1B would be read as another hex digit.
    EXPECT_EQ(Text(ime_), "a\t\x1B" "b") << "Tab and Escape are typed at the cursor";
    EXPECT_TRUE(ime_.IsEntered());
}

TEST_F(ImeEditWindowTest, PlainModeRefusesWhatTheInputMethodCommits) {
    PushText("aあ1");
    Pump();
    EXPECT_EQ(Text(ime_), "a1");
    PushEditing("か", 0, 1);
    Pump();
    ime_.Update();
    EXPECT_EQ(std::string(ime_.GetComposition()), "") << "no composition outside mode 1";
}

// Setting the mode it has keeps the text, also after Release gave up the input context; in
// Japanese entry the context is taken again, so that compositions are read once more.
TEST_F(ImeEditWindowTest, TheSameModeAfterReleaseKeepsTheTextAndTakesTheContextAgain) {
    enum How { kSetMode, kInitialize };
    const struct {
        const char* what;
        int32_t mode;
        bool release;
        How how;
        int32_t next;  // the mode set afterwards
        const char* text;
        bool composes;
    } cases[] = {
        {"Japanese, released, the same mode", CImeEdit::kModeJapanese, true, kSetMode, CImeEdit::kModeJapanese, "keep", true},
        {"Japanese, initialized again", CImeEdit::kModeJapanese, false, kInitialize, CImeEdit::kModeJapanese, "keep", true},
        {"Japanese, the same mode", CImeEdit::kModeJapanese, false, kSetMode, CImeEdit::kModeJapanese, "keep", true},
        {"plain, released, the same mode", CImeEdit::kModePlain, true, kSetMode, CImeEdit::kModePlain, "keep", false},
        {"Japanese, released, another mode", CImeEdit::kModeJapanese, true, kSetMode, CImeEdit::kModeDigits, "", false},
        {"plain, released, Japanese", CImeEdit::kModePlain, true, kSetMode, CImeEdit::kModeJapanese, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins in its own mode with fresh text; the text is set after the mode, as a
        // mode change would empty it.
        ime_.Initialize(window_.Hwnd(), c.mode, 255);
        ime_.SetText("keep");
        if (c.release) ime_.Release();
        if (c.how == kInitialize)
            ime_.Initialize(window_.Hwnd(), c.next, 255);
        else
            ime_.SetMode(c.next);
        EXPECT_EQ(Text(ime_), c.text);
        ime_.Update();
        PushEditing("か", 0, 1);
        Pump();
        ime_.Update();
        EXPECT_EQ(std::string(ime_.GetComposition()), c.composes ? SJIS("か") : "");
        // An empty composition ends the one before, so that it isn't carried into the next case.
        PushEditing("", 0, 0);
        Pump();
        ime_.Update();
    }
    ime_.Initialize(window_.Hwnd(), CImeEdit::kModePlain, 255);
}

TEST_F(ImeEditWindowTest, CompositionAndItsSelectedPartAreReported) {
    ime_.SetMode(CImeEdit::kModeJapanese);
    ime_.Update();
    // The selection is given in characters and reported in bytes: two characters from the third on
    // start at byte 2 * 2 = 4 and end at byte 7, the last one included.
    PushEditing("にほんご", 2, 2);
    Pump();
    ime_.ClearTextChanged();
    ime_.Update();
    EXPECT_EQ(std::string(ime_.GetComposition()), SJIS("にほんご"));
    EXPECT_TRUE(ime_.IsTextChanged());
    int32_t start = 0, end = 0;
    ime_.GetCompositionTarget(start, end);
    EXPECT_EQ(start, -1) << "the selected part is read from the next update on";
    ime_.Update();
    ime_.GetCompositionTarget(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(std::string(ime_.GetModeLabel()), SJIS("全ひ"));

    // The commit replaces the composition: its text goes into the buffer, the target falls back to
    // -1 and the label to the plain one.
    PushText("日本語");
    Pump();
    ime_.Update();
    EXPECT_EQ(std::string(ime_.GetComposition()), "");
    EXPECT_EQ(Text(ime_), SJIS("日本語"));
    ime_.GetCompositionTarget(start, end);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
    EXPECT_EQ(std::string(ime_.GetModeLabel()), SJIS("英数"));
    EXPECT_FALSE(ime_.IsCandidateChanged());
}

}  // namespace

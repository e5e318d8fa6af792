/*
 * Checks how SDL text events become an IME composition in CP932, with the selected part given as
 * byte offsets. Events go straight into ImeContext::HandleEvent, without the SDL queue. Text input
 * is state shared outside the context: HoldTextInput turns it on, EndTextInputFrame lets it lapse,
 * and the fixture stops it around each test.
 */
#include "platform/encoding/Encoding.h"
#include "platform/ime/ImeContext.h"
#include "platform/ime/TextInput.h"
#include "tests/platform/input/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace platform;

namespace {

class ImeContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        SDL_StopTextInput();
    }
    void TearDown() override {
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
};

// Start and length count characters, while the target is a byte range whose end is inclusive. In
// "にほんご" each character takes two bytes, so start 1 and length 2 give bytes 2 to 5; in "aにb" the
// one-byte letters make the same selection 1 to 3. An empty selection or a start past the text
// gives -1 for both, and INT_MAX is cut to the end of the text, so start plus length must not
// overflow.
TEST(MakeCompositionTest, SelectedCharactersBecomeByteOffsets) {
    const struct {
        const char* utf8;
        int start, length;
        int targetStart, targetEnd;
    } cases[] = {
        {"にほんご", 1, 2, 2, 5},  {"にほんご", 0, 4, 0, 7}, {"にほんご", 2, 0, -1, -1},
        {"aにb", 1, 2, 1, 3},       {"aにb", 0, 1, 0, 0},      {"abc", 5, 2, -1, -1},
        {"", 0, 3, -1, -1},         {"にほんご", 1, INT_MAX, 2, 7},
    };
    for (const auto& c : cases) {
        const ImeComposition composition = MakeComposition(c.utf8, c.start, c.length);
        EXPECT_EQ(composition.text, Utf8ToCp932(c.utf8)) << c.utf8;
        EXPECT_EQ(composition.targetStart, c.targetStart) << c.utf8 << " " << c.start;
        EXPECT_EQ(composition.targetEnd, c.targetEnd) << c.utf8 << " " << c.start;
    }
}

TEST_F(ImeContextTest, FollowsTheCompositionWhileTextInputIsOn) {
    ImeContext context;
    HoldTextInput();
    ASSERT_TRUE(context.GetOpenStatus());

    context.HandleEvent(input_test::EditingEvent("かんじ", 0, 3));
    EXPECT_EQ(context.GetComposition().text, SJIS("かんじ"));
    // Three selected characters are six bytes, so the last one is at offset 5.
    EXPECT_EQ(context.GetComposition().targetEnd, 5);
    uint32_t conversion = 0, sentence = 0;
    context.GetConversionStatus(conversion, sentence);
    EXPECT_EQ(conversion, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE);

    SDL_Event commit{};
    commit.type = SDL_TEXTINPUT;
    SDL_strlcpy(commit.text.text, "漢字", sizeof(commit.text.text));
    context.HandleEvent(commit);
    EXPECT_TRUE(context.GetComposition().text.empty()) << "committed text ends the composition";
    context.GetConversionStatus(conversion, sentence);
    EXPECT_EQ(conversion, IME_CMODE_NOCONVERSION);

    context.HandleEvent(input_test::EditingEvent("て", 1, 0));
    context.CancelComposition();
    EXPECT_TRUE(context.GetComposition().text.empty());
    EXPECT_TRUE(IsTextInputOn()) << "cancelling keeps text input on";
}

TEST_F(ImeContextTest, LongCompositionsArriveWhole) {
    ImeContext context;
    HoldTextInput();
    const std::string utf8 = "とてもながいにほんごのぶんしょうをへんかんちゅう";
    // The text is 72 bytes of UTF-8, too long for the fixed 32-byte buffer of a plain
    // SDL_TEXTEDITING event. The extended event points to heap text instead, which is freed before
    // the checks, so the context must keep its own copy.
    SDL_Event event{};
    event.type = SDL_TEXTEDITING_EXT;
    event.editExt.text = SDL_strdup(utf8.c_str());
    event.editExt.start = 0;
    event.editExt.length = 2;
    context.HandleEvent(event);
    SDL_free(event.editExt.text);
    EXPECT_EQ(context.GetComposition().text, Utf8ToCp932(utf8));
    EXPECT_EQ(context.GetComposition().targetEnd, 3);
}

TEST_F(ImeContextTest, TextInputStaysOnOnlyWhileHeldEachFrame) {
    ImeContext context;
    EXPECT_FALSE(IsTextInputOn());
    HoldTextInput();
    EXPECT_TRUE(IsTextInputOn());
    context.HandleEvent(input_test::EditingEvent("あ", 0, 1));
    // The first call uses up the hold made above; the second finds no new hold, stops text input
    // and drops the composition.
    EndTextInputFrame();
    EXPECT_TRUE(IsTextInputOn()) << "held during the frame that just ended";
    EXPECT_EQ(context.GetComposition().text, SJIS("あ"));
    EndTextInputFrame();
    EXPECT_FALSE(IsTextInputOn()) << "nobody held it through a whole frame";
    EXPECT_TRUE(context.GetComposition().text.empty()) << "no composition without text input";
    EXPECT_FALSE(context.GetOpenStatus());
}

TEST_F(ImeContextTest, FocusLossDropsTheComposition) {
    ImeContext context;
    HoldTextInput();
    context.HandleEvent(input_test::EditingEvent("か", 0, 1));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    context.HandleEvent(focus);
    EXPECT_TRUE(context.GetComposition().text.empty());
}

}  // namespace

/*
 * Checks the playback clock behind animations: channels that each hold a time, an end, a speed and
 * a loop flag, stepped by Advance. Each test calls Reset first, since it sets the number of
 * channels and the length that serves as the default end. Play or PlayTransition then starts a
 * channel, and the tests read its time after each step. The expected times are exact in floating
 * point, so they are compared without a tolerance.
 */
#include "engine/render/AnimationChannels.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Samples after each Advance, so the starting time is not in the list: playing from 0 at speed 1
// yields 1 first.
std::vector<float> Times(CAnimationChannels& channels, int updates, int32_t channel = 0) {
    std::vector<float> times;
    for (int i = 0; i < updates; ++i) {
        channels.Advance();
        times.push_back(channels.GetTime(channel));
    }
    return times;
}

}  // namespace

TEST(AnimationChannelsTest, FreshChannelsCoverTheAnimationLength) {
    CAnimationChannels channels;
    // Asking for 0 channels still leaves one.
    channels.Reset(0, 30);
    ASSERT_EQ(channels.GetCount(), 1u);
    EXPECT_FALSE(channels.IsPlaying(0));
    EXPECT_EQ(channels.GetEnd(0), 30.0f);
    EXPECT_EQ(channels.GetSpeed(0), 1.0f);
}

TEST(AnimationChannelsTest, UpdateRules) {
    struct Case {
        const char* name;
        float start, end, speed;
        bool loop;
        // Rows that stop have one update more than the way takes, to show the last time held. A
        // looping row never shows its start, because the update that wraps also steps: after 2
        // comes 1, not 0.
        std::vector<float> times;
        bool playingAfter;
    } cases[] = {
        {"forward stops at the end", 0, 3, 1, false, {1, 2, 3, 3}, false},
        {"forward clamps a step past the end", 0, 2.5f, 1, false, {1, 2, 2.5f, 2.5f}, false},
        {"loop restarts and steps in one update", 0, 2, 1, true, {1, 2, 1, 2, 1}, true},
        {"backward counts down", 3, 0, 1, false, {2, 1, 0, 0}, false},
        {"backward loop", 2, 0, 1, true, {1, 0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        CAnimationChannels channels;
        channels.Reset(1, 10);
        channels.Play(0, c.start, c.end, c.speed, c.loop);
        EXPECT_EQ(Times(channels, int(c.times.size())), c.times) << c.name;
        EXPECT_EQ(channels.IsPlaying(0), c.playingAfter) << c.name;
    }
}

// An end that is not a number makes the channel neither forward nor backward: it keeps its
// time. Its neighbours, an end equal to the start and an infinite end, play as usual.
TEST(AnimationChannelsTest, AnEndThatIsNotANumberHoldsTheTime) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // The direction comes from comparing end with start, as the speed is 1 in each row: 5 to 2
        // counts 4, 3, 2. Comparisons with NaN are false, so the channel neither steps nor stops.
        float start, end;
        bool loop;
        std::vector<float> times;
        bool playingAfter;
    } cases[] = {
        {"end not a number", 5, nan, false, {5, 5, 5}, true},
        {"end not a number, loop", 5, nan, true, {5, 5, 5}, true},
        {"end equal to the start", 5, 5, false, {5, 5, 5}, false},
        {"infinite end", 5, inf, false, {6, 7, 8}, true},
        {"end below the start", 5, 2, false, {4, 3, 2}, true},
    };
    for (const Case& c : cases) {
        CAnimationChannels channels;
        channels.Reset(1, 10);
        channels.Play(0, c.start, c.end, 1.0f, c.loop);
        EXPECT_EQ(Times(channels, int(c.times.size())), c.times) << c.name;
        EXPECT_EQ(channels.IsPlaying(0), c.playingAfter) << c.name;
    }
}

TEST(AnimationChannelsTest, NegativeEndPlaysToTheLength) {
    CAnimationChannels channels;
    channels.Reset(1, 4);
    // The end of -1 stands for the length, 4; taken literally it would lie below the start and
    // play backward.
    channels.Play(0, 0, -1, 1, false);
    EXPECT_EQ(Times(channels, 5), (std::vector<float>{1, 2, 3, 4, 4}));
    EXPECT_FALSE(channels.IsPlaying(0));
}

TEST(AnimationChannelsTest, TransitionRunsToItsTargetAndHoldsIt) {
    CAnimationChannels channels;
    channels.Reset(1, 40);
    // The clock starts 10 before the target, at 30 - 10 = 20, and the blend factor goes from 0 to
    // 1 over those ten steps.
    ASSERT_TRUE(channels.PlayTransition(0, 10, 30, 1));
    EXPECT_EQ(channels.GetTime(0), 20.0f);
    EXPECT_EQ(CAnimationChannels::BlendFactor(*channels.Find(0)), 0.0f);
    std::vector<float> times = Times(channels, 10);
    EXPECT_EQ(times.back(), 30.0f);
    EXPECT_EQ(CAnimationChannels::BlendFactor(*channels.Find(0)), 1.0f);
    EXPECT_TRUE(channels.IsPlaying(0));
    // Reaching the target does not stop the channel; the next update does. The transition flag
    // outlives the stop until a Play clears it.
    channels.Advance();
    EXPECT_FALSE(channels.IsPlaying(0));
    EXPECT_EQ(channels.GetTime(0), 30.0f);
    EXPECT_TRUE(channels.Find(0)->transition);
    channels.Play(0, 0, 5, 1, false);
    EXPECT_FALSE(channels.Find(0)->transition);
}

TEST(AnimationChannelsTest, ChannelArgumentsSelectOneAllOrNothing) {
    CAnimationChannels channels;
    channels.Reset(3, 10);
    // An index past the end selects no channel, while -1 selects all of them in the setters.
    channels.Play(5, 1, 2, 1, true);
    for (int32_t c = 0; c < 3; ++c) EXPECT_FALSE(channels.IsPlaying(c));
    EXPECT_FALSE(channels.PlayTransition(3, 1, 2, 1));
    channels.SetSpeed(-1, 2.0f);
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(channels.GetSpeed(c), 2.0f);
    channels.SetTime(1, 7.0f);
    EXPECT_EQ(channels.GetTime(1), 7.0f);
    EXPECT_EQ(channels.GetTime(0), 0.0f);
    // Channel 0 now differs from channel 1's 7 and channel 2's 0, so the 4 read through -1 is
    // channel 0's.
    channels.SetTime(0, 4.0f);
    EXPECT_EQ(channels.GetTime(-1), 4.0f);
    EXPECT_EQ(channels.GetTime(3), 0.0f);
    EXPECT_FALSE(channels.IsLoop(3));
    channels.Play(-1, 0, 5, 1, true);
    channels.Stop(2);
    EXPECT_TRUE(channels.IsPlaying(1));
    EXPECT_FALSE(channels.IsPlaying(2));
}

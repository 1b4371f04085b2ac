// Armature playback: the controller's life cycle and events, sequences, speed, the bones'
// tweens between key frames, and the calls that are refused.
#include "PlaybackTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "studio/armature/display/GXSkin.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gx;
using namespace gx::extension;
using namespace armaturetest;
using Event = Listener::Event;

namespace {

using PlaybackTest = ArmatureGLTest;

// One bone "b" whose track runs from x 0 at frame 0 to x 10 × (dr − 1) at the last frame.
Movement ramp(const std::string& name, int dr, int to, int drTW, bool lp) {
    // The slope is 10 per key frame, so a tweened x tells the frame the bone is at: 30 means frame
    // 3. With dr 30 the last key is frame 29 at x 290. Pass drTW as dr − 1 where a test needs one
    // key frame per played frame, since dr frames have only dr − 1 gaps between them.
    Movement m;
    m.name = name;
    m.dr = dr;
    m.to = to;
    m.drTW = drTW;
    m.lp = lp;
    m.tracks = {{"b", {key(0, 0), key(dr - 1, 10.0f * static_cast<float>(dr - 1))}}};
    return m;
}

bool finite(const GXFrameData* d) {
    for (float v : {d->x, d->y, d->skewX, d->skewY, d->scaleX, d->scaleY}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// The start event comes at the end of the lead-in, not at the play call: with to 5 it arrives in
// step 5. The body then takes drTW frames, so the end falls at 5 + 30 = 35. A looping movement
// reports "loop" there instead of "complete", and again at 65 and 95.
TEST_F(PlaybackTest, LifeCycleOfOnceRepeatingAndDefaultBodyMovements) {
    struct Case {
        const char* what;
        bool lp;
        int dr, drTW;
        std::vector<Event> expected;
        bool playingAfter;
    };
    const Case cases[] = {
        {"once", false, 30, 30, {{5, "start:m"}, {35, "complete:m"}}, false},
        {"repeating", true, 30, 30, {{5, "start:m"}, {35, "loop:m"}, {65, "loop:m"}, {95, "loop:m"}}, true},
        {"drTW 0 takes the duration", false, 20, 0, {{5, "start:m"}, {25, "complete:m"}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "life" + std::to_string(n++);
        define(name, 1.1f, {bone("b")}, {ramp("m", c.dr, 5, c.drTW, c.lp)});
        GXArmature* armature = GXArmature::create(name.c_str());
        ASSERT_NE(armature, nullptr) << c.what;
        GXArmatureAnimation* animation = armature->armatureAnimation();
        Listener listener(animation);
        // -1 leaves the movement's own timing and looping in force, as the steps in the table
        // show.
        animation->playWithIndex(0, -1, -1, -1, kTweenEasingMax);
        EXPECT_TRUE(animation->isPlaying()) << c.what;
        listener.steps(armature, 100);
        EXPECT_EQ(listener.events, c.expected) << c.what;
        EXPECT_EQ(animation->isPlaying(), c.playingAfter) << c.what;
        EXPECT_EQ(animation->isComplete(), !c.playingAfter) << c.what;
    }
}

TEST_F(PlaybackTest, LongFramesAreSkippedAndSpeedScalesTheStep) {
    // The body lasts 299 frames for the 299 gaps between 300 key frames, so x grows by 10 for each
    // frame of time.
    define("steps", 1.1f, {bone("b")}, {ramp("m", 300, 0, 299, false)});
    GXArmature* armature = GXArmature::create("steps");
    ASSERT_NE(armature, nullptr);
    GXArmatureAnimation* animation = armature->armatureAnimation();
    animation->playByName("m");
    GXBone* bone = armature->findBone("b");

    // A step of 1.5 seconds is dropped whole, not cut down to a limit: frame and pose stay at 0.
    // The one-second step below is still taken in full, 60 frames.
    armature->update(1.5f);
    EXPECT_FLOAT_EQ(animation->currentFrame(), 0.0f);
    EXPECT_FLOAT_EQ(bone->tweenData()->x, 0.0f);

    armature->update(1.0f);
    EXPECT_NEAR(animation->currentFrame(), 60.0f, 1e-3);
    EXPECT_NEAR(bone->tweenData()->x, 600.0f, 1e-2);

    // A speed set during play scales only the time still to come: the next second adds 30 frames
    // to the 60 already run.
    animation->setSpeedScale(0.5f);
    EXPECT_FLOAT_EQ(animation->getSpeedScaleAlias(), 0.5f);
    armature->update(1.0f);
    EXPECT_NEAR(animation->currentFrame(), 90.0f, 1e-3);
    EXPECT_NEAR(bone->tweenData()->x, 900.0f, 1e-2);
}

TEST_F(PlaybackTest, SpeedTimesMovementScaleIsTheProcessScaleOfEveryTween) {
    Movement m = ramp("m", 20, 0, 20, true);
    // The two factors multiply: speed 2 by movement scale 0.5 gives 1, and speed 4, set while the
    // movement runs, gives 2.
    m.sc = 0.5f;
    m.tracks.push_back({"c", {key(0), key(19, 5)}});
    define("speed", 1.1f, {bone("b"), bone("c")}, {m});
    GXArmature* armature = GXArmature::create("speed");
    ASSERT_NE(armature, nullptr);
    GXArmatureAnimation* animation = armature->armatureAnimation();
    animation->setSpeedScaleAlias(2.0f);
    animation->playByName("m");
    EXPECT_FLOAT_EQ(animation->processScale(), 1.0f);
    ASSERT_EQ(animation->tweenList()->count(), 2u);
    for (GXObject* tween : *animation->tweenList()) EXPECT_FLOAT_EQ(static_cast<GXTween*>(tween)->processScale(), 1.0f);

    animation->setSpeedScale(4.0f);
    EXPECT_FLOAT_EQ(animation->processScale(), 2.0f);
    for (GXObject* tween : *animation->tweenList()) EXPECT_FLOAT_EQ(static_cast<GXTween*>(tween)->processScale(), 2.0f);
}

TEST_F(PlaybackTest, SequencesPlayEachEntryOnceInOrder) {
    // All three loop on their own, yet in a sequence each ends with "complete" after one pass and
    // hands over to the next in the same step. With no lead-in and drTW 10 the changes fall at
    // steps 10, 20 and 30.
    define("seq", 1.1f, {bone("b")},
           {ramp("a", 10, 0, 10, true), ramp("b", 10, 0, 10, true), ramp("c", 10, 0, 10, true)});
    struct Case {
        bool loop;
        std::vector<Event> expected;
    };
    const Case cases[] = {
        {false,
         {{0, "start:a"},
          {10, "complete:a"},
          {10, "start:b"},
          {20, "complete:b"},
          {20, "start:c"},
          {30, "complete:c"}}},
        {true,
         {{0, "start:a"},
          {10, "complete:a"},
          {10, "start:b"},
          {20, "complete:b"},
          {20, "start:c"},
          {30, "complete:c"},
          {30, "start:a"},
          {40, "complete:a"},
          {40, "start:b"},
          {50, "complete:b"},
          {50, "start:c"},
          {60, "complete:c"},
          {60, "start:a"}}},
    };
    for (const Case& c : cases) {
        GXArmature* armature = GXArmature::create("seq");
        ASSERT_NE(armature, nullptr);
        GXArmatureAnimation* animation = armature->armatureAnimation();
        // The controller still points to the listener once it has gone, so this armature must not
        // be stepped after the block ends.
        Listener listener(animation);
        if (c.loop) {
            GXArray* names = GXArray::create();
            for (const char* name : {"a", "b", "c"}) names->addObject(GXString::create(name));
            animation->playSequenceByNameArray(names, 0, true);
        } else {
            animation->playSequenceByNames({"a", "b", "c"}, 0, false);
        }
        // 60 steps are two rounds. The looping sequence has just come back to "a", while the other
        // has been at rest since step 30 and adds no events.
        listener.steps(armature, 60);
        EXPECT_EQ(listener.events, c.expected) << c.loop;
        EXPECT_EQ(animation->isPlaying(), c.loop) << c.loop;
        EXPECT_EQ(animation->movementId(), c.loop ? "a" : "c");
    }

    // By indexes, the same order.
    GXArmature* armature = GXArmature::create("seq");
    GXArmatureAnimation* animation = armature->armatureAnimation();
    Listener listener(animation);
    GXArray* indexes = GXArray::create();
    for (int i : {2, 0}) indexes->addObject(GXInteger::create(i));
    animation->playSequenceByIndexArray(indexes, 0, false);
    listener.steps(armature, 30);
    EXPECT_EQ(movementEventsOnly(listener.events),
              (std::vector<Event>{{0, "start:c"}, {10, "complete:c"}, {10, "start:a"}, {20, "complete:a"}}));
}

TEST_F(PlaybackTest, BonesWithoutATrackAreHiddenAndStoppedUnlessTheyIgnoreTracks) {
    sheet("hide", {"hide_0.png"});
    Movement all = ramp("all", 10, 0, 10, true);
    all.tracks.push_back({"c", {key(0), key(9)}});
    all.tracks.push_back({"d", {key(0), key(9)}});
    Movement only = ramp("only", 10, 0, 10, true);
    define("hide", 1.1f,
           {bone("b", "", 0, {"hide_0.png"}), bone("c", "", 0, {"hide_0.png"}), bone("d", "", 0, {"hide_0.png"})},
           {all, only});
    GXArmature* armature = GXArmature::create("hide");
    ASSERT_NE(armature, nullptr);
    GXArmatureAnimation* animation = armature->armatureAnimation();
    GXBone* c = armature->findBone("c");
    GXBone* d = armature->findBone("d");
    d->setIgnoresMovementBoneData(true);
    animation->playByName("all");
    EXPECT_EQ(animation->tweenList()->count(), 3u);
    EXPECT_EQ(c->displayNodeType(), kDisplaySprite);
    EXPECT_FALSE(c->tween()->isComplete());

    animation->playByName("only");
    // The list holds the tweens the new movement drives. "d" is missing from it as well, though
    // its tween was not stopped and its sprite stays.
    EXPECT_EQ(animation->tweenList()->count(), 1u);
    EXPECT_EQ(c->displayNodeType(), kDisplayNone);
    EXPECT_EQ(c->displayManager()->currentDisplayIndex(), -1);
    EXPECT_TRUE(c->tween()->isComplete());
    EXPECT_FALSE(c->tween()->isPlaying());
    EXPECT_EQ(d->displayNodeType(), kDisplaySprite);
    EXPECT_FALSE(d->tween()->isComplete());
}

TEST_F(PlaybackTest, PauseResumeAndStopApplyToEveryTween) {
    define("pause", 1.1f, {bone("b")}, {ramp("m", 30, 0, 29, true)});
    GXArmature* armature = GXArmature::create("pause");
    ASSERT_NE(armature, nullptr);
    GXArmatureAnimation* animation = armature->armatureAnimation();
    GXBone* bone = armature->findBone("b");
    animation->playByName("m");
    armature->update(3 / 60.0f);
    EXPECT_NEAR(bone->tweenData()->x, 30.0f, 1e-3);
    animation->pause();
    EXPECT_TRUE(bone->tween()->isPaused());
    // Time that passes during the pause is lost, not saved up: after resume the next three frames
    // lead to 60, not 90.
    armature->update(3 / 60.0f);
    EXPECT_NEAR(bone->tweenData()->x, 30.0f, 1e-3);
    animation->resume();
    armature->update(3 / 60.0f);
    EXPECT_NEAR(bone->tweenData()->x, 60.0f, 1e-3);
    // Stopping completes the tweens and empties the list but leaves the pose where it was, so
    // later updates still read 60.
    animation->stop();
    EXPECT_TRUE(bone->tween()->isComplete());
    EXPECT_EQ(animation->tweenList()->count(), 0u);
    EXPECT_FALSE(animation->isPlaying());
    armature->update(3 / 60.0f);
    EXPECT_NEAR(bone->tweenData()->x, 60.0f, 1e-3);
}

TEST_F(PlaybackTest, KeyFramePairsInterpolateWithTheirEasingOrHold) {
    struct Case {
        const char* what;
        int twE;
        bool tween;
        // x after five of the ten frames between 0 and 100. Quad in squares the progress: 0.5 ×
        // 0.5 × 100 = 25.
        float atFive;
    };
    const Case cases[] = {
        {"linear", 0, true, 50.0f},
        {"quad in on the first key frame", 4, true, 25.0f},
        {"not tweening: held until the next", 0, false, 0.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "pair" + std::to_string(n++);
        Movement m = movement("m", 11, 0, 10);
        Key first = key(0, 0).easing(c.twE);
        if (!c.tween) first.held();
        m.tracks = {{"b", {first, key(10, 100)}}};
        define(name, 1.1f, {bone("b")}, {m});
        GXArmature* armature = GXArmature::create(name.c_str());
        ASSERT_NE(armature, nullptr) << c.what;
        armature->armatureAnimation()->playByName("m");
        GXBone* bone = armature->findBone("b");
        EXPECT_FLOAT_EQ(bone->tweenData()->x, 0.0f) << c.what;
        armature->update(5 / 60.0f);
        EXPECT_NEAR(bone->tweenData()->x, c.atFive, 1e-3) << c.what;
        // Frame 10 is the second key: the tweened cases arrive at 100 and the held one jumps
        // there. With drTW 10 and no loop the movement ends in this same step.
        armature->update(5 / 60.0f);
        EXPECT_NEAR(bone->tweenData()->x, 100.0f, 1e-3) << c.what;
        EXPECT_FALSE(armature->armatureAnimation()->isPlaying()) << c.what;
    }
}

TEST_F(PlaybackTest, IntroBlendsSineOutTheShortWayAndTheBodyTurnsTheLongWay) {
    Movement rest = movement("rest", 11, 0, 10);
    rest.tracks = {{"b", {key(0, 0, 3.0f), key(10, 0, 3.0f)}}};
    // The lead-in lasts 10 frames. Half of them give a progress of 0.5, which sine out turns into
    // sin(π/4) ≈ 0.7071, so x is then about 70.71.
    Movement go = movement("go", 11, 10, 10);
    go.tracks = {{"b", {key(0, 100, -3.0f), key(10, 100, -3.0f)}}};
    Movement turn = movement("turn", 11, 0, 10);
    turn.tracks = {{"b", {key(0, 0, 3.0f), key(10, 0, -3.0f)}}};
    define("intro", 1.1f, {bone("b")}, {rest, go, turn});
    GXArmature* armature = GXArmature::create("intro");
    ASSERT_NE(armature, nullptr);
    GXArmatureAnimation* animation = armature->armatureAnimation();
    GXBone* bone = armature->findBone("b");

    animation->playByName("rest");
    // Replaces "rest" before a single update, so the blend starts exactly from its first key.
    animation->playByName("go");
    armature->update(5 / 60.0f);
    // For the skew, 2π − 6 ≈ 0.2832 times 0.7071, added to 3, makes about 3.2002.
    const double blend = std::sin(3.14159265358979 / 4);
    EXPECT_NEAR(bone->tweenData()->x, 100.0 * blend, 1e-3);
    // 3 → −3 the short way: up through π by 2π − 6.
    EXPECT_NEAR(bone->tweenData()->skewX, 3.0 + blend * (2 * 3.14159265358979 - 6.0), 1e-4);

    // Between key frames skew is interpolated as a plain number, so halfway from 3 to −3 is 0.
    // With no lead-in, the unfinished blend of "go" has no part in it.
    animation->playByName("turn");
    armature->update(5 / 60.0f);
    EXPECT_NEAR(bone->tweenData()->skewX, 0.0f, 1e-5);
}

TEST_F(PlaybackTest, ASingleKeyFrameHoldsItsPose) {
    Movement m = movement("m", 20, 3, 20, true);
    m.tracks = {{"b", {key(0, 42, 0.5f)}}};
    define("single", 1.1f, {bone("b")}, {m});
    GXArmature* armature = GXArmature::create("single");
    ASSERT_NE(armature, nullptr);
    armature->armatureAnimation()->playByName("m");
    GXBone* bone = armature->findBone("b");
    // 40 steps cover the lead-in of 3 frames, the whole body of 20, its wrap at step 23 and most
    // of a second round. The pose has to be exact in each of them.
    for (int step = 0; step < 40; ++step) {
        armature->update(1 / 60.0f);
        EXPECT_FLOAT_EQ(bone->tweenData()->x, 42.0f) << step;
        EXPECT_FLOAT_EQ(bone->tweenData()->skewX, 0.5f) << step;
    }
}

TEST_F(PlaybackTest, KeyFramesSwapTheSkinAndStartTheNestedArmaturesMovement) {
    sheet("swap", {"swap_0.png", "swap_1.png"});
    Movement idle = movement("idle", 10, 0, 10);
    // Index 0 is "idle", so "wave" playing inside later shows that the key frame's movement name
    // was followed, not a default first movement.
    idle.tracks = {{"ib", {key(0)}}};
    Movement wave = movement("wave", 10, 0, 10);
    wave.tracks = {{"ib", {key(0)}}};
    define("inner", 1.1f, {bone("ib", "", 0, {"swap_0.png"})}, {idle, wave});

    Movement m = movement("m", 11, 0, 10);
    m.tracks = {{"s", {key(0).display(0), key(5).display(1), key(10).display(0)}},
                {"holder", {key(0).display(0).movement("wave")}}};
    define("outer", 1.1f, {bone("s", "", 0, {"swap_0.png", "swap_1.png"}), bone("holder", "", 0, {}, "inner")}, {m});
    GXArmature* armature = GXArmature::create("outer");
    ASSERT_NE(armature, nullptr);
    GXBone* s = armature->findBone("s");
    GXBone* holder = armature->findBone("holder");
    armature->armatureAnimation()->playByName("m");
    // Kept to show below that the swap puts another node in place, rather than changing the index
    // alone.
    GXNode* first = s->displayNode();
    EXPECT_EQ(s->displayManager()->currentDisplayIndex(), 0);
    ASSERT_EQ(holder->displayNodeType(), kDisplayArmature);
    ASSERT_NE(holder->childArmature(), nullptr);
    EXPECT_EQ(holder->childArmature()->armatureAnimation()->movementId(), "wave");
    EXPECT_TRUE(holder->childArmature()->armatureAnimation()->isPlaying());

    armature->update(5 / 60.0f);
    EXPECT_EQ(s->displayManager()->currentDisplayIndex(), 1);
    ASSERT_EQ(s->displayNodeType(), kDisplaySprite);
    EXPECT_NE(s->displayNode(), first);
}

TEST_F(PlaybackTest, OneStepAcrossThreeEventKeyFramesDeliversThemInOrderAfterTheTweenPass) {
    Movement m = movement("m", 21, 0, 20);
    m.tracks = {{"b", {key(0, 0), key(2, 20).event("a"), key(4, 40).event("b"), key(6, 60).event("c"), key(20, 200)}}};
    define("events", 1.1f, {bone("b")}, {m});
    GXArmature* armature = GXArmature::create("events");
    ASSERT_NE(armature, nullptr);
    GXArmatureAnimation* animation = armature->armatureAnimation();
    Listener listener(animation);
    animation->playByName("m");
    // One step of 7.5 frames passes the keys at 2, 4 and 6. Each event carries its key's frame and
    // the current one, 7.5 cut to 7.
    listener.steps(armature, 1, 7.5f);
    EXPECT_EQ(listener.events,
              (std::vector<Event>{{0, "start:m"}, {1, "frame:a@2/7"}, {1, "frame:b@4/7"}, {1, "frame:c@6/7"}}));
    ASSERT_EQ(listener.posesAtDelivery.size(), 3u);
    // All three see x 75, the pose at frame 7.5, not the 20, 40 and 60 of their own keys: the
    // bones are moved first and the events delivered after.
    for (float x : listener.posesAtDelivery) EXPECT_NEAR(x, 75.0f, 1e-3);
    EXPECT_EQ(listener.frameBones.front(), armature->findBone("b"));
}

TEST_F(PlaybackTest, AMovementStartedFromTheCompleteEventStartsInTheSameStep) {
    define("chain", 1.1f, {bone("b")}, {ramp("a", 5, 0, 5, false), ramp("next", 10, 0, 10, false)});
    GXArmature* armature = GXArmature::create("chain");
    ASSERT_NE(armature, nullptr);
    GXArmatureAnimation* animation = armature->armatureAnimation();
    Listener listener(animation);
    // Plays from inside the callback, while the armature is still in its update. The new movement
    // has no lead-in, so its start follows in step 5, and the end of "a" must not clear the
    // playing state afterwards.
    listener.movementHook = [animation](GXArmature*, const std::string& what) {
        if (what == "complete:a") animation->playByName("next");
    };
    animation->playByName("a");
    listener.steps(armature, 5);
    EXPECT_EQ(listener.events, (std::vector<Event>{{0, "start:a"}, {5, "complete:a"}, {5, "start:next"}}));
    EXPECT_TRUE(animation->isPlaying());
}

TEST_F(PlaybackTest, RefusedPlaysLeaveTheArmatureAsItWas) {
    define("refuse", 1.1f, {bone("b")}, {ramp("m0", 20, 0, 19, true), ramp("m1", 20, 0, 19, true)});
    GXArmature* armature = GXArmature::create("refuse");
    ASSERT_NE(armature, nullptr);
    GXArmatureAnimation* animation = armature->armatureAnimation();
    animation->playByName("m1");
    armature->update(3 / 60.0f);
    GXBone* bone = armature->findBone("b");
    const float x = bone->tweenData()->x;
    const float percent = animation->currentPercent();

    platform::LogCapture log;
    animation->playByName("nope");
    animation->playWithIndex(7);
    animation->playAtIndex(-1);
    // Index 0 exists but 7 does not, and the whole sequence is refused: not even its valid entry
    // starts.
    animation->playSequenceByIndexes({0, 7}, 0, false);
    EXPECT_TRUE(log.contains("no movement \"nope\""));
    // One from each of the three calls by index: -1 fails the first half of the condition, 7 the
    // second, as there are two movements. The call by name has its own message.
    EXPECT_EQ(log.count("(animationIndex > -1) && ((unsigned int)animationIndex < movName.size())"), 3u);
    EXPECT_TRUE(log.contains("playWithIndex"));
    EXPECT_TRUE(log.contains("playSequenceByIndexes"));

    EXPECT_EQ(animation->movementId(), "m1");
    EXPECT_FLOAT_EQ(animation->currentPercent(), percent);
    EXPECT_EQ(animation->tweenList()->count(), 1u);
    EXPECT_FLOAT_EQ(bone->tweenData()->x, x);
    armature->update(1 / 60.0f);
    EXPECT_NEAR(bone->tweenData()->x, x + 10.0f, 1e-3);
}

TEST_F(PlaybackTest, PlayFromFrameOfAOneFrameMovementShowsThatFrame) {
    // With dr 1 there is no gap between frames, dr − 1 being 0, so a position measured over that
    // span would be 0 / 0.
    Movement one = movement("one", 1, 0, 1);
    one.tracks = {{"b", {key(0, 30, 0.5f)}}};
    // Two keys on the same frame bring a second zero span, the one between neighbouring keys.
    Movement two = movement("two", 1, 0, 1);
    two.tracks = {{"b", {key(0, 30, 0.5f), key(0, 30, 0.5f)}}};
    define("oneframe", 1.1f, {bone("b")}, {one, two});
    for (const char* name : {"one", "two"}) {
        GXArmature* armature = GXArmature::create("oneframe");
        ASSERT_NE(armature, nullptr);
        GXArmatureAnimation* animation = armature->armatureAnimation();
        GXBone* bone = armature->findBone("b");
        animation->playByName(name);
        animation->playFromFrame(0);
        EXPECT_FLOAT_EQ(animation->currentPercent(), 0.0f) << name;
        EXPECT_TRUE(finite(bone->tweenData())) << name;
        EXPECT_FLOAT_EQ(bone->tweenData()->x, 30.0f) << name;
        EXPECT_FLOAT_EQ(bone->tweenData()->skewX, 0.5f) << name;
        EXPECT_TRUE(std::isfinite(bone->worldInfo()->x)) << name;
        // Frame 0 is the one valid frame here. Frame 1 equals the duration, so the call below
        // leaves the pause in place.
        animation->pauseAtFrame(0);
        EXPECT_TRUE(animation->isPaused()) << name;
        EXPECT_TRUE(bone->tween()->isPaused()) << name;
        // Outside [0, duration): nothing.
        animation->playFromFrame(1);
        EXPECT_TRUE(animation->isPaused()) << name;
    }
}

TEST_F(PlaybackTest, RestPoseOfVersion03IsAddedOnceHoweverOftenTheBoneIsDirty) {
    Movement m = movement("m", 5, 0, 5);
    m.tracks = {{"p", {key(0, 0), key(4, 8)}}, {"c", {key(0, 1), key(4, 2)}}};
    // A copy under another name. An immediate jump to its first key would show c at 1 where 2 is
    // expected below.
    Movement n = m;
    n.name = "n";
    // In this version the key frames are offsets from the rest pose: p starts at 10 + 0, and c at
    // p's 10 + its own 4 + its key's 1 = 15. At the end they are at 10 + 8 = 18 and 18 + 4 + 2 =
    // 24.
    define("rest03", 0.3f, {bone("p", "", 10), bone("c", "p", 4)}, {m, n});
    GXArmature* armature = GXArmature::create("rest03");
    ASSERT_NE(armature, nullptr);
    GXArmatureAnimation* animation = armature->armatureAnimation();
    animation->playByName("m");
    GXBone* p = armature->findBone("p");
    GXBone* c = armature->findBone("c");
    EXPECT_FLOAT_EQ(p->worldInfo()->x, 10.0f);
    EXPECT_FLOAT_EQ(c->worldInfo()->x, 15.0f);
    armature->update(5 / 60.0f);
    ASSERT_FALSE(animation->isPlaying());
    EXPECT_FLOAT_EQ(p->worldInfo()->x, 18.0f);
    EXPECT_FLOAT_EQ(c->worldInfo()->x, 24.0f);
    // The movement is over; the parent is moved by hand, again and again.
    for (int i = 1; i <= 3; ++i) {
        p->setPosition(static_cast<float>(i), 0);
        // Each pass forces the world transforms to be worked out again. Were the rest pose added
        // to the stored offset, c would drift by 4 each time and its tweenData would no longer
        // read 2.
        p->markTransformDirty(true);
        armature->update(1 / 60.0f);
        EXPECT_FLOAT_EQ(p->worldInfo()->x, 18.0f + static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(c->worldInfo()->x, 24.0f + static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(c->tweenData()->x, 2.0f) << i;
    }
    // A new movement blends from the offsets as they are.
    animation->playByName("n", 4);
    // The lead-in of 4 frames has only begun, so c still has its old offset 2. The 3 is p's last
    // position from the loop, which a new movement does not reset.
    EXPECT_FLOAT_EQ(c->tweenData()->x, 2.0f);
    EXPECT_FLOAT_EQ(c->worldInfo()->x, 24.0f + 3.0f);
}

TEST_F(PlaybackTest, ASkinIsDrawnAtItsTweenedPlace) {
    platform::ScopedManualClock clock;
    sheet("place", {"place_0.png"});
    Movement m = movement("m", 11, 0, 10);
    m.tracks = {{"b", {key(0, 0), key(10, 100)}}};
    define("place", 1.1f, {bone("b", "", 0, {"place_0.png"})}, {m});
    GXArmature* armature = GXArmature::create("place");
    ASSERT_NE(armature, nullptr);
    // The bone starts at the armature's origin, so the image covers x 92 to 108, and 142 to 158
    // after five of the ten frames. The probes at 100 and 150 lie in one each.
    armature->setPosition(100, 240);
    armature->armatureAnimation()->playByName("m");
    frame(armature);
    // The sheet's pixels: blue 200; the image is 16 × 16 around the bone.
    EXPECT_EQ(rgb(100, 240)[2], 200);
    EXPECT_EQ(rgb(150, 240)[2], 0);
    for (int step = 0; step < 5; ++step) armature->update(1 / 60.0f);
    nextFrame();
    EXPECT_EQ(rgb(100, 240)[2], 0);
    EXPECT_EQ(rgb(150, 240)[2], 200);
    EXPECT_EQ(draws(), 1u);
}

TEST_F(PlaybackTest, FixtureArmaturesPlayEveryMovementWithTheirNestedArmature) {
    studiofixtures::ArmJsonOptions options;
    options.name = "fixplay";
    options.particleBone = -1;
    for (float version : {0.2f, 0.5f, 1.1f}) {
        options.version = version;
        options.name = "fixplay" + std::to_string(static_cast<int>(version * 10));
        load(options);
        GXArmature* armature = GXArmature::create(options.name.c_str());
        ASSERT_NE(armature, nullptr) << version;
        GXArmatureAnimation* animation = armature->armatureAnimation();
        for (int index = 0; index < animation->movementCount(); ++index) {
            // Replaces the callbacks of the previous round's listener, which has gone out of
            // scope, before the next play can raise an event.
            Listener listener(animation);
            animation->playWithIndex(index);
            listener.steps(armature, 60);
            const GXMovementData* movement = animation->movementData();
            ASSERT_FALSE(listener.events.empty()) << version << " " << index;
            // An event named "start" on key frame 0 may come ahead of the movement's own start, so
            // either is accepted as first.
            EXPECT_EQ(listener.events.front().what.rfind("frame:start@0", 0) == 0 ||
                          listener.events.front().what.rfind("start:", 0) == 0,
                      true);
            // 60 steps are enough for the non-looping movements to finish, so what still plays is
            // what loops.
            EXPECT_EQ(animation->isPlaying(), movement->loop) << version << " " << index;
            GXDICT_FOREACH(armature->boneDictionary(), element) {
                auto* bone = static_cast<GXBone*>(element->getObject());
                EXPECT_TRUE(finite(bone->tweenData())) << bone->boneName();
                EXPECT_TRUE(std::isfinite(bone->worldInfo()->x)) << bone->boneName();
            }
        }
    }
}

}  // namespace

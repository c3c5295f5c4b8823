/*
 * Tests how animations give values over time: valueForKeyPath(keyPath, time) answers with the
 * animated value, or nothing where the model value shows. BasicAnimation interpolates from one
 * value to another under a timing curve, repeat count, autoreverse and fill mode, and
 * KeyframeAnimation does the same across its values and key times. AnimationGroup times its
 * children inside its own passes. Layer presents the latest-added animation for a key over the
 * model value, and its rendering shows the presented opacity and scale.
 */
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Layers/AnimationGroup.h"
#include "Platform/Layers/BasicAnimation.h"
#include "Platform/Layers/KeyframeAnimation.h"
#include "Platform/Layers/Layer.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace plexa {
namespace {

using Fill = MediaTiming::FillMode;
using Curve = MediaTiming::TimingFunction;

// A repeat count that never runs out.
constexpr double kForever = std::numeric_limits<double>::infinity();
// Begin times well away from 0, which means "when added".
constexpr double kBegin = 100;

// Reference points of the named curves were found by halving on the curve to full
// double precision, apart from the code under test.
struct Sample {
    // Absolute time, on the same clock as the begin times.
    double time;
    std::optional<double> value; // none: the model value shows
};

// A mismatch in whether a value exists ends the helper, so later samples of that call go
// unchecked.
void expectSamples(const Animation& animation, const std::string& keyPath, const std::vector<Sample>& samples)
{
    for (const Sample& sample : samples) {
        SCOPED_TRACE("at " + std::to_string(sample.time));
        const auto value = animation.valueForKeyPath(keyPath, sample.time);
        ASSERT_EQ(value.has_value(), sample.value.has_value());
        if (value) {
            EXPECT_NEAR(*value, *sample.value, 1e-6);
        }
    }
}

// Other timing stays at its defaults until a case changes it.
std::shared_ptr<BasicAnimation> basic(const std::string& keyPath, double from, double to, double duration, double begin)
{
    auto animation = BasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(duration);
    animation->setBeginTime(begin);
    return animation;
}

TEST(Animation, BasicAnimationValuesOverItsTimeline)
{
    struct Case {
        const char* name;
        std::function<void(BasicAnimation&)> setUp;
        std::vector<Sample> samples;
    };
    // Each case starts from 0 to 10 over 2 s, so linear gives 10 × elapsed / 2, e.g. 2.5 at 0.5 s;
    // the end time itself is already past. Halfway through, ease in gives 3.15 and ease out 6.85,
    // which sum to 10.
    const std::vector<Case> cases {
        {"linear, shown only while it runs", [](BasicAnimation&) {},
            {{kBegin - 0.5, std::nullopt}, {kBegin, 0}, {kBegin + 0.5, 2.5}, {kBegin + 1.5, 7.5},
                {kBegin + 1.999, 9.995}, {kBegin + 2, std::nullopt}, {kBegin + 50, std::nullopt}}},
        {"ease in-out: slow ends, the midpoint halfway",
            [](BasicAnimation& a) { a.setTimingFunction(Curve::EaseInEaseOut); },
            {{kBegin + 0.5, 10 * 0.129161931}, {kBegin + 1, 5}, {kBegin + 1.5, 10 * 0.870838069}}},
        {"ease in and ease out mirror each other",
            [](BasicAnimation& a) { a.setTimingFunction(Curve::EaseIn); },
            {{kBegin + 0.2, 10 * 0.01702661}, {kBegin + 1, 10 * 0.315356813}, {kBegin + 1.8, 10 * 0.839427846}}},
        {"ease out", [](BasicAnimation& a) { a.setTimingFunction(Curve::EaseOut); },
            {{kBegin + 0.2, 10 * 0.160572154}, {kBegin + 1, 10 * 0.684643187}, {kBegin + 1.8, 10 * 0.98297339}}},
        {"repeats twice, each pass there and back",
            [](BasicAnimation& a) {
                // Each pass lasts 4 s, 2 out and 2 back, so 8 s in all; at 7.5 s the second pass
                // is half a second from its end, at 2.5.
                a.setRepeatCount(2);
                a.setAutoreverses(true);
            },
            {{kBegin + 1, 5}, {kBegin + 2, 10}, {kBegin + 3, 5}, {kBegin + 4, 0}, {kBegin + 4.5, 2.5},
                {kBegin + 7.5, 2.5}, {kBegin + 8, std::nullopt}}},
        {"repeats for ever", [](BasicAnimation& a) { a.setRepeatCount(kForever); },
            {{kBegin + 0.5, 2.5}, {kBegin + 2000.5, 2.5}}},
        {"fill forwards holds where a part pass stops",
            [](BasicAnimation& a) {
                // An active time of 1.5 × 2 = 3 s stops halfway through the second pass, at 5,
                // which then holds.
                a.setRepeatCount(1.5);
                a.setFillMode(Fill::Forwards);
                a.setRemovedOnCompletion(false);
            },
            {{kBegin - 1, std::nullopt}, {kBegin + 2.5, 2.5}, {kBegin + 3, 5}, {kBegin + 30, 5}}},
        {"an autoreversed fill forwards ends on the from value",
            [](BasicAnimation& a) {
                // The reversed pass ends at 0, and Both also shows that value before the start.
                a.setAutoreverses(true);
                a.setFillMode(Fill::Both);
                a.setRemovedOnCompletion(false);
            },
            {{kBegin - 1, 0}, {kBegin + 2, 10}, {kBegin + 4, 0}, {kBegin + 9, 0}}},
        {"fill forwards is no use when removed on completion",
            [](BasicAnimation& a) { a.setFillMode(Fill::Forwards); },
            {{kBegin + 1, 5}, {kBegin + 2, std::nullopt}}},
        {"fill backwards shows the from value before it begins",
            [](BasicAnimation& a) { a.setFillMode(Fill::Backwards); },
            {{kBegin - 10, 0}, {kBegin + 2, std::nullopt}}},
        {"no duration takes the default", [](BasicAnimation& a) { a.setDuration(0); },
            {{kBegin + MediaTiming::kDefaultDuration / 2, 5}, {kBegin + MediaTiming::kDefaultDuration, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh animation per case keeps one case's settings out of the next.
        const auto animation = basic("opacity", 0, 10, 2, kBegin);
        c.setUp(*animation);
        expectSamples(*animation, "opacity", c.samples);
        // Only the animation's own key path gets a value.
        EXPECT_FALSE(animation->valueForKeyPath("transform.scale", kBegin + 1)); // not its key path
    }
}

TEST(Animation, BeginTimeZeroStartsWhenAdded)
{
    // Begin 0 with an added time of 50 runs from 50 to 51, so 50.25 gives 0.25.
    const auto animation = basic("opacity", 0, 1, 1, 0);
    animation->setAddedTime(50);
    expectSamples(*animation, "opacity", {{49.9, std::nullopt}, {50.25, 0.25}, {51, std::nullopt}});
    // A non-zero begin time overrides the added time.
    animation->setBeginTime(70); // an explicit begin wins
    expectSamples(*animation, "opacity", {{50.25, std::nullopt}, {70.5, 0.5}});
}

TEST(Animation, RecordMadeEarlierStartsWhenAddedToALayer)
{
    // A virtual clock makes advance move now by exactly 10 without waiting.
    MainLoop::main().useVirtualClock();
    const auto animation = basic("opacity", 0, 1, 1, 0);
    MainLoop::main().advance(10);
    const double added = MainLoop::main().now();
    const auto layer = std::make_shared<Layer>();
    // Adding stamps the layer's current time as the added time, however long ago the animation was
    // made.
    layer->addAnimation(animation, "fade");
    EXPECT_DOUBLE_EQ(layer->presentationValue("opacity", 0.8, added + 0.25), 0.25);
    // Before it was added, the model value 0.8 shows.
    EXPECT_DOUBLE_EQ(layer->presentationValue("opacity", 0.8, added - 5), 0.8);
}

TEST(Animation, KeyframeValuesFollowKeyTimesAndSegmentCurves)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<double> keyTimes;
        std::vector<Curve> curves;
        std::vector<Sample> samples;
    };
    // Each pass lasts 10 s, so a key time of 0.2 is 2 s in.
    const std::vector<Case> cases {
        {"evenly spaced without key times", {0, 10, 30}, {}, {},
            {{kBegin, 0}, {kBegin + 2.5, 5}, {kBegin + 5, 10}, {kBegin + 7.5, 20}, {kBegin + 10, std::nullopt}}},
        {"key times set the pace of each segment", {0, 10, 30}, {0, 0.2, 1}, {},
            {{kBegin + 1, 5}, {kBegin + 2, 10}, {kBegin + 6, 20}, {kBegin + 9.9, 29.75}}},
        {"held before the first and after the last key time", {4, 8}, {0.5, 0.75}, {},
            {{kBegin + 1, 4}, {kBegin + 5, 4}, {kBegin + 6.25, 6}, {kBegin + 9, 8}}},
        {"a jump where two key times meet", {0, 10, 20}, {0, 0.5, 0.5}, {},
            {{kBegin + 2.5, 5}, {kBegin + 5.1, 20}}},
        {"a curve per segment; missing ones are linear", {0, 10, 20}, {0, 0.5, 1}, {Curve::EaseIn},
            {{kBegin + 2.5, 10 * 0.315356813}, {kBegin + 7.5, 15}}},
        {"one value holds", {7}, {}, {}, {{kBegin + 3, 7}}},
        {"no values animate nothing", {}, {}, {}, {{kBegin + 3, std::nullopt}}},
        {"key times of another count animate nothing", {0, 10, 20}, {0, 1}, {}, {{kBegin + 3, std::nullopt}}},
        {"decreasing key times animate nothing", {0, 10, 20}, {0, 0.8, 0.4}, {}, {{kBegin + 3, std::nullopt}}},
        {"key times past 1 animate nothing", {0, 10}, {0, 1.5}, {}, {{kBegin + 3, std::nullopt}}},
    };
    // Each pass lasts 10 s. With key times {0, 0.2, 1}, 9.9 s is progress 0.99, which is (0.99 −
    // 0.2) / 0.8 = 0.9875 of the way from 10 to 30, giving 29.75.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto animation = KeyframeAnimation::animationWithKeyPath("transform.scale");
        animation->setValues(c.values);
        animation->setKeyTimes(c.keyTimes);
        animation->setTimingFunctions(c.curves);
        animation->setDuration(10);
        animation->setBeginTime(kBegin);
        expectSamples(*animation, "transform.scale", c.samples);
    }
}

TEST(Animation, KeyframesRepeatAndReverseLikeBasicAnimations)
{
    const auto animation = KeyframeAnimation::animationWithKeyPath("opacity");
    // Each 2 s pass runs 0, 1, 0.5 and then back over 2 s, so two passes last 8 s.
    animation->setValues({0, 1, 0.5});
    animation->setDuration(2);
    animation->setBeginTime(kBegin);
    animation->setAutoreverses(true);
    animation->setRepeatCount(2);
    expectSamples(*animation, "opacity",
        {{kBegin + 1, 1}, {kBegin + 2, 0.5}, {kBegin + 3, 1}, {kBegin + 4, 0}, {kBegin + 5, 1}, {kBegin + 8, std::nullopt}});
}

// A pulse as a marker shows it: grow and fade over 1 s, rest for 1 s, again for ever.
std::shared_ptr<AnimationGroup> pulse()
{
    // Both children run for the first second of each 2 s pass, leaving the second second with
    // nothing animated.
    auto group = AnimationGroup::animation();
    group->setAnimations({basic("transform.scale", 1, 2, 1, 0), basic("opacity", 1, 0, 1, 0)});
    group->setDuration(2);
    group->setRepeatCount(kForever);
    group->setBeginTime(kBegin);
    return group;
}

TEST(Animation, GroupTimesItsChildrenInItsOwnPasses)
{
    const auto group = pulse();
    // At 2000.75 s the pulse is 0.75 s into its 1001st pass, giving a scale of 1.75; in each
    // resting second there is no value.
    const std::vector<Sample> scale {{kBegin - 1, std::nullopt}, {kBegin + 0.5, 1.5}, {kBegin + 1.5, std::nullopt},
        {kBegin + 2.25, 1.25}, {kBegin + 3.9, std::nullopt}, {kBegin + 2000.75, 1.75}};
    const std::vector<Sample> opacity {{kBegin + 0.5, 0.5}, {kBegin + 1.5, std::nullopt}, {kBegin + 2.25, 0.75}};
    expectSamples(*group, "transform.scale", scale);
    expectSamples(*group, "opacity", opacity);
    // Key paths must match exactly, so a longer one gets nothing.
    EXPECT_FALSE(group->valueForKeyPath("transform.scale.xy", kBegin + 0.5));
}

TEST(Animation, GroupChildrenBeginAndEndWithinTheGroup)
{
    // Children count their begin times from the group's start, keep to their own fill
    // modes inside it, and are cut off where the group's pass ends.
    auto delayed = basic("opacity", 0, 1, 1, 0.5);
    delayed->setFillMode(Fill::Forwards); // stays at 1 until the group ends
    // Outlasts the group's 2 s, so it is cut off at 2 after 2 s.
    auto longer = basic("transform.scale", 0, 10, 10, 0);
    auto group = AnimationGroup::animation();
    group->setAnimations({delayed, longer});
    group->setDuration(2);
    group->setBeginTime(kBegin);
    expectSamples(*group, "opacity",
        {{kBegin + 0.25, std::nullopt}, {kBegin + 1, 0.5}, {kBegin + 1.75, 1}, {kBegin + 2.5, std::nullopt}});
    expectSamples(*group, "transform.scale", {{kBegin + 1.5, 1.5}, {kBegin + 2.5, std::nullopt}});

    // A group that stays shows its children as they were when it ended.
    group->setFillMode(Fill::Forwards);
    group->setRemovedOnCompletion(false);
    expectSamples(*group, "transform.scale", {{kBegin + 5, 2}});
    expectSamples(*group, "opacity", {{kBegin + 5, 1}});
}

TEST(Animation, GroupAnswersWithTheLastChildAnimatingTheKeyPath)
{
    auto whole = basic("opacity", 0, 1, 4, 0);
    auto middle = basic("opacity", 10, 20, 1, 1);
    auto group = AnimationGroup::animation();
    // The null child is dropped. middle covers 1–2 s and wins there because it comes later;
    // elsewhere whole shows, e.g. 3/4 = 0.75 at 3 s.
    group->setAnimations({whole, nullptr, middle});
    group->setDuration(4);
    group->setBeginTime(kBegin);
    EXPECT_EQ(group->animations().size(), 2u);
    expectSamples(*group, "opacity", {{kBegin + 0.5, 0.125}, {kBegin + 1.5, 15}, {kBegin + 3, 0.75}});

    // A group inside a group keeps to both timelines.
    auto outer = AnimationGroup::animation();
    // Inside outer, outer's 2.5 s is this group's 1.5 s, giving 15.
    group->setBeginTime(1);
    outer->setAnimations({group});
    outer->setDuration(5);
    outer->setBeginTime(kBegin);
    expectSamples(*outer, "opacity", {{kBegin + 0.5, std::nullopt}, {kBegin + 2.5, 15}, {kBegin + 4, 0.75}});

    // Nor can a group hold itself, however deep: it would ask itself for ever.
    group->setAnimations({whole, outer});
    EXPECT_EQ(group->animations().size(), 1u);
    outer->setAnimations({outer});
    EXPECT_TRUE(outer->animations().empty());
}

TEST(Animation, LayerShowsItsAnimationsOverTheModelValue)
{
    const auto layer = std::make_shared<Layer>();
    layer->setFrame(makeRect(0, 0, 20, 20));
    layer->setBackgroundColor(Color::rgba(1, 0, 0));

    // At 0.25 s the fade alone gives 0.25, but the pulse, added later, gives 0.75 and wins.
    layer->addAnimation(basic("opacity", 0, 1, 1, kBegin), "fade");
    layer->addAnimation(pulse(), "pulse"); // added last: its opacity wins while it shows one
    EXPECT_DOUBLE_EQ(layer->presentationValue("opacity", 0.8, kBegin - 1), 0.8);
    EXPECT_DOUBLE_EQ(layer->presentationValue("opacity", 0.8, kBegin + 0.25), 0.75);
    EXPECT_DOUBLE_EQ(layer->presentationValue("transform.scale", 1, kBegin + 0.25), 1.25);
    layer->removeAnimationForKey("pulse");
    EXPECT_DOUBLE_EQ(layer->presentationValue("opacity", 0.8, kBegin + 0.25), 0.25);

    // The renderer shows the presented opacity and scale.
    layer->addAnimation(pulse(), "pulse");
    // Centre alpha follows the presented opacity: 0.5 gives 128 while the pulse shows, and it
    // returns to 255 in its resting second.
    const struct {
        double time;
        int alphaAtCentre;
    } frames[] = {{kBegin - 1, 255}, {kBegin + 0.5, 128}, {kBegin + 1.5, 255}, {kBegin + 2.5, 128}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.time);
        const auto context = Context::imageContext({20, 20});
        layer->render(*context, frame.time);
        EXPECT_NEAR(context->image()->colorAt(10, 10).alpha * 255, frame.alphaAtCentre, 2);
    }
    // Added last, shrink wins the scale key over the pulse, so pixel (2, 2) falls outside the
    // drawn square while the pulse's opacity still shows at the centre.
    auto shrink = basic("transform.scale", 0.5, 0.5, 1, kBegin);
    layer->addAnimation(shrink, "shrink");
    const auto context = Context::imageContext({20, 20});
    layer->render(*context, kBegin + 0.5);
    const auto image = context->image();
    EXPECT_EQ(image->colorAt(2, 2).alpha, 0);
    EXPECT_NEAR(image->colorAt(10, 10).alpha * 255, 128, 2); // the pulse's opacity still shows
}

} // namespace
} // namespace plexa

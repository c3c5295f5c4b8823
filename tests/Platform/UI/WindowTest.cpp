/*
 * Checks when Window::hasRunningAnimations counts an animation as running at a given moment. Each
 * case builds a fresh Tree, adds a one-second opacity fade from fade() to one layer, and asks the
 * window about a single time. The cases vary where the animation sits in the layer tree, its
 * timing (not yet begun, at the end, filling, repeating, autoreversing) and whether a view or
 * layer on the way is hidden. Two more tests check that an animation with no begin time starts
 * when it is added, and that a view removed from the tree takes its animations out of the window's
 * answer.
 */
#include "Platform/Layers/BasicAnimation.h"
#include "Platform/Layers/Layer.h"
#include "Platform/UI/Window.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace plexa {
namespace {

// Begin times well away from 0, which means "when added".
constexpr double kBegin = 100;

// Builds an opacity animation from 0 to 1 lasting `duration` seconds from `begin`. A begin of 0
// leaves the start to the time the layer stamps on the animation when it is added, as the second
// test relies on.
std::shared_ptr<BasicAnimation> fade(double begin, double duration)
{
    auto animation = BasicAnimation::animationWithKeyPath("opacity");
    animation->setFromValue(0);
    animation->setToValue(1);
    animation->setBeginTime(begin);
    animation->setDuration(duration);
    return animation;
}

// A window holding a view inside a view, and a layer of its own (as a halo is) on the
// inner view's layer: where a host's animations live.
struct Tree {
    // These members are built in declaration order before the constructor body links them. The
    // inner view sits at (10, 10) inside outer, which is inside a 100 by 100 window.
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect {{0, 0}, {100, 100}});
    std::shared_ptr<View> outer = std::make_shared<View>(Rect {{0, 0}, {50, 50}});
    std::shared_ptr<View> inner = std::make_shared<View>(Rect {{10, 10}, {20, 20}});
    std::shared_ptr<Layer> halo = std::make_shared<Layer>();
    std::shared_ptr<Layer> mask = std::make_shared<Layer>();

    Tree()
    {
        window->addSubview(outer);
        outer->addSubview(inner);
        inner->layer()->addSublayer(halo);
        // The mask is set as the layer's mask, not added as a sublayer, so the "a mask" case
        // checks that the window looks through masks as well as sublayers.
        inner->layer()->setMask(mask);
    }
};

TEST(WindowAnimations, RunningFromBeforeTheirBeginToTheEndOfTheirLastPass)
{
    struct Case {
        const char* name;
        std::function<void(Tree&)> setUp;
        double time;
        bool running;
    };
    // Returns a set-up step that adds a one-second fade from kBegin, under the key "fade", to the
    // layer that layerOf picks from the tree, after `change` has adjusted it. The step captures by
    // copy, so it remains usable after this call returns.
    const auto on = [](auto layerOf, std::function<void(BasicAnimation&)> change = {}) {
        return [=](Tree& tree) {
            auto animation = fade(kBegin, 1);
            if (change)
                change(*animation);
            layerOf(tree)->addAnimation(animation, "fade");
        };
    };
    const auto innerLayer = [](Tree& tree) { return tree.inner->layer(); };
    const auto halo = [](Tree& tree) { return tree.halo; };
    const auto mask = [](Tree& tree) { return tree.mask; };
    const auto windowLayer = [](Tree& tree) { return tree.window->layer(); };
    // A single pass runs from kBegin to kBegin + 1, and the end is exclusive: kBegin + 0.999 is
    // running but kBegin + 1 is not. A fade that has not begun yet (kBegin - 10) still counts as
    // running. Four passes last until kBegin + 4, so kBegin + 2.5 falls in the third pass.
    // Autoreverse makes one pass two seconds long, so kBegin + 1.5 is on the way back. An
    // animation that has ended and is kept only to fill forwards does not count.
    const Case cases[] = {
        {"nothing animated", [](Tree&) {}, kBegin + 0.5, false},
        {"a view's layer, mid-pass", on(innerLayer), kBegin + 0.5, true},
        {"the window's own layer", on(windowLayer), kBegin + 0.5, true},
        {"a layer without a view", on(halo), kBegin + 0.5, true},
        {"a mask", on(mask), kBegin + 0.5, true},
        {"not begun yet", on(innerLayer), kBegin - 10, true},
        {"just before the end", on(innerLayer), kBegin + 0.999, true},
        {"at the end", on(innerLayer), kBegin + 1, false},
        {"ended, filling forwards", on(innerLayer, [](BasicAnimation& a) {
             a.setFillMode(MediaTiming::FillMode::Forwards);
             a.setRemovedOnCompletion(false);
         }),
            kBegin + 5, false},
        {"in its third of four passes", on(innerLayer, [](BasicAnimation& a) { a.setRepeatCount(4); }),
            kBegin + 2.5, true},
        {"coming back on an autoreversed pass", on(innerLayer, [](BasicAnimation& a) { a.setAutoreverses(true); }),
            kBegin + 1.5, true},
        {"repeating for ever", on(halo, [](BasicAnimation& a) {
             a.setRepeatCount(std::numeric_limits<double>::infinity());
         }),
            kBegin + 1e6, true},
        {"under a hidden view", [&](Tree& tree) {
             on(halo)(tree);
             tree.outer->setHidden(true);
         },
            kBegin + 0.5, false},
        {"on a hidden layer", [&](Tree& tree) {
             on(halo)(tree);
             tree.halo->setHidden(true);
         },
            kBegin + 0.5, false},
        {"one over, one running", [&](Tree& tree) {
             // The "old" fade ran from kBegin - 50 to kBegin - 49, so only the halo's fade is
             // running at kBegin + 0.5. A finished animation must not hide a running one.
             tree.inner->layer()->addAnimation(fade(kBegin - 50, 1), "old");
             on(halo)(tree);
         },
            kBegin + 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own Tree, so animations and hidden flags never carry over from one
        // case to the next.
        Tree tree;
        c.setUp(tree);
        EXPECT_EQ(tree.window->hasRunningAnimations(c.time), c.running);
    }
}

TEST(WindowAnimations, AnAnimationAddedWithoutABeginTimeRunsFromWhenItWasAdded)
{
    Tree tree;
    auto animation = fade(0, 2);
    tree.halo->addAnimation(animation, "fade"); // stamps the main loop's time on it
    // The two-second pass is measured from the stamped time: added + 1.9 is inside it, and added +
    // 2 is its exclusive end.
    const double added = animation->addedTime();
    EXPECT_TRUE(tree.window->hasRunningAnimations(added + 1.9));
    EXPECT_FALSE(tree.window->hasRunningAnimations(added + 2));
}

TEST(WindowAnimations, AViewTakenOutOfTheTreeTakesItsAnimationsAlong)
{
    Tree tree;
    tree.halo->addAnimation(fade(kBegin, 1), "fade");
    ASSERT_TRUE(tree.window->hasRunningAnimations(kBegin + 0.5));
    // Removing outer also detaches inner and the halo layer, so the same moment that was running
    // before now reports nothing.
    tree.outer->removeFromSuperview();
    EXPECT_FALSE(tree.window->hasRunningAnimations(kBegin + 0.5));
}

} // namespace
} // namespace plexa

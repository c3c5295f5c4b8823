/*
 * Tests gesture recognisers by feeding a window scripted finger events and clock advances, then
 * checking a log of recogniser actions and the touch calls a view receives. Scene builds a window
 * holding one RecordingView and attaches recognisers whose actions append "name" or "name state"
 * to a shared log. Scripts are Step lists built with down, move, up, wait, call and expectLog, and
 * Scene::run plays them in order. Each case builds a fresh Scene, whose destructor advances the
 * clock so pending timers fire first. Policy delegates decide which recognisers see touches, may
 * begin or recognise together.
 */
#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/PinchGestureRecognizer.h"
#include "Platform/UI/RotationGestureRecognizer.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace plexa {
namespace {

using State = GestureRecognizer::State;

// Gives each state the lowercase word that logs and expectations use, so a state mismatch fails as
// readable text.
std::string stateName(State state)
{
    switch (state) {
    case State::Possible:
        return "possible";
    case State::Began:
        return "began";
    case State::Changed:
        return "changed";
    case State::Ended:
        return "ended";
    case State::Cancelled:
        return "cancelled";
    case State::Failed:
        return "failed";
    }
    // Reached only when the value matches none of the six enumerators.
    return "?";
}

// A run of Changed shown once: how many steps a gesture has is not the point.
std::string joined(const std::vector<std::string>& entries)
{
    // Builds a comma-separated list while last holds the previous kept entry. For example, "pan
    // began", "pan changed", "pan changed", "pan ended" becomes "pan began, pan changed, pan
    // ended". Repeats of any other entry are kept, so two discrete taps stay "single, single". An
    // empty list gives "".
    std::string result;
    std::string last;
    for (const auto& entry : entries) {
        if (entry == last && entry.ends_with(" changed"))
            continue;
        result += (result.empty() ? "" : ", ") + entry;
        last = entry;
    }
    return result;
}

// Keeps every entry, repeats included, because the number of view calls matters, as in "began,
// moved, moved, moved, ended".
std::string listed(const std::vector<std::string>& entries)
{
    std::string result;
    for (const auto& entry : entries)
        result += (result.empty() ? "" : ", ") + entry;
    return result;
}

// A view that writes down the touch calls it gets.
class RecordingView : public View {
public:
    using View::View;
    // One entry per touch call, in the order the view received them.
    std::vector<std::string> calls;

    void touchesBegan(const TouchSet& touches, const Event&) override { note("began", touches); }
    void touchesMoved(const TouchSet& touches, const Event&) override { note("moved", touches); }
    void touchesEnded(const TouchSet& touches, const Event&) override { note("ended", touches); }
    void touchesCancelled(const TouchSet& touches, const Event&) override { note("cancelled", touches); }

private:
    void note(const std::string& call, const TouchSet& touches)
    {
        // A call carrying several touches is tagged with its count, so two touches cancelled in
        // one call read "cancelled x2" rather than two entries.
        calls.push_back(touches.size() > 1 ? call + " x" + std::to_string(touches.size()) : call);
    }
};

// What a delegate answers, set per case.
struct Policy : GestureRecognizerDelegate {
    // Answered for every pair this delegate is asked about.
    bool simultaneous = false;
    // Answer to gestureRecognizerShouldBegin, so a case can stop its recogniser from starting.
    bool begin = true;
    // Left empty, it accepts every touch.
    std::function<bool(const Touch&)> receive;

    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& touch) override
    {
        return !receive || receive(touch);
    }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer&) override
    {
        return simultaneous;
    }
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
};

// One finger event, a wait on the main loop's clock, a call, or a look at the log so far.
struct Step {
    // Which fields a step uses depends on its kind: finger and at for Down and Move, finger for
    // Up, seconds for Wait, call for Do, and log for Expect.
    enum Kind { Down, Move, Up, Wait, Do, Expect } kind = Down;
    int finger = 0;
    Point at;
    double seconds = 0;
    std::function<void()> call;
    std::string log;
};

Step down(int finger, Point at)
{
    Step step;
    step.kind = Step::Down;
    step.finger = finger;
    step.at = at;
    return step;
}

Step move(int finger, Point at)
{
    // A move carries the same finger and point as a down, so it reuses down and changes only the
    // kind.
    Step step = down(finger, at);
    step.kind = Step::Move;
    return step;
}

Step up(int finger)
{
    Step step;
    step.kind = Step::Up;
    step.finger = finger;
    return step;
}

Step wait(double seconds)
{
    Step step;
    step.kind = Step::Wait;
    step.seconds = seconds;
    return step;
}

Step call(std::function<void()> f)
{
    Step step;
    step.kind = Step::Do;
    step.call = std::move(f);
    return step;
}

Step expectLog(std::string log)
{
    Step step;
    step.kind = Step::Expect;
    step.log = std::move(log);
    return step;
}

// Angle is in radians. With centre (200, 200), radius 60 and angle 0 this gives (260, 200), and
// angle pi gives (140, 200). Fingers placed at angle and angle plus pi lie on one diameter, so
// their centroid stays on the centre. Turning then changes only the line's direction, and changing
// the radius changes only their spread.
Point onCircle(Point centre, double radius, double angle)
{
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// A window whose only content is one recording view, with recognisers that log their
// actions as "name" (discrete) or "name state" (continuous).
struct Scene {
    // The window and the view cover the same 400 by 400 square, so every scripted point lands on
    // the view or one of its subviews.
    std::shared_ptr<Window> window = std::make_shared<Window>(makeRect(0, 0, 400, 400));
    std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>(makeRect(0, 0, 400, 400));
    // Shared by all recognisers added through add, in the order their actions ran.
    std::vector<std::string> log;
    // Keeps the recognisers alive and lets expectAllReset check each one.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;

    Scene()
    {
        // On the virtual clock, time moves only through advance, so timed behaviour such as the
        // double-tap wait depends only on wait steps.
        MainLoop::main().useVirtualClock();
        window->addSubview(view);
    }
    ~Scene() { MainLoop::main().advance(10); } // no timer of this scene outlives it

    // Builds a recogniser of type T with a logging action, attaches it to the view and returns it
    // with its own type so the caller can configure it. Only tap recognisers log the bare name;
    // every other type adds its current state.
    template <typename T> std::shared_ptr<T> add(const std::string& name)
    {
        auto recognizer = std::make_shared<T>([this, name](GestureRecognizer& r) {
            const bool discrete = dynamic_cast<TapGestureRecognizer*>(&r) != nullptr;
            log.push_back(discrete ? name : name + " " + stateName(r.state()));
        });
        view->addGestureRecognizer(recognizer);
        recognizers.push_back(recognizer);
        return recognizer;
    }

    // Expect steps compare the log joined so far. The case name and step index go into the failure
    // message, so a mismatch can be traced to a point in the script.
    void run(const std::vector<Step>& steps, const std::string& name)
    {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            switch (step.kind) {
            case Step::Down:
                window->touchDown(step.finger, step.at);
                break;
            case Step::Move:
                window->touchMove(step.finger, step.at);
                break;
            case Step::Up:
                window->touchUp(step.finger);
                break;
            case Step::Wait:
                MainLoop::main().advance(step.seconds);
                break;
            case Step::Do:
                step.call();
                break;
            case Step::Expect:
                EXPECT_EQ(joined(log), step.log) << name << ", step " << i;
                break;
            }
        }
    }

    // Once the fingers are up and the double-tap interval has passed, every gesture is
    // over and its recogniser back to Possible, ready for the next.
    void expectAllReset(const std::string& name)
    {
        MainLoop::main().advance(1);
        for (const auto& recognizer : recognizers)
            EXPECT_EQ(stateName(recognizer->state()), "possible") << name;
    }
};

// The map's own set: a single tap that waits for a double tap, a two-finger tap and a
// rotation to fail; a two-finger tap that waits for the rotation to fail.
TEST(GestureRecognizer, TapsAndRotationWaitForOneAnotherInChains)
{
    // Two points 50 apart, used for the two-finger taps.
    const Point p {200, 200};
    const Point q {250, 200};
    // Waits are fractions of this interval. In the first case, 0.9 then 0.2 straddles it, ending
    // at 1.1 intervals.
    const double interval = TapGestureRecognizer::kDoubleTapInterval;
    struct Case {
        std::string name;
        std::vector<Step> steps;
        std::string log;
    };
    // Two fingers start on opposite sides of a circle of radius 60 around p. Each finger turns 0.1
    // radians five times, half a radian in all, and both then lift. Their spread stays 120
    // throughout, so only the angle changes.
    std::vector<Step> rotate {down(0, onCircle(p, 60, 0)), down(1, onCircle(p, 60, std::numbers::pi))};
    for (int i = 1; i <= 5; ++i) {
        rotate.push_back(move(0, onCircle(p, 60, 0.1 * i)));
        rotate.push_back(move(1, onCircle(p, 60, std::numbers::pi + 0.1 * i)));
    }
    rotate.insert(rotate.end(), {up(0), up(1)});
    const std::vector<Case> cases {
        {"a single tap fires only once the double tap's interval has passed",
            {down(0, p), up(0), expectLog(""), wait(interval * 0.9), expectLog(""), wait(interval * 0.2),
                expectLog("single")},
            "single"},
        {"a second tap in time makes a double tap and no single tap",
            {down(0, p), up(0), wait(interval * 0.8), down(0, p), up(0), expectLog("double"), wait(1)}, "double"},
        {"a second tap too late makes two single taps",
            {down(0, p), up(0), wait(interval * 1.1), expectLog("single"), down(0, p), up(0), wait(interval * 1.1)},
            "single, single"},
        {"two fingers tapping together fire at once, without waiting",
            {down(0, p), down(1, q), up(0), up(1), expectLog("two"), wait(1)}, "two"},
        {"three fingers are no tap at all", {down(0, p), down(1, q), down(2, {300, 200}), up(0), up(1), up(2), wait(1)},
            ""},
        {"a finger that moves too far is no tap", {down(0, p), move(0, {p.x + 15, p.y}), up(0), wait(1)}, ""},
        {"a finger that moves a little still taps", {down(0, p), move(0, {p.x + 6, p.y + 6}), up(0), wait(1)},
            "single"},
        {"a turning pair is a rotation and fails the taps", rotate,
            "rotation began, rotation changed, rotation ended"},
    };
    // The same whether or not the delegates let every pair recognise together: waiting
    // for failure alone keeps them apart.
    for (const bool together : {false, true})
        for (const auto& c : cases) {
            // Each case runs in a fresh scene, so no state carries from one case to the next.
            const std::string name = c.name + (together ? ", all allowed together" : "");
            Scene scene;
            // Failure requirements form chains. The single tap waits on the double tap, the
            // two-finger tap and the rotation, and the two-finger tap itself waits on the
            // rotation.
            const auto doubleTap = scene.add<TapGestureRecognizer>("double");
            const auto rotation = scene.add<RotationGestureRecognizer>("rotation");
            const auto twoFingers = scene.add<TapGestureRecognizer>("two");
            const auto single = scene.add<TapGestureRecognizer>("single");
            doubleTap->setNumberOfTapsRequired(2);
            twoFingers->setNumberOfTouchesRequired(2);
            twoFingers->requireGestureRecognizerToFail(rotation);
            single->requireGestureRecognizerToFail(doubleTap);
            single->requireGestureRecognizerToFail(twoFingers);
            single->requireGestureRecognizerToFail(rotation);
            Policy permissive;
            // This delegate answers yes for every pair, so any separation between recognisers must
            // come from the failure requirements.
            permissive.simultaneous = true;
            if (together)
                for (const auto& recognizer : scene.recognizers)
                    recognizer->setDelegate(&permissive);
            scene.run(c.steps, name);
            // The full log is checked after the script, even when the script made its own checks
            // along the way.
            EXPECT_EQ(joined(scene.log), c.log) << name;
            scene.expectAllReset(name);
        }
}

TEST(GestureRecognizer, TapLocationIsTheCentroidOfTheLastTapsFingers)
{
    Scene scene;
    // A two-finger double tap, logged only once both taps are complete.
    const auto twoFingers = scene.add<TapGestureRecognizer>("two");
    twoFingers->setNumberOfTouchesRequired(2);
    twoFingers->setNumberOfTapsRequired(2);
    Point seen;
    // A second action records the location as the recogniser reports it; the logging action added
    // by add still runs.
    twoFingers->addAction([&](GestureRecognizer& r) { seen = r.locationInView(scene.view.get()); });
    scene.run({down(0, {100, 100}), down(1, {140, 100}), up(0), up(1), down(0, {104, 120}), down(1, {144, 140}),
                  up(1), up(0)},
        "two-finger double tap");
    EXPECT_EQ(joined(scene.log), "two");
    // The last tap's fingers are at (104, 120) and (144, 140), whose centroid is (124, 130). The
    // first tap's centroid, (120, 100), plays no part, and lifting finger 1 before finger 0 does
    // not change the result.
    EXPECT_DOUBLE_EQ(seen.x, 124);
    EXPECT_DOUBLE_EQ(seen.y, 130);
}

// The map turns by what the rotation adds each time, setting it back to 0 in its action.
TEST(GestureRecognizer, RotationReportsIncrementsWhenTheActionResetsIt)
{
    struct Case {
        std::string name;
        double from; // the line from finger 0 to finger 1, radians
        double to;
    };
    // The third case ends at 3.6, past pi. An angle kept within one half turn either side of zero
    // would jump by nearly two pi there, yet the total must still come out 0.8.
    const std::vector<Case> cases {
        {"clockwise a quarter turn", 0, std::numbers::pi / 2},
        {"anticlockwise a third of a turn", 1, 1 - 2 * std::numbers::pi / 3},
        {"across the half turn where the angle wraps", 2.8, 3.6},
    };
    for (const auto& c : cases) {
        Scene scene;
        const auto rotation = scene.add<RotationGestureRecognizer>("rotation");
        double total = 0;
        std::vector<double> increments;
        // The action reads the rotation, adds it to the total and sets it back to 0, so each
        // report holds only the turn since the previous action.
        rotation->addAction([&](GestureRecognizer& r) {
            auto& g = static_cast<RotationGestureRecognizer&>(r);
            increments.push_back(g.rotation());
            total += g.rotation();
            g.setRotation(0);
        });
        const Point centre {200, 200};
        const int steps = 20;
        // Finger 1 sits at angle from and finger 0 opposite it, so the line from finger 0 to
        // finger 1 points along from.
        std::vector<Step> script {down(0, onCircle(centre, 80, c.from + std::numbers::pi)),
            down(1, onCircle(centre, 80, c.from))};
        for (int i = 1; i <= steps; ++i) {
            // Interpolates linearly over the steps. For the quarter turn, each step adds pi/40,
            // about 0.0785 radians. Finger 0 then moves before finger 1, so in between only one
            // finger has turned.
            const double a = c.from + (c.to - c.from) * i / steps;
            // Advances the clock between steps so that the moves do not all happen at the same
            // instant.
            script.push_back(wait(0.01));
            script.push_back(move(0, onCircle(centre, 80, a + std::numbers::pi)));
            script.push_back(move(1, onCircle(centre, 80, a)));
        }
        script.push_back(up(0));
        script.push_back(up(1));
        scene.run(script, c.name);
        EXPECT_EQ(joined(scene.log), "rotation began, rotation changed, rotation ended") << c.name;
        // Compares the sum of the increments with the signed difference, so the wrapping case must
        // total 0.8, not 0.8 minus two pi.
        EXPECT_NEAR(total, c.to - c.from, 1e-9) << c.name;
        // Each increment is one finger's share of a step, never the turn so far.
        const double step = std::abs(c.to - c.from) / steps;
        // The first and last increments are left out of this bound; only the ones between them are
        // checked.
        for (size_t i = 1; i + 1 < increments.size(); ++i)
            EXPECT_LT(std::abs(increments[i]), step) << c.name;
        // With 20 steps, more reports than steps shows the recogniser reported more often than
        // once per step.
        EXPECT_GT(increments.size(), size_t(steps)) << c.name;
        scene.expectAllReset(c.name);
    }
}

TEST(GestureRecognizer, DelegatesDecideWhichRecognisersSeeTouches)
{
    const double interval = TapGestureRecognizer::kDoubleTapInterval;
    struct Case {
        std::string name;
        Point at;
        std::string atLift; // the log when the finger lifts
        std::string viewCalls;
    };
    // The double tap takes no touches on the left half; the single tap none below y 300.
    const std::vector<Case> cases {
        {"the double tap refuses: the single tap need not wait", {100, 100}, "single", "began, cancelled"},
        {"the double tap takes it: the single tap waits", {300, 100}, "", "began, ended"},
        {"the single tap refuses: only the double tap's first tap", {300, 350}, "", "began, ended"},
    };
    for (const auto& c : cases) {
        Scene scene;
        const auto doubleTap = scene.add<TapGestureRecognizer>("double");
        const auto single = scene.add<TapGestureRecognizer>("single");
        doubleTap->setNumberOfTapsRequired(2);
        single->requireGestureRecognizerToFail(doubleTap);
        Policy leftRefused;
        // Tests the x of the touch's location as reported for a null view.
        leftRefused.receive = [&](const Touch& t) { return t.locationInView(nullptr).x >= 200; };
        Policy bottomRefused;
        bottomRefused.receive = [&](const Touch& t) { return t.locationInView(nullptr).y < 300; };
        doubleTap->setDelegate(&leftRefused);
        single->setDelegate(&bottomRefused);
        scene.run({down(0, c.at), up(0), expectLog(c.atLift), wait(interval * 1.1)}, c.name);
        // The final log is "single" exactly when the single tap accepts the touch. In the middle
        // case it fires only after the wait, once the double tap has failed.
        EXPECT_EQ(joined(scene.log), c.at.y < 300 ? "single" : "") << c.name;
        EXPECT_EQ(listed(scene.view->calls), c.viewCalls) << c.name;
        scene.expectAllReset(c.name);
    }
}

// Two fingers that turn first and then spread: the rotation is ready to begin first.
TEST(GestureRecognizer, RecognisersExcludeOneAnotherUnlessADelegateAllows)
{
    struct Case {
        std::string name;
        bool rotationSimultaneous;
        bool pinchSimultaneous;
        bool rotationMayBegin;
        std::string rotationLog;
        std::string pinchLog;
        std::string pinchStateOnceTurned; // before the fingers spread
    };
    const std::string rotated = "rotation began, rotation changed, rotation ended";
    const std::string pinched = "pinch began, pinch changed, pinch ended";
    const std::vector<Case> cases {
        {"neither allows: the first to begin fails the other at once", false, false, true, rotated, "", "failed"},
        {"the rotation's delegate allows", true, false, true, rotated, pinched, "possible"},
        {"the pinch's delegate allows", false, true, true, rotated, pinched, "possible"},
        {"the rotation may not begin: the pinch has it", false, false, false, "", pinched, "possible"},
    };
    for (const auto& c : cases) {
        Scene scene;
        const auto rotation = scene.add<RotationGestureRecognizer>("rotation");
        const auto pinch = scene.add<PinchGestureRecognizer>("pinch");
        Policy rotationPolicy;
        rotationPolicy.simultaneous = c.rotationSimultaneous;
        rotationPolicy.begin = c.rotationMayBegin;
        Policy pinchPolicy;
        pinchPolicy.simultaneous = c.pinchSimultaneous;
        rotation->setDelegate(&rotationPolicy);
        pinch->setDelegate(&pinchPolicy);
        const Point centre {200, 200};
        // Fingers start 100 apart on a horizontal diameter. On the path, the first two moves only
        // turn them, 0.1 then 0.2 radians at radius 50. Next they only spread, to radius 60, and
        // after that they both turn and spread.
        std::vector<Step> steps {down(0, onCircle(centre, 50, std::numbers::pi)), down(1, onCircle(centre, 50, 0))};
        const std::vector<std::pair<double, double>> path {{0.1, 50}, {0.2, 50}, {0.2, 60}, {0.25, 75}, {0.3, 90}};
        std::string pinchState;
        for (const auto& [angle, radius] : path) {
            steps.push_back(move(0, onCircle(centre, radius, angle + std::numbers::pi)));
            steps.push_back(move(1, onCircle(centre, radius, angle)));
            // Records the pinch state after each turn-only move. The later call overwrites the
            // first, so the value checked is the state after the turn to 0.2.
            if (radius == 50)
                steps.push_back(call([&] { pinchState = stateName(pinch->state()); }));
        }
        steps.insert(steps.end(), {up(0), up(1)});
        scene.run(steps, c.name);
        std::vector<std::string> rotations;
        std::vector<std::string> pinches;
        for (const auto& entry : scene.log)
            (entry.rfind("rotation", 0) == 0 ? rotations : pinches).push_back(entry);
        EXPECT_EQ(joined(rotations), c.rotationLog) << c.name;
        EXPECT_EQ(joined(pinches), c.pinchLog) << c.name;
        EXPECT_EQ(pinchState, c.pinchStateOnceTurned) << c.name;
        scene.expectAllReset(c.name);
    }
}

TEST(GestureRecognizer, DisabledRecognisersGetNoTouchesAndStopMidGesture)
{
    struct Case {
        std::string name;
        // A function rather than a fixed list, so each case can act on the recognisers built in
        // its own scene, either before the script or from call steps within it.
        std::function<std::vector<Step>(Scene&, PanGestureRecognizer&, TapGestureRecognizer&)> steps;
        std::string log;
        std::string viewCalls;
    };
    const std::vector<Case> cases {
        {"disabled before the touches: the view has them all",
            [](Scene&, PanGestureRecognizer& pan, TapGestureRecognizer&) {
                // Disabled before any touch, so the view's calls end with ended rather than
                // cancelled.
                pan.setEnabled(false);
                return std::vector<Step> {down(0, {100, 100}), move(0, {140, 100}), move(0, {180, 100}), up(0)};
            },
            "", "began, moved, moved, ended"},
        {"disabled in the middle: cancelled, and nothing after",
            [](Scene&, PanGestureRecognizer& pan, TapGestureRecognizer&) {
                // The disabling call comes while the pan is already changing. Afterwards the log
                // gets pan cancelled, and the later move and lift add nothing.
                return std::vector<Step> {down(0, {100, 100}), move(0, {140, 100}), move(0, {150, 100}),
                    call([&pan] { pan.setEnabled(false); }), move(0, {190, 100}), up(0)};
            },
            "pan began, pan changed, pan cancelled", "began, cancelled"},
        {"enabled again after the fingers lifted: a fresh gesture",
            [](Scene&, PanGestureRecognizer& pan, TapGestureRecognizer&) {
                // The pan is switched back on only after the first finger lifts, so the second
                // touch starts a gesture of its own. That gesture ends normally and again cancels
                // the view's touches.
                return std::vector<Step> {down(0, {100, 100}), move(0, {140, 100}),
                    call([&pan] { pan.setEnabled(false); }), up(0), call([&pan] { pan.setEnabled(true); }),
                    down(0, {100, 100}), move(0, {100, 140}), up(0)};
            },
            "pan began, pan cancelled, pan began, pan ended", "began, cancelled, began, cancelled"},
        {"a disabled double tap no longer holds the single tap back",
            [](Scene&, PanGestureRecognizer&, TapGestureRecognizer& doubleTap) {
                doubleTap.setEnabled(false);
                return std::vector<Step> {down(0, {100, 100}), up(0), expectLog("single")};
            },
            "single", "began, cancelled"},
        {"disabling the double tap between taps lets the single tap go",
            [](Scene&, PanGestureRecognizer&, TapGestureRecognizer& doubleTap) {
                // The single tap fires right after the disabling call, with no clock advance in
                // between. The view sees began, ended because the finger had already lifted before
                // any recogniser took it.
                return std::vector<Step> {down(0, {100, 100}), up(0), expectLog(""),
                    call([&doubleTap] { doubleTap.setEnabled(false); }), expectLog("single"), wait(1)};
            },
            "single", "began, ended"},
    };
    for (const auto& c : cases) {
        Scene scene;
        const auto pan = scene.add<PanGestureRecognizer>("pan");
        const auto doubleTap = scene.add<TapGestureRecognizer>("double");
        const auto single = scene.add<TapGestureRecognizer>("single");
        // Recognisers are pan, double tap and single tap, with the single tap waiting for the
        // double tap to fail.
        doubleTap->setNumberOfTapsRequired(2);
        single->requireGestureRecognizerToFail(doubleTap);
        scene.run(c.steps(scene, *pan, *doubleTap), c.name);
        EXPECT_EQ(joined(scene.log), c.log) << c.name;
        EXPECT_EQ(listed(scene.view->calls), c.viewCalls) << c.name;
        scene.expectAllReset(c.name);
    }
}

TEST(GestureRecognizer, TheViewHearsTouchesCancelledOnceARecogniserTakesTheGesture)
{
    struct Case {
        std::string name;
        bool cancelsTouches;
        std::vector<Step> steps;
        std::string log;
        std::string viewCalls;
    };
    // A 4-point move leaves the view a moved call before the pan begins, and the 30-point move is
    // enough to start it.
    const std::vector<Case> cases {
        {"a pan takes over after a few points", true,
            {down(0, {100, 100}), move(0, {104, 100}), move(0, {130, 100}), move(0, {160, 100}), up(0)},
            "pan began, pan changed, pan ended", "began, moved, cancelled"},
        {"a pan that leaves the touches to the view", false,
            {down(0, {100, 100}), move(0, {104, 100}), move(0, {130, 100}), move(0, {160, 100}), up(0)},
            "pan began, pan changed, pan ended", "began, moved, moved, moved, ended"},
        {"a finger that joins a taken gesture never reaches the view", true,
            {down(0, {100, 100}), move(0, {130, 100}), down(1, {300, 300}), move(1, {310, 300}), up(1),
                move(0, {160, 100}), up(0)},
            "pan began, pan changed, pan ended", "began, cancelled"},
        {"both fingers' touches cancelled in one call", true,
            {down(0, {100, 100}), down(1, {200, 100}), move(0, {130, 100}), move(1, {230, 100}),
                move(0, {160, 100}), move(1, {260, 100}), up(0), up(1)},
            "pan began, pan changed, pan ended", "began, began, cancelled x2"},
        {"a tap recognised as the finger lifts", true, {down(0, {100, 100}), up(0)}, "tap", "began, cancelled"},
        {"a tap that fails leaves the view its touches", true,
            {down(0, {100, 100}), move(0, {105, 100}), down(1, {200, 200}), up(0), up(1)}, "",
            "began, moved, began, ended, ended"},
    };
    for (const auto& c : cases) {
        Scene scene;
        const auto pan = scene.add<PanGestureRecognizer>("pan");
        const auto tap = scene.add<TapGestureRecognizer>("tap");
        // Only the pan's setting changes per case. The tap keeps its own, and the tap case shows
        // the view still getting cancelled.
        pan->setCancelsTouchesInView(c.cancelsTouches);
        scene.run(c.steps, c.name);
        EXPECT_EQ(joined(scene.log), c.log) << c.name;
        EXPECT_EQ(listed(scene.view->calls), c.viewCalls) << c.name;
        scene.expectAllReset(c.name);
    }
}

// Recognisers of the hit view and of the views above it all see the finger; the one
// that begins first takes it from the rest.
TEST(GestureRecognizer, AncestorsRecognisersTakePartAndPanTranslationFollowsTheCentroid)
{
    Scene scene;
    // The child covers (50, 50) to (150, 150). Finger 0 at (100, 100) hits it, while finger 1 at
    // (300, 300) lands on the parent view outside it.
    const auto child = std::make_shared<RecordingView>(makeRect(50, 50, 100, 100));
    scene.view->addSubview(child);
    // Added directly rather than through add, so it logs only "tap" and expectAllReset does not
    // check it.
    const auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { scene.log.push_back("tap"); });
    child->addGestureRecognizer(tap);
    const auto pan = scene.add<PanGestureRecognizer>("pan");
    std::vector<Point> translations;
    pan->addAction([&](GestureRecognizer& r) {
        translations.push_back(static_cast<PanGestureRecognizer&>(r).translationInView(scene.view.get()));
    });
    // The second finger lands half way and lifts before the first: the centroid's path
    // counts each finger's moves by its share, with no jump as fingers come and go.
    scene.run({down(0, {100, 100}), move(0, {120, 100}), down(1, {300, 300}), move(1, {300, 340}), up(1),
                  move(0, {130, 100}), up(0)},
        "pan over a tappable child");
    EXPECT_EQ(joined(scene.log), "pan began, pan changed, pan ended");
    // Four actions run: began, changed twice and ended. The log shows a single changed only
    // because joined collapses repeats.
    ASSERT_EQ(translations.size(), 4u);
    EXPECT_EQ(translations[0], (Point {20, 0}));
    // Finger 1 moves 40 while two fingers are down, so the centroid moves half of that, 20, in y.
    // Its lift adds no jump, and finger 0's later move of 10, made alone, adds its full 10 in x.
    EXPECT_EQ(translations[1], (Point {20, 20}));
    EXPECT_EQ(translations[2], (Point {30, 20}));
    EXPECT_EQ(translations[3], (Point {30, 20}));
    // The child's view hears cancelled once the parent's pan takes the gesture, and its tap ends
    // back in possible.
    EXPECT_EQ(listed(child->calls), "began, cancelled");
    EXPECT_EQ(stateName(tap->state()), "possible");
}

// A recogniser of no particular gesture gives up once its fingers lift, so that one
// waiting for it to fail is not held back for ever.
TEST(GestureRecognizer, APlainRecogniserFailsWhenItsFingersLift)
{
    Scene scene;
    // A base recogniser with no action and no gesture of its own; the tap must wait for it to
    // fail.
    const auto plain = std::make_shared<GestureRecognizer>();
    scene.view->addGestureRecognizer(plain);
    const auto tap = scene.add<TapGestureRecognizer>("tap");
    tap->requireGestureRecognizerToFail(plain);
    // While finger 1 is still down, nothing fires. The later one-finger tap is logged right as it
    // lifts, with no clock advance, so the plain recogniser did not hold it back.
    scene.run({down(0, {100, 100}), down(1, {200, 100}), up(0), expectLog(""), up(1), down(2, {120, 100}), up(2),
                  expectLog("tap")},
        "plain");
    EXPECT_EQ(stateName(plain->state()), "possible");
}

// A finger that lands on a tappable child while the parent's pan goes on: the pan has
// the gesture, so the tap may not recognise unless a delegate lets them go together.
TEST(GestureRecognizer, ALateRecogniserCannotTakeAGestureAlreadyTaken)
{
    for (const bool together : {false, true}) {
        Scene scene;
        const auto child = std::make_shared<RecordingView>(makeRect(50, 50, 100, 100));
        scene.view->addSubview(child);
        // Created directly on the child, so it logs only "tap" and the scene's reset check skips
        // it.
        const auto tap
            = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { scene.log.push_back("tap"); });
        child->addGestureRecognizer(tap);
        Policy policy;
        policy.simultaneous = together;
        // Only the tap's delegate is set, and the result depends on its answer alone.
        tap->setDelegate(&policy);
        scene.add<PanGestureRecognizer>("pan");
        // Finger 0 starts the pan outside the child at (300, 300). Finger 1 then taps the child at
        // (100, 100) while the pan is under way.
        scene.run({down(0, {300, 300}), move(0, {330, 300}), down(1, {100, 100}), up(1), move(0, {340, 300}), up(0)},
            "tap during a pan");
        // When allowed, the tap fires between the pan's began and the next changed, which is when
        // finger 1 lifted.
        EXPECT_EQ(joined(scene.log), together ? "pan began, tap, pan changed, pan ended"
                                   : "pan began, pan changed, pan ended")
            << together;
        EXPECT_EQ(stateName(tap->state()), "possible");
    }
}

} // namespace
} // namespace plexa

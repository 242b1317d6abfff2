// The animation clock of a figure and the keyframe interpolation of its joints.
#include "scene/Animatable.h"
#include "scene/AnimatedJoint.h"

#include "core/MyTime.h"
#include "scene/GameObject.h"

#include "SceneTestEnvironment.h"
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
// The animation id the fixture's joint has keys for. kUnregistered gets no keys and no duration in
// SetUp.
constexpr int32_t kSwing = 3;
constexpr int32_t kUnregistered = 4;

Keyframe Key(float time, const XMFLOAT4& rotation)
{
    return Keyframe{time, rotation};
}

// Rotation by angle radians about y. Every swing key turns about y, so interpolated angles are
// linear between keys.
XMFLOAT4 AboutY(float angle)
{
    return AxisAngle(0, 1, 0, angle);
}

// Catches NaN or infinite components that an interpolation could produce.
bool IsFinite(const XMFLOAT4& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A figure with one joint whose swing animation turns it about y by 2 t (the keys are 0 and 2
// radians apart, so the interpolated angle is linear in t): the joint's angle shows the normalised
// time the clock handed out.
class AnimationTest : public ::testing::Test
{
protected:
    // The joint must have its keys and be added to the figure before any test plays it. If the
    // application fails to start, the ASSERT returns early and owner stays null.
    void SetUp() override
    {
        ASSERT_TRUE(StartSceneTestApplication(64, 48));
        owner = std::make_unique<GameObject>();
        joint = owner->AddComponent<AnimatedJoint>(Transformation());
        joint->AddKeyframes(kSwing, {Key(0.0f, AboutY(0.0f)), Key(1.0f, AboutY(2.0f))});
        figure.AddJoint(joint);
    }
    // owner is null when SetUp stopped early, so removal runs only once the object exists.
    void TearDown() override
    {
        if (owner)
            RemoveFromRenderableLists({owner.get()});
    }

    std::unique_ptr<GameObject> owner;
    AnimatedJoint* joint = nullptr;
    Animatable figure;
};

// One Play step: a fresh clock at startTime advanced by one frame. expectedTime is the clock
// afterwards in seconds, and expectedT is the normalised time the pose must show.
struct PlayCase
{
    const char* name;
    float duration;   // of the swing; 0 leaves it unregistered
    float startTime;
    double frameSeconds;
    float expectedTime;
    float expectedT;   // negative: the pose is not touched
};

TEST_F(AnimationTest, PlayAdvancesWrapsAndClampsTheClock)
{
    // Traced: in a 2 s swing, 0.5 + 0.5 = 1.0 s is t 0.5. Then 0.9 + 0.3 = 1.2 wraps to 0.2, and
    // 0.9 + 2.5 = 3.4 is clamped to 1.0 instead of wrapped. Next, 0.5 + 0.5 lands on 1.0 and stays
    // there, and -0.5 + 0.2 = -0.3 is clamped to 0.
    const PlayCase cases[] = {
        {"advances by the scaled frame", 2.0f, 0.5f, 0.5, 1.0f, 0.5f},
        {"wraps once past the end", 1.0f, 0.9f, 0.3, 0.2f, 0.2f},
        {"a frame longer than the animation ends clamped", 1.0f, 0.9f, 2.5, 1.0f, 1.0f},
        {"ends exactly on the duration without wrapping", 1.0f, 0.5f, 0.5, 1.0f, 1.0f},
        {"a time before the start is clamped to 0", 1.0f, -0.5f, 0.2, 0.0f, 0.0f},
        {"no registered duration leaves time and pose", 0.0f, 0.5f, 0.3, 0.5f, -1.0f},
    };
    for (const PlayCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own clock but shares the fixture's joint, whose rotation is set
        // afresh below.
        Animatable clock;
        clock.AddJoint(joint);
        if (c.duration > 0.0f)
            clock.AddAnimation(kSwing, c.duration);
        // Make the swing current first, so the switch's pose reset is not part of the case.
        MyTime::Instance()->deltaTime = 0.0;
        clock.Play(kSwing);
        clock.SetTime(c.startTime);
        // A pose no case would produce, so a joint left untouched can be told apart from one that
        // was posed.
        const XMFLOAT4 before = AboutY(-0.7f);
        joint->SetRotation(before);

        MyTime::Instance()->deltaTime = c.frameSeconds;
        clock.Play(kSwing);
        EXPECT_NEAR(clock.GetTime(), c.expectedTime, 1e-5f);
        // The swing's angle is 2 t, so t 0.5 is expected as 1 radian about y.
        const XMFLOAT4 expected = c.expectedT < 0.0f ? before : AboutY(2.0f * c.expectedT);
        EXPECT_TRUE(SameRotation(joint->GetRotation(), expected, 1e-5f));
    }
}

TEST_F(AnimationTest, DurationsAboveAThousandthAreRegisteredOnce)
{
    // 0.001 itself is refused, so GetDuration gives -1. For id 6 the first duration, 0.0011, stays
    // and 3.0 is ignored. An id that was never added also gives -1.
    figure.AddAnimation(5, 0.001f);
    figure.AddAnimation(6, 0.0011f);
    figure.AddAnimation(6, 3.0f);
    EXPECT_EQ(figure.GetDuration(5), -1.0f);
    EXPECT_FLOAT_EQ(figure.GetDuration(6), 0.0011f);
    EXPECT_EQ(figure.GetDuration(7), -1.0f);
}

TEST_F(AnimationTest, SwitchingAnimationResetsThePoseUnlessAskedNotTo)
{
    figure.AddAnimation(kSwing, 1.0f);
    MyTime::Instance()->deltaTime = 0.0;

    // A new Animatable starts on animation 1.
    EXPECT_EQ(figure.GetCurrentAnimation(), 1);
    figure.SetTime(0.4f);
    joint->SetRotation(AboutY(0.3f));
    // Switching to another id, even one with no keys or duration, zeroes the time and sets each
    // joint to the identity.
    figure.Play(kUnregistered);
    EXPECT_EQ(figure.GetCurrentAnimation(), kUnregistered);
    EXPECT_EQ(figure.GetTime(), 0.0f);
    EXPECT_TRUE(SameRotation(joint->GetRotation(), XMFLOAT4(0, 0, 0, 1), 1e-6f));

    figure.SetTime(0.4f);
    joint->SetRotation(AboutY(0.3f));
    // PlayWithoutReset keeps the time of 0.4. With a zero frame and a 1 s swing that is t 0.4, so
    // the joint is posed at 0.8 radians.
    figure.PlayWithoutReset(kSwing);
    EXPECT_EQ(figure.GetCurrentAnimation(), kSwing);
    EXPECT_FLOAT_EQ(figure.GetTime(), 0.4f);
    EXPECT_TRUE(SameRotation(joint->GetRotation(), AboutY(0.8f), 1e-5f));
}

struct ApplyCase
{
    const char* name;
    int32_t id;
    std::vector<Keyframe> keys;
    float t;
    XMFLOAT4 expected;   // the joint starts at kStart; unchanged cases expect kStart
};

// A rotation about x, unlike every key, so that a case which leaves the joint alone shows up.
const XMFLOAT4 kStart = AxisAngle(1, 0, 0, 0.4f);

TEST_F(AnimationTest, ApplyFindsThePairAroundTAndInterpolates)
{
    const XMFLOAT4 a = AboutY(0.2f);
    const XMFLOAT4 b = AboutY(1.0f);
    const XMFLOAT4 c = AxisAngle(0, 0, 1, 0.6f);
    const XMFLOAT4 bNegated(-b.x, -b.y, -b.z, -b.w);
    // Half-way: t 0.4 is the middle of 0.2..0.6, so the angle is 0.2 + 0.5 * 0.8 = 0.6. Negated b
    // is the same rotation as b, and taking the shorter arc gives 0.2 + 0.25 * 0.8 = 0.4 at t
    // 0.25.
    const ApplyCase cases[] = {
        {"unknown id leaves the rotation", 99, {Key(0, a), Key(1, b)}, 0.5f, kStart},
        {"one key leaves the rotation", 8, {Key(0.5f, a)}, 0.5f, kStart},
        {"t before the first key leaves the rotation", 8, {Key(0.2f, a), Key(0.8f, b)}, 0.1f, kStart},
        {"t after the last key leaves the rotation", 8, {Key(0.2f, a), Key(0.8f, b)}, 0.9f, kStart},
        {"t on the first key gives that key", 8, {Key(0.2f, a), Key(0.8f, b)}, 0.2f, a},
        {"t on a later key gives that key", 8, {Key(0, a), Key(0.5f, b), Key(1, c)}, 0.5f, b},
        {"t on the last key gives that key", 8, {Key(0, a), Key(0.5f, b), Key(1, c)}, 1.0f, c},
        {"half-way between two keys", 8, {Key(0.2f, a), Key(0.6f, b)}, 0.4f, AboutY(0.6f)},
        {"the shorter arc to a negated key", 8, {Key(0, a), Key(1, bNegated)}, 0.25f, AboutY(0.4f)},
        {"two keys at one time give the later key", 8, {Key(0, a), Key(0, b), Key(1, c)}, 0.0f, b},
    };
    for (const ApplyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimatedJoint probe(nullptr, Transformation());
        probe.AddKeyframes(8, c.keys);
        probe.SetRotation(kStart);
        probe.Apply(c.id, c.t);
        EXPECT_TRUE(IsFinite(probe.GetRotation()));
        EXPECT_TRUE(SameRotation(probe.GetRotation(), c.expected, 1e-5f));
    }
}

TEST_F(AnimationTest, ApplyMarksTheJointsSubtreeStale)
{
    Transformation child;
    joint->AddChild(&child);
    // Computing the world matrix clears its stale flag, so the later check shows that Apply set
    // the flag again on the child.
    child.GetWorldMatrix();
    ASSERT_FALSE(child.IsWorldMatrixStale());
    joint->Apply(kSwing, 0.25f);
    EXPECT_TRUE(child.IsWorldMatrixStale());
    EXPECT_TRUE(child.IsWorldRotationStale());
    const XMFLOAT4 world = child.GetWorldRotation();
    // t 0.25 gives 0.5 radians about y, and the child's world rotation picks this up.
    EXPECT_TRUE(SameRotation(world, AboutY(0.5f), 1e-5f));
    // child lives on the stack, so it is unlinked before it goes out of scope.
    joint->RemoveChild(&child);
}

TEST_F(AnimationTest, AJointKeepsTheFirstListOfAnId)
{
    // At t 0.5, SetUp's list (2 t) and this constant list both give 1 radian, while the list
    // passed to AddAnimations would give 1.5. The check therefore shows that AddAnimations does
    // not replace a list for an id the joint already has.
    joint->AddKeyframes(kSwing, {Key(0, AboutY(1.0f)), Key(1, AboutY(1.0f))});
    AnimationSet more;
    more[kSwing] = {Key(0, AboutY(1.5f)), Key(1, AboutY(1.5f))};
    more[kUnregistered] = {Key(0, AboutY(0.1f)), Key(1, AboutY(0.3f))};
    joint->AddAnimations(more);
    joint->Apply(kSwing, 0.5f);
    EXPECT_TRUE(SameRotation(joint->GetRotation(), AboutY(1.0f), 1e-5f));
    // The new id from AddAnimations is taken up: half-way from 0.1 to 0.3 is 0.2.
    joint->Apply(kUnregistered, 0.5f);
    EXPECT_TRUE(SameRotation(joint->GetRotation(), AboutY(0.2f), 1e-5f));
}

TEST_F(AnimationTest, ResetPoseZeroesTheClockAndEveryJoint)
{
    AnimatedJoint* second = owner->AddComponent<AnimatedJoint>(Transformation());
    figure.AddJoint(second);
    figure.SetTime(0.7f);
    joint->SetRotation(AboutY(0.4f));
    second->SetRotation(AxisAngle(0, 0, 1, 1.0f));
    // With a tolerance of 0, the reset must set the exact identity on every joint of the figure,
    // not only on the first.
    figure.ResetPose();
    EXPECT_EQ(figure.GetTime(), 0.0f);
    EXPECT_TRUE(SameRotation(joint->GetRotation(), XMFLOAT4(0, 0, 0, 1), 0.0f));
    EXPECT_TRUE(SameRotation(second->GetRotation(), XMFLOAT4(0, 0, 0, 1), 0.0f));
}
}   // namespace

// The body parts' animation sets: built once, one set per body part with all its ids, handed out as
// copies; keyframe rotations checked against quaternions worked out by hand from the angles.
#include "scene/AnimationManager.h"

#include "scene/AnimatedJoint.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
std::vector<int32_t> SortedIds(const AnimationSet& set)
{
    std::vector<int32_t> ids;
    for (const auto& entry : set)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

AnimationSet SetOf(const wchar_t* bodyPart)
{
    return AnimationManager::Instance()->GetAnimation(bodyPart);
}

TEST(AnimationManager, ARequestBuildsAllElevenBodyParts)
{
    AnimationManager* manager = AnimationManager::Instance();
    manager->GetAnimation(L"Head");
    EXPECT_TRUE(manager->IsBuilt());
    EXPECT_EQ(manager->GetBodyPartCount(), 11u);
}

struct IdCase
{
    const wchar_t* bodyPart;
    std::vector<int32_t> ids;
};

TEST(AnimationManager, EveryBodyPartHoldsTheIdsOfAllItsRows)
{
    const IdCase cases[] = {
        {L"HandLeft", {2, 6, 7, 8, 9}},      {L"ArmLowerLeft", {2, 3, 4, 6, 7}},
        {L"ArmLowerRight", {2, 3, 5}},       {L"ArmUpperLeft", {2, 3, 4, 6, 7, 8, 9}},
        {L"ArmUpperRight", {2, 3, 5}},       {L"Head", {2}},
        {L"LegLowerLeft", {2, 7}},           {L"LegLowerRight", {2, 7}},
        {L"LegUpperLeft", {2, 7}},           {L"LegUpperRight", {2, 7}},
        {L"TorsoUpper", {2, 3, 4, 5, 6, 7}},
    };
    for (const IdCase& c : cases)
        EXPECT_EQ(SortedIds(SetOf(c.bodyPart)), c.ids) << std::string(c.bodyPart, c.bodyPart + wcslen(c.bodyPart));
}

TEST(AnimationManager, ABodyPartWithoutRowsGetsAnEmptySet)
{
    EXPECT_TRUE(SetOf(L"TorsoLower").empty());
    EXPECT_TRUE(SetOf(L"").empty());
}

// One keyframe of each checked list: the list's key count, the key's index and time, and the
// quaternion of its angles worked out by hand (roll about z, then pitch about x, then yaw about y):
// with half angles, x = cy sp cr + sy cp sr, y = sy cp cr - cy sp sr, z = cy cp sr - sy sp cr,
// w = cy cp cr + sy sp sr.
struct KeyCase
{
    const wchar_t* bodyPart;
    int32_t id;
    size_t keyCount;
    size_t index;
    float time;
    XMFLOAT4 rotation;
};

TEST(AnimationManager, KeyframesMatchTheHandComputedQuaternions)
{
    const KeyCase cases[] = {
        {L"HandLeft", 6, 7, 3, 0.6f, {0.531101f, -0.381663f, 0.290142f, 0.698629f}},           // 1.3, -1, 0
        {L"HandLeft", 8, 4, 1, 0.2f, {0.447585f, -0.547419f, 0.547419f, 0.447586f}},           // pi/2, 0, pi/2 + 0.2
        {L"HandLeft", 9, 4, 2, 0.8f, {0.707107f, 0.0f, 0.0f, 0.707107f}},                      // pi/2, 0, 0
        {L"ArmLowerLeft", 4, 5, 2, 0.5f, {0.0f, 0.0f, -0.389418f, 0.921061f}},                 // 0, 0, -0.8
        {L"ArmLowerLeft", 7, 7, 2, 0.5f, {-0.399263f, -0.583600f, -0.399262f, 0.583601f}},     // -1.2, -pi/2, 0
        {L"ArmLowerRight", 5, 6, 1, 0.25f, {-0.948985f, 0.0f, 0.0f, 0.315322f}},               // -2.5, 0, 0
        {L"ArmUpperLeft", 4, 6, 3, 0.5f, {-0.572298f, 0.721684f, 0.242641f, -0.304586f}},      // -3.14, 0.8, 1.8
        {L"ArmUpperLeft", 9, 4, 1, 0.2f, {-0.707107f, 0.0f, 0.0f, 0.707107f}},                 // -pi/2, 0, 0
        {L"ArmUpperRight", 3, 6, 3, 0.65f, {-0.593364f, -0.297844f, -0.250870f, 0.704466f}},   // -1.4, -0.8, 0
        {L"Head", 2, 5, 3, 0.75f, {0.0f, -0.198669f, 0.0f, 0.980067f}},                        // 0, -0.4, 0
        {L"LegUpperRight", 2, 5, 1, 0.25f, {-0.342898f, 0.0f, 0.0f, 0.939373f}},               // -0.7, 0, 0
        {L"LegLowerLeft", 7, 5, 3, 0.75f, {0.149438f, 0.0f, 0.0f, 0.988771f}},                 // 0.3, 0, 0
        {L"TorsoUpper", 4, 6, 2, 0.5f, {0.0f, 0.479426f, 0.0f, 0.877583f}},                    // 0, 1, 0
        {L"TorsoUpper", 6, 7, 4, 0.7f, {-0.049917f, 0.049917f, 0.002498f, 0.997502f}},         // -0.1, 0.1, 0
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.bodyPart, c.bodyPart + wcslen(c.bodyPart)) + " " + std::to_string(c.id));
        const AnimationSet set = SetOf(c.bodyPart);
        const auto found = set.find(c.id);
        ASSERT_NE(found, set.end());
        const KeyframeList& keys = found->second;
        ASSERT_EQ(keys.size(), c.keyCount);
        EXPECT_FLOAT_EQ(keys[c.index].time, c.time);
        EXPECT_TRUE(SameRotation(keys[c.index].rotation, c.rotation, 2e-5f));
        // Every list starts and ends at rest.
        EXPECT_FLOAT_EQ(keys.front().time, 0.0f);
        EXPECT_FLOAT_EQ(keys.back().time, 1.0f);
        EXPECT_TRUE(SameRotation(keys.front().rotation, XMFLOAT4(0, 0, 0, 1), 1e-6f));
        EXPECT_TRUE(SameRotation(keys.back().rotation, XMFLOAT4(0, 0, 0, 1), 1e-6f));
    }
}

TEST(AnimationManager, IdsOfOneRowGetEqualLists)
{
    const AnimationSet hand = SetOf(L"HandLeft");
    const KeyframeList& six = hand.at(6);
    const KeyframeList& seven = hand.at(7);
    ASSERT_EQ(six.size(), seven.size());
    for (size_t i = 0; i < six.size(); ++i)
    {
        EXPECT_EQ(six[i].time, seven[i].time);
        EXPECT_TRUE(SameRotation(six[i].rotation, seven[i].rotation, 0.0f));
    }
}

TEST(AnimationManager, AHandedOutSetIsACopy)
{
    AnimationSet copy = SetOf(L"Head");
    copy.at(2)[1].time = 0.9f;
    copy.at(2)[1].rotation = XMFLOAT4(1, 0, 0, 0);
    copy.erase(2);
    copy[42] = KeyframeList(3);

    const AnimationSet again = SetOf(L"Head");
    ASSERT_EQ(again.size(), 1u);
    ASSERT_EQ(again.at(2).size(), 5u);
    EXPECT_FLOAT_EQ(again.at(2)[1].time, 0.25f);
    EXPECT_TRUE(SameRotation(again.at(2)[1].rotation, XMFLOAT4(0.0f, 0.198669f, 0.0f, 0.980067f), 2e-5f));
}

TEST(AnimationManager, HandLeftWalkIsTheIdentityThroughout)
{
    AnimatedJoint joint(nullptr, Transformation());
    joint.AddAnimations(SetOf(L"HandLeft"));
    for (float t : {0.0f, 0.3f, 0.5f, 0.77f, 1.0f})
    {
        joint.SetRotation(AxisAngle(1, 0, 0, 0.5f));
        joint.Apply(2, t);
        EXPECT_TRUE(SameRotation(joint.GetRotation(), XMFLOAT4(0, 0, 0, 1), 1e-6f)) << "t = " << t;
    }
}
}   // namespace

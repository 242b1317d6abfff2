/*
 * Tests the named random streams. Each name keeps its own xorshift state, seeded by Seed from the
 * clock or by SeedWith from a given value, and NextUInt, NextFloat and NextSignedFloat draw from
 * that state. The tests pin single Step results and check that the first draw is the seventh step
 * after the seed. They also check that an unseeded stream yields zeros, that float draws stay in
 * their closed ranges, and that concurrent draws from one stream hand out each state once.
 */
#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

TEST(Random, UnseededStreamGivesZeroAndStaysUnseeded)
{
    EXPECT_EQ(Random::NextUInt("NeverSeeded"), 0u);
    EXPECT_EQ(Random::NextFloat("NeverSeeded"), 0.0f);
    // State 0 maps to the bottom of each float range, 0 and -1.
    EXPECT_EQ(Random::NextSignedFloat("NeverSeeded"), -1.0f);
    // Drawing does not seed the stream, so its state stays 0.
    EXPECT_EQ(Random::NextUInt("NeverSeeded"), 0u);
}

TEST(Random, XorshiftSteps)
{
    uint32_t first = Random::Step(1);
    // Step depends only on the state given, so single steps can be checked bit by bit; state 0
    // maps to itself, which is why an unseeded stream stays at zero.
    EXPECT_EQ(first, (1u << 0) | (1u << 5) | (1u << 13) | (1u << 18));
    EXPECT_EQ(Random::Step(first), (1u << 0) | (1u << 9) | (1u << 10) | (1u << 19) | (1u << 26));
    EXPECT_EQ(Random::Step(0), 0u);
}

TEST(Random, FirstValueIsSeventhStepFromSeed)
{
    // After SeedWith, the first NextUInt returns the state seven steps on from the seed, so it
    // equals seven Step calls on 1.
    Random::SeedWith("Seventh", 1);
    uint32_t expected = 1;
    for (int i = 0; i < 7; ++i)
        expected = Random::Step(expected);
    EXPECT_EQ(Random::NextUInt("Seventh"), expected);
}

TEST(Random, SameSeedSameSequence)
{
    Random::Seed("A");
    Random::Seed("B");
    // Both seeded from the same clock second (a second boundary may fall between them: then reseed).
    std::vector<uint32_t> a, b;
    for (int i = 0; i < 100; ++i)
    {
        a.push_back(Random::NextUInt("A"));
        b.push_back(Random::NextUInt("B"));
    }
    if (a != b)
    {
        Random::Seed("A");
        Random::Seed("B");
        a.clear();
        b.clear();
        for (int i = 0; i < 100; ++i)
        {
            a.push_back(Random::NextUInt("A"));
            b.push_back(Random::NextUInt("B"));
        }
    }
    EXPECT_EQ(a, b);
}

TEST(Random, FloatRangesIncludingTheRoundedEnds)
{
    // A fixed seed makes the 10000 draws the same on every run.
    Random::SeedWith("Floats", 12345);
    for (int i = 0; i < 10000; ++i)
    {
        float unit = Random::NextFloat("Floats");
        float signedUnit = Random::NextSignedFloat("Floats");
        ASSERT_GE(unit, 0.0f);
        // Both ends are allowed, since the largest states round to 1.0 in single precision.
        ASSERT_LE(unit, 1.0f);
        ASSERT_GE(signedUnit, -1.0f);
        ASSERT_LE(signedUnit, 1.0f);
    }
}

// The 128 largest states round to exactly 1.0 in single precision, the next lower one does not. The
// seeds were found by undoing seven xorshift steps from the states 0xFFFFFF80 and 0xFFFFFF7F.
TEST(Random, LargestStatesDrawExactlyOne)
{
    // The three Top streams share one seed, so each draws the same first state through a different
    // method.
    Random::SeedWith("Top", 2879684117u);
    Random::SeedWith("TopFloat", 2879684117u);
    Random::SeedWith("TopSigned", 2879684117u);
    Random::SeedWith("BelowTop", 1143168886u);
    EXPECT_EQ(Random::NextUInt("Top"), 0xFFFFFF80u);
    EXPECT_EQ(Random::NextFloat("TopFloat"), 1.0f);
    EXPECT_EQ(Random::NextSignedFloat("TopSigned"), 1.0f);
    EXPECT_LT(Random::NextFloat("BelowTop"), 1.0f);
}

TEST(Random, SixThreadsDrawEachStateExactlyOnce)
{
    constexpr int kThreads = 6;
    constexpr int kDraws = 20000;
    // Six threads draw from one stream at once; both lists are sorted before comparing, since the
    // interleaving of threads is not fixed.
    Random::SeedWith("StarNoiseTest", 777);
    std::vector<std::vector<uint32_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &drawn] {
            drawn[t].reserve(kDraws);
            for (int i = 0; i < kDraws; ++i)
                drawn[t].push_back(Random::NextUInt("StarNoiseTest"));
        });
    for (std::thread& thread : threads)
        thread.join();

    // Together the threads consumed exactly the first 120000 states of the stream, no repeats, no gaps.
    std::vector<uint32_t> all;
    for (const auto& values : drawn)
        all.insert(all.end(), values.begin(), values.end());
    std::sort(all.begin(), all.end());
    Random::SeedWith("Reference", 777);
    std::vector<uint32_t> expected;
    for (int i = 0; i < kThreads * kDraws; ++i)
        expected.push_back(Random::NextUInt("Reference"));
    std::sort(expected.begin(), expected.end());
    // Equal sorted lists mean the concurrent draws took no state twice and skipped none.
    EXPECT_EQ(all, expected);
}

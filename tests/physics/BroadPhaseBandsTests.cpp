// The banded pair search against the plain sweep along x: the same pairs in the same order, on
// scenes built to hit what the bands have to get right (equal keys, huge and non-finite spheres,
// levels far wider than their spheres, spheres that nearly touch far from the origin).
#include "core/Random.h"
#include "physics/BroadPhaseBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Spheres = std::vector<BoundingSphere>;
using Pairs = std::vector<BroadPhaseBands::IndexPair>;

const char* kStream = "BandsTest";
const float kSlabRadius = 3.4028235e37f;

BoundingSphere BandSphere(float x, float y, float z, float radius)
{
    BoundingSphere s;
    s.centre = DirectX::XMFLOAT3(x, y, z);
    s.radius = radius;
    return s;
}

float Uniform(float low, float high)
{
    return low + (high - low) * Random::NextFloat(kStream);
}

// The radii of the game's shapes: spheres of 0.5, unit boxes, capsules of reach 1.2.
float ShapeRadius()
{
    const float radii[] = {0.5f, 0.8660254f, 1.2f};
    return radii[std::min(2, static_cast<int>(3.0f * Random::NextFloat(kStream)))];
}

void AddLevel(Spheres& spheres, int count, float halfWidth, float halfDepth)
{
    for (int i = 0; i < count; ++i)
        spheres.push_back(BandSphere(Uniform(-halfWidth, halfWidth), Uniform(0.0f, 4.0f),
                                     Uniform(-halfDepth, halfDepth), ShapeRadius()));
}

// The order the collision system's broad phase hands over: stably sorted by the left end.
void SortByLeftEnd(Spheres& spheres)
{
    std::stable_sort(spheres.begin(), spheres.end(),
                     [](const BoundingSphere& a, const BoundingSphere& b)
                     { return BroadPhaseBands::LeftEnd(a) < BroadPhaseBands::LeftEnd(b); });
}

struct BandScene
{
    std::string name;
    std::function<Spheres()> build;
    // The scene must give at least this many pairs to mean something.
    size_t minimumPairs;
};

void PrintTo(const BandScene& scene, std::ostream* out)
{
    *out << scene.name;
}

std::vector<BandScene> Scenes()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"Empty", [] { return Spheres(); }, 0},
        {"OneSphere", [] { return Spheres{BandSphere(1.0f, 2.0f, 3.0f, 0.5f)}; }, 0},
        {"CrowdedLevel",
         []
         {
             Spheres s;
             AddLevel(s, 1000, 20.0f, 20.0f);
             return s;
         },
         1000},
        {"SparseLevel",
         []
         {
             Spheres s;
             AddLevel(s, 300, 100.0f, 100.0f);
             return s;
         },
         5},
        // Columns of spheres sharing their left end: ties keep their order, and a pair of tied
        // spheres must still be found in the bands.
        {"EqualKeys",
         []
         {
             Spheres s;
             for (int i = 0; i < 400; ++i)
             {
                 const float x = static_cast<float>(static_cast<int>(Uniform(0.0f, 6.0f)));
                 s.push_back(BandSphere(x, Uniform(0.0f, 2.0f), Uniform(-6.0f, 6.0f), 0.5f));
             }
             // Exact copies of one sphere.
             for (int i = 0; i < 5; ++i)
                 s.push_back(BandSphere(2.0f, 1.0f, 0.0f, 0.5f));
             return s;
         },
         300},
        // The floor slab's sphere meets everything; wide spheres cross many bands.
        {"HugeSpheres",
         []
         {
             Spheres s;
             AddLevel(s, 400, 20.0f, 20.0f);
             s.push_back(BandSphere(0.0f, 0.0f, 0.0f, kSlabRadius));
             s.push_back(BandSphere(5.0f, 1.0f, -3.0f, 1.0e30f));
             s.push_back(BandSphere(-3.0f, 0.0f, 4.0f, 50.0f));
             s.push_back(BandSphere(30.0f, 0.0f, 30.0f, 8.0f));
             return s;
         },
         1200},
        // Spheres that reach infinitely far, or sit at an infinite or NaN height or depth.
        {"NonFiniteSpheres",
         [inf, nan]
         {
             Spheres s;
             AddLevel(s, 200, 10.0f, 10.0f);
             s.push_back(BandSphere(0.0f, 0.0f, 0.0f, inf));
             s.push_back(BandSphere(1.0f, 2.0f, inf, 0.5f));
             s.push_back(BandSphere(-2.0f, nan, 1.0f, 0.5f));
             s.push_back(BandSphere(3.0f, 1.0f, nan, 0.5f));
             s.push_back(BandSphere(4.0f, 1.0f, -inf, 2.0f));
             return s;
         },
         150},
        // A NaN left end leaves the list without an order; the sweep's answer, whatever it is, holds.
        {"NaNLeftEnd",
         [nan]
         {
             Spheres s;
             AddLevel(s, 200, 10.0f, 10.0f);
             s.insert(s.begin() + 50, BandSphere(nan, 1.0f, 0.0f, 0.5f));
             return s;
         },
         0},
        // A narrow level along z: many more bands than spheres unless the bands widen.
        {"LongCorridor",
         []
         {
             Spheres s;
             for (int i = 0; i < 300; ++i)
                 s.push_back(BandSphere(Uniform(-2.0f, 2.0f), Uniform(0.0f, 2.0f), Uniform(-10000.0f, 10000.0f),
                                        ShapeRadius()));
             // Two clusters so that some pairs exist.
             for (int i = 0; i < 40; ++i)
                 s.push_back(BandSphere(Uniform(-2.0f, 2.0f), 1.0f, Uniform(5000.0f, 5003.0f), ShapeRadius()));
             return s;
         },
         40},
        // Pairs just touching and just overlapping along z, far from the origin, where the overlap
        // test's rounding decides: the bands must hold every pair the test accepts.
        {"NearlyTouchingFarAway",
         []
         {
             Spheres s;
             for (int i = 0; i < 200; ++i)
             {
                 const float x = 1000.0f + 10.0f * static_cast<float>(i % 20);
                 const float z = -2000.0f + 10.0f * static_cast<float>(i / 20);
                 const float r1 = ShapeRadius(), r2 = ShapeRadius();
                 float gap = r1 + r2;
                 const int ulps = static_cast<int>(Uniform(-3.0f, 3.0f));
                 for (int k = 0; k < std::abs(ulps); ++k)
                     gap = std::nextafter(gap, ulps < 0 ? 0.0f : 10.0f);
                 s.push_back(BandSphere(x, 1.0f, z, r1));
                 s.push_back(BandSphere(x, 1.0f, z + gap, r2));
             }
             return s;
         },
         50},
        // Points without extent never overlap; spheres around one point all do.
        {"PointsAndOneSpot",
         []
         {
             Spheres s;
             for (int i = 0; i < 100; ++i)
                 s.push_back(BandSphere(Uniform(-1.0f, 1.0f), 0.0f, Uniform(-1.0f, 1.0f), 0.0f));
             for (int i = 0; i < 30; ++i)
                 s.push_back(BandSphere(7.0f, 7.0f, 7.0f, 0.25f));
             return s;
         },
         435},
    };
}

class BandsAgainstSweep : public ::testing::TestWithParam<BandScene>
{
protected:
    void SetUp() override { Random::SeedWith(kStream, 31337); }
};
}   // namespace

TEST_P(BandsAgainstSweep, FindTheSweepsPairsInItsOrder)
{
    const BandScene& scene = GetParam();
    Spheres spheres = scene.build();
    SortByLeftEnd(spheres);

    Pairs swept;
    BroadPhaseBands::SweepPairs(spheres, swept);
    // One search object for two calls: what the first call left in its buffers must not matter.
    BroadPhaseBands bands;
    Pairs found{{7u, 9u}};
    for (int call = 0; call < 2; ++call)
    {
        SCOPED_TRACE(call == 0 ? "first call" : "second call");
        bands.FindPairs(spheres, found);
        ASSERT_EQ(found.size(), swept.size());
        EXPECT_TRUE(found == swept) << "same pairs, same order";
    }
    EXPECT_GE(swept.size(), scene.minimumPairs);

    // The sweep's own rules, so that agreeing with it means something.
    for (size_t k = 0; k < swept.size(); ++k)
    {
        const auto [i, j] = swept[k];
        ASSERT_LT(i, j);
        ASSERT_LT(j, spheres.size());
        if (k > 0)
        {
            ASSERT_TRUE(swept[k - 1] < swept[k]) << "ordered by the first index, then the second";
        }
        EXPECT_TRUE(BroadPhaseBands::SpheresOverlap(spheres[i], spheres[j]));
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, BandsAgainstSweep, ::testing::ValuesIn(Scenes()),
                         [](const ::testing::TestParamInfo<BandScene>& info) { return info.param.name; });

TEST(BroadPhaseBands, TheSlabsSpherePairsWithEveryOverlappingSphere)
{
    // Sorted, the slab comes first and is paired with every other sphere, wherever it lies.
    Spheres spheres = {BandSphere(0.0f, 0.0f, 0.0f, kSlabRadius), BandSphere(-900.0f, 5.0f, 900.0f, 0.5f),
                       BandSphere(0.0f, 1.0f, 0.0f, 0.5f), BandSphere(0.2f, 1.0f, 0.1f, 0.5f),
                       BandSphere(950.0f, -3.0f, -700.0f, 1.2f)};
    SortByLeftEnd(spheres);
    ASSERT_EQ(spheres[0].radius, kSlabRadius);
    BroadPhaseBands bands;
    Pairs found;
    bands.FindPairs(spheres, found);
    const Pairs expected = {{0u, 1u}, {0u, 2u}, {0u, 3u}, {0u, 4u}, {2u, 3u}};
    EXPECT_TRUE(found == expected);
}

TEST(BroadPhaseBands, SpheresThatOnlyTouchAreNoPair)
{
    Spheres spheres = {BandSphere(0.0f, 0.0f, 0.0f, 0.5f), BandSphere(0.0f, 0.0f, 1.0f, 0.5f),
                       BandSphere(1.0f, 0.0f, 1.0f, 0.5f), BandSphere(1.0f, 0.0f, 1.5f, 0.5f)};
    SortByLeftEnd(spheres);
    BroadPhaseBands bands;
    Pairs found;
    bands.FindPairs(spheres, found);
    // Only the last two overlap (0.5 apart); the others touch or lie apart.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(spheres[found[0].first].centre.x, 1.0f);
    EXPECT_EQ(spheres[found[0].second].centre.x, 1.0f);
}

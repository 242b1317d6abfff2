#pragma once
// Candidate pairs of the collision step's broad phase. The bounding spheres come sorted by their left
// end along x; a pair (i, j), i < j, is reported when j's left end lies left of i's right end and
// the two spheres overlap, ordered by i and then by j: the pairs, and their order, of a sweep along x
// that stops each inner loop at the first sphere starting beyond the current one's right end.
//
// The plain sweep visits every sphere whose x range meets the current one: in a level spread out
// along z, a strip across the whole level. Here the x-z plane is cut into bands along z, about one
// typical sphere wide, and each sphere is swept only against the spheres of the bands it covers, so
// the work follows the real neighbourhood. A pair shows up in every band both spheres cover and is
// counted in the first of them. Spheres too wide for the bands (the floor slab's, non-finite ones)
// are paired with every later sphere as the sweep would; a list with a NaN end, which no sort can
// order, is swept as it stands.
//
// The buffers are kept from call to call, so a step of the same size allocates nothing.
#include "physics/ICollideable.h"

#include <cstdint>
#include <utility>
#include <vector>

class BroadPhaseBands
{
public:
    using IndexPair = std::pair<uint32_t, uint32_t>;

    // Centre x minus radius.
    static float LeftEnd(const BoundingSphere& sphere) { return sphere.centre.x - sphere.radius; }
    // Centre x plus radius.
    static float RightEnd(const BoundingSphere& sphere) { return sphere.centre.x + sphere.radius; }
    // True when the squared distance of the centres is below the squared sum of the radii (spheres
    // that only touch do not overlap). Symmetric in a and b.
    static bool SpheresOverlap(const BoundingSphere& a, const BoundingSphere& b)
    {
        const float dx = a.centre.x - b.centre.x;
        const float dy = a.centre.y - b.centre.y;
        const float dz = a.centre.z - b.centre.z;
        const float reach = a.radius + b.radius;
        return dx * dx + dy * dy + dz * dz < reach * reach;
    }

    // The pairs of the spheres (sorted by LeftEnd) through the bands; pairs is cleared first.
    void FindPairs(const std::vector<BoundingSphere>& spheres, std::vector<IndexPair>& pairs);
    // The same pairs by the plain sweep along x.
    static void SweepPairs(const std::vector<BoundingSphere>& spheres, std::vector<IndexPair>& pairs);

private:
    // The bands a sphere covers, inclusive; a negative first band marks a sphere left to the sweep.
    struct BandRange
    {
        int32_t first;
        int32_t last;
    };

    // Chooses the bands for this list and every sphere's range of them; false when a NaN end leaves
    // the list without an order.
    bool Prepare(const std::vector<BoundingSphere>& spheres);
    void Build(const std::vector<BoundingSphere>& spheres);

    // A sphere listed in a band, with what the search reads of it at hand.
    struct Member
    {
        float left;
        uint32_t index;
        int32_t firstBand;
    };

    std::vector<BandRange> ranges;
    // Indices of the spheres left to the sweep, in ascending order.
    std::vector<uint32_t> wide;
    // The members of band b are members[bandStart[b]] up to members[bandStart[b + 1]], in ascending
    // order of index; cursor[b] is the place of the first member not yet passed by the search.
    std::vector<uint32_t> bandStart;
    std::vector<uint32_t> cursor;
    std::vector<Member> members;
    std::vector<float> radii;
    std::vector<uint32_t> found;
};

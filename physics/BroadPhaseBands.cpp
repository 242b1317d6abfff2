#include "physics/BroadPhaseBands.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A sphere reaching across more band widths than this is left to the sweep.
constexpr float kMaxWidthsPerSphere = 3.0f;
// Each sphere's bands are found for a slightly widened range, relative to the size of the numbers
// along z: a pair that the overlap test accepts after rounding always shares a band.
constexpr float kBandPadding = 1.0e-5f;
// Radii looked at to choose the band width.
constexpr size_t kRadiusSamples = 64;

bool Finite(float value)
{
    return std::isfinite(value);
}

// Sorts a short list of indices in place.
void SortShort(std::vector<uint32_t>& values)
{
    for (size_t i = 1; i < values.size(); ++i)
    {
        const uint32_t value = values[i];
        size_t j = i;
        while (j > 0 && value < values[j - 1])
        {
            values[j] = values[j - 1];
            --j;
        }
        values[j] = value;
    }
}
}   // namespace

void BroadPhaseBands::SweepPairs(const std::vector<BoundingSphere>& spheres, std::vector<IndexPair>& pairs)
{
    pairs.clear();
    const uint32_t count = static_cast<uint32_t>(spheres.size());
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundingSphere& si = spheres[i];
        const float right = RightEnd(si);
        for (uint32_t j = i + 1; j < count; ++j)
        {
            const BoundingSphere& sj = spheres[j];
            if (!(LeftEnd(sj) < right))
                break;
            if (SpheresOverlap(si, sj))
                pairs.emplace_back(i, j);
        }
    }
}

bool BroadPhaseBands::Prepare(const std::vector<BoundingSphere>& spheres)
{
    const size_t count = spheres.size();
    bandStart.clear();
    ranges.resize(count);
    wide.clear();
    if (count == 0)
        return true;

    // Bands as wide as the typical sphere is across: a sphere then covers about two of them, and a
    // band holds few more spheres than meet there. The typical radius is the median of an evenly
    // spread sample.
    radii.clear();
    const size_t stride = std::max<size_t>(1, count / kRadiusSamples);
    for (size_t i = 0; i < count; i += stride)
    {
        if (std::isnan(spheres[i].radius))
            return false;
        radii.push_back(spheres[i].radius);
    }
    const auto middle = radii.begin() + radii.size() / 2;
    std::nth_element(radii.begin(), middle, radii.end());
    float width = 2.0f * *middle;
    if (!(Finite(width) && width > 0.0f))
        width = 1.0f;

    // Which spheres the bands take, and the extent along z of those.
    size_t banded = 0;
    float scale = 0.0f;
    float low = std::numeric_limits<float>::max();
    float high = -std::numeric_limits<float>::max();
    for (size_t i = 0; i < count; ++i)
    {
        const BoundingSphere& s = spheres[i];
        if (std::isnan(LeftEnd(s)) || std::isnan(RightEnd(s)))
            return false;
        const bool fits = Finite(s.centre.x) && Finite(s.centre.z) && Finite(s.radius) &&
                          2.0f * s.radius <= kMaxWidthsPerSphere * width;
        ranges[i].first = fits ? 0 : -1;
        if (!fits)
        {
            wide.push_back(static_cast<uint32_t>(i));
            continue;
        }
        ++banded;
        scale = std::max(scale, std::fabs(s.centre.z) + s.radius);
        low = std::min(low, s.centre.z - s.radius);
        high = std::max(high, s.centre.z + s.radius);
    }
    if (banded == 0)
        return true;

    const float pad = kBandPadding * scale;
    low -= 2.0f * pad;
    high += 2.0f * pad;
    // A level far wider than its spheres gets wider bands rather than a band count out of proportion
    // with the spheres.
    const float maxBands = 4.0f * static_cast<float>(banded) + 16.0f;
    if ((high - low) / width > maxBands)
        width = (high - low) / maxBands;
    const float perBand = 1.0f / width;
    const int32_t lastBand = static_cast<int32_t>(std::min(std::floor((high - low) * perBand), maxBands));

    // Band numbers grow with z, so clamping them keeps every overlap of two ranges. The members of
    // each band are counted on the way.
    auto band = [&](float z)
    {
        const float b = std::floor((z - low) * perBand);
        return b <= 0.0f ? 0 : b >= static_cast<float>(lastBand) ? lastBand : static_cast<int32_t>(b);
    };
    bandStart.assign(static_cast<size_t>(lastBand) + 2, 0);
    for (size_t i = 0; i < count; ++i)
    {
        BandRange& range = ranges[i];
        if (range.first < 0)
            continue;
        const BoundingSphere& s = spheres[i];
        range.first = band(s.centre.z - s.radius - pad);
        range.last = band(s.centre.z + s.radius + pad);
        for (int32_t b = range.first; b <= range.last; ++b)
            ++bandStart[b + 1];
    }
    return true;
}

void BroadPhaseBands::Build(const std::vector<BoundingSphere>& spheres)
{
    if (bandStart.empty())
        return;
    const size_t bands = bandStart.size() - 1;
    for (size_t b = 0; b < bands; ++b)
        bandStart[b + 1] += bandStart[b];

    members.resize(bandStart[bands]);
    cursor.assign(bandStart.begin(), bandStart.end() - 1);
    // Filled in index order, so each band lists its spheres in ascending order.
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].first >= 0)
            for (int32_t b = ranges[i].first; b <= ranges[i].last; ++b)
                members[cursor[b]++] = Member{LeftEnd(spheres[i]), static_cast<uint32_t>(i), ranges[i].first};
    cursor.assign(bandStart.begin(), bandStart.end() - 1);
}

void BroadPhaseBands::FindPairs(const std::vector<BoundingSphere>& spheres, std::vector<IndexPair>& pairs)
{
    if (!Prepare(spheres))
    {
        SweepPairs(spheres, pairs);
        return;
    }
    Build(spheres);

    pairs.clear();
    const uint32_t count = static_cast<uint32_t>(spheres.size());
    size_t firstLaterWide = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundingSphere& si = spheres[i];
        const float right = RightEnd(si);
        while (firstLaterWide < wide.size() && wide[firstLaterWide] <= i)
            ++firstLaterWide;

        const BandRange range = ranges[i];
        if (range.first < 0)
        {
            for (uint32_t j = i + 1; j < count && LeftEnd(spheres[j]) < right; ++j)
                if (SpheresOverlap(si, spheres[j]))
                    pairs.emplace_back(i, j);
            continue;
        }

        // The left ends grow with the index, so within a band and within the wide list the first
        // sphere starting right of this one ends the search there.
        found.clear();
        for (int32_t b = range.first; b <= range.last; ++b)
        {
            // Every earlier member of the band has been passed, so the cursor stands on this sphere.
            const uint32_t end = bandStart[b + 1];
            for (uint32_t k = ++cursor[b]; k < end; ++k)
            {
                const Member& member = members[k];
                if (!(member.left < right))
                    break;
                if (std::max(range.first, member.firstBand) == b && SpheresOverlap(si, spheres[member.index]))
                    found.push_back(member.index);
            }
        }
        for (size_t k = firstLaterWide; k < wide.size(); ++k)
        {
            const uint32_t j = wide[k];
            if (!(LeftEnd(spheres[j]) < right))
                break;
            if (SpheresOverlap(si, spheres[j]))
                found.push_back(j);
        }
        SortShort(found);
        for (uint32_t j : found)
            pairs.emplace_back(i, j);
    }
}

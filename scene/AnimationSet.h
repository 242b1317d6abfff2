#pragma once
// The keyframe lists of one body part, by animation id. Each list is in ascending time.
#include "scene/Keyframe.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// 64-bit FNV-1a over the four bytes of the id, lowest byte first.
struct AnimationIdHash
{
    size_t operator()(int32_t id) const
    {
        uint64_t hash = 14695981039346656037ull;
        const uint32_t bits = static_cast<uint32_t>(id);
        for (int i = 0; i < 4; ++i)
        {
            hash ^= (bits >> (8 * i)) & 0xffu;
            hash *= 1099511628211ull;
        }
        return static_cast<size_t>(hash);
    }
};

using KeyframeList = std::vector<Keyframe>;
using AnimationSet = std::unordered_map<int32_t, KeyframeList, AnimationIdHash>;

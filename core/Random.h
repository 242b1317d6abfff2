#pragma once
// Named pseudo-random streams: xorshift32 (13, 17, 5) generators keyed by name, seeded from the
// calendar clock. Safe to draw from several threads; each draw advances the stream exactly once.

#include <cstdint>
#include <string>

namespace Random
{
// Seeds (or re-seeds) the stream from the clock and discards its first six values.
void Seed(const std::string& name);
// Seeds the stream with an explicit state (tests, reproducible runs) and discards six values.
void SeedWith(const std::string& name, uint32_t seed);
// Advances the stream and returns the new state; an unseeded stream gives 0 and stays unseeded.
uint32_t NextUInt(const std::string& name);
// NextUInt * 2^-32 in single precision, in [0, 1].
float NextFloat(const std::string& name);
// 2 * NextFloat - 1, in [-1, 1].
float NextSignedFloat(const std::string& name);
// One xorshift step.
uint32_t Step(uint32_t state);
}   // namespace Random

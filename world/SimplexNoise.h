#pragma once

#include <array>
#include <cstdint>

// Three-dimensional simplex noise over the reference permutation of improved Perlin noise. The
// tables are built by the constructor and only read afterwards, so one object serves any number of
// threads at once.
class SimplexNoise
{
public:
    SimplexNoise();

    // Noise at the point, in about -1 .. 1.
    float Noise(float x, float y, float z) const;
    // Three octaves from the start frequency, each at twice the frequency and persistence times the
    // amplitude of the one before, normalised by the summed amplitudes.
    float FractalNoise(float x, float y, float z, float persistence, float startFrequency) const;

    static const std::array<int32_t, 256>& ReferencePermutation();

private:
    std::array<std::array<int32_t, 3>, 12> m_gradients;
    std::array<int32_t, 512> m_permutation;
};

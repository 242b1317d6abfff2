/*
 * Evaluates three-dimensional simplex noise. Noise skews the point into a grid of cubes and picks
 * which of the cube's six tetrahedra holds it from the order of its offsets. It then hashes the
 * four corners through the doubled permutation table to one of twelve gradients and sums each
 * corner's falloff-weighted gradient term. FractalNoise calls Noise once per octave and averages
 * the results by amplitude.
 */
#include "world/SimplexNoise.h"

namespace
{
constexpr float kSkew = 0.33333334f;     // (sqrt(4) - 1) / 3 for three dimensions
constexpr float kUnskew = 0.16666667f;   // (1 - 1 / sqrt(4)) / 3
constexpr float kScale = 32.0f;          // brings the summed corner terms to about -1 .. 1
constexpr int kOctaves = 3;

// The integer part, one lower for values that are not positive (whole non-positive values too).
int CellOf(float t)
{
    return t > 0.0f ? int(t) : int(t) - 1;
}

// A corner contributes (0.6 - r^2)^4 times the gradient's dot product with the offset, and nothing
// once r^2 exceeds 0.6; for offset (0.5, 0, 0) and gradient (1, 1, 0), t = 0.35, t^4 is about
// 0.0150 and the term about 0.0075.
float Corner(const std::array<int32_t, 3>& gradient, float x, float y, float z)
{
    float t = 0.6f - x * x - y * y - z * z;
    if (t < 0.0f)
        return 0.0f;
    t *= t;
    return t * t * (float(gradient[0]) * x + float(gradient[1]) * y + float(gradient[2]) * z);
}
}   // namespace

const std::array<int32_t, 256>& SimplexNoise::ReferencePermutation()
{
    // Built on the first call and shared by every object afterwards.
    static const std::array<int32_t, 256> permutation = {
        151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
        8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
        117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
        71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
        55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
        18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
        124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
        28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
        129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
        242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
        181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
        67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
    return permutation;
}

SimplexNoise::SimplexNoise()
    : m_gradients{{{1, 1, 0},
                   {-1, 1, 0},
                   {1, -1, 0},
                   {-1, -1, 0},
                   {1, 0, 1},
                   {-1, 0, 1},
                   {1, 0, -1},
                   {-1, 0, -1},
                   {0, 1, 1},
                   {0, -1, 1},
                   {0, 1, -1},
                   {0, -1, -1}}}
{
    const std::array<int32_t, 256>& reference = ReferencePermutation();
    // The 256 entries are repeated into 512 so the nested lookups below, each an index up to 256
    // plus a table entry, stay inside the array without a second mask.
    for (size_t i = 0; i < m_permutation.size(); ++i)
        m_permutation[i] = reference[i % 256];
}

float SimplexNoise::Noise(float x, float y, float z) const
{
    // Skew into the cell grid, find the cell and the point's offset from its origin.
    const float s = (x + y + z) * kSkew;
    // At the origin s is 0 and each CellOf gives -1, so t = -0.5 and the offsets x0, y0, z0 are
    // all 0.5.
    const int i = CellOf(x + s);
    const int j = CellOf(y + s);
    const int k = CellOf(z + s);
    const float t = float(i + j + k) * kUnskew;
    const float x0 = x - (float(i) - t);
    const float y0 = y - (float(j) - t);
    const float z0 = z - (float(k) - t);

    // The simplex of the cell that holds the point follows the order of the three offsets.
    int i1, j1, k1, i2, j2, k2;
    // Example: offsets (0.5, 0.3, 0.1) give x0 >= y0 >= z0, so the second corner is one step in x
    // and the third one step in x and y.
    if (x0 >= y0)
    {
        if (y0 >= z0)
        {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        }
        else if (x0 >= z0)
        {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 0, k2 = 1;
        }
        else
        {
            i1 = 0, j1 = 0, k1 = 1, i2 = 1, j2 = 0, k2 = 1;
        }
    }
    else
    {
        if (y0 < z0)
        {
            i1 = 0, j1 = 0, k1 = 1, i2 = 0, j2 = 1, k2 = 1;
        }
        else if (x0 < z0)
        {
            i1 = 0, j1 = 1, k1 = 0, i2 = 0, j2 = 1, k2 = 1;
        }
        else
        {
            i1 = 0, j1 = 1, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        }
    }

    const float x1 = x0 - float(i1) + kUnskew, y1 = y0 - float(j1) + kUnskew, z1 = z0 - float(k1) + kUnskew;
    const float x2 = x0 - float(i2) + 2.0f * kUnskew, y2 = y0 - float(j2) + 2.0f * kUnskew,
                z2 = z0 - float(k2) + 2.0f * kUnskew;
    const float x3 = x0 - 1.0f + 3.0f * kUnskew, y3 = y0 - 1.0f + 3.0f * kUnskew, z3 = z0 - 1.0f + 3.0f * kUnskew;

    // Masking keeps the low eight bits for negative cells too: cell -1 gives 255.
    const int ii = i & 255, jj = j & 255, kk = k & 255;
    const auto& p = m_permutation;
    // The % 12 folds each hashed value onto one of the twelve gradients.
    const int g0 = p[ii + p[jj + p[kk]]] % 12;
    const int g1 = p[ii + i1 + p[jj + j1 + p[kk + k1]]] % 12;
    const int g2 = p[ii + i2 + p[jj + j2 + p[kk + k2]]] % 12;
    const int g3 = p[ii + 1 + p[jj + 1 + p[kk + 1]]] % 12;

    const float sum = Corner(m_gradients[g0], x0, y0, z0) + Corner(m_gradients[g1], x1, y1, z1) +
                      Corner(m_gradients[g2], x2, y2, z2) + Corner(m_gradients[g3], x3, y3, z3);
    return kScale * sum;
}

float SimplexNoise::FractalNoise(float x, float y, float z, float persistence, float startFrequency) const
{
    float frequency = startFrequency;
    float amplitude = 1.0f;
    float sum = 0.0f;
    float weight = 0.0f;
    for (int octave = 0; octave < kOctaves; ++octave)
    {
        sum += amplitude * Noise(frequency * x, frequency * y, frequency * z);
        // Over three octaves the weight is 1 + p + p^2, positive for any real persistence p, so
        // the division never divides by zero; with p = 0.5 it is 1.75.
        weight += amplitude;
        frequency *= 2.0f;
        amplitude *= persistence;
    }
    return sum / weight;
}

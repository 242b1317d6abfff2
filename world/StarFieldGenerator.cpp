#include "world/StarFieldGenerator.h"

#include <cmath>
#include <thread>

#include "core/Debug.h"
#include "core/Random.h"

namespace
{
constexpr float kPersistence = 0.5f;
constexpr float kStartFrequency = 2.0f;
constexpr float kReferenceFaceTexels = 2048.0f;
constexpr float kStarSizeFactor = 3500.0f;
constexpr int kFallbackWindowWidth = 1280;
// The noise offsets place the unit cube within [0, 64) on each axis: near enough to the origin for
// single precision to resolve one texel's step at the highest octave (8 / 2048 against an ulp of
// at most 2^-18), so the octaves really vary the star density across the sky.
constexpr float kOffsetRange = 64.0f;
constexpr float kTwoToMinus32 = 2.3283064e-10f;
const float kBrightTint[3] = {0.8f, 0.8f, 0.9f};
const float kDimTint[3] = {0.7f, 0.7f, 0.85f};

// The stream's step, kept per face so the faces need no shared state.
struct FaceRandom
{
    uint32_t state;
    float NextFloat()
    {
        state = Random::Step(state);
        return float(state) * kTwoToMinus32;
    }
};
}   // namespace

// One face being painted: its texels and the mask of texels no longer tested for a star.
struct StarFieldGenerator::Canvas
{
    uint32_t size;
    int64_t texelCount;
    Face texels;
    std::vector<bool> covered;

    explicit Canvas(uint32_t n)
        : size(n), texelCount(int64_t(n) * n), texels(size_t(texelCount) * 4, 0), covered(size_t(texelCount), false)
    {
    }
    bool HoldsIndex(int64_t index) const { return index >= 0 && index < texelCount; }
};

StarFieldGenerator::StarFieldGenerator(uint32_t faceSize, float density, float sizeScale)
    : m_faceSize(faceSize), m_density(density), m_sizeScale(sizeScale)
{
}

float StarFieldGenerator::SizeScaleForWidth(int width)
{
    if (width <= 0)
    {
        Debug::LogError("Stars: \"Window.Width\" is " + std::to_string(width) + "; the star sizes take a width of " +
                            std::to_string(kFallbackWindowWidth),
                        LogLevel::Error);
        width = kFallbackWindowWidth;
    }
    return kReferenceFaceTexels / float(width) * kStarSizeFactor;
}

std::array<StarFieldGenerator::Face, StarFieldGenerator::kFaceCount>
StarFieldGenerator::GenerateCube(const std::string& stream)
{
    const float r1 = float(Random::NextUInt(stream)) * kTwoToMinus32 * kOffsetRange;
    const float r2 = float(Random::NextUInt(stream)) * kTwoToMinus32 * kOffsetRange;
    const float r3 = float(Random::NextUInt(stream)) * kTwoToMinus32 * kOffsetRange;
    SetNoiseOffsets(r1, r2, r3);
    // Each face draws from a generator of its own, seeded from the shared stream in face order: the
    // workers then take no lock, and the pattern is the same for the same stream state whatever
    // order the threads run in.
    std::array<uint32_t, kFaceCount> seeds{};
    for (uint32_t& seed : seeds)
        seed = Random::NextUInt(stream);

    std::array<Face, kFaceCount> faces;
    std::vector<std::thread> workers;
    workers.reserve(kFaceCount);
    for (int face = 0; face < kFaceCount; ++face)
        workers.emplace_back([this, &faces, &seeds, face]()
                             { faces[size_t(face)] = GenerateFace(face, seeds[size_t(face)]); });
    for (std::thread& worker : workers)
        worker.join();
    return faces;
}

StarFieldGenerator::Face StarFieldGenerator::GenerateFace(int face, uint32_t seed) const
{
    const uint32_t n = m_faceSize;
    Canvas canvas(n);
    FaceRandom random{seed != 0 ? seed : 1u};
    const float r1 = m_offsets[0], r2 = m_offsets[1], r3 = m_offsets[2];

    for (uint32_t row = 0; row < n; ++row)
    {
        for (uint32_t column = 0; column < n; ++column)
        {
            if (canvas.covered[size_t(row) * n + column])
                continue;
            const float u = float(column) / float(n);
            const float v = float(row) / float(n);
            // The texel's point on the faces of the unit cube placed at the offsets.
            float x = 0.0f, y = 0.0f, z = 0.0f;
            switch (face)
            {
            case 0:
                x = r1 + 1.0f, y = r2 - v + 1.0f, z = r3 - u + 1.0f;
                break;
            case 1:
                x = r1, y = r2 - v + 1.0f, z = r3 + u;
                break;
            case 2:
                x = r1 + u, y = r2 + 1.0f, z = r3 + v;
                break;
            case 3:
                x = r1 + u, y = r2, z = r3 - v + 1.0f;
                break;
            case 4:
                x = r1 + u, y = r2 - v + 1.0f, z = r3 + 1.0f;
                break;
            default:
                x = r1 - u + 1.0f, y = r2 - v + 1.0f, z = r3;
                break;
            }
            const float o = (m_noise.FractalNoise(x, y, z, kPersistence, kStartFrequency) + 1.0f) * 0.5f;
            const float r = random.NextFloat();
            if (!(r < o * m_density))
                continue;

            const float w = r * o;
            const int k = int(std::roundf(w * m_sizeScale - 0.2f));
            const float brightness = w * m_brightnessScale + m_brightnessOffset;
            const bool bright = float(k) == m_sizeScale || brightness > 255.0f;
            const int intensity = bright ? 255 : int(brightness);
            SplatStar(canvas, float(column), float(row), intensity, bright ? kBrightTint : kDimTint, m_sizeScale * w);

            // No later texel within 2k of the star is tested again. Rows are stepped through the
            // linear index, so a square over the left or right edge goes on in the next row.
            for (int a = -2 * k; a <= 2 * k; ++a)
            {
                for (int b = -2 * k; b <= 2 * k; ++b)
                {
                    const int64_t index = (int64_t(row) + a) * n + int64_t(column) + b;
                    if (canvas.HoldsIndex(index))
                        canvas.covered[size_t(index)] = true;
                }
            }
        }
    }
    return std::move(canvas.texels);
}

void StarFieldGenerator::SplatStar(Canvas& canvas, float x0, float y0, int intensity, const float tint[3],
                                   float radius) const
{
    const uint8_t white[3] = {uint8_t(intensity), uint8_t(intensity), uint8_t(intensity)};
    FillDisc(canvas, x0, y0, radius, white);
    BoxBlur(canvas, int(x0 - radius - 1.0f), int(y0 - radius - 1.0f), int((radius + 2.0f) * 2.0f));
    const uint8_t tinted[3] = {uint8_t(int(float(intensity) * tint[0])), uint8_t(int(float(intensity) * tint[1])),
                               uint8_t(int(float(intensity) * tint[2]))};
    FillDisc(canvas, x0, y0, radius, tinted);
}

void StarFieldGenerator::FillDisc(Canvas& canvas, float x0, float y0, float radius, const uint8_t colour[3]) const
{
    const int n = int(canvas.size);
    const int xs = int(x0 - radius);
    const int ys = int(y0 - radius);
    const float extent = 2.0f * radius;
    for (int i = 0; float(i) < extent; ++i)
    {
        for (int j = 0; float(j) < extent; ++j)
        {
            const float di = float(i) - radius;
            const float dj = float(j) - radius;
            const int x = xs + j;
            const int y = ys + i;
            if (di * di + dj * dj > radius * radius || x < 0 || y < 0 || x >= n || y >= n)
                continue;
            uint8_t* texel = &canvas.texels[(size_t(y) * size_t(n) + size_t(x)) * 4];
            texel[0] = colour[0];
            texel[1] = colour[1];
            texel[2] = colour[2];
            texel[3] = 255;
        }
    }
}

void StarFieldGenerator::BoxBlur(Canvas& canvas, int left, int top, int edge) const
{
    if (edge <= 0)
        return;
    const int64_t n = canvas.size;
    // Every average is taken before any texel of the square changes.
    std::vector<uint8_t> averages(size_t(edge) * size_t(edge) * 3, 0);
    for (int y = 0; y < edge; ++y)
    {
        for (int x = 0; x < edge; ++x)
        {
            const int64_t centre = (int64_t(top) + y) * n + int64_t(left) + x;
            float sum[3] = {0.0f, 0.0f, 0.0f};
            int count = 0;
            for (int a = -2; a <= 2; ++a)
            {
                for (int b = -2; b <= 2; ++b)
                {
                    const int64_t index = centre + a * n + b;
                    if (!canvas.HoldsIndex(index))
                        continue;
                    const uint8_t* texel = &canvas.texels[size_t(index) * 4];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += float(texel[c]) / 255.0f;
                    ++count;
                }
            }
            uint8_t* average = &averages[(size_t(y) * size_t(edge) + size_t(x)) * 3];
            for (int c = 0; c < 3 && count > 0; ++c)
                average[c] = uint8_t(int(sum[c] / float(count) * 255.0f));
        }
    }
    for (int y = 0; y < edge; ++y)
    {
        for (int x = 0; x < edge; ++x)
        {
            const int64_t index = (int64_t(top) + y) * n + int64_t(left) + x;
            if (!canvas.HoldsIndex(index))
                continue;
            const uint8_t* average = &averages[(size_t(y) * size_t(edge) + size_t(x)) * 3];
            uint8_t* texel = &canvas.texels[size_t(index) * 4];
            texel[0] = average[0];
            texel[1] = average[1];
            texel[2] = average[2];
        }
    }
}

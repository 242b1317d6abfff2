#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/SimplexNoise.h"

// Paints the night sky's star cube on the CPU: per texel of each face a three-octave noise value
// sets the chance of a star, and every star is a soft disc whose size and brightness follow its
// random draw. Faces are square R8G8B8A8 images, rows top to bottom, in the cube order +x, -x,
// +y, -y, +z, -z; a texel no star touched stays (0, 0, 0, 0) and star texels have alpha 255.
class StarFieldGenerator
{
public:
    static constexpr int kFaceCount = 6;
    using Face = std::vector<uint8_t>;

    // faceSize texels a side; density scales the chance of a star; sizeScale turns a draw into a
    // star radius in texels (see SizeScaleForWidth).
    StarFieldGenerator(uint32_t faceSize, float density, float sizeScale);

    // Draws the three noise offsets and then one seed per face from the named stream (on this
    // thread, in face order), then paints the six faces on six threads and joins them. The faces
    // depend on the stream's state only, never on how the threads are scheduled.
    std::array<Face, kFaceCount> GenerateCube(const std::string& stream);

    // One face from its own generator state (xorshift32, the stream's step; 0 is replaced by 1).
    Face GenerateFace(int face, uint32_t seed) const;

    // The star size scale for a window width: 2048 / width x 3500. A width of 0 or less has no
    // sensible scale: it is logged as an error and the scale of a 1280-pixel window is used.
    static float SizeScaleForWidth(int width);

    void SetNoiseOffsets(float x, float y, float z) { m_offsets = {x, y, z}; }
    uint32_t GetFaceSize() const { return m_faceSize; }
    float GetSizeScale() const { return m_sizeScale; }

private:
    struct Canvas;

    void SplatStar(Canvas& canvas, float x0, float y0, int intensity, const float tint[3], float radius) const;
    void FillDisc(Canvas& canvas, float x0, float y0, float radius, const uint8_t colour[3]) const;
    void BoxBlur(Canvas& canvas, int left, int top, int edge) const;

    uint32_t m_faceSize;
    float m_density;
    float m_sizeScale;
    float m_brightnessScale = 300.0f;
    float m_brightnessOffset = 60.0f;
    std::array<float, 3> m_offsets{};
    SimplexNoise m_noise;
};

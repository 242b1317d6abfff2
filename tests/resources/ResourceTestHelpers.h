#pragma once
// Small helpers shared by the resource tests.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "tests/support/TestSupport.h"

inline std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream file(TestDataPath("resources/" + name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Textures are looked up under "Pathes.Texture"; point it at the fixture folder.
inline void UseFixtureTextureFolder()
{
    Configuration::SetWString("Pathes.Texture", StringToWString(TestDataPath("resources/")));
}

// The texel formula of the generated checker fixtures (R, G, B, A of texel x, y of a mip level).
inline uint32_t CheckerTexel(uint32_t x, uint32_t y, uint32_t level)
{
    const uint32_t r = (x * 31 + level * 7) & 255;
    const uint32_t g = (y * 29 + level * 11) & 255;
    const uint32_t b = ((x ^ y) * 8 + level) & 255;
    const uint32_t a = 255 - level;
    return r | (g << 8) | (b << 16) | (a << 24);
}

// A tiny deterministic generator for tests that need many reproducible values.
class TestRandom
{
public:
    explicit TestRandom(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return static_cast<uint32_t>(m_state >> 16);
    }
    uint32_t Below(uint32_t bound) { return bound ? Next() % bound : 0; }

private:
    uint64_t m_state;
};

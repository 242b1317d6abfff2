/*
 * Feeds mutated copies of fixture files through the DDS, TGA, volume and OBJ parsers, and finally
 * through the texture manager on the device, checking that a parser never returns a result
 * reaching outside its input. Mutate applies one to four random edits drawn from a TestRandom
 * seeded with a fixed value in each test. Inside checks a pointer range against the mutated
 * buffer. The parser tests check only what a successful parse returned. The DDS and volume tests
 * also require at least one accepted mutation, so their checks are not left empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "graphics/VolumeTextureFile.h"
#include "graphics/WavefrontOBJReader.h"
#include "platform/texture/DDSTextureLoader.h"
#include "platform/texture/ScratchImage.h"
#include "platform/texture/TGATextureLoader.h"
#include "tests/resources/ResourceTestHelpers.h"
#include "tests/support/ApplicationDevice.h"

// Thousands of deterministic mutations of the fixture files go through the loaders in one
// process: nothing may crash or hang, and whatever a loader accepts must describe memory that
// lies inside the bytes it was given.

namespace
{
// Mutations per fixture file in each parser test; the device test uses 40 per file instead.
constexpr int kMutationsPerFile = 600;

// Values the header-word edit writes over four bytes.
const uint32_t kInterestingWords[] = {0u,          1u,          2u,          3u,          7u,      8u,
                                      0x7Fu,       0x80u,       0xFFu,       0x100u,      0xFFFFu, 0x10000u,
                                      0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 4096u,   16384u};

// Returns a mutated copy of original. When text is set, two text edits (case 7 and default) join
// the seven byte edits. Each step picks at within the current size, so edits compound: a
// truncation in one step narrows the range for the next.
std::vector<uint8_t> Mutate(const std::vector<uint8_t>& original, TestRandom& random, bool text)
{
    std::vector<uint8_t> bytes = original;
    const int steps = 1 + int(random.Below(4));
    for (int step = 0; step < steps; ++step)
    {
        // A truncation to zero in an earlier step can empty the buffer; adding one byte keeps the
        // bound passed to Below at 1 or more and makes at index a real byte.
        if (bytes.empty())
            bytes.push_back(uint8_t(random.Next()));
        const size_t at = random.Below(uint32_t(bytes.size()));
        switch (random.Below(text ? 9 : 7))
        {
        case 0:
            bytes[at] ^= uint8_t(1u << random.Below(8));
            break;
        case 1:
            bytes[at] = uint8_t(random.Next());
            break;
        case 2:
        {
            // A header-sized word set to a value that tends to break size arithmetic.
            const size_t word = std::min(at & ~size_t(3), bytes.size() >= 4 ? bytes.size() - 4 : 0) % 160;
            const uint32_t value = kInterestingWords[random.Below(uint32_t(std::size(kInterestingWords)))];
            if (word + 4 <= bytes.size())
                std::memcpy(bytes.data() + word, &value, 4);
            break;
        }
        case 3:
            // Truncates at at, which can leave the buffer empty.
            bytes.resize(at);
            break;
        case 4:
        {
            // Up to 64 bytes, capped at what remains after at; at is below the size, so at least
            // one byte goes.
            const size_t length = std::min<size_t>(bytes.size() - at, 1 + random.Below(64));
            bytes.erase(bytes.begin() + at, bytes.begin() + at + length);
            break;
        }
        case 5:
        {
            const size_t length = std::min<size_t>(bytes.size() - at, 1 + random.Below(64));
            // The chunk is copied out first because inserting a range of a vector into that same
            // vector is not allowed.
            std::vector<uint8_t> chunk(bytes.begin() + at, bytes.begin() + at + length);
            bytes.insert(bytes.begin() + random.Below(uint32_t(bytes.size())), chunk.begin(), chunk.end());
            break;
        }
        case 6:
            // Inserts 1 to 16 copies of one random byte at at.
            bytes.insert(bytes.begin() + at, size_t(1 + random.Below(16)), uint8_t(random.Next()));
            break;
        case 7:
        {
            // Text: a digit becomes another number, a sign or a huge value.
            static const char* kNumbers[] = {"0", "-1", "-99", "99999999999", "1e39", "nan", "/", "//", " "};
            const std::string replacement = kNumbers[random.Below(uint32_t(std::size(kNumbers)))];
            // Whatever byte sits at at, not only a digit, is removed and replaced by the chosen
            // string, which can lengthen or shorten the text.
            bytes.erase(bytes.begin() + at);
            bytes.insert(bytes.begin() + std::min(at, bytes.size()), replacement.begin(), replacement.end());
            break;
        }
        default:
        {
            // Text: a line doubled somewhere else.
            const size_t start = std::string(bytes.begin(), bytes.begin() + at).rfind('\n');
            const size_t from = start == std::string::npos ? 0 : start + 1;
            const auto end = std::find(bytes.begin() + at, bytes.end(), uint8_t('\n'));
            std::vector<uint8_t> line(bytes.begin() + from, end);
            line.push_back('\n');
            bytes.insert(bytes.begin() + random.Below(uint32_t(bytes.size())), line.begin(), line.end());
            break;
        }
        }
    }
    return bytes;
}

bool Inside(const void* pointer, size_t length, const std::vector<uint8_t>& bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    // True when [pointer, pointer + length) lies within bytes; a length larger than the whole
    // buffer also fails.
    return p >= bytes.data() && p + length <= bytes.data() + bytes.size() && length <= bytes.size();
}
}   // namespace

TEST(LoaderRobustness, MutatedDDSFilesNeverDescribeMemoryOutsideTheFile)
{
    TestRandom random(0xDD5);
    int accepted = 0;
    for (const char* name : {"checker_mips.dds", "checker_dx10.dds"})
    {
        const std::vector<uint8_t> original = ReadFixture(name);
        ASSERT_FALSE(original.empty());
        for (int i = 0; i < kMutationsPerFile; ++i)
        {
            const std::vector<uint8_t> bytes = Mutate(original, random, false);
            DirectX::DDSTextureInfo info;
            std::string reason;
            // Rejection is an acceptable outcome; only an accepted file's subresources are
            // checked.
            if (FAILED(DirectX::ParseDDS(bytes.data(), bytes.size(), info, reason)))
                continue;
            ++accepted;
            for (const D3D11_SUBRESOURCE_DATA& sub : info.subresources)
                ASSERT_TRUE(Inside(sub.pSysMem, sub.SysMemSlicePitch, bytes)) << name << " mutation " << i;
        }
    }
    // At least one mutation must parse, or the range checks above never ran.
    EXPECT_GT(accepted, 0);
}

TEST(LoaderRobustness, MutatedTGAFilesGiveConsistentImagesOrErrors)
{
    TestRandom random(0x76A);
    for (const char* name : {"checker.tga", "stripes_rle.tga"})
    {
        const std::vector<uint8_t> original = ReadFixture(name);
        ASSERT_FALSE(original.empty());
        for (int i = 0; i < kMutationsPerFile; ++i)
        {
            const std::vector<uint8_t> bytes = Mutate(original, random, false);
            DirectX::ScratchImage image;
            // A successful load must give a first image whose slice pitch is row pitch times
            // height and fits inside the scratch image's pixel storage.
            if (FAILED(DirectX::LoadFromTGAMemory(bytes.data(), bytes.size(), nullptr, image)))
                continue;
            const DirectX::Image* first = image.GetImage(0, 0, 0);
            ASSERT_NE(first, nullptr);
            ASSERT_EQ(first->slicePitch, first->rowPitch * first->height);
            ASSERT_LE(first->slicePitch, image.GetPixelsSize()) << name << " mutation " << i;
        }
    }
}

TEST(LoaderRobustness, MutatedVolumeFilesAreCheckedAgainstTheirSize)
{
    TestRandom random(0x701);
    int accepted = 0;
    for (const char* name : {"cube8.vol", "box4x2x2.vol"})
    {
        const std::vector<uint8_t> original = ReadFixture(name);
        for (int i = 0; i < kMutationsPerFile; ++i)
        {
            const std::vector<uint8_t> bytes = Mutate(original, random, false);
            VolumeTextureFile file;
            std::string reason;
            if (!file.Parse(bytes.data(), bytes.size(), reason))
            {
                // file is fresh each iteration, so this checks that a failed parse leaves no
                // partial levels behind.
                ASSERT_TRUE(file.levels.empty());
                continue;
            }
            ++accepted;
            // An accepted mutation must still report 8 bytes per voxel.
            ASSERT_EQ(file.bytesPerVoxel, 8);
            for (const VolumeTextureFile::Level& level : file.levels)
                ASSERT_LE(level.offset + size_t(level.slicePitch) * level.depth, file.data.size());
        }
    }
    EXPECT_GT(accepted, 0);
}

TEST(LoaderRobustness, MutatedOBJFilesGiveOnlyWellFormedShapes)
{
    TestRandom random(0x0B1);
    for (const char* name : {"two_shapes.obj", "no_normals.obj", "no_uvs.obj", "quads.obj"})
    {
        const std::vector<uint8_t> original = ReadFixture(name);
        for (int i = 0; i < kMutationsPerFile; ++i)
        {
            const std::vector<uint8_t> bytes = Mutate(original, random, true);
            std::istringstream text(std::string(bytes.begin(), bytes.end()));
            std::vector<WavefrontShape> shapes;
            // ReadStream returns no status here; whatever shapes it produces are checked.
            WavefrontOBJReader::ReadStream(text, name, shapes);
            for (const WavefrontShape& shape : shapes)
            {
                // Every shape must be a non-empty triangle list whose indices all address existing
                // vertices.
                ASSERT_FALSE(shape.indices.empty());
                ASSERT_EQ(shape.indices.size() % 3, 0u);
                for (uint32_t index : shape.indices)
                    ASSERT_LT(index, shape.vertices.size()) << name << " mutation " << i;
                for (const Vertex& v : shape.vertices)
                    ASSERT_TRUE(std::isfinite(v.tangent.x) && std::isfinite(v.tangent.y) &&
                                std::isfinite(v.tangent.z) && std::isfinite(v.normal.x) && std::isfinite(v.bitangent.z))
                        << name << " mutation " << i;
            }
        }
    }
}

TEST(LoaderRobustness, MutatedTextureFilesThroughTheDevice)
{
    ASSERT_NE(InitApplicationDevice(), nullptr);
    const std::string folder = MakeScratchFolder("mutated_textures");
    // Points the texture path at a fresh scratch folder, so the manager reads the mutated files
    // written there.
    Configuration::SetWString("Pathes.Texture", StringToWString(folder + "/"));
    TestRandom random(0xDE7);
    int loaded = 0;
    for (const char* name : {"checker_mips.dds", "checker.tga", "cube8.vol", "checker.png"})
    {
        const std::vector<uint8_t> original = ReadFixture(name);
        const std::string extension = std::string(name).substr(std::string(name).rfind('.'));
        for (int i = 0; i < 40; ++i)
        {
            // A new name per iteration, m0.dds, m1.dds and so on, so no two mutations share a
            // name.
            const std::string file = "m" + std::to_string(i) + extension;
            WriteBytes(folder + "/" + file, Mutate(original, random, false));
            // The manager must hand back a record even for an unreadable file; IsValid tells a
            // loaded texture from a failed one.
            Texture* texture = TextureManager::Instance()->Get(StringToWString(file));
            ASSERT_NE(texture, nullptr);
            if (texture->IsValid())
            {
                ++loaded;
                texture->Release(true);
            }
        }
    }
    // Some mutations leave a file readable (a flipped texel); the loaders took those.
    EXPECT_GT(loaded, 0);
}

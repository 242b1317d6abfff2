/*
 * Checks the parser of a volume texture format in which each voxel is 8 bytes, four 16-bit
 * half-float channels, stored level after level. A cube holds its whole mip chain, with the edge
 * halved down to 1, and a box whose sides differ holds one level. Tests either hand fixture bytes
 * to Parse or give ReadFile a path; ReadFile also reports through its opened flag whether the file
 * could be opened. A rejected input must leave levels and data empty and give a reason whose start
 * names the failed check.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/VolumeTextureFile.h"
#include "tests/resources/ResourceTestHelpers.h"

namespace
{
// Reads one channel of one voxel from the raw bytes: the level's offset, plus whole slices and
// rows by their pitches, plus 8 bytes per voxel and 2 per channel. In level 0 of cube8 (row pitch
// 64, slice pitch 512), voxel (5, 3, 7) channel 0 is at 7*512 + 3*64 + 5*8 = 3816. memcpy reads
// the two bytes whatever their alignment. Nothing checks the coordinates, so they must lie inside
// the level.
uint16_t HalfAt(const VolumeTextureFile& file, size_t level, uint32_t x, uint32_t y, uint32_t z, int channel)
{
    const VolumeTextureFile::Level& l = file.levels[level];
    uint16_t half = 0;
    std::memcpy(&half, file.data.data() + l.offset + z * l.slicePitch + y * l.rowPitch + x * 8 + channel * 2, 2);
    return half;
}

// Half-float bits of small whole numbers 0 to 7.
uint16_t HalfOf(int value)
{
    static const uint16_t kHalves[] = {0x0000, 0x3C00, 0x4000, 0x4200, 0x4400, 0x4500, 0x4600, 0x4700};
    return kHalves[value];
}
}   // namespace

// The counts match the edge halved, rounding down, until it reaches 1: 64 gives seven levels, and
// 6 gives 6, 3, 1. A box with unequal sides gets one level.
TEST(VolumeTextureFile, LevelCountFollowsTheCubeEdge)
{
    EXPECT_EQ(VolumeTextureFile::LevelCount(64, 64, 64), 7u);
    EXPECT_EQ(VolumeTextureFile::LevelCount(6, 6, 6), 3u);
    EXPECT_EQ(VolumeTextureFile::LevelCount(32, 32, 32), 6u);
    EXPECT_EQ(VolumeTextureFile::LevelCount(1, 1, 1), 1u);
    EXPECT_EQ(VolumeTextureFile::LevelCount(32, 16, 8), 1u);
}

TEST(VolumeTextureFile, CubeHoldsItsMipChainLevelAfterLevel)
{
    const std::vector<uint8_t> bytes = ReadFixture("cube8.vol");
    VolumeTextureFile file;
    std::string reason;
    ASSERT_TRUE(file.Parse(bytes.data(), bytes.size(), reason)) << reason;
    ASSERT_EQ(file.levels.size(), 4u);
    size_t offset = 0;
    for (size_t k = 0; k < 4; ++k)
    {
        // Level k has edge 8 >> k (8, 4, 2, 1) and starts right after the previous level's edge^3
        // * 8 bytes. The offsets therefore run 0, 4096, 4608, 4672, and the data ends at 4680.
        const uint32_t edge = 8u >> k;
        EXPECT_EQ(file.levels[k].width, edge);
        EXPECT_EQ(file.levels[k].height, edge);
        EXPECT_EQ(file.levels[k].depth, edge);
        EXPECT_EQ(file.levels[k].offset, offset);
        EXPECT_EQ(file.levels[k].rowPitch, edge * 8);
        EXPECT_EQ(file.levels[k].slicePitch, edge * edge * 8);
        offset += size_t(edge) * edge * edge * 8;
    }
    EXPECT_EQ(file.data.size(), offset);
    // Voxel (x, y, z) of level k holds (x, y, z, k).
    EXPECT_EQ(HalfAt(file, 0, 5, 3, 7, 0), HalfOf(5));
    EXPECT_EQ(HalfAt(file, 0, 5, 3, 7, 1), HalfOf(3));
    EXPECT_EQ(HalfAt(file, 0, 5, 3, 7, 2), HalfOf(7));
    // Channel 3 holds the level number: voxel (1, 0, 1) of level 2 stores 2, and the single voxel
    // of level 3 stores 3.
    EXPECT_EQ(HalfAt(file, 2, 1, 0, 1, 3), HalfOf(2));
    EXPECT_EQ(HalfAt(file, 3, 0, 0, 0, 3), HalfOf(3));
}

TEST(VolumeTextureFile, NonCubicVolumeHoldsOneLevel)
{
    const std::vector<uint8_t> bytes = ReadFixture("box4x2x2.vol");
    VolumeTextureFile file;
    std::string reason;
    ASSERT_TRUE(file.Parse(bytes.data(), bytes.size(), reason)) << reason;
    ASSERT_EQ(file.levels.size(), 1u);
    EXPECT_EQ(file.levels[0].width, 4u);
    EXPECT_EQ(file.levels[0].height, 2u);
    EXPECT_EQ(file.levels[0].depth, 2u);
    EXPECT_EQ(HalfAt(file, 0, 3, 1, 1, 0), HalfOf(3));
}

TEST(VolumeTextureFile, ReadFileMatchesParse)
{
    VolumeTextureFile file;
    std::string reason;
    bool opened = false;
    ASSERT_TRUE(file.ReadFile(StringToWString(TestDataPath("resources/cube8.vol")), reason, opened)) << reason;
    EXPECT_TRUE(opened);
    EXPECT_EQ(file.levels.size(), 4u);
    EXPECT_EQ(HalfAt(file, 1, 2, 3, 1, 1), HalfOf(3));

    // A missing file fails with opened left false, which separates a failure to open from a
    // rejected content.
    EXPECT_FALSE(file.ReadFile(StringToWString(TestDataPath("resources/missing.vol")), reason, opened));
    EXPECT_FALSE(opened);
}

struct BadVolumeCase
{
    const char* file;
    const char* reasonStart;
};

class BadVolumeFile : public ::testing::TestWithParam<BadVolumeCase>
{
};

TEST_P(BadVolumeFile, IsRejectedWithItsReason)
{
    const BadVolumeCase& c = GetParam();
    VolumeTextureFile file;
    std::string reason;
    bool opened = false;
    EXPECT_FALSE(file.ReadFile(StringToWString(TestDataPath(std::string("resources/") + c.file)), reason, opened));
    EXPECT_TRUE(opened);
    // rfind with start position 0 can only match at the beginning, so this is a check that the
    // reason starts with reasonStart.
    EXPECT_EQ(reason.rfind(c.reasonStart, 0), 0u) << reason;
    EXPECT_TRUE(file.levels.empty());
    EXPECT_TRUE(file.data.empty());

    // Parse on the same bytes must fail with the same reason start, so both entry points run the
    // same checks.
    const std::vector<uint8_t> bytes = ReadFixture(c.file);
    EXPECT_FALSE(file.Parse(bytes.data(), bytes.size(), reason));
    EXPECT_EQ(reason.rfind(c.reasonStart, 0), 0u) << reason;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadVolumeFile,
                         ::testing::Values(BadVolumeCase{"bad_voxel_size.vol", "bytes per voxel"},
                                           BadVolumeCase{"bad_data_size.vol", "data size"},
                                           BadVolumeCase{"bad_truncated.vol", "file holds"},
                                           BadVolumeCase{"bad_negative.vol", "volume size"},
                                           BadVolumeCase{"bad_huge.vol", "volume size"},
                                           BadVolumeCase{"bad_short.vol", "file is shorter"}),
                         [](const ::testing::TestParamInfo<BadVolumeCase>& info)
                         {
                             // Names each case after its fixture without the extension, e.g.
                             // bad_voxel_size, so that the case name holds no dot.
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(VolumeTextureFile, TrailingBytesAreRejected)
{
    std::vector<uint8_t> bytes = ReadFixture("box4x2x2.vol");
    // One byte past the data breaks the exact-size check and gives the same reason start as the
    // truncated fixture.
    bytes.push_back(0);
    VolumeTextureFile file;
    std::string reason;
    EXPECT_FALSE(file.Parse(bytes.data(), bytes.size(), reason));
    EXPECT_EQ(reason.rfind("file holds", 0), 0u) << reason;
}

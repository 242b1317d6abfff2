/*
 * Checks the DDS writer by a round trip. A CapturedTexture of a given shape and format is filled
 * with a byte pattern and saved to memory, then parsed with ParseDDS. The parsed shape, format,
 * row pitches and bytes of every subresource must match the capture. Each parameter case also
 * states whether the header must use the extended form. Further tests check that the file writer
 * produces the same bytes as the memory writer, and that empty captures and unwritable paths fail.
 * The last test checks the per-mip layout CapturedTexture computes for block-compressed formats.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "platform/texture/DDSTextureLoader.h"
#include "platform/texture/DDSTextureWriter.h"
#include "tests/resources/ResourceTestHelpers.h"

using namespace DirectX;

namespace
{
// Fills every byte with a value that depends on its subresource and position.
void FillPattern(CapturedTexture& texture)
{
    for (size_t index = 0; index < texture.subresources.size(); ++index)
    {
        const CapturedTexture::Subresource& sub = texture.subresources[index];
        // Each byte gets i * 7 + index * 31 + 1, truncated to 8 bits; byte 2 of subresource 1
        // becomes 46, so subresources with equal sizes still hold different bytes.
        uint8_t* pixels = texture.Pixels(index);
        // slicePitch times depth spans every slice of a volume mip.
        for (size_t i = 0; i < sub.slicePitch * sub.depth; ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + index * 31 + 1);
    }
}

// One texture shape to round-trip, the writer flags, and whether the saved header must carry the
// extended form.
struct WriterCase
{
    const char* label;
    D3D11_RESOURCE_DIMENSION dimension;
    DXGI_FORMAT format;
    uint32_t width, height, depth, arraySize, mipLevels;
    bool cube;
    DDS_FLAGS flags;
    bool extendedHeader;
};

class DDSWriterRoundTrip : public ::testing::TestWithParam<WriterCase>
{
};
}   // namespace

TEST_P(DDSWriterRoundTrip, LoaderReadsBackShapeFormatAndBytes)
{
    const WriterCase& c = GetParam();
    CapturedTexture texture;
    ASSERT_TRUE(
        texture.Initialize(c.dimension, c.format, c.width, c.height, c.depth, c.arraySize, c.mipLevels, c.cube));
    FillPattern(texture);

    std::vector<uint8_t> bytes;
    ASSERT_EQ(SaveToDDSMemory(texture, c.flags, bytes), S_OK);
    uint32_t fourCC = 0;
    // The four-byte magic comes first, and the pixel format's fourCC sits 80 bytes into the header
    // that follows it; this field must hold the compared constant exactly when the case expects
    // the extended header.
    std::memcpy(&fourCC, bytes.data() + 4 + 80, 4);
    EXPECT_EQ(fourCC == 0x30315844, c.extendedHeader) << c.label;

    DDSTextureInfo info;
    std::string reason;
    ASSERT_EQ(ParseDDS(bytes.data(), bytes.size(), info, reason), S_OK) << c.label << ": " << reason;
    EXPECT_EQ(info.dimension, c.dimension);
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.depth, c.depth);
    EXPECT_EQ(info.arraySize, c.arraySize);
    EXPECT_EQ(info.mipLevels, c.mipLevels);
    EXPECT_EQ(info.isCube, c.cube);
    ASSERT_EQ(info.subresources.size(), texture.subresources.size());
    for (size_t index = 0; index < texture.subresources.size(); ++index)
    {
        const CapturedTexture::Subresource& sub = texture.subresources[index];
        // Row pitches must match as well, so the parser points into the file's layout without
        // repacking rows.
        ASSERT_EQ(info.subresources[index].SysMemPitch, sub.rowPitch);
        ASSERT_EQ(std::memcmp(info.subresources[index].pSysMem, texture.Pixels(index), sub.slicePitch * sub.depth), 0)
            << c.label << " subresource " << index;
    }
}

// The sRGB and array cases expect the extended header even without the force flag, while the cube
// (six array entries) and BC1 cases do not.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DDSWriterRoundTrip,
    ::testing::Values(WriterCase{"rgba8 with mips", D3D11_RESOURCE_DIMENSION_TEXTURE2D, DXGI_FORMAT_R8G8B8A8_UNORM, 8,
                                 4, 1, 1, 4, false, DDS_FLAGS_NONE, false},
                      WriterCase{"rgba8 forced extended", D3D11_RESOURCE_DIMENSION_TEXTURE2D,
                                 DXGI_FORMAT_R8G8B8A8_UNORM, 8, 4, 1, 1, 1, false, DDS_FLAGS_FORCE_DX10_EXT, true},
                      WriterCase{"half float volume", D3D11_RESOURCE_DIMENSION_TEXTURE3D,
                                 DXGI_FORMAT_R16G16B16A16_FLOAT, 4, 4, 4, 1, 3, false, DDS_FLAGS_NONE, false},
                      WriterCase{"srgb needs the extended header", D3D11_RESOURCE_DIMENSION_TEXTURE2D,
                                 DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 5, 3, 1, 1, 1, false, DDS_FLAGS_NONE, true},
                      WriterCase{"array", D3D11_RESOURCE_DIMENSION_TEXTURE2D, DXGI_FORMAT_R32_FLOAT, 4, 4, 1, 3, 2,
                                 false, DDS_FLAGS_NONE, true},
                      WriterCase{"cube", D3D11_RESOURCE_DIMENSION_TEXTURE2D, DXGI_FORMAT_B8G8R8A8_UNORM, 4, 4, 1, 6, 3,
                                 true, DDS_FLAGS_NONE, false},
                      WriterCase{"block compressed", D3D11_RESOURCE_DIMENSION_TEXTURE2D, DXGI_FORMAT_BC1_UNORM, 8, 8, 1,
                                 1, 4, false, DDS_FLAGS_NONE, false}),
    [](const ::testing::TestParamInfo<WriterCase>& info)
    {
        std::string name;
        for (const char* p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(DDSTextureWriter, FileOnDiskMatchesMemoryImage)
{
    CapturedTexture texture;
    ASSERT_TRUE(
        texture.Initialize(D3D11_RESOURCE_DIMENSION_TEXTURE2D, DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, 1, 1, 3, false));
    FillPattern(texture);
    std::vector<uint8_t> expected;
    ASSERT_EQ(SaveToDDSMemory(texture, DDS_FLAGS_NONE, expected), S_OK);

    const std::string path = MakeScratchFolder("dds_writer") + "/written.dds";
    ASSERT_EQ(SaveToDDSFile(texture, DDS_FLAGS_NONE, StringToWString(path).c_str()), S_OK);
    std::ifstream file(path, std::ios::binary);
    // The whole file is read byte by byte, so it must equal the memory image exactly, header
    // included.
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, expected);
}

TEST(DDSTextureWriter, EmptyCaptureAndUnwritablePathFail)
{
    CapturedTexture empty;
    std::vector<uint8_t> bytes;
    // A capture that was never initialised is refused with E_INVALIDARG, and the output vector
    // stays empty.
    EXPECT_EQ(SaveToDDSMemory(empty, DDS_FLAGS_NONE, bytes), E_INVALIDARG);
    EXPECT_TRUE(bytes.empty());

    CapturedTexture texture;
    ASSERT_TRUE(
        texture.Initialize(D3D11_RESOURCE_DIMENSION_TEXTURE2D, DXGI_FORMAT_R8G8B8A8_UNORM, 2, 2, 1, 1, 1, false));
    // The subfolders below the scratch folder do not exist, so the file cannot be created; only a
    // failure code is required, not a particular one.
    const std::string path = MakeScratchFolder("dds_writer_missing") + "/no/such/folder/file.dds";
    EXPECT_TRUE(FAILED(SaveToDDSFile(texture, DDS_FLAGS_NONE, StringToWString(path).c_str())));
}

TEST(CapturedTexture, LayoutOfMipsAndBlocks)
{
    CapturedTexture texture;
    ASSERT_TRUE(texture.Initialize(D3D11_RESOURCE_DIMENSION_TEXTURE2D, DXGI_FORMAT_BC3_UNORM, 10, 6, 1, 1, 3, false));
    ASSERT_EQ(texture.subresources.size(), 3u);
    // BC3 stores 4 x 4 blocks of 16 bytes, so width 10 needs 3 blocks per row (48 bytes), and
    // height 6 needs 2 block rows.
    EXPECT_EQ(texture.subresources[0].rowPitch, 3u * 16);   // 3 blocks of 16 bytes
    EXPECT_EQ(texture.subresources[0].rowCount, 2u);
    EXPECT_EQ(texture.subresources[2].width, 2u);
    // Mip 2 is 10 >> 2 = 2 texels wide, which still takes one whole block of 16 bytes.
    EXPECT_EQ(texture.subresources[2].rowPitch, 16u);
    // An unknown format and a zero width are both refused.
    EXPECT_FALSE(texture.Initialize(D3D11_RESOURCE_DIMENSION_TEXTURE2D, DXGI_FORMAT_UNKNOWN, 4, 4, 1, 1, 1, false));
    EXPECT_FALSE(texture.Initialize(D3D11_RESOURCE_DIMENSION_TEXTURE2D, DXGI_FORMAT_R8_UNORM, 0, 4, 1, 1, 1, false));
}

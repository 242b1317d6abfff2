/*
 * Tests loading texture files through D3DClass's DDS, TGA and WIC loaders, and tests the DirectX
 * TGA and DDS readers beneath them. The TextureFiles fixture makes a test device. Its Load picks a
 * loader by the Loader value, returns that loader's resource slot and sets the view slot through a
 * reference, and Desc2D reads back a 2D description. Good files are checked by format, width, bind
 * flags and texel readback, malformed files by null slots and logged messages, and repeated loads
 * by which slot they reuse. The reader tests parse fixture files and small byte arrays directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "platform/texture/DDSTextureLoader.h"
#include "platform/texture/FileBytes.h"
#include "platform/texture/TGATextureLoader.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"
#include "tests/support/TestSupport.h"

namespace
{
enum class Loader
{
    DDS,
    TGA,
    WIC
};

// Fixture files live under graphics/ in the test data folder.
std::wstring Fixture(const char* name)
{
    return StringToWString(TestDataPath(std::string("graphics/") + name));
}

// A 2x2 picture in row order: red and green in the top row, blue and white in the bottom row.
const std::vector<uint32_t> kPicture = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 255)};

class TextureFiles : public ::testing::Test
{
protected:
    TestDevice test;
    D3DClass& device = test.Device();

    void SetUp() override { ASSERT_TRUE(test.Ready()); }

    // Returns the loader's resource slot, or null on failure, and sets view by reference to the
    // matching view slot. WIC is the default branch.
    ID3D11Resource** Load(Loader loader, const std::wstring& path, ID3D11ShaderResourceView**& view)
    {
        switch (loader)
        {
        case Loader::DDS:
            return device.LoadDDSTexture(path, view);
        case Loader::TGA:
            return device.LoadTGATexture(path, view);
        default:
            return device.LoadWICTexture(path, view);
        }
    }

    // Gives an all-zero description when resource is null or not a 2D texture, so a volume has to
    // be queried as ID3D11Texture3D instead. The reference added by QueryInterface is released
    // once GetDesc has copied the fields.
    D3D11_TEXTURE2D_DESC Desc2D(ID3D11Resource* resource)
    {
        D3D11_TEXTURE2D_DESC desc{};
        ID3D11Texture2D* texture = nullptr;
        if (resource &&
            SUCCEEDED(resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture))))
        {
            texture->GetDesc(&desc);
            texture->Release();
        }
        return desc;
    }
};
}   // namespace

TEST_F(TextureFiles, GoodFilesGiveTheirPixels)
{
    struct Case
    {
        Loader loader;
        const char* file;
        DXGI_FORMAT format;
        UINT width;
        std::vector<uint32_t> texels;
    };
    const Case cases[] = {
        {Loader::DDS, "rgba8_dx10_2x2.dds", DXGI_FORMAT_R8G8B8A8_UNORM, 2, kPicture},
        // Stored as B, G, R, A: the texel reads back with blue in its low byte.
        {Loader::DDS,
         "bgra8_legacy_2x2.dds",
         DXGI_FORMAT_B8G8R8A8_UNORM,
         2,
         {Rgba(0, 0, 255), Rgba(0, 255, 0), Rgba(255, 0, 0), Rgba(255, 255, 255)}},
        {Loader::DDS, "mips_dx10_4x4.dds", DXGI_FORMAT_R8G8B8A8_UNORM, 4,
         std::vector<uint32_t>(16, Rgba(128, 128, 128))},
        {Loader::TGA, "rgb24_bottomup_2x2.tga", DXGI_FORMAT_R8G8B8A8_UNORM, 2, kPicture},
        {Loader::TGA,
         "rgba32_topdown_2x2.tga",
         DXGI_FORMAT_R8G8B8A8_UNORM,
         2,
         {Rgba(255, 0, 0, 128), Rgba(0, 255, 0), Rgba(0, 0, 255, 0), Rgba(255, 255, 255)}},
        {Loader::TGA,
         "rle24_topdown_4x2.tga",
         DXGI_FORMAT_R8G8B8A8_UNORM,
         4,
         {Rgba(255, 0, 0), Rgba(255, 0, 0), Rgba(255, 0, 0), Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255),
          Rgba(255, 255, 255), Rgba(255, 0, 0)}},
        {Loader::TGA, "with_id_and_map_2x2.tga", DXGI_FORMAT_R8G8B8A8_UNORM, 2, kPicture},
        {Loader::WIC, "rgba_2x2.png", DXGI_FORMAT_R8G8B8A8_UNORM, 2, kPicture},
        {Loader::WIC, "rgb_2x2.bmp", DXGI_FORMAT_R8G8B8A8_UNORM, 2, kPicture},
    };
    for (const Case& c : cases)
    {
        // Names the file in every failure message of this iteration.
        SCOPED_TRACE(c.file);
        ID3D11ShaderResourceView** view = nullptr;
        ID3D11Resource** resource = Load(c.loader, Fixture(c.file), view);
        ASSERT_NE(resource, nullptr);
        ASSERT_NE(*resource, nullptr);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(*view, nullptr);
        const D3D11_TEXTURE2D_DESC desc = Desc2D(*resource);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Width, c.width);
        // Loaded textures are bound for shader reading only.
        EXPECT_EQ(desc.BindFlags, UINT(D3D11_BIND_SHADER_RESOURCE));
        // Each expected list holds one entry per top-level texel in row order: 4 for 2x2, 16 for
        // the 4x4 mip file and 8 for 4x2.
        EXPECT_EQ(ReadTexels(device, *resource), c.texels);
    }
}

TEST_F(TextureFiles, DdsShapesAreKept)
{
    ID3D11ShaderResourceView** view = nullptr;
    D3D11_TEXTURE2D_DESC desc = Desc2D(*device.LoadDDSTexture(Fixture("mips_dx10_4x4.dds"), view));
    // A 4x4 chain has three levels: 4x4, 2x2 and 1x1.
    EXPECT_EQ(desc.MipLevels, 3u);
    desc = Desc2D(*device.LoadDDSTexture(Fixture("bc1_4x4.dds"), view));
    EXPECT_EQ(desc.Format, DXGI_FORMAT_BC1_UNORM);
    desc = Desc2D(*device.LoadDDSTexture(Fixture("cube_1x1.dds"), view));
    // A cube is six 2D slices flagged as TEXTURECUBE.
    EXPECT_EQ(desc.ArraySize, 6u);
    EXPECT_TRUE(desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE);

    // Desc2D gives zeros for a volume, so its depth is read through ID3D11Texture3D.
    ID3D11Resource** volume = device.LoadDDSTexture(Fixture("volume_2x2x2.dds"), view);
    ASSERT_NE(volume, nullptr);
    ID3D11Texture3D* texture = nullptr;
    ASSERT_TRUE(SUCCEEDED((*volume)->QueryInterface(__uuidof(ID3D11Texture3D), reinterpret_cast<void**>(&texture))));
    D3D11_TEXTURE3D_DESC volumeDesc{};
    texture->GetDesc(&volumeDesc);
    texture->Release();
    EXPECT_EQ(volumeDesc.Depth, 2u);
    // view was set by the last load, which is the volume's.
    EXPECT_NE(*view, nullptr);
}

TEST_F(TextureFiles, MalformedFilesGiveNullSlotsAndALoggedMessage)
{
    LogCapture log("texture_files_malformed");
    struct Case
    {
        Loader loader;
        const char* file;
    };
    const Case cases[] = {
        {Loader::DDS, "bad_truncated_data.dds"},
        {Loader::DDS, "bad_magic.dds"},
        {Loader::DDS, "bad_header_size.dds"},
        {Loader::DDS, "bad_pixel_format_size.dds"},
        {Loader::DDS, "bad_zero_width.dds"},
        {Loader::DDS, "bad_lying_size.dds"},
        {Loader::DDS, "bad_too_many_mips.dds"},
        {Loader::DDS, "bad_array_zero.dds"},
        {Loader::DDS, "bad_unknown_format.dds"},
        {Loader::DDS, "bad_missing_dx10_header.dds"},
        {Loader::DDS, "bad_huge_array.dds"},
        {Loader::DDS, "bad_24bit_rgb.dds"},
        {Loader::DDS, "bad_short_header.dds"},
        {Loader::DDS, "bad_empty.dds"},
        {Loader::DDS, "missing.dds"},
        {Loader::TGA, "bad_truncated.tga"},
        {Loader::TGA, "bad_rle_overrun.tga"},
        {Loader::TGA, "bad_rle_short.tga"},
        {Loader::TGA, "bad_zero_size.tga"},
        {Loader::TGA, "bad_colour_mapped.tga"},
        {Loader::TGA, "bad_lying_colour_map.tga"},
        {Loader::TGA, "bad_pixel_depth.tga"},
        {Loader::TGA, "bad_header_only.tga"},
        {Loader::TGA, "missing.tga"},
        {Loader::WIC, "bad_truncated.png"},
        {Loader::WIC, "bad_not_an_image.png"},
        {Loader::WIC, "bad_lying_size.png"},
        {Loader::WIC, "bad_zero_width.png"},
        {Loader::WIC, "missing.png"},
    };
    const int warnings = Debug::GetWarningCount();
    size_t failures = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Preset to a non-null value so the test can see the loader write null on failure.
        ID3D11ShaderResourceView** view = reinterpret_cast<ID3D11ShaderResourceView**>(1);
        EXPECT_EQ(Load(c.loader, Fixture(c.file), view), nullptr);
        EXPECT_EQ(view, nullptr);
        ++failures;
    }
    // The loaders report at level 0: the texture store adds its own warning.
    EXPECT_EQ(Debug::GetWarningCount(), warnings);
    const std::string errors = log.Read("errors");
    // Counts every occurrence, searching on from one past each match.
    auto count = [&](const std::string& text)
    {
        size_t n = 0;
        for (size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1))
            ++n;
        return n;
    };
    // 15, 9 and 5 are the numbers of DDS, TGA and WIC cases above, so each failure logs exactly
    // one message from its own loader.
    EXPECT_EQ(count("Failed to Create DDSTexture from File."), 15u);
    EXPECT_EQ(count("Failed to Create TGATexture from File."), 9u);
    EXPECT_EQ(count("Failed to Create WICTexture from File."), 5u);
    EXPECT_EQ(failures, std::size(cases));
    // At least one DDS case must name this reason.
    EXPECT_NE(errors.find("pixel data shorter than the header says"), std::string::npos);
}

TEST_F(TextureFiles, SecondLoadOfANameReplacesTheTextureInTheSameSlot)
{
    ID3D11ShaderResourceView** firstView = nullptr;
    ID3D11ShaderResourceView** secondView = nullptr;
    ID3D11Resource** first = device.LoadDDSTexture(Fixture("rgba8_dx10_2x2.dds"), firstView);
    ASSERT_NE(first, nullptr);
    // The AddRef keeps the first texture alive, so the pointer compared below cannot be freed
    // memory that the second load reused at the same address.
    ID3D11Resource* firstTexture = *first;
    firstTexture->AddRef();
    ID3D11Resource** second = device.LoadDDSTexture(Fixture("rgba8_dx10_2x2.dds"), secondView);
    // Loading the same DDS path again returns the same resource slot, now holding a new texture,
    // together with a new view slot.
    EXPECT_EQ(second, first);
    EXPECT_NE(*second, firstTexture);
    EXPECT_NE(secondView, firstView);
    firstTexture->Release();

    ID3D11ShaderResourceView** otherView = nullptr;
    // A different DDS name gets its own slot.
    EXPECT_NE(device.LoadDDSTexture(Fixture("bgra8_legacy_2x2.dds"), otherView), first);
    // A TGA texture lives in the owned list: every load makes its own slot.
    ID3D11ShaderResourceView** tgaView = nullptr;
    ID3D11Resource** tga = device.LoadTGATexture(Fixture("rgb24_bottomup_2x2.tga"), tgaView);
    EXPECT_NE(device.LoadTGATexture(Fixture("rgb24_bottomup_2x2.tga"), tgaView), tga);
}

TEST(TgaReader, GreyRightToLeftAndAlphaRules)
{
    DirectX::ScratchImage image;
    DirectX::TexMetadata metadata;
    // 8-bit grey loads as a single R8 channel, and two 1-byte pixels make a row pitch of 2.
    ASSERT_EQ(DirectX::LoadFromTGAFile(Fixture("gray8_topdown_2x2.tga").c_str(), &metadata, image), S_OK);
    EXPECT_EQ(metadata.format, DXGI_FORMAT_R8_UNORM);
    const DirectX::Image* grey = image.GetImage(0, 0, 0);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->rowPitch, 2u);
    EXPECT_EQ(std::vector<uint8_t>(grey->pixels, grey->pixels + 4), (std::vector<uint8_t>{0, 85, 170, 255}));
    // Only one mip level is present, so level 1 is null.
    EXPECT_EQ(image.GetImage(1, 0, 0), nullptr);

    // 2x1, 32-bit, right-to-left, every alpha zero and no alpha bits: read as opaque.
    const uint8_t mirrored[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x10, 1, 2, 3, 0, 4, 5, 6, 0};
    // Metadata can be passed as null when only the image is wanted.
    ASSERT_EQ(DirectX::LoadFromTGAMemory(mirrored, sizeof(mirrored), nullptr, image), S_OK);
    const DirectX::Image* pixels = image.GetImage(0, 0, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pixels->pixels, pixels->pixels + 8),
              (std::vector<uint8_t>{6, 5, 4, 255, 3, 2, 1, 255}));

    // 16-bit 1-5-5-5: pure red with its alpha bit.
    const uint8_t sixteen[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 16, 0x21, 0x00, 0xFC};
    ASSERT_EQ(DirectX::LoadFromTGAMemory(sixteen, sizeof(sixteen), nullptr, image), S_OK);
    pixels = image.GetImage(0, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(pixels->pixels, pixels->pixels + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(DdsReader, SubresourcesLieWhereTheMipChainPutsThem)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(DirectX::ReadFileBytes(Fixture("mips_dx10_4x4.dds").c_str(), bytes));
    DirectX::DDSTextureInfo info;
    std::string reason;
    ASSERT_EQ(DirectX::ParseDDS(bytes.data(), bytes.size(), info, reason), S_OK) << reason;
    ASSERT_EQ(info.subresources.size(), 3u);
    // Pixel data follows the 4-byte magic, the 124-byte header and the 20-byte DX10 header.
    const uint8_t* pixels = bytes.data() + 4 + 124 + 20;
    EXPECT_EQ(info.subresources[0].pSysMem, pixels);
    EXPECT_EQ(info.subresources[0].SysMemPitch, 16u);
    // Level 0 is 4x4 at 4 bytes a texel, so its pitch is 16 and it takes 64 bytes, and level 1
    // starts at 64. Level 1 is 2x2 with pitch 8 and 16 bytes, so level 2 starts at 80, and its 1x1
    // slice is 4 bytes.
    EXPECT_EQ(info.subresources[1].pSysMem, pixels + 64);
    EXPECT_EQ(info.subresources[1].SysMemPitch, 8u);
    EXPECT_EQ(info.subresources[2].pSysMem, pixels + 80);
    EXPECT_EQ(info.subresources[2].SysMemSlicePitch, 4u);

    // Every byte shorter fails, never reads past the end.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_EQ(DirectX::ParseDDS(bytes.data(), size, info, reason), E_FAIL) << size;
}

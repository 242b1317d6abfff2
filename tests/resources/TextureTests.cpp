/*
 * Exercises textures end to end: loading files through the TextureManager singleton, reading the
 * GPU copy back with CaptureTexture, and comparing it with the CheckerTexel formula or the parsed
 * file bytes. Further tests cover creating textures from descriptions, wrapping existing
 * resources, resizing, releasing, saving to DDS and reloading, and the registry. Every test shares
 * two pieces of process-wide state: the manager's name-to-texture map and the "Pathes.Texture"
 * setting. SetUp points that setting back at the fixture folder before each test, and tests that
 * write scratch files move it. Malformed files are expected to log warnings once and then stay
 * cached as empty entries.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "graphics/VolumeTextureFile.h"
#include "platform/texture/TextureCapture.h"
#include "tests/resources/ResourceTestHelpers.h"
#include "tests/support/ApplicationDevice.h"
#include "tests/support/DeviceFixture.h"

using namespace DirectX;

namespace
{
class TextureTest : public ::testing::Test
{
protected:
    // The device is created before the texture folder is set, and every TEST_F here assumes both
    // are ready.
    void SetUp() override
    {
        m_d3d = InitApplicationDevice();
        ASSERT_NE(m_d3d, nullptr);
        UseFixtureTextureFolder();
    }

    // Copies every subresource of the texture's GPU resource into CPU memory. A failing capture is
    // recorded as a test failure but still returns the partly filled result.
    CapturedTexture Capture(const Texture& texture)
    {
        CapturedTexture captured;
        EXPECT_EQ(CaptureTexture(m_d3d->GetDevice(), m_d3d->GetDeviceContext(), *texture.resource, captured), S_OK);
        return captured;
    }

    D3DClass* m_d3d = nullptr;
};

// Turns a file name into a valid gtest parameter name by replacing each non-alphanumeric
// character, so "checker_mips.dds" becomes "checker_mips_dds".
std::string TestName(std::string text)
{
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

// Reads one 4-byte texel from a captured subresource. Rows are addressed through rowPitch, not
// width * 4, because captured rows may be padded: with a pitch of 256, texel (2,1) starts at byte
// 256 + 8 = 264. Only 32-bit-per-texel formats give meaningful results here.
uint32_t TexelAt(const CapturedTexture& texture, size_t subresource, uint32_t x, uint32_t y)
{
    const CapturedTexture::Subresource& sub = texture.subresources[subresource];
    uint32_t texel = 0;
    std::memcpy(&texel, texture.Pixels(subresource) + y * sub.rowPitch + x * 4, 4);
    return texel;
}

struct FileCase
{
    const char* file;
    uint32_t width, height, mipLevels;
    DXGI_FORMAT format;
    // False for files whose texels do not follow the formula; the test then checks only size,
    // format and mip count.
    bool checker;   // texels follow CheckerTexel on every level
};

class TextureFile : public TextureTest, public ::testing::WithParamInterface<FileCase>
{
};
}   // namespace

// For each fixture, checks the texture's flags and name, then its captured size, format and mip
// count, and finally, for checker files, every texel of every mip level.
TEST_P(TextureFile, LoadsWithSizeFormatMipsAndTexels)
{
    const FileCase& c = GetParam();
    Texture* texture = TextureManager::Instance()->Get(StringToWString(c.file));
    // Get always returns an entry, even when loading fails, so validity is what tells success
    // apart.
    ASSERT_TRUE(texture->IsValid()) << c.file;
    EXPECT_TRUE(texture->loadedFromFile);
    EXPECT_TRUE(texture->hasShaderResourceView);
    EXPECT_FALSE(texture->hasRenderTargetView);
    EXPECT_EQ(texture->name, StringToWString(c.file));

    const CapturedTexture captured = Capture(*texture);
    EXPECT_EQ(captured.dimension, D3D11_RESOURCE_DIMENSION_TEXTURE2D);
    EXPECT_EQ(captured.width, c.width);
    EXPECT_EQ(captured.height, c.height);
    EXPECT_EQ(captured.mipLevels, c.mipLevels);
    EXPECT_EQ(captured.format, c.format);
    if (!c.checker)
        return;
    // Level sizes come from the capture, so a wrong mip chain shows up as a mismatch and not as an
    // out-of-range read.
    for (uint32_t level = 0; level < captured.mipLevels; ++level)
        for (uint32_t y = 0; y < captured.subresources[level].height; ++y)
            for (uint32_t x = 0; x < captured.subresources[level].width; ++x)
                ASSERT_EQ(TexelAt(captured, level, x, y), CheckerTexel(x, y, level))
                    << c.file << " level " << level << " texel " << x << ", " << y;
}

// Covers a DDS with a mip chain, a DDS with an extended header, TGA, PNG, a PNG stored under a
// .DDS name, and a run-length TGA. The sizes in each case must match the fixture files exactly.
INSTANTIATE_TEST_SUITE_P(Fixtures, TextureFile,
                         ::testing::Values(FileCase{"checker_mips.dds", 8, 8, 4, DXGI_FORMAT_R8G8B8A8_UNORM, true},
                                           FileCase{"checker_dx10.dds", 4, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, true},
                                           FileCase{"checker.tga", 4, 3, 1, DXGI_FORMAT_R8G8B8A8_UNORM, true},
                                           FileCase{"checker.png", 4, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, true},
                                           FileCase{"png_named.DDS", 4, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, true},
                                           FileCase{"stripes_rle.tga", 6, 4, 1, DXGI_FORMAT_R8G8B8A8_UNORM, false}),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return TestName(info.param.file); });

// Probes texels from each stripe of the run-length file: red on rows 0 and 2, green on row 1 and
// blue on row 3, at both the left and right edges. Rows decoded in the wrong order or shifted
// would swap these colours.
TEST_F(TextureTest, RunLengthTgaKeepsRowOrder)
{
    Texture* texture = TextureManager::Instance()->Get(L"stripes_rle.tga");
    ASSERT_TRUE(texture->IsValid());
    const CapturedTexture captured = Capture(*texture);
    EXPECT_EQ(TexelAt(captured, 0, 0, 0), Rgba(255, 0, 0));
    EXPECT_EQ(TexelAt(captured, 0, 5, 2), Rgba(255, 0, 0));
    EXPECT_EQ(TexelAt(captured, 0, 0, 1), Rgba(0, 255, 0));
    EXPECT_EQ(TexelAt(captured, 0, 5, 3), Rgba(0, 0, 255));
}

TEST_F(TextureTest, UpperCaseExtensionGoesToTheImageLoader)
{
    // A PNG named .DDS: the DDS reader would refuse it, the image loader reads it.
    const int warnings = Debug::GetWarningCount();
    Texture* texture = TextureManager::Instance()->Get(L"png_named.DDS");
    EXPECT_TRUE(texture->IsValid());
    // An unchanged warning count shows that no failed DDS attempt was logged before the image
    // loader read the file.
    EXPECT_EQ(Debug::GetWarningCount(), warnings);
}

struct VolumeCase
{
    const char* file;
    uint32_t width, height, depth, mipLevels;
};

class VolumeTexture : public TextureTest, public ::testing::WithParamInterface<VolumeCase>
{
};

// Volume files must load as 3D textures in R16G16B16A16_FLOAT, which is 8 bytes per voxel, with
// the expected size and mip count.
TEST_P(VolumeTexture, LoadsAsHalfFloatVolumeWithTheFileVoxels)
{
    const VolumeCase& c = GetParam();
    Texture* texture = TextureManager::Instance()->Get(StringToWString(c.file));
    ASSERT_TRUE(texture->IsValid());
    const CapturedTexture captured = Capture(*texture);
    EXPECT_EQ(captured.dimension, D3D11_RESOURCE_DIMENSION_TEXTURE3D);
    EXPECT_EQ(captured.format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_EQ(captured.width, c.width);
    EXPECT_EQ(captured.height, c.height);
    EXPECT_EQ(captured.depth, c.depth);
    ASSERT_EQ(captured.mipLevels, c.mipLevels);

    VolumeTextureFile file;
    const std::vector<uint8_t> bytes = ReadFixture(c.file);
    std::string reason;
    // The fixture is parsed independently of the manager, giving the raw voxel bytes to compare
    // the GPU copy against.
    ASSERT_TRUE(file.Parse(bytes.data(), bytes.size(), reason));
    // The capture is packed level after level exactly as the file is.
    EXPECT_EQ(captured.pixels, file.data);
}

// cube8.vol has edges 8, 4, 2 and 1, so four levels; the non-cubic box4x2x2.vol has one.
INSTANTIATE_TEST_SUITE_P(Fixtures, VolumeTexture,
                         ::testing::Values(VolumeCase{"cube8.vol", 8, 8, 8, 4}, VolumeCase{"box4x2x2.vol", 4, 2, 2, 1}),
                         [](const ::testing::TestParamInfo<VolumeCase>& info) { return TestName(info.param.file); });

// Writes two synthetic volume files into a scratch folder and checks how many mip levels the
// loaded 3D texture gets.
TEST_F(TextureTest, VolumeLevelCountsOfLargerFiles)
{
    const std::string folder = MakeScratchFolder("volume_levels");
    // The scratch folder replaces the fixture folder only for this test; the next SetUp restores
    // it.
    Configuration::SetWString("Pathes.Texture", StringToWString(folder + "/"));
    const struct
    {
        const char* name;
        int32_t w, h, d;
        uint32_t levels;
    } cases[] = {{"cube32.vol", 32, 32, 32, 6}, {"box32x16x8.vol", 32, 16, 8, 1}};
    for (const auto& c : cases)
    {
        // The data size is chosen to match the expected level count. For cube32 the edges 32, 16,
        // 8, 4, 2 and 1 give (32768 + 4096 + 512 + 64 + 8 + 1) * 8 = 299592 bytes over six levels.
        // For the 32x16x8 box it is 32 * 16 * 8 * 8 = 32768 bytes for a single level.
        size_t dataSize = 0;
        if (c.levels == 1)
            dataSize = size_t(c.w) * c.h * c.d * 8;
        else
            for (int32_t edge = c.w; edge >= 1; edge /= 2)
                dataSize += size_t(edge) * edge * edge * 8;
        // The file is a 20-byte header of five int32 values (width, height, depth, 8 bytes per
        // voxel, data size) followed by zeroed voxels.
        std::vector<uint8_t> bytes(20 + dataSize, 0);
        const int32_t header[5] = {c.w, c.h, c.d, 8, int32_t(dataSize)};
        std::memcpy(bytes.data(), header, 20);
        WriteBytes(folder + "/" + c.name, bytes);

        Texture* texture = TextureManager::Instance()->Get(StringToWString(c.name));
        ASSERT_TRUE(texture->IsValid()) << c.name;
        ID3D11Texture3D* volume = nullptr;
        // The level count lives in the 3D description, so the generic resource is queried for
        // ID3D11Texture3D. The Release after GetDesc balances the reference that QueryInterface
        // added.
        ASSERT_EQ((*texture->resource)->QueryInterface(__uuidof(ID3D11Texture3D), reinterpret_cast<void**>(&volume)),
                  S_OK);
        D3D11_TEXTURE3D_DESC desc{};
        volume->GetDesc(&desc);
        volume->Release();
        EXPECT_EQ(desc.MipLevels, c.levels) << c.name;
    }
}

class MalformedTexture : public TextureTest, public ::testing::WithParamInterface<const char*>
{
};

// Each bad or missing file must log at least one warning and give an invalid entry not marked as
// loaded from a file.
TEST_P(MalformedTexture, GivesAWarningAndAnEmptyTextureOnce)
{
    const int warnings = Debug::GetWarningCount();
    Texture* texture = TextureManager::Instance()->Get(StringToWString(GetParam()));
    EXPECT_FALSE(texture->IsValid());
    EXPECT_FALSE(texture->loadedFromFile);
    EXPECT_GT(Debug::GetWarningCount(), warnings);

    // Later requests return the same empty entry without trying the file again.
    const int afterFirst = Debug::GetWarningCount();
    // The failed entry stays cached: the second Get returns the same pointer and logs nothing new.
    EXPECT_EQ(TextureManager::Instance()->Get(StringToWString(GetParam())), texture);
    EXPECT_EQ(Debug::GetWarningCount(), afterFirst);
}

// Covers truncated, wrongly tagged, oversized and header-only files for each format, as well as
// missing files and a file of an unsupported kind.
INSTANTIATE_TEST_SUITE_P(Fixtures, MalformedTexture,
                         ::testing::Values("bad_truncated.dds", "bad_magic.dds", "bad_huge.dds", "bad_header_only.dds",
                                           "bad_truncated.tga", "bad_bits.tga", "bad_huge.tga", "bad_voxel_size.vol",
                                           "bad_data_size.vol", "bad_truncated.vol", "bad_negative.vol", "bad_huge.vol",
                                           "bad_short.vol", "missing.dds", "missing.png", "two_shapes.obj"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return TestName(info.param); });

// Runs without the fixture, so it creates the device itself and sets its own relative texture
// folder.
TEST(TextureLog, MissingVolumeLogsThreeWarningsInOrder)
{
    ASSERT_NE(InitApplicationDevice(), nullptr);
    LogCapture log("missing_volume");
    Configuration::SetWString("Pathes.Texture", L"Textures/");
    const int warnings = Debug::GetWarningCount();
    Texture* texture = TextureManager::Instance()->Get(L"nothing.vol");
    EXPECT_FALSE(texture->IsValid());
    // One missing volume file produces exactly three warnings, one for each layer that gives up.
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 3);

    const std::string text = log.Read("errors");
    const size_t open = text.find("Could not open volume texture file. (Textures/nothing.vol)");
    const size_t volume = text.find("Error while loading volumen texture from Textures/nothing.vol");
    const size_t texture_ = text.find("Error while loading texture from Textures/nothing.vol");
    ASSERT_NE(open, std::string::npos) << text;
    ASSERT_NE(volume, std::string::npos) << text;
    ASSERT_NE(texture_, std::string::npos) << text;
    // The messages are checked by position in the log, innermost failure first: the file open,
    // then the volume loader, then the generic texture loader. The strings are matched verbatim,
    // so editing a message breaks this test.
    EXPECT_LT(open, volume);
    EXPECT_LT(volume, texture_);
}

// Create must add the texture to the manager under the given name and make a view for each bind
// flag. The viewport must cover the whole texture, with depth running from 0 to 1.
TEST_F(TextureTest, CreateMakesViewsForBindFlagsAndFullViewport)
{
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = 16;
    desc.Height = 8;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    Texture* texture = Texture::Create(desc, L"CreatedTarget");
    ASSERT_EQ(texture, TextureManager::Instance()->Get(L"CreatedTarget"));
    EXPECT_TRUE(texture->IsValid());
    EXPECT_TRUE(texture->hasShaderResourceView);
    EXPECT_TRUE(texture->hasRenderTargetView);
    ASSERT_NE(texture->renderTargetView, nullptr);
    EXPECT_NE(*texture->renderTargetView, nullptr);
    EXPECT_FALSE(texture->hasDepthStencilViews);
    EXPECT_EQ(texture->viewport.Width, 16.0f);
    EXPECT_EQ(texture->viewport.Height, 8.0f);
    EXPECT_EQ(texture->viewport.MinDepth, 0.0f);
    EXPECT_EQ(texture->viewport.MaxDepth, 1.0f);

    // A second creation under the same name gives the stored texture back.
    D3D11_TEXTURE2D_DESC other = desc;
    other.Width = 4;
    // Create with an existing name returns the stored texture unchanged; the new width of 4 is
    // ignored and the description still reads 16.
    Texture* second = Texture::Create(other, L"CreatedTarget");
    EXPECT_EQ(second, texture);
    EXPECT_EQ(second->description.Width, 16u);
}

TEST_F(TextureTest, CreateWithDepthAndUnorderedAccess)
{
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = 8;
    desc.Height = 8;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    // A typeless R32 resource can carry both a D32_FLOAT depth view and an R32_FLOAT shader view;
    // a typed format could not have both.
    desc.Format = DXGI_FORMAT_R32_TYPELESS;
    desc.SampleDesc = {1, 0};
    desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    std::vector<D3D11_DEPTH_STENCIL_VIEW_DESC> views(1);
    views[0].Format = DXGI_FORMAT_D32_FLOAT;
    views[0].ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    D3D11_TEXTURE2D_DESC plain = desc;
    plain.BindFlags = D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE;
    // The resource gets both bind flags, while desc keeps only DEPTH_STENCIL and serves as the
    // base for the compute texture below.
    ID3D11Resource** resource = m_d3d->CreateTexture2D(plain);
    D3D11_SHADER_RESOURCE_VIEW_DESC srv{};
    srv.Format = DXGI_FORMAT_R32_FLOAT;
    srv.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    srv.Texture2D.MipLevels = 1;
    // Wraps the existing resource with the caller's shader view description and one depth view per
    // entry in views.
    Texture* depth = Texture::CreateDepthFromResource(resource, L"DepthWrap", srv, views);
    EXPECT_TRUE(depth->IsValid());
    ASSERT_EQ(depth->depthStencilViews.size(), 1u);
    EXPECT_NE(*depth->GetDepthStencilView(), nullptr);
    EXPECT_EQ(depth->description.Width, 8u);

    // A typed R32_FLOAT texture with UAV and SRV bind flags must come back with an unordered
    // access view.
    D3D11_TEXTURE2D_DESC compute = desc;
    compute.Format = DXGI_FORMAT_R32_FLOAT;
    compute.BindFlags = D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_SHADER_RESOURCE;
    Texture* uav = Texture::Create(compute, L"ComputeTarget");
    EXPECT_TRUE(uav->hasUnorderedAccessView);
    EXPECT_NE(*uav->unorderedAccessView, nullptr);
}

TEST_F(TextureTest, WrappingKeepsTheResourceWhenOnlyEarlierErrorsExist)
{
    // An error logged before the wrap must not make CreateFromResource treat the wrap as failed.
    // The test expects the resource pointer to be kept and the views to be built.
    Debug::LogError("an unrelated earlier error", LogLevel::Error);
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = 4;
    desc.Height = 4;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    ID3D11Resource** resource = m_d3d->CreateTexture2D(desc);
    Texture* wrapped =
        Texture::CreateFromResource(resource, L"Wrapped", Texture::kShaderResourceView | Texture::kRenderTargetView);
    EXPECT_EQ(wrapped->resource, resource);
    EXPECT_TRUE(wrapped->IsValid());
    EXPECT_EQ(wrapped->viewport.Width, 4.0f);
    EXPECT_NE(*wrapped->renderTargetView, nullptr);
}

TEST_F(TextureTest, ResizeRemakesTextureAndViewsInPlace)
{
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = 16;
    desc.Height = 8;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    Texture* texture = Texture::Create(desc, L"Resizable");
    texture->viewport.TopLeftX = 2.0f;
    // Resize rebuilds the resource and its views inside the same record. The manager entry and the
    // viewport origin are kept, while the viewport size follows the new dimensions.
    texture->Resize(40, 24);
    EXPECT_EQ(TextureManager::Instance()->Get(L"Resizable"), texture);
    ASSERT_TRUE(texture->IsValid());
    EXPECT_TRUE(texture->hasRenderTargetView);
    ASSERT_NE(texture->renderTargetView, nullptr);
    EXPECT_NE(*texture->renderTargetView, nullptr);
    EXPECT_EQ(texture->viewport.Width, 40.0f);
    EXPECT_EQ(texture->viewport.Height, 24.0f);
    EXPECT_EQ(texture->viewport.TopLeftX, 2.0f);
    const CapturedTexture captured = Capture(*texture);
    EXPECT_EQ(captured.width, 40u);
    EXPECT_EQ(captured.height, 24u);
}

TEST_F(TextureTest, ResizeOfAFileTextureMakesOnlyTheShaderView)
{
    Texture* texture = TextureManager::Instance()->Get(L"checker_dx10.dds");
    ASSERT_TRUE(texture->IsValid());
    // A file-loaded texture only had a shader view, so after Resize it still has no render target
    // or depth views.
    texture->Resize(8, 8);
    EXPECT_TRUE(texture->IsValid());
    EXPECT_FALSE(texture->hasRenderTargetView);
    EXPECT_EQ(texture->renderTargetView, nullptr);
    EXPECT_FALSE(texture->hasDepthStencilViews);
    EXPECT_EQ(Capture(*texture).width, 8u);
}

// Both a texture with no resource and a volume texture must reject Resize with exactly one warning
// and leave the resource pointer untouched.
TEST_F(TextureTest, ResizeWithoutResourceOrOfAVolumeWarnsAndKeepsTheTexture)
{
    Texture empty;
    int warnings = Debug::GetWarningCount();
    empty.Resize(4, 4);
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1);
    EXPECT_EQ(empty.resource, nullptr);

    Texture* volume = TextureManager::Instance()->Get(L"box4x2x2.vol");
    ID3D11Resource** resource = volume->resource;
    warnings = Debug::GetWarningCount();
    volume->Resize(8, 8);
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1);
    EXPECT_EQ(volume->resource, resource);
    EXPECT_TRUE(volume->IsValid());
}

TEST_F(TextureTest, ReleaseWithRemovalMakesTheNextRequestLoadAgain)
{
    Texture* texture = TextureManager::Instance()->Get(L"checker_mips.dds");
    ASSERT_TRUE(texture->IsValid());
    // Release(true) also drops the manager entry; texture must not be used afterwards, and the
    // next Get loads the file anew.
    texture->Release(true);
    Texture* again = TextureManager::Instance()->Get(L"checker_mips.dds");
    ASSERT_TRUE(again->IsValid());
    EXPECT_EQ(Capture(*again).mipLevels, 4u);
}

TEST_F(TextureTest, ReleaseWithoutRemovalEmptiesTheRecord)
{
    Texture* texture = TextureManager::Instance()->Get(L"checker.png");
    ASSERT_TRUE(texture->IsValid());
    // Release(false) frees the GPU objects but keeps the record in the manager, so the same
    // pointer comes back, now invalid.
    texture->Release(false);
    EXPECT_EQ(TextureManager::Instance()->Get(L"checker.png"), texture);
    EXPECT_FALSE(texture->IsValid());
    EXPECT_FALSE(texture->hasShaderResourceView);
}

TEST_F(TextureTest, CapturedTextureWrittenToDDSReadsBackIdentical)
{
    // An 8 x 4 texture with known texels and its full mip chain.
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = 8;
    desc.Height = 4;
    desc.MipLevels = 4;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc = {1, 0};
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    std::vector<std::vector<uint32_t>> levels;
    std::vector<D3D11_SUBRESOURCE_DATA> data;
    // The mip chain here is 8x4, 4x2, 2x1 and 1x1; each dimension is halved but never drops below
    // 1.
    for (uint32_t level = 0, w = 8, h = 4; level < 4; ++level, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
    {
        levels.emplace_back();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                levels.back().push_back(CheckerTexel(x, y, level));
    }
    // Data pointers are taken only after every level is built. Each level's row pitch is width *
    // 4, and a 2D texture needs no slice pitch.
    for (uint32_t level = 0, w = 8; level < 4; ++level, w = std::max(1u, w / 2))
        data.push_back(D3D11_SUBRESOURCE_DATA{levels[level].data(), w * 4, 0});
    ID3D11Resource** resource = m_d3d->CreateTexture2D(desc, data.data());
    Texture* source = Texture::CreateFromResource(resource, L"CaptureSource", Texture::kShaderResourceView);
    ASSERT_TRUE(source->IsValid());

    const std::string folder = MakeScratchFolder("capture");
    // Saves the GPU contents to a scratch DDS and loads that file back through the manager, so
    // reading and writing are tested together.
    ASSERT_EQ(source->SaveToDDSFile(StringToWString(folder + "/captured.dds")), S_OK);
    Configuration::SetWString("Pathes.Texture", StringToWString(folder + "/"));
    Texture* loaded = TextureManager::Instance()->Get(L"captured.dds");
    ASSERT_TRUE(loaded->IsValid());

    const CapturedTexture original = Capture(*source);
    const CapturedTexture reread = Capture(*loaded);
    EXPECT_EQ(reread.width, 8u);
    EXPECT_EQ(reread.height, 4u);
    EXPECT_EQ(reread.mipLevels, 4u);
    EXPECT_EQ(reread.format, DXGI_FORMAT_R8G8B8A8_UNORM);
    // Byte-for-byte equality of every level shows that the save kept format, mip count and row
    // layout. The spot check reads texel (1,0) on level 2, which is 2x1.
    EXPECT_EQ(reread.pixels, original.pixels);
    EXPECT_EQ(TexelAt(reread, 2, 1, 0), CheckerTexel(1, 0, 2));
}

// Does the same round trip for a volume: the saved DDS must reload as a 3D texture with four
// levels and identical voxel bytes.
TEST_F(TextureTest, CapturedVolumeWrittenToDDSReadsBackIdentical)
{
    Texture* volume = TextureManager::Instance()->Get(L"cube8.vol");
    ASSERT_TRUE(volume->IsValid());
    const std::string folder = MakeScratchFolder("capture_volume");
    ASSERT_EQ(volume->SaveToDDSFile(StringToWString(folder + "/volume.dds")), S_OK);
    Configuration::SetWString("Pathes.Texture", StringToWString(folder + "/"));
    Texture* loaded = TextureManager::Instance()->Get(L"volume.dds");
    ASSERT_TRUE(loaded->IsValid());
    const CapturedTexture reread = Capture(*loaded);
    EXPECT_EQ(reread.dimension, D3D11_RESOURCE_DIMENSION_TEXTURE3D);
    EXPECT_EQ(reread.mipLevels, 4u);
    EXPECT_EQ(reread.pixels, Capture(*volume).pixels);
}

// A null resource and an unwritable path must both come back as a failed HRESULT.
TEST_F(TextureTest, SaveFailuresReturnTheirCode)
{
    const int errors = Debug::GetErrorCount();
    const int warnings = Debug::GetWarningCount();
    EXPECT_TRUE(FAILED(Texture::SaveToDDS(nullptr, L"nowhere.dds")));
    Texture* texture = TextureManager::Instance()->Get(L"checker_dx10.dds");
    EXPECT_TRUE(FAILED(texture->SaveToDDSFile(L"no/such/folder/file.dds")));
    // Both are level-0 lines.
    EXPECT_EQ(Debug::GetErrorCount(), errors);
    EXPECT_EQ(Debug::GetWarningCount(), warnings);
}

// Register stores a copy of the record under the name and returns the stored entry. A later Add
// under the same name returns that entry instead of replacing it.
TEST_F(TextureTest, RegisterAndUnregister)
{
    Texture record;
    record.name = L"Registered";
    Texture* stored = Texture::Register(L"Registered", record);
    EXPECT_EQ(TextureManager::Instance()->Add(L"Registered", Texture()), stored);
    Texture::Unregister(L"Registered");
    // Gone: the next request tries a file of that name and stores an empty texture.
    Texture* reloaded = TextureManager::Instance()->Get(L"Registered");
    EXPECT_FALSE(reloaded->IsValid());
}

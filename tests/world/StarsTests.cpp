// The star sky: simplex noise, the star-map generator (determinism, alpha, density 0, the size
// scale) and the Stars object's cube texture, pass and night colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "graphics/Material.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/SimplexNoise.h"
#include "world/StarFieldGenerator.h"
#include "world/Stars.h"

using namespace DirectX;

namespace
{
constexpr uint32_t kSmallFace = 256;
// Worked: 2048 / 1280 x 3500 = 5600, the scale expected for a 1280-wide window; 1920 gives
// 3733.3335 by the same formula.
constexpr float kSizeScale1280 = 2048.0f / 1280.0f * 3500.0f;

// Seeds the named stream right before the generator draws from it, so equal seeds give identical
// faces however many draws earlier tests made.
std::array<StarFieldGenerator::Face, 6> GenerateWithSeed(uint32_t seed, float density, uint32_t faceSize)
{
    Random::SeedWith("StarNoise", seed);
    StarFieldGenerator generator(faceSize, density, kSizeScale1280);
    return generator.GenerateCube("StarNoise");
}

// Every fourth byte from index 3 is a texel's alpha; a texel counts as a star only at alpha 255.
size_t CountStarTexels(const StarFieldGenerator::Face& face)
{
    size_t count = 0;
    for (size_t i = 3; i < face.size(); i += 4)
        count += face[i] == 255;
    return count;
}

TEST(SimplexNoise, PermutationIsTheReferenceOneRepeated)
{
    // After five spot checks, sorting must give exactly 0..255, so the table holds 256 entries
    // with each value once.
    const auto& p = SimplexNoise::ReferencePermutation();
    EXPECT_EQ(p[0], 151);
    EXPECT_EQ(p[1], 160);
    EXPECT_EQ(p[9], 95);
    EXPECT_EQ(p[254], 156);
    EXPECT_EQ(p[255], 180);
    std::vector<int32_t> sorted(p.begin(), p.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> identity(256);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
}

TEST(SimplexNoise, IsZeroOnWholeNumbersAndVariesWithinAboutMinusOneToOne)
{
    SimplexNoise noise;
    // Points (n, n, n) are corners of the skewed grid: the corner there contributes a zero offset and
    // the other three lie too far away to contribute at all.
    for (const XMFLOAT3& p : {XMFLOAT3(0, 0, 0), XMFLOAT3(5, 5, 5), XMFLOAT3(-3, -3, -3), XMFLOAT3(40, 40, 40)})
        EXPECT_EQ(noise.Noise(p.x, p.y, p.z), 0.0f) << p.x << " " << p.y << " " << p.z;

    // A fixed seed keeps the 20000 sample points, and so the statistics below, the same on every
    // run.
    Random::SeedWith("SimplexTest", 99);
    float minimum = 10.0f, maximum = -10.0f;
    double sum = 0.0, squares = 0.0;
    constexpr int kSamples = 20000;
    for (int i = 0; i < kSamples; ++i)
    {
        const float x = Random::NextSignedFloat("SimplexTest") * 8.0f;
        const float y = Random::NextSignedFloat("SimplexTest") * 8.0f;
        const float z = Random::NextSignedFloat("SimplexTest") * 8.0f;
        const float value = noise.FractalNoise(x, y, z, 0.5f, 2.0f);
        ASSERT_TRUE(std::isfinite(value));
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
        sum += value;
        squares += double(value) * value;
    }
    // Every value lies within ±1.05, the range actually reaches past ±0.4, the mean lies within
    // 0.05 of 0 and the standard deviation, from E[x^2] minus the squared mean, exceeds 0.1.
    EXPECT_GE(minimum, -1.05f);
    EXPECT_LE(maximum, 1.05f);
    EXPECT_LT(minimum, -0.4f);
    EXPECT_GT(maximum, 0.4f);
    const double mean = sum / kSamples;
    EXPECT_NEAR(mean, 0.0, 0.05);
    EXPECT_GT(std::sqrt(squares / kSamples - mean * mean), 0.1);
}

TEST(StarFieldGenerator, SizeScaleFollowsTheWindowWidthAndRejectsWidthsBelowOne)
{
    EXPECT_FLOAT_EQ(StarFieldGenerator::SizeScaleForWidth(1920), 3733.3335f);
    for (int width : {0, -640})
    {
        // Each width below one must log exactly one error and fall back to the 1280 scale, 5600,
        // instead of giving a non-finite or non-positive value.
        const int errorsBefore = Debug::GetErrorCount();
        const float scale = StarFieldGenerator::SizeScaleForWidth(width);
        EXPECT_EQ(Debug::GetErrorCount(), errorsBefore + 1) << width;
        EXPECT_TRUE(std::isfinite(scale) && scale > 0.0f) << width;
        EXPECT_FLOAT_EQ(scale, kSizeScale1280) << width;
    }
}

TEST(StarFieldGenerator, TheSameSeedGivesTheSameSixFacesWithStarTexelsFullyOpaque)
{
    const auto first = GenerateWithSeed(20261214u, 0.01f, kSmallFace);
    const auto second = GenerateWithSeed(20261214u, 0.01f, kSmallFace);
    const auto other = GenerateWithSeed(77u, 0.01f, kSmallFace);
    size_t stars = 0;
    for (int face = 0; face < 6; ++face)
    {
        // Each face is RGBA8: 256 x 256 texels x 4 bytes.
        ASSERT_EQ(first[face].size(), size_t(kSmallFace) * kSmallFace * 4);
        EXPECT_TRUE(first[face] == second[face]) << "face " << face;
        EXPECT_FALSE(first[face] == other[face]) << "face " << face;
        size_t wrongAlpha = 0;
        // Alpha is binary: a texel is either outside every star, 0, or inside one, 255.
        for (size_t i = 3; i < first[face].size(); i += 4)
            wrongAlpha += first[face][i] != 0 && first[face][i] != 255;
        EXPECT_EQ(wrongAlpha, 0u) << "face " << face;
        const size_t faceStars = CountStarTexels(first[face]);
        EXPECT_GT(faceStars, 0u) << "face " << face;
        stars += faceStars;
    }
    // Stars are discs on a black sky: far fewer than all texels belong to one.
    EXPECT_LT(stars, size_t(6) * kSmallFace * kSmallFace / 2);
}

TEST(StarFieldGenerator, DensityZeroLeavesEveryTexelTransparentBlack)
{
    // With density 0 no star is placed, so the colour bytes stay 0 as well as alpha.
    const auto faces = GenerateWithSeed(5u, 0.0f, 64);
    for (int face = 0; face < 6; ++face)
        EXPECT_TRUE(std::all_of(faces[face].begin(), faces[face].end(), [](uint8_t b) { return b == 0; })) << face;
}

TEST(Stars, BuildsTheNightSkyCubeAndItsPassAndFollowsTheNightFactor)
{
    ASSERT_TRUE(StartWorldTestApplication());
    // Set before construction; the size scale read back must then be 5600, the 1280-wide value.
    Configuration::SetInt("Window.Width", 1280);
    Stars stars(0.003f, XMFLOAT3(0.0f, 0.0f, 0.0f));
    // Taken off the lists at once, since the object lives on the stack and is gone when the test
    // returns.
    RemoveFromRenderableLists({&stars});
    EXPECT_FLOAT_EQ(stars.GetSizeScale(), kSizeScale1280);

    Texture* texture = stars.GetStarTexture();
    ASSERT_NE(texture, nullptr);
    // The texture is registered under "NightSkyStars", so the manager returns the very object
    // Stars holds.
    EXPECT_EQ(TextureManager::Instance()->Get(L"NightSkyStars"), texture);
    const D3D11_TEXTURE2D_DESC desc = texture->GetDesc();
    EXPECT_EQ(desc.Width, 2048u);
    EXPECT_EQ(desc.Height, 2048u);
    EXPECT_EQ(desc.ArraySize, 6u);
    EXPECT_EQ(desc.MipLevels, 1u);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
    EXPECT_EQ(desc.MiscFlags, UINT(D3D11_RESOURCE_MISC_TEXTURECUBE));
    EXPECT_EQ(desc.BindFlags, UINT(D3D11_BIND_SHADER_RESOURCE));
    ASSERT_NE(texture->GetShaderResourceView(), nullptr);
    D3D11_SHADER_RESOURCE_VIEW_DESC view{};
    (*texture->GetShaderResourceView())->GetDesc(&view);
    EXPECT_EQ(view.ViewDimension, D3D11_SRV_DIMENSION_TEXTURECUBE);

    // The star cube sits in slot 3 of the pixel-stage texture list, after three others, with one
    // sampler.
    const std::vector<Texture*>& textures = stars.GetMaterial()->GetTextures(Material::PixelStage);
    ASSERT_EQ(textures.size(), 4u);
    EXPECT_EQ(textures[3], texture);
    EXPECT_EQ(stars.GetMaterial()->GetSamplers(Material::PixelStage).size(), 1u);

    ASSERT_NE(stars.GetSkyPass(), nullptr);
    EXPECT_EQ(stars.GetSkyPass()->GetName(), L"SkyboxPreRender");
    EXPECT_TRUE(stars.GetSkyPass()->AreShadersCreated());
    // Not auto-assigned, yet the stars are in its renderable list and have no render pass names of
    // their own, so this pass is their only route to drawing.
    EXPECT_FALSE(stars.GetSkyPass()->IsAutoAssign());
    const std::vector<Renderable*> drawn = stars.GetSkyPass()->GetRenderables();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), &stars), drawn.end());
    EXPECT_TRUE(stars.GetRenderPassNames().empty());

    for (float factor : {0.0f, 1.0f, 6.0f})
    {
        stars.SetNightFactor(factor);
        stars.Update();
        const XMFLOAT4 colour = stars.GetMaterialColor();
        // The night factor goes into all four colour channels unchanged, including values above 1.
        EXPECT_EQ(colour.x, factor);
        EXPECT_EQ(colour.y, factor);
        EXPECT_EQ(colour.z, factor);
        EXPECT_EQ(colour.w, factor);
        // By day the additive pass would add black: the stars are not drawn then.
        EXPECT_EQ(stars.QueryGeometry(nullptr, 0), factor != 0.0f) << "night factor " << factor;
    }
}
}   // namespace

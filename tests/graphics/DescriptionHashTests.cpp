#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/DescriptionHash.h"
#include "tests/support/TestDescriptions.h"

TEST(DescriptionHash, Fnv1aMatchesTheReferenceValues)
{
    EXPECT_EQ(DescriptionHash::Fnv1a("", 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(DescriptionHash::Fnv1a("a", 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(DescriptionHash::Fnv1a("foobar", 6), 0x85944171f73967e8ull);
}

// Keys worked out by hand (a few lines of Python over the FNV-1a definition) for descriptions the
// engine uses: each member's bytes hashed, shifted by the member's place, and XORed.
TEST(DescriptionHash, KeysOfKnownDescriptionsMatchHandComputedValues)
{
    // Solid fill, back faces culled, depth clipping on, everything else 0.
    EXPECT_EQ(DescriptionHash::Hash(SolidBackCulledRasterizer()), 0xb195d3481a7eea5cull);

    // Direct3D's default depth-stencil state: depth test less, writes on, stencil off.
    D3D11_DEPTH_STENCIL_DESC depth{};
    depth.DepthEnable = TRUE;
    depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    depth.DepthFunc = D3D11_COMPARISON_LESS;
    depth.StencilReadMask = 0xFF;
    depth.StencilWriteMask = 0xFF;
    depth.FrontFace = {D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS};
    depth.BackFace = depth.FrontFace;
    EXPECT_EQ(DescriptionHash::Hash(depth), 0x567935815b5fd8c0ull);

    // The splash screen's sampler: trilinear, clamped, every other member 0.
    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    EXPECT_EQ(DescriptionHash::Hash(sampler), 0x0146e46980fc7848ull);

    D3D11_BUFFER_DESC buffer{};
    buffer.ByteWidth = 64;
    EXPECT_EQ(DescriptionHash::Hash(buffer), 0xf5baacc5d9951ca6ull);
}

TEST(DescriptionHash, NegativeZeroReadsAsZeroAndBoolsAsOneByte)
{
    D3D11_RASTERIZER_DESC a = SolidBackCulledRasterizer();
    D3D11_RASTERIZER_DESC b = a;
    b.DepthBiasClamp = -0.0f;
    b.DepthClipEnable = 7;   // any non-zero BOOL is true
    EXPECT_EQ(DescriptionHash::Hash(a), DescriptionHash::Hash(b));
    EXPECT_TRUE(DescriptionHash::Equal(a, b));

    b.DepthBiasClamp = 0.5f;
    EXPECT_NE(DescriptionHash::Hash(a), DescriptionHash::Hash(b));
    EXPECT_FALSE(DescriptionHash::Equal(a, b));
}

TEST(DescriptionHash, NeighbouringBlendTargetsCollideButCompareUnequal)
{
    D3D11_BLEND_DESC a, b;
    CollidingBlendPair(a, b);
    EXPECT_EQ(DescriptionHash::Hash(a), DescriptionHash::Hash(b));
    EXPECT_FALSE(DescriptionHash::Equal(a, b));
    EXPECT_TRUE(DescriptionHash::Equal(a, a));
}

TEST(DescriptionHash, TrailingDataBytesChangeTheBufferKey)
{
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = 12;
    desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    const uint32_t first[3] = {1, 2, 3};
    const uint32_t second[3] = {1, 2, 4};
    const D3D11_SUBRESOURCE_DATA a{first, 0, 0}, b{second, 0, 0};
    EXPECT_NE(DescriptionHash::Hash(desc, a), DescriptionHash::Hash(desc, b));
    EXPECT_EQ(DescriptionHash::Hash(desc, a), DescriptionHash::Hash(desc, D3D11_SUBRESOURCE_DATA{first, 0, 0}));
}

TEST(DescriptionHash, DataChunksSixtyFourApartCanSwapUnnoticed)
{
    // Chunk c and chunk c + 64 take the same shift: swapping them keeps the key.
    std::vector<uint64_t> first(65, 0), second(65, 0);
    first[0] = second[64] = 0x1111;
    first[64] = second[0] = 0x2222;
    EXPECT_EQ(DescriptionHash::HashInitialData(first.data(), 65 * 8, 0, 0),
              DescriptionHash::HashInitialData(second.data(), 65 * 8, 0, 0));
}

TEST(DescriptionHash, UniqueKeysDifferPerCounter)
{
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = 64;
    // Worked out by hand like the keys above: the description's key shifted by 1, XOR the
    // counter's hash shifted by 2.
    EXPECT_EQ(DescriptionHash::HashUnique(desc, 0), 0xdfe08075c4127698ull);
    EXPECT_EQ(DescriptionHash::HashUnique(desc, 1), 0x5fde7056ad4b64dcull);
}

TEST(DescriptionHash, InputLayoutKeyDependsOnWhereTheSemanticNamesLive)
{
    static const char nameA[] = "POSITION";
    static const char nameB[] = "POSITION";
    D3D11_INPUT_ELEMENT_DESC a{nameA, 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
    D3D11_INPUT_ELEMENT_DESC b = a;
    b.SemanticName = nameB;
    const uint8_t code[4] = {1, 2, 3, 4};
    EXPECT_NE(DescriptionHash::HashInputLayout(&a, 1, code, 4), DescriptionHash::HashInputLayout(&b, 1, code, 4));
}

TEST(DescriptionHash, ColourKeyTakesEachChannel)
{
    const D2D1_COLOR_F red{1.0f, 0.0f, 0.0f, 1.0f}, green{0.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_NE(DescriptionHash::Hash(red), DescriptionHash::Hash(green));
    EXPECT_TRUE(DescriptionHash::Equal(red, D2D1_COLOR_F{1.0f, -0.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(DescriptionHash::Equal(red, green));
}

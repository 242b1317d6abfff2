/*
 * Draws into textures through D3DClass and reads the texels back to check clears, full-screen
 * draws, per-target blend states, sampled textures, the back buffer with its depth and copy, and
 * sub-resource copies. The RenderTarget fixture makes a 64x48 test device, compiles one vertex
 * shader and three pixel shaders from kShaders, and makes a constant buffer that holds two
 * colours. SetUp must succeed before any test body runs. Each test binds its targets and states
 * and sets its colours with SetColours, then calls DrawFullScreen, which binds the shaders and the
 * colour buffer and issues the draw.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"

namespace
{
// A full-screen triangle from the vertex id, and pixel shaders for the tests.
const char* kShaders = R"(
cbuffer Colours : register(b0) { float4 colour0; float4 colour1; };
Texture2D source : register(t0);
SamplerState pointSampler : register(s0);

float4 vsFullScreen(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.5, 1.0);
}

float4 psColour(float4 position : SV_Position) : SV_Target { return colour0; }

struct TwoTargets { float4 first : SV_Target0; float4 second : SV_Target1; };
TwoTargets psTwoColours(float4 position : SV_Position)
{
    TwoTargets result;
    result.first = colour0;
    result.second = colour1;
    return result;
}

float4 psCopy(float4 position : SV_Position) : SV_Target
{
    return source.Sample(pointSampler, position.xy / 2.0);
}
)";

class RenderTarget : public ::testing::Test
{
protected:
    TestDevice test{64, 48};
    // Members are initialised in declaration order, so test is built before device takes its
    // reference from it.
    D3DClass& device = test.Device();
    ID3D11DeviceContext1* context = nullptr;
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* colourShader = nullptr;
    ID3D11PixelShader* twoColourShader = nullptr;
    ID3D11PixelShader* copyShader = nullptr;
    // Pointer to the buffer pointer, handed as it is to MapConstantBuffer, UnmapConstantBuffer and
    // SetPixelShaderConstantBuffers.
    ID3D11Buffer** colours = nullptr;

    void SetUp() override
    {
        // A fatal assertion here makes gtest skip the test body.
        ASSERT_TRUE(test.Ready());
        context = device.GetDeviceContext();
        vertexShader = MakeVertexShader("vsFullScreen");
        colourShader = MakePixelShader("psColour");
        twoColourShader = MakePixelShader("psTwoColours");
        copyShader = MakePixelShader("psCopy");
        ASSERT_TRUE(vertexShader && colourShader && twoColourShader && copyShader);
        // Eight floats, 32 bytes, matching the two float4 values colour0 and colour1 of the
        // Colours cbuffer at b0.
        colours = device.CreateConstantBuffer<float[8]>(L"TestColours");
        ASSERT_NE(*colours, nullptr);
    }

    void TearDown() override
    {
        // Only the shaders are released here; a null entry comes from a failed compile or create
        // and is skipped.
        for (IUnknown* shader : {static_cast<IUnknown*>(vertexShader), static_cast<IUnknown*>(colourShader),
                                 static_cast<IUnknown*>(twoColourShader), static_cast<IUnknown*>(copyShader)})
            if (shader)
                shader->Release();
    }

    // Returns null when CompileTestShader yields no blob or CreateVertexShader fails; the blob is
    // released once the shader has been made from it.
    ID3D11VertexShader* MakeVertexShader(const char* entry)
    {
        ID3DBlob* code = CompileTestShader(kShaders, entry, "vs_5_0");
        ID3D11VertexShader* shader = nullptr;
        if (code)
            device.GetDevice()->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader);
        if (code)
            code->Release();
        return shader;
    }

    ID3D11PixelShader* MakePixelShader(const char* entry)
    {
        ID3DBlob* code = CompileTestShader(kShaders, entry, "ps_5_0");
        ID3D11PixelShader* shader = nullptr;
        if (code)
            device.GetDevice()->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader);
        if (code)
            code->Release();
        return shader;
    }

    void SetColours(const float first[4], const float second[4])
    {
        // WRITE_DISCARD hands out fresh memory without the old contents, so both colours are
        // written on every call, even when a test needs only colour0.
        auto* data = static_cast<float*>(device.MapConstantBuffer(colours, D3D11_MAP_WRITE_DISCARD));
        ASSERT_NE(data, nullptr);
        // 16 bytes is one float4: first lands in colour0, and second, four floats on, lands in
        // colour1.
        std::memcpy(data, first, 16);
        std::memcpy(data + 4, second, 16);
        device.UnmapConstantBuffer(colours);
    }

    void DrawFullScreen(ID3D11PixelShader* pixelShader)
    {
        // No input layout is needed, since vsFullScreen reads only SV_VertexID and Draw(3, 0)
        // below feeds it ids 0 to 2.
        device.SetInputLayout(nullptr);
        device.SetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->VSSetShader(vertexShader, nullptr, 0);
        context->PSSetShader(pixelShader, nullptr, 0);
        device.SetPixelShaderConstantBuffers({colours});
        device.SetDepthStencilState(nullptr, 0);
        // No culling, so the winding of the generated triangle does not decide whether it is
        // drawn.
        device.SetRasterizerState(device.GetNoCullingRasterizerState());
        context->Draw(3, 0);
    }
};

// Each channel within one step of the expected 8-bit value.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected)
{
    // Walks the four bytes of the packed texel. A tolerance of one per channel absorbs rounding,
    // such as 127.5 landing on 127 or 128.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > 1)
            return ::testing::AssertionFailure() << std::hex << "texel 0x" << actual << " expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}
}   // namespace

TEST_F(RenderTarget, DrawFillsEveryPixelOfTheBoundTarget)
{
    Texture target =
        MakeTexture(device, 8, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    // Clearing to blue first means a red result proves that the draw filled the pixels.
    const float clear[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device.ClearRenderTarget(target, clear);
    std::vector<uint32_t> texels = ReadTexels(device, *target.resource);
    ASSERT_EQ(texels.size(), 32u);
    EXPECT_EQ(texels[0], Rgba(0, 0, 255));

    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    SetColours(red, red);
    device.SetBlendState(device.GetDisableBlendingState(), nullptr, 0xFFFFFFFF);
    device.SetRenderTarget(target);
    device.SetViewport(target.viewport);
    DrawFullScreen(colourShader);
    texels = ReadTexels(device, *target.resource);
    ASSERT_EQ(texels.size(), 32u);
    for (uint32_t texel : texels)
        EXPECT_EQ(texel, Rgba(255, 0, 0));
}

TEST_F(RenderTarget, CollidingBlendStatesBlendEachByItsOwnDescription)
{
    // Both descriptions start from ONE, ZERO, ADD on every target, which writes the source
    // unchanged, and then differ only in one factor on targets 0 and 1. The test checks that
    // GetBlendState gives each description its own results.
    D3D11_BLEND_DESC a{};
    a.IndependentBlendEnable = TRUE;
    for (auto& t : a.RenderTarget)
    {
        t.BlendEnable = TRUE;
        t.SrcBlend = t.SrcBlendAlpha = D3D11_BLEND_ONE;
        t.DestBlend = t.DestBlendAlpha = D3D11_BLEND_ZERO;
        t.BlendOp = t.BlendOpAlpha = D3D11_BLEND_OP_ADD;
        t.RenderTargetWriteMask = 0x0F;
    }
    D3D11_BLEND_DESC b = a;
    a.RenderTarget[0].DestBlend = D3D11_BLEND_ONE;         // t0: src + dst
    a.RenderTarget[1].SrcBlend = D3D11_BLEND_SRC_ALPHA;    // t1: src * srcAlpha
    b.RenderTarget[0].DestBlend = D3D11_BLEND_SRC_ALPHA;   // t0: src + dst * srcAlpha
    b.RenderTarget[1].SrcBlend = D3D11_BLEND_ONE;          // t1: src

    Texture first = MakeTexture(device, 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    Texture second = MakeTexture(device, 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    const float source[4] = {0.25f, 0.25f, 0.25f, 0.5f};
    const float destination[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    SetColours(source, source);

    struct Case
    {
        const D3D11_BLEND_DESC* desc;
        uint32_t first, second;
    };
    // With a, target 0 gives 0.25 + 0.5 = 0.75, which is 191 of 255, and target 1 gives 0.25 * 0.5
    // = 0.125, which is 32. With b, target 0 gives 0.25 + 0.5 * 0.5 = 0.5, which is 128, and
    // target 1 gives 0.25, which is 64. Alpha stays 0.5 (128), because the alpha factors remain
    // ONE and ZERO.
    for (Case c : {Case{&a, Rgba(191, 191, 191, 128), Rgba(32, 32, 32, 128)},
                   Case{&b, Rgba(128, 128, 128, 128), Rgba(64, 64, 64, 128)}})
    {
        // Both targets are cleared in every round, so the second description blends against the
        // same destination rather than the first round's output.
        device.ClearRenderTarget(first, destination);
        device.ClearRenderTarget(second, destination);
        device.SetRenderTargets({&first, &second});
        device.SetViewport(first.viewport);
        device.SetBlendState(device.GetBlendState(*c.desc), nullptr, 0xFFFFFFFF);
        DrawFullScreen(twoColourShader);
        const std::vector<uint32_t> one = ReadTexels(device, *first.resource);
        const std::vector<uint32_t> two = ReadTexels(device, *second.resource);
        ASSERT_EQ(one.size(), 16u);
        ASSERT_EQ(two.size(), 16u);
        // Texel 5 of a 4x4 target is (1,1), an interior pixel.
        EXPECT_TRUE(Near(one[5], c.first));
        EXPECT_TRUE(Near(two[5], c.second));
    }
}

TEST_F(RenderTarget, SampledTextureListReachesThePixelShader)
{
    const uint32_t pixels[4] = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 255)};
    // A 2x2 RGBA8 texture with one mip, one slice and no multisampling, bound for shader reading
    // only, with its pixels given at creation.
    D3D11_TEXTURE2D_DESC desc{
        2, 2, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // Row pitch 8 is two 4-byte texels; slice pitch 16 is the whole 2x2 image.
    const D3D11_SUBRESOURCE_DATA data{pixels, 8, 16};
    Texture source;
    source.resource = device.CreateTexture2D(desc, &data);
    source.shaderResourceView = device.CreateShaderResourceView(source.resource);
    ASSERT_NE(*source.shaderResourceView, nullptr);

    // Point filtering makes each target pixel copy exactly one source texel, without mixing in
    // neighbours.
    D3D11_SAMPLER_DESC point{};
    point.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    point.AddressU = point.AddressV = point.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    point.MaxLOD = D3D11_FLOAT32_MAX;
    Texture target = MakeTexture(device, 2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    device.SetRenderTarget(target);
    device.SetViewport(target.viewport);
    device.SetBlendState(device.GetDisableBlendingState(), nullptr, 0xFFFFFFFF);
    device.SetPixelShaderResources({&source});
    device.SetPixelShaderSamplers({device.GetSamplerState(point)});
    DrawFullScreen(copyShader);
    const std::vector<uint32_t> texels = ReadTexels(device, *target.resource);
    ASSERT_EQ(texels.size(), 4u);
    // Point sampling at uv = position / 2 maps target pixel i onto source texel i, so the picture
    // must come back unchanged.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(texels[i], pixels[i]) << i;
}

TEST_F(RenderTarget, BackBufferClearsColourAndDepthAndCopies)
{
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device.SetBackBufferTarget();
    device.ClearBackBuffer(colour);
    Texture* main = device.GetMainRenderTarget();
    ASSERT_NE(main, nullptr);
    const std::vector<uint32_t> texels = ReadTexels(device, *main->resource);
    // 64x48 is the fixture's TestDevice size.
    ASSERT_EQ(texels.size(), 64u * 48u);
    EXPECT_EQ(texels.front(), Rgba(0, 255, 0));
    EXPECT_EQ(texels.back(), Rgba(0, 255, 0));

    // The frame's clear sets the main depth to 0.0.
    Texture* depth = device.GetMainDepth();
    // Depth is set to 1.0 first, so the 0.0 read afterwards can only come from ClearBackBuffer.
    device.ClearDepthStencil(*depth, D3D11_CLEAR_DEPTH, 1.0f, 0);
    EXPECT_EQ(ReadFloatTexels(device, *depth->resource).front(), 1.0f);
    device.ClearBackBuffer(colour);
    const std::vector<float> depths = ReadFloatTexels(device, *depth->resource);
    ASSERT_EQ(depths.size(), 64u * 48u);
    EXPECT_EQ(depths.front(), 0.0f);

    device.ClearBackBuffer(colour);
    device.CopyBackBuffer();
    Texture* copy = device.GetMainRenderTargetCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ReadTexels(device, *copy->resource).back(), Rgba(0, 255, 0));
    EXPECT_EQ(device.Present(), S_OK);
}

TEST_F(RenderTarget, SubresourceRegionCopiesTheBoxToTheDestinationColumn)
{
    Texture source = MakeTexture(device, 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    Texture destination = MakeTexture(device, 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f}, black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device.ClearRenderTarget(source, white);
    device.ClearRenderTarget(destination, black);
    // D3D11_BOX fields are left, top, front, right, bottom, back, so this box is column x = 0 over
    // all four rows and one slice deep.
    const D3D11_BOX box{0, 0, 0, 1, 4, 1};
    // The 2 is the destination column, so only x = 2 turns white and every other texel keeps the
    // black clear.
    device.CopySubresourceRegion(destination, source, box, 2);
    const std::vector<uint32_t> texels = ReadTexels(device, *destination.resource);
    ASSERT_EQ(texels.size(), 16u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(texels[y * 4 + x], x == 2 ? Rgba(255, 255, 255) : Rgba(0, 0, 0)) << x << "," << y;
}

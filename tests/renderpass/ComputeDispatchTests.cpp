/*
 * Checks ComputeDispatch both on its own and through RenderPass on the shared test device. It
 * covers thread group counts and slot filling, a single dispatch writing every texel of an
 * unordered-access texture, and two passes in sequence in which the second reads the first one's
 * output together with addends from a constant buffer. Results are read back from the GPU and
 * compared exactly.
 */
#include <gtest/gtest.h>

#include "graphics/ComputeDispatch.h"
#include "graphics/D3DClass.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture.h"
#include "tests/renderpass/RenderPassTestSupport.h"

using namespace DirectX;

namespace
{
// The dispatches use kSize / 8 groups per axis, so the size has to stay a multiple of 8; otherwise
// the division truncates.
constexpr UINT kSize = 16;

// Sets up a compute-only pass named after its shader file; a failed Init is reported through
// EXPECT, but the pass is still returned.
RenderPass* MakeComputePass(RenderPass& pass, const wchar_t* shader)
{
    UseShaderFolders(TestShaderFolder(), TestSourceFolder());
    RenderPassInit description;
    description.UniqueName = shader;
    description.ShaderInit.ShaderMask = ShaderType::ComputeShader;
    description.ShaderInit.ComputeShader.Filename = shader;
    EXPECT_EQ(pass.Init(description), 0);
    return &pass;
}

TEST(ComputeDispatch, ThreadGroups)
{
    ComputeDispatch dispatch;
    // A new dispatch has zero groups on every axis; the counts are unsigned, so a zero sum means
    // all three are zero.
    EXPECT_EQ(dispatch.GetX() + dispatch.GetY() + dispatch.GetZ(), 0u);
    dispatch.SetThreadGroups(16, 8);
    EXPECT_EQ(dispatch.GetX(), 16u);
    EXPECT_EQ(dispatch.GetY(), 8u);
    // Z defaults to 1 when only two counts are given.
    EXPECT_EQ(dispatch.GetZ(), 1u);
    dispatch.SetTexture2(nullptr);
    // Setting slot 2, even to null, grows the texture list to three entries, so the list is
    // indexed by slot.
    EXPECT_EQ(dispatch.GetTextures().size(), 3u);
}

TEST(ComputeDispatch, WritesEveryTexelOfItsTarget)
{
    D3DClass* device = RenderPassTestDevice();
    ASSERT_NE(device, nullptr);
    RenderPass pass;
    MakeComputePass(pass, L"csWriteCoordinates");
    Texture* output = MakeFloatTexture(L"ComputeOutput", kSize, kSize);
    ASSERT_NE(output, nullptr);
    ComputeDispatch dispatch;
    dispatch.AddUnorderedAccessTexture(output);
    dispatch.SetThreadGroups(kSize / 8, kSize / 8);
    pass.AddComputeDispatch(&dispatch);
    // No render target is passed, and the flag asks the pass to unbind afterwards, which the last
    // check confirms.
    pass.Render(*device, nullptr, RenderFlag::UnbindRenderTargetAfter);

    std::vector<XMFLOAT4> texels = ReadFloat4(*device, *output);
    ASSERT_EQ(texels.size(), size_t(kSize * kSize));
    for (UINT y = 0; y < kSize; ++y)
    {
        for (UINT x = 0; x < kSize; ++x)
        {
            // The readback is row-major: texel (x, y) sits at y * kSize + x.
            const XMFLOAT4& t = texels[y * kSize + x];
            ASSERT_EQ(t.x, float(x));
            ASSERT_EQ(t.y, float(y));
            ASSERT_EQ(t.z, 7.0f);
            ASSERT_EQ(t.w, 1.0f);
        }
    }
    // After the run, no unordered-access view stays bound at compute slot 0.
    EXPECT_TRUE(device->GetBoundState().computeUnorderedAccessViews.empty() ||
                device->GetBoundState().computeUnorderedAccessViews.front() == nullptr);
}

// The second dispatch reads what the first wrote: the first one's unordered-access view must be
// gone before the texture is bound for reading, or the runtime binds nothing in its place.
TEST(ComputeDispatch, SecondDispatchReadsTheFirstOnesOutput)
{
    D3DClass* device = RenderPassTestDevice();
    ASSERT_NE(device, nullptr);
    RenderPass writer;
    MakeComputePass(writer, L"csWriteCoordinates");
    RenderPass doubler;
    MakeComputePass(doubler, L"csDoubleAndAdd");
    Texture* first = MakeFloatTexture(L"PingTexture", kSize, kSize);
    Texture* second = MakeFloatTexture(L"PongTexture", kSize, kSize);
    ASSERT_TRUE(first && second);

    // The 16 bytes hold four float addends; the buffer is dynamic with CPU write access so it can
    // be mapped with discard.
    D3D11_BUFFER_DESC desc{16, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    ID3D11Buffer** addend = device->CreateConstantBuffer(L"ComputeTestAddend", desc);
    auto* values = static_cast<float*>(device->MapConstantBuffer(addend, D3D11_MAP_WRITE_DISCARD));
    ASSERT_NE(values, nullptr);
    values[0] = 0.5f;
    values[1] = 1.0f;
    values[2] = 2.0f;
    values[3] = 3.0f;
    device->UnmapConstantBuffer(addend);

    ComputeDispatch write;
    write.AddUnorderedAccessTexture(first);
    write.SetThreadGroups(kSize / 8, kSize / 8);
    ComputeDispatch read;
    read.AddTexture(first);
    read.AddConstantBuffer(addend);
    read.AddUnorderedAccessTexture(second);
    read.SetThreadGroups(kSize / 8, kSize / 8);
    // The first run has no unbind flag, so the values checked below rely on the pass itself
    // releasing the first view before the second pass reads the texture.
    writer.RunDispatches(*device, {&write}, RenderFlag::NoFlags);
    doubler.RunDispatches(*device, {&read}, RenderFlag::UnbindRenderTargetAfter);

    std::vector<XMFLOAT4> texels = ReadFloat4(*device, *second);
    ASSERT_EQ(texels.size(), size_t(kSize * kSize));
    // Texel x = 3, y = 5 held (3, 5, 7, 1) after the first pass; doubling it and adding (0.5, 1,
    // 2, 3) gives (6.5, 11, 16, 5).
    const XMFLOAT4& t = texels[5 * kSize + 3];
    EXPECT_EQ(t.x, 3.0f * 2.0f + 0.5f);
    EXPECT_EQ(t.y, 5.0f * 2.0f + 1.0f);
    EXPECT_EQ(t.z, 7.0f * 2.0f + 2.0f);
    EXPECT_EQ(t.w, 1.0f * 2.0f + 3.0f);
}
} // namespace

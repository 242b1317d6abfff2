/*
 * Tests how D3DClass records what it has bound in its BoundStateCache and, with bind checking on,
 * skips a call whose list equals the record. A change made straight on the context therefore goes
 * unseen until the record differs. Each test binds through the device, sometimes changes state
 * directly through the context, then reads the real state back from the context and compares it
 * with the record. Several calls are shown to bypass the comparison: texture lists, single
 * resources, every unbind, the stencil reference and the blend factor. SetUp switches checking on
 * for every test.
 */
#include <gtest/gtest.h>

#include "graphics/D3DClass.h"
#include "tests/support/DeviceFixture.h"

namespace
{
// Fixture over a TestDevice. SetUp fails the test when the device is not ready, then keeps the
// context and the bound-state record and switches checking on, so every test starts with skipping
// enabled.
class Binding : public ::testing::Test
{
protected:
    TestDevice test;
    D3DClass& device = test.Device();
    ID3D11DeviceContext1* context = nullptr;
    BoundStateCache* bound = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(test.Ready());
        context = device.GetDeviceContext();
        bound = &device.GetBoundState();
        device.SetBindChecking(true);
    }

    // A 4 x 4 RGBA8 texture usable both as colour target and as shader input; extra flags such as
    // unordered access are added for compute tests.
    Texture ColourTexture(UINT extraBindFlags = 0)
    {
        return MakeTexture(device, 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM,
                           D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE | extraBindFlags);
    }

    // A wrap-addressed sampler with the full mip range; the device hands back a slot, so tests
    // compare *slot with what the context reports.
    ID3D11SamplerState** Sampler(D3D11_FILTER filter)
    {
        D3D11_SAMPLER_DESC desc{};
        desc.Filter = filter;
        desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
        desc.MaxLOD = D3D11_FLOAT32_MAX;
        return device.GetSamplerState(desc);
    }

    // A 16-byte constant buffer (four floats) registered under the given name.
    ID3D11Buffer** Constants(const wchar_t* name) { return device.CreateConstantBuffer<float[4]>(name); }

    // The getter adds a reference, which is released at once; the pointer is only compared, and
    // the object stays alive because the context still has it bound.
    ID3D11SamplerState* BoundPixelSampler(UINT slot)
    {
        ID3D11SamplerState* sampler = nullptr;
        context->PSGetSamplers(slot, 1, &sampler);
        if (sampler)
            sampler->Release();
        return sampler;
    }

    ID3D11ShaderResourceView* BoundPixelView(UINT slot)
    {
        ID3D11ShaderResourceView* view = nullptr;
        context->PSGetShaderResources(slot, 1, &view);
        if (view)
            view->Release();
        return view;
    }

    // The bound colour targets (up to two) and depth view.
    void BoundTargets(ID3D11RenderTargetView* (&colours)[2], ID3D11DepthStencilView*& depth)
    {
        // Two slots are asked for, so an unused second slot comes back null; every non-null view
        // the getter returned is released to balance its added reference.
        context->OMGetRenderTargets(2, colours, &depth);
        for (ID3D11RenderTargetView* view : colours)
            if (view)
                view->Release();
        if (depth)
            depth->Release();
    }
};
}   // namespace

TEST_F(Binding, UnchangedSamplerListIsSkippedOnlyWithChecking)
{
    ID3D11SamplerState** point = Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT);
    ID3D11SamplerState** linear = Sampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR);
    device.SetPixelShaderSamplers({point});
    EXPECT_EQ(BoundPixelSampler(0), *point);

    // An outside change is not seen: the equal list is skipped.
    context->PSSetSamplers(0, 1, linear);
    device.SetPixelShaderSamplers({point});
    // The equal list was compared against the record and skipped, so the outside linear sampler is
    // still bound.
    EXPECT_EQ(BoundPixelSampler(0), *linear);

    // With checking off the same call is issued and point is bound again.
    device.SetBindChecking(false);
    device.SetPixelShaderSamplers({point});
    EXPECT_EQ(BoundPixelSampler(0), *point);
}

TEST_F(Binding, TextureListsHoldingViewsAreBoundEveryTime)
{
    Texture texture = ColourTexture();
    device.SetPixelShaderResources({&texture});
    EXPECT_EQ(BoundPixelView(0), *texture.shaderResourceView);
    ID3D11ShaderResourceView* none = nullptr;
    context->PSSetShaderResources(0, 1, &none);
    // Even with checking on, a list of textures is bound again after the outside clear, because
    // lists holding views are never skipped.
    device.SetPixelShaderResources({&texture});
    EXPECT_EQ(BoundPixelView(0), *texture.shaderResourceView);
}

TEST_F(Binding, LeadingNullEntriesLeaveLowerSlotsAlone)
{
    Texture outside = ColourTexture();
    Texture texture = ColourTexture();
    ID3D11ShaderResourceView* views[2] = {*outside.shaderResourceView, *outside.shaderResourceView};
    context->PSSetShaderResources(0, 2, views);
    // Null entries in front leave slots 0 and 1 as the outside views, yet the record still grows
    // to three entries, the first two null.
    device.SetPixelShaderResources({nullptr, nullptr, &texture});
    EXPECT_EQ(BoundPixelView(0), *outside.shaderResourceView);
    EXPECT_EQ(BoundPixelView(1), *outside.shaderResourceView);
    EXPECT_EQ(BoundPixelView(2), *texture.shaderResourceView);
    EXPECT_EQ(bound->shaderResources[size_t(ShaderStage::Pixel)].size(), 3u);
}

TEST_F(Binding, PixelListFromAStartSlot)
{
    Texture texture = ColourTexture();
    // Starting at slot 1 pads the record with a null at slot 0, giving size 2.
    device.SetPixelShaderResources({&texture}, 1);
    const auto& cache = bound->shaderResources[size_t(ShaderStage::Pixel)];
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache[0], nullptr);
    EXPECT_EQ(cache[1], *texture.shaderResourceView);
    EXPECT_EQ(BoundPixelView(1), *texture.shaderResourceView);
    EXPECT_EQ(BoundPixelView(0), nullptr);

    // Removing the texture from every stage clears its slot.
    device.UnbindShaderResource(&texture);
    EXPECT_EQ(BoundPixelView(1), nullptr);
    EXPECT_EQ(cache[1], nullptr);
}

TEST_F(Binding, PixelConstantBufferListBindsNullForANullEntry)
{
    ID3D11Buffer** first = Constants(L"First");
    ID3D11Buffer** second = Constants(L"Second");
    context->PSSetConstantBuffers(1, 1, second);
    // The null second entry binds null at slot 1, overwriting the buffer set there from outside.
    device.SetPixelShaderConstantBuffers({first, nullptr});
    ID3D11Buffer* buffers[2] = {};
    context->PSGetConstantBuffers(0, 2, buffers);
    EXPECT_EQ(buffers[0], *first);
    EXPECT_EQ(buffers[1], nullptr);
    if (buffers[0])
        buffers[0]->Release();

    // Unchanged lists are skipped; UnbindAllConstantBuffers empties every stage.
    context->PSSetConstantBuffers(0, 1, second);
    device.SetPixelShaderConstantBuffers({first, nullptr});
    context->PSGetConstantBuffers(0, 1, buffers);
    EXPECT_EQ(buffers[0], *second);
    if (buffers[0])
        buffers[0]->Release();
    // A vertex-stage entry shows that UnbindAllConstantBuffers reaches more than the pixel stage.
    device.SetVertexShaderConstantBuffers({first});
    device.UnbindAllConstantBuffers();
    for (const auto& cache : bound->constantBuffers)
        EXPECT_TRUE(cache.empty());
    context->VSGetConstantBuffers(0, 1, buffers);
    EXPECT_EQ(buffers[0], nullptr);
}

TEST_F(Binding, UnbindingAllShaderResourcesEmptiesEveryStage)
{
    // Unordered access must be in the bind flags for the texture to get a compute view.
    Texture texture = ColourTexture(D3D11_BIND_UNORDERED_ACCESS);
    device.SetVertexShaderResources({&texture});
    device.SetPixelShaderResources({&texture});
    device.SetComputeShaderUnorderedAccessViews({&texture});
    device.UnbindAllShaderResources();
    for (const auto& cache : bound->shaderResources)
        EXPECT_TRUE(cache.empty());
    EXPECT_TRUE(bound->computeUnorderedAccessViews.empty());
    EXPECT_EQ(BoundPixelView(0), nullptr);
    ID3D11UnorderedAccessView* view = nullptr;
    context->CSGetUnorderedAccessViews(0, 1, &view);
    EXPECT_EQ(view, nullptr);
}

TEST_F(Binding, ComputeUnbindClearsEightViewsWithNothingRecorded)
{
    Texture texture = ColourTexture(D3D11_BIND_UNORDERED_ACCESS);
    // UINT(-1) as the initial count keeps the view's current hidden counter.
    const UINT keep = UINT(-1);
    context->CSSetUnorderedAccessViews(7, 1, texture.unorderedAccessView, &keep);
    // The direct bind at slot 7 is not recorded, yet the unbind clears it: the compute unbind is
    // expected to clear eight slots regardless of the record.
    ASSERT_TRUE(bound->computeUnorderedAccessViews.empty());
    device.UnbindComputeShaderResources();
    ID3D11UnorderedAccessView* view = nullptr;
    context->CSGetUnorderedAccessViews(7, 1, &view);
    EXPECT_EQ(view, nullptr);
}

TEST_F(Binding, ComputeViewsUnbindAsManyAsAreRecorded)
{
    Texture texture = ColourTexture(D3D11_BIND_UNORDERED_ACCESS);
    for (bool checking : {true, false})
    {
        device.SetBindChecking(checking);
        // A leading null entry puts the texture at slot 1; the unbind must still reach slot 1
        // whether or not checking is on.
        device.SetComputeShaderUnorderedAccessViews({nullptr, &texture});
        ID3D11UnorderedAccessView* view = nullptr;
        context->CSGetUnorderedAccessViews(1, 1, &view);
        EXPECT_EQ(view, *texture.unorderedAccessView);
        if (view)
            view->Release();
        device.UnbindComputeShaderUnorderedAccessViews();
        context->CSGetUnorderedAccessViews(1, 1, &view);
        EXPECT_EQ(view, nullptr) << "checking " << checking;
    }
}

// Six stream-output buffers go in; the context holds at most four targets, so only the first four
// are compared there while the record keeps all six.
TEST_F(Binding, StreamOutputBindsFourAndRecordsAll)
{
    std::vector<ID3D11Buffer**> buffers;
    for (int i = 0; i < 6; ++i)
    {
        // 64-byte stream-output buffers, each created unique so the six are distinct.
        D3D11_BUFFER_DESC desc{64, D3D11_USAGE_DEFAULT, D3D11_BIND_STREAM_OUTPUT, 0, 0, 0};
        buffers.push_back(device.CreateBuffer(desc, true));
    }
    device.SetStreamOutputTargets(buffers);
    EXPECT_EQ(bound->streamOutputTargets.size(), 6u);
    ID3D11Buffer* targets[4] = {};
    context->SOGetTargets(4, targets);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(targets[i], *buffers[i]);
        if (targets[i])
            targets[i]->Release();
    }
    device.UnbindStreamOutputTargets();
    EXPECT_TRUE(bound->streamOutputTargets.empty());
    context->SOGetTargets(1, targets);
    EXPECT_EQ(targets[0], nullptr);
}

TEST_F(Binding, SwitchingCheckingOnForgetsSingleEntriesOnly)
{
    ID3D11SamplerState** point = Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT);
    device.SetPixelShaderSamplers({point});
    device.SetRasterizerState(device.GetWireframeRasterizerState());
    ASSERT_EQ(bound->rasterizerState, device.GetWireframeRasterizerState());

    // An outside change hides behind the record until checking is switched on again.
    context->RSSetState(*device.GetNoCullingRasterizerState());
    device.SetRasterizerState(device.GetWireframeRasterizerState());
    ID3D11RasterizerState* state = nullptr;
    context->RSGetState(&state);
    EXPECT_EQ(state, *device.GetNoCullingRasterizerState());
    if (state)
        state->Release();

    // Switching checking on again, although it is already on, drops the single rasterizer record
    // but keeps the sampler list of size 1, so the next set is issued.
    device.SetBindChecking(true);
    EXPECT_EQ(bound->rasterizerState, nullptr);
    EXPECT_EQ(bound->samplers[size_t(ShaderStage::Pixel)].size(), 1u);
    device.SetRasterizerState(device.GetWireframeRasterizerState());
    context->RSGetState(&state);
    EXPECT_EQ(state, *device.GetWireframeRasterizerState());
    if (state)
        state->Release();
}

TEST_F(Binding, VertexAndIndexBuffersCompareWithTheRecord)
{
    D3D11_BUFFER_DESC vertexDesc{64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    D3D11_BUFFER_DESC indexDesc{64, D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
    ID3D11Buffer** vertices = device.CreateBuffer(vertexDesc, true);
    ID3D11Buffer** indices = device.CreateBuffer(indexDesc, true);
    const UINT strides[1] = {16};
    device.SetVertexBuffers({vertices}, strides);
    // The index buffer is expected bound as 32-bit unsigned indices when no format is given.
    device.SetIndexBuffer(indices);
    ID3D11Buffer* buffer = nullptr;
    UINT stride = 0, offset = 0;
    DXGI_FORMAT format{};
    context->IAGetVertexBuffers(0, 1, &buffer, &stride, &offset);
    EXPECT_EQ(buffer, *vertices);
    EXPECT_EQ(stride, 16u);
    if (buffer)
        buffer->Release();
    context->IAGetIndexBuffer(&buffer, &format, &offset);
    EXPECT_EQ(buffer, *indices);
    EXPECT_EQ(format, DXGI_FORMAT_R32_UINT);
    if (buffer)
        buffer->Release();

    // The single-buffer form compares only the first recorded buffer.
    context->IASetVertexBuffers(0, 1, indices, strides, &offset);
    device.SetVertexBuffer(vertices, 32, 0, 0);
    context->IAGetVertexBuffers(0, 1, &buffer, &stride, &offset);
    EXPECT_EQ(buffer, *indices);
    if (buffer)
        buffer->Release();
}

TEST_F(Binding, SameColourTargetTwiceIsBoundOnce)
{
    Texture a = ColourTexture();
    Texture b = ColourTexture();
    Texture depth = MakeTexture(device, 4, 4, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
    // The same single target as recorded, with an outside change of b in between, is skipped, so b
    // stays bound.
    device.SetRenderTarget(a);
    context->OMSetRenderTargets(1, b.renderTargetView, nullptr);
    device.SetRenderTarget(a);
    ID3D11RenderTargetView* colours[2];
    ID3D11DepthStencilView* boundDepth;
    BoundTargets(colours, boundDepth);
    EXPECT_EQ(colours[0], *b.renderTargetView);

    // Adding a depth target makes the request differ from the record, so a and depth are bound.
    device.SetRenderTargets(a, depth);
    BoundTargets(colours, boundDepth);
    EXPECT_EQ(colours[0], *a.renderTargetView);
    EXPECT_EQ(boundDepth, *depth.GetDepthStencilView());
}

TEST_F(Binding, TargetListsOfDifferentLengthAreBound)
{
    Texture a = ColourTexture();
    Texture b = ColourTexture();
    ID3D11RenderTargetView* colours[2];
    ID3D11DepthStencilView* depth;
    // A list of another length than the record is always bound; shrinking from two to one leaves
    // slot 1 null and the record at size 1.
    device.SetRenderTargets(std::vector<Texture*>{&a});
    device.SetRenderTargets(std::vector<Texture*>{&a, &b});
    BoundTargets(colours, depth);
    EXPECT_EQ(colours[1], *b.renderTargetView);
    device.SetRenderTargets(std::vector<Texture*>{&a});
    BoundTargets(colours, depth);
    EXPECT_EQ(colours[0], *a.renderTargetView);
    EXPECT_EQ(colours[1], nullptr);
    EXPECT_EQ(bound->colourTargets.size(), 1u);
}

TEST_F(Binding, DepthTargetKeepsTheColourTargetsWithOrWithoutChecking)
{
    for (bool checking : {false, true})
    {
        device.SetBindChecking(checking);
        // Unbinding first gives each pass, with checking off and then on, an empty record to start
        // from.
        device.UnbindRenderTargets();
        Texture colour = ColourTexture();
        Texture depth = MakeTexture(device, 4, 4, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
        device.SetRenderTarget(colour);
        // Setting depth alone must keep the colour target already bound, in both checking modes.
        device.SetDepthTarget(depth);
        ID3D11RenderTargetView* colours[2];
        ID3D11DepthStencilView* boundDepth;
        BoundTargets(colours, boundDepth);
        EXPECT_EQ(colours[0], *colour.renderTargetView) << "checking " << checking;
        EXPECT_EQ(boundDepth, *depth.GetDepthStencilView()) << "checking " << checking;
    }
}

TEST_F(Binding, DepthOnlyDropsTheColourTargets)
{
    Texture colour = ColourTexture();
    Texture depth = MakeTexture(device, 4, 4, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
    // Colour and depth are bound and recorded before asking for depth only.
    device.SetRenderTargets(colour, depth);
    // Same depth view as recorded, but the colour target must still go.
    device.SetDepthStencilOnly(depth);
    EXPECT_TRUE(bound->colourTargets.empty());
    ID3D11RenderTargetView* colours[2];
    ID3D11DepthStencilView* boundDepth;
    BoundTargets(colours, boundDepth);
    EXPECT_EQ(colours[0], nullptr);
    EXPECT_EQ(boundDepth, *depth.GetDepthStencilView());

    // The colour record is empty after the depth-only call, so this single target is bound again.
    device.SetRenderTarget(colour);
    BoundTargets(colours, boundDepth);
    EXPECT_EQ(colours[0], *colour.renderTargetView);
}

TEST_F(Binding, UnbindingTargetsIsAlwaysIssued)
{
    Texture colour = ColourTexture();
    device.UnbindRenderTargets();
    // The record is empty while the context holds an outside target, yet the unbind is issued and
    // clears it.
    context->OMSetRenderTargets(1, colour.renderTargetView, nullptr);
    ASSERT_TRUE(bound->colourTargets.empty());
    device.UnbindRenderTargets();
    ID3D11RenderTargetView* colours[2];
    ID3D11DepthStencilView* depth;
    BoundTargets(colours, depth);
    EXPECT_EQ(colours[0], nullptr);
}

TEST_F(Binding, BackBufferTargetBindsMainTargetsAndViewport)
{
    device.UnbindRenderTargets();
    // Binds the device's main colour and depth targets and a viewport; the test device's back
    // buffer is expected to be 64 wide with depth range ending at 1.
    device.SetBackBufferTarget();
    ID3D11RenderTargetView* colours[2];
    ID3D11DepthStencilView* depth;
    BoundTargets(colours, depth);
    EXPECT_EQ(colours[0], *device.GetMainRenderTarget()->renderTargetView);
    EXPECT_EQ(depth, *device.GetMainDepth()->GetDepthStencilView());
    D3D11_VIEWPORT viewport{};
    UINT count = 1;
    context->RSGetViewports(&count, &viewport);
    EXPECT_EQ(viewport.Width, 64.0f);
    EXPECT_EQ(viewport.MaxDepth, 1.0f);
}

TEST_F(Binding, SinglePixelResourceAndUnbindAreAlwaysIssued)
{
    Texture texture = ColourTexture();
    // A single resource at slot 3 is issued again after the outside clear, and the pixel record
    // grows to four entries for slots 0 to 3.
    device.SetPixelShaderResource(&texture, 3);
    ID3D11ShaderResourceView* none = nullptr;
    context->PSSetShaderResources(3, 1, &none);
    device.SetPixelShaderResource(&texture, 3);
    EXPECT_EQ(BoundPixelView(3), *texture.shaderResourceView);
    EXPECT_EQ(bound->shaderResources[size_t(ShaderStage::Pixel)].size(), 4u);
    // The pixel unbind is issued regardless of the record and leaves it empty.
    device.UnbindPixelShaderResources();
    EXPECT_EQ(BoundPixelView(3), nullptr);
    EXPECT_TRUE(bound->shaderResources[size_t(ShaderStage::Pixel)].empty());
}

TEST_F(Binding, StencilReferenceAndBlendFactorAreNotCompared)
{
    device.SetDepthStencilState(device.GetDefaultDepthStencilState(), 1);
    // Only the state object is compared: the same state with reference 5 is skipped and the bound
    // reference stays 1.
    device.SetDepthStencilState(device.GetDefaultDepthStencilState(), 5);
    ID3D11DepthStencilState* state = nullptr;
    UINT reference = 0;
    context->OMGetDepthStencilState(&state, &reference);
    EXPECT_EQ(reference, 1u);
    if (state)
        state->Release();

    const FLOAT factor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // A null factor is bound by D3D11 as all ones; the second call with 0.5 is skipped because the
    // factor is not compared, so 1 remains.
    device.SetBlendState(device.GetAdditiveBlendingState(), nullptr, 0xFFFFFFFF);
    device.SetBlendState(device.GetAdditiveBlendingState(), factor, 0xFFFFFFFF);
    ID3D11BlendState* blend = nullptr;
    FLOAT boundFactor[4] = {};
    UINT mask = 0;
    context->OMGetBlendState(&blend, boundFactor, &mask);
    EXPECT_EQ(boundFactor[0], 1.0f);
    if (blend)
        blend->Release();
}

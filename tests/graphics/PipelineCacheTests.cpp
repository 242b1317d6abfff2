/*
 * Tests D3DClass's caches of pipeline states, samplers, input layouts, views and textures. Each
 * getter returns the address of a slot holding the COM object. Equal keys give back the same slot,
 * so the tests compare slot addresses for identity and dereference them to reach the object. The
 * key rules differ by kind: blend and rasterizer states compare by description, numbered samplers
 * by their id, input layouts also by semantic name address and bytecode, and depth views by
 * resource slot. A fixture makes a fresh TestDevice for each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/TestDescriptions.h"

namespace
{
// The device reference is bound from test, so test must stay declared first: members are
// initialised in declaration order.
class PipelineCache : public ::testing::Test
{
protected:
    TestDevice test;
    D3DClass& device = test.Device();

    // A failed assertion in SetUp skips the test body, so no test runs on a device that is not
    // ready.
    void SetUp() override { ASSERT_TRUE(test.Ready()); }
};

// Builds a valid sampler description that differs only by filter: clamped addressing, a full LOD
// range and zero for everything else.
D3D11_SAMPLER_DESC Sampler(D3D11_FILTER filter)
{
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = filter;
    desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    desc.MaxLOD = D3D11_FLOAT32_MAX;
    return desc;
}

// Reads the debug object name. One byte of the buffer is held back from the capacity passed in,
// and size comes back as the length actually written. A null object or a failed read gives an
// empty string.
std::string PipelineDebugName(ID3D11DeviceChild* object)
{
    char name[64] = {};
    UINT size = sizeof(name) - 1;
    if (!object || FAILED(object->GetPrivateData(WKPDID_D3DDebugObjectName, &size, name)))
        return {};
    return std::string(name, size);
}

// A vertex shader with a single float3 POSITION input, which the layouts below must match.
const char* kLayoutShader = R"(
float4 vsMain(float3 position : POSITION) : SV_Position { return float4(position, 1.0); }
)";
}   // namespace

TEST_F(PipelineCache, EqualRasterizerDescriptionsShareOneState)
{
    D3D11_RASTERIZER_DESC a = SolidBackCulledRasterizer();
    D3D11_RASTERIZER_DESC b = a;
    // Negative zero differs from 0.0 in its sign bit, yet the same slot is expected, so
    // descriptions are compared by value rather than bytewise.
    b.DepthBiasClamp = -0.0f;
    ID3D11RasterizerState** first = device.GetRasterizerState(a);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(*first, nullptr);
    EXPECT_EQ(device.GetRasterizerState(b), first);
    // The start-up's "DefaultState" has this very description.
    EXPECT_EQ(first, device.GetDefaultRasterizerState());

    // A changed cull mode must get a new slot, and GetDesc shows the stored state was built from
    // the new description.
    b.CullMode = D3D11_CULL_FRONT;
    ID3D11RasterizerState** other = device.GetRasterizerState(b);
    EXPECT_NE(other, first);
    D3D11_RASTERIZER_DESC stored{};
    (*other)->GetDesc(&stored);
    EXPECT_EQ(stored.CullMode, D3D11_CULL_FRONT);
}

TEST_F(PipelineCache, CollidingBlendDescriptionsGetTheirOwnStates)
{
    D3D11_BLEND_DESC a, b;
    // According to the checks below, the pair differ only by swapped blend factors between render
    // targets 0 and 1, yet each needs its own state.
    CollidingBlendPair(a, b);
    ID3D11BlendState** first = device.GetBlendState(a);
    ID3D11BlendState** second = device.GetBlendState(b);
    ASSERT_NE(first, second);
    ASSERT_NE(*first, nullptr);
    ASSERT_NE(*second, nullptr);
    EXPECT_NE(*first, *second);
    // Repeated lookups must still find the right slot for each description and must not mix up the
    // two.
    EXPECT_EQ(device.GetBlendState(a), first);
    EXPECT_EQ(device.GetBlendState(b), second);

    D3D11_BLEND_DESC stored{};
    (*first)->GetDesc(&stored);
    EXPECT_EQ(stored.RenderTarget[0].DestBlend, D3D11_BLEND_ONE);
    EXPECT_EQ(stored.RenderTarget[1].SrcBlend, D3D11_BLEND_SRC_ALPHA);
    (*second)->GetDesc(&stored);
    EXPECT_EQ(stored.RenderTarget[0].DestBlend, D3D11_BLEND_SRC_ALPHA);
    EXPECT_EQ(stored.RenderTarget[1].SrcBlend, D3D11_BLEND_ONE);
}

TEST_F(PipelineCache, ElevenOneFormsAreCachedAndComparedToo)
{
    D3D11_RASTERIZER_DESC1 raster{};
    raster.FillMode = D3D11_FILL_SOLID;
    raster.CullMode = D3D11_CULL_NONE;
    raster.DepthClipEnable = TRUE;
    ID3D11RasterizerState** state = device.GetRasterizerState1(raster);
    ASSERT_NE(*state, nullptr);
    EXPECT_EQ(device.GetRasterizerState1(raster), state);
    // ForcedSampleCount was already zero, so only ScissorEnable changes the key here.
    raster.ForcedSampleCount = 0;
    raster.ScissorEnable = TRUE;
    EXPECT_NE(device.GetRasterizerState1(raster), state);

    // The 11.1 blend description adds LogicOp; a repeat lookup of the same description must return
    // the same slot.
    D3D11_BLEND_DESC1 blend{};
    blend.RenderTarget[0].RenderTargetWriteMask = 0x0F;
    blend.RenderTarget[0].SrcBlend = blend.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    blend.RenderTarget[0].DestBlend = blend.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
    blend.RenderTarget[0].BlendOp = blend.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    blend.RenderTarget[0].LogicOp = D3D11_LOGIC_OP_NOOP;
    ID3D11BlendState** blendState = device.GetBlendState1(blend);
    ASSERT_NE(*blendState, nullptr);
    EXPECT_EQ(device.GetBlendState1(blend), blendState);
}

TEST_F(PipelineCache, NamedStatesAreMadeNamedAndBoundAtStart)
{
    // This is the wireframe state's description. Looking it up must return the named slot, so
    // states made at start-up share the cache with later lookups.
    D3D11_RASTERIZER_DESC wireframe = SolidBackCulledRasterizer();
    wireframe.CullMode = D3D11_CULL_NONE;
    wireframe.FillMode = D3D11_FILL_WIREFRAME;
    EXPECT_EQ(device.GetRasterizerState(wireframe), device.GetWireframeRasterizerState());
    EXPECT_EQ(PipelineDebugName(*device.GetWireframeRasterizerState()), "Wireframe");
    EXPECT_EQ(PipelineDebugName(*device.GetNoCullingRasterizerState()), "NoCulling");
    EXPECT_EQ(PipelineDebugName(*device.GetDefaultRasterizerState()), "DefaultState");
    EXPECT_EQ(PipelineDebugName(*device.GetEnableBlendingState()), "EnableBlending");
    EXPECT_EQ(PipelineDebugName(*device.GetDisableBlendingState()), "DisableBlending");
    EXPECT_EQ(PipelineDebugName(*device.GetAdditiveBlendingState()), "AdditiveBlending");

    D3D11_BLEND_DESC additive{};
    (*device.GetAdditiveBlendingState())->GetDesc(&additive);
    // The additive state blends ONE/ONE on all eight render targets, not only the first.
    for (const auto& target : additive.RenderTarget)
    {
        EXPECT_TRUE(target.BlendEnable);
        EXPECT_EQ(target.SrcBlend, D3D11_BLEND_ONE);
        EXPECT_EQ(target.DestBlend, D3D11_BLEND_ONE);
    }

    ID3D11DeviceContext* context = device.GetDeviceContext();
    ID3D11DepthStencilState* depth = nullptr;
    UINT stencilRef = 0;
    // At start-up the default depth state is bound with stencil reference 1, together with the
    // default rasterizer and EnableBlending with an all-ones sample mask.
    context->OMGetDepthStencilState(&depth, &stencilRef);
    EXPECT_EQ(depth, *device.GetDefaultDepthStencilState());
    EXPECT_EQ(stencilRef, 1u);
    ID3D11RasterizerState* raster = nullptr;
    context->RSGetState(&raster);
    EXPECT_EQ(raster, *device.GetDefaultRasterizerState());
    ID3D11BlendState* blend = nullptr;
    FLOAT factor[4];
    UINT mask = 0;
    context->OMGetBlendState(&blend, factor, &mask);
    EXPECT_EQ(blend, *device.GetEnableBlendingState());
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    // The context's Get calls add a reference to each state they return, so each non-null one is
    // released here.
    for (IUnknown* object :
         {static_cast<IUnknown*>(depth), static_cast<IUnknown*>(raster), static_cast<IUnknown*>(blend)})
        if (object)
            object->Release();
}

TEST_F(PipelineCache, SamplersByNumberOrByDescription)
{
    // A non-negative id keys the sampler: later lookups by that id ignore the description, and
    // FindSamplerState returns a null slot pointer for ids never used.
    ID3D11SamplerState** numbered = device.GetSamplerState(Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT), 13548);
    ASSERT_NE(*numbered, nullptr);
    // The number is the identity: a different description still gets the first sampler.
    EXPECT_EQ(device.GetSamplerState(Sampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR), 13548), numbered);
    EXPECT_EQ(device.FindSamplerState(13548), numbered);
    EXPECT_EQ(device.FindSamplerState(4711), nullptr);

    // With -1 the description is the key: equal descriptions share a slot, and different filters
    // get separate ones.
    ID3D11SamplerState** linear = device.GetSamplerState(Sampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR), -1);
    EXPECT_EQ(device.GetSamplerState(Sampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR), -1), linear);
    EXPECT_NE(linear, numbered);
    ID3D11SamplerState** point = device.GetSamplerState(Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT), -1);
    EXPECT_NE(point, linear);
    EXPECT_NE(point, numbered);
    D3D11_SAMPLER_DESC stored{};
    (*point)->GetDesc(&stored);
    EXPECT_EQ(stored.Filter, D3D11_FILTER_MIN_MAG_MIP_POINT);
}

TEST_F(PipelineCache, InputLayoutsFollowElementsNameAddressesAndBytecode)
{
    ID3DBlob* shader = CompileTestShader(kLayoutShader, "vsMain", "vs_5_0");
    ASSERT_NE(shader, nullptr);
    // Two distinct arrays with equal text, used to show that semantic names are keyed by address.
    static const char nameA[] = "POSITION";
    static const char nameB[] = "POSITION";
    D3D11_INPUT_ELEMENT_DESC element{nameA, 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};

    ID3D11InputLayout** layout = device.CreateInputLayout(&element, 1, shader);
    ASSERT_NE(*layout, nullptr);
    // The blob, pointer-and-size and vector overloads all reach the same cache entry.
    EXPECT_EQ(device.CreateInputLayout(&element, 1, shader->GetBufferPointer(), shader->GetBufferSize()), layout);
    EXPECT_EQ(device.CreateInputLayout(std::vector<D3D11_INPUT_ELEMENT_DESC>{element}, shader), layout);

    D3D11_INPUT_ELEMENT_DESC moved = element;
    moved.SemanticName = nameB;
    // Only the name's address differs from element, yet a separate layout is created.
    ID3D11InputLayout** other = device.CreateInputLayout(&moved, 1, shader);
    EXPECT_NE(other, layout);
    EXPECT_NE(*other, nullptr);
    shader->Release();
}

TEST_F(PipelineCache, RefusedCreationKeepsItsNullSlot)
{
    // Address mode 0 does not exist; the device refuses the sampler.
    D3D11_SAMPLER_DESC bad = Sampler(D3D11_FILTER_MIN_MAG_MIP_POINT);
    // The device refuses this description, and the cache still hands out a non-null slot holding
    // null.
    bad.AddressU = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(0);
    ID3D11SamplerState** slot = device.GetSamplerState(bad, -1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    // A repeat lookup returns that same slot, still holding null.
    EXPECT_EQ(device.GetSamplerState(bad, -1), slot);
    EXPECT_EQ(*slot, nullptr);
}

TEST_F(PipelineCache, DepthViewsPerResourceSlotAndDescription)
{
    Texture depth = MakeTexture(device, 16, 16, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
    ASSERT_NE(*depth.resource, nullptr);
    // Without a description, the view covers the whole resource. A described view of the same
    // resource is a separate entry.
    ID3D11DepthStencilView** whole = device.GetDepthStencilView(depth.resource);
    ASSERT_NE(*whole, nullptr);
    EXPECT_EQ(device.GetDepthStencilView(depth.resource), whole);

    D3D11_DEPTH_STENCIL_VIEW_DESC desc{};
    desc.Format = DXGI_FORMAT_D32_FLOAT;
    desc.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    ID3D11DepthStencilView** described = device.GetDepthStencilView(depth.resource, desc);
    EXPECT_NE(described, whole);
    EXPECT_EQ(device.GetDepthStencilView(depth.resource, desc), described);

    // A second slot of the same texture gets a view of its own.
    ID3D11Texture2D* texture = nullptr;
    ASSERT_TRUE(
        SUCCEEDED((*depth.resource)->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture))));
    // Adoption takes its own reference, so this test's reference from QueryInterface is released
    // right away.
    ID3D11Resource** second = device.AdoptTexture2D(texture);
    texture->Release();
    // Views are keyed by resource slot, so the same texture under a second slot gets a distinct
    // view.
    ID3D11DepthStencilView** other = device.GetDepthStencilView(second);
    EXPECT_NE(other, whole);
    EXPECT_NE(*other, nullptr);
}

TEST_F(PipelineCache, OwnedTexturesReportFailureByTheirForm)
{
    D3D11_TEXTURE2D_DESC bad2d{};
    bad2d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    bad2d.MipLevels = bad2d.ArraySize = 1;
    bad2d.SampleDesc = {1, 0};
    bad2d.BindFlags = D3D11_BIND_SHADER_RESOURCE;   // zero width and height
    // The two texture forms fail differently: 2D creation returns no slot at all, while 3D returns
    // a slot holding null.
    EXPECT_EQ(device.CreateTexture2D(bad2d), nullptr);

    D3D11_TEXTURE3D_DESC bad3d{};
    bad3d.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    bad3d.MipLevels = 1;
    ID3D11Resource** slot3d = device.CreateTexture3D(bad3d);
    ASSERT_NE(slot3d, nullptr);
    EXPECT_EQ(*slot3d, nullptr);

    // With a nonzero size and a bind flag, the same 3D description succeeds.
    bad3d.Width = bad3d.Height = bad3d.Depth = 4;
    bad3d.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    ID3D11Resource** good3d = device.CreateTexture3D(bad3d);
    EXPECT_NE(*good3d, nullptr);
}

TEST_F(PipelineCache, AdoptedSlotsHoldAReferenceOfTheirOwn)
{
    Texture colour = MakeTexture(device, 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
    ID3D11Texture2D* texture = nullptr;
    ASSERT_TRUE(
        SUCCEEDED((*colour.resource)->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture))));
    // AddRef returns the new count, so subtracting one reads the current count. For example, if
    // before is 2, the AddRef after adoption returns 4, and 4 - 1 = 3 = before + 1.
    const ULONG before = texture->AddRef() - 1;
    texture->Release();
    ID3D11Resource** adopted = device.AdoptTexture2D(texture);
    EXPECT_EQ(*adopted, texture);
    EXPECT_EQ(texture->AddRef() - 1, before + 1);
    // These release the reference-count probe's AddRef and the QueryInterface reference, leaving
    // the colour texture and the adopted slot with their own references.
    texture->Release();
    texture->Release();
}

TEST_F(PipelineCache, DepthBufferMakesStateTextureAndView)
{
    D3D11_DEPTH_STENCIL_DESC state{};
    state.DepthEnable = TRUE;
    state.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    state.DepthFunc = D3D11_COMPARISON_GREATER;
    // A typeless 32-bit texture allows both a D32_FLOAT depth view and shader reading of the same
    // memory.
    D3D11_TEXTURE2D_DESC texture{32,
                                 32,
                                 1,
                                 1,
                                 DXGI_FORMAT_R32_TYPELESS,
                                 {1, 0},
                                 D3D11_USAGE_DEFAULT,
                                 D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE,
                                 0,
                                 0};
    D3D11_DEPTH_STENCIL_VIEW_DESC view{};
    view.Format = DXGI_FORMAT_D32_FLOAT;
    view.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    ID3D11DepthStencilView** first = device.CreateDepthBuffer(state, texture, view);
    ID3D11DepthStencilView** second = device.CreateDepthBuffer(state, texture, view);
    ASSERT_NE(*first, nullptr);
    // Each call creates a new texture and view, even with equal descriptions, while the depth
    // state is looked up in the cache.
    EXPECT_NE(first, second);
    // The state went into the cache.
    ID3D11DepthStencilState** cached = device.GetDepthStencilState(state);
    ASSERT_NE(*cached, nullptr);
    D3D11_DEPTH_STENCIL_DESC stored{};
    (*cached)->GetDesc(&stored);
    EXPECT_EQ(stored.DepthFunc, D3D11_COMPARISON_GREATER);
}

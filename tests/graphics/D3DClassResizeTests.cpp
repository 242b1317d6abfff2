/*
 * Checks D3DClass::Resize on a 64×48 TestDevice. A real resize keeps every Texture record, and
 * every resource and view slot, at the same address, while filling them with new objects of the
 * new size. It must log no error and leave targets that can be cleared and read back. A zero or
 * unchanged size replaces nothing and keeps the bound state. A real resize empties the bound-state
 * record but keeps bind checking on. Snapshots taken before and after a call tell kept slots apart
 * from replaced objects.
 */
#include <gtest/gtest.h>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"

namespace
{
class Resize : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the device is made; the tests then check that bind checking is still on after
        // Resize.
        Configuration::SetBool("Debug.BindChecking", true);
        test = std::make_unique<TestDevice>(64, 48);
        ASSERT_TRUE(test->Ready());
    }

    std::unique_ptr<TestDevice> test;

    // Pointers to the Texture records and to the slots inside them that hold the D3D objects.
    // Comparing the slot pointers shows whether the records were kept, and dereferencing them
    // shows which objects the slots hold now.
    struct Snapshot
    {
        Texture* target;
        Texture* depth;
        Texture* copy;
        ID3D11Resource** targetResource;
        ID3D11RenderTargetView** targetView;
        ID3D11Resource** depthResource;
        ID3D11DepthStencilView** depthView;
        ID3D11ShaderResourceView** depthShaderView;
        ID3D11Resource** copyResource;
        // The object held in the target slot when the snapshot was taken, so a later check can
        // tell whether the slot was refilled.
        ID3D11Resource* targetObject;
    };

    Snapshot Take()
    {
        D3DClass& device = test->Device();
        Texture* target = device.GetMainRenderTarget();
        Texture* depth = device.GetMainDepth();
        Texture* copy = device.GetMainRenderTargetCopy();
        return {target,
                depth,
                copy,
                target->resource,
                target->renderTargetView,
                depth->resource,
                depth->GetDepthStencilView(),
                depth->shaderResourceView,
                copy->resource,
                *target->resource};
    }
};

// Width of a 2D texture, or 0 for a null resource or one that is not a 2D texture; the queried
// interface is released before returning.
UINT Width(ID3D11Resource* resource)
{
    ID3D11Texture2D* texture = nullptr;
    if (!resource || FAILED(resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture))))
        return 0;
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    texture->Release();
    return desc.Width;
}
}   // namespace

TEST_F(Resize, KeepsEveryTextureRecordAndSlotAndRemakesTheResources)
{
    D3DClass& device = test->Device();
    const Snapshot before = Take();
    ASSERT_EQ(Width(*before.targetResource), 64u);

    // With bind checking on, Resize must still log no error.
    const int errors = Debug::GetErrorCount();
    device.Resize(100, 60);
    EXPECT_EQ(Debug::GetErrorCount(), errors);

    const Snapshot after = Take();
    EXPECT_EQ(after.target, before.target);
    EXPECT_EQ(after.depth, before.depth);
    EXPECT_EQ(after.copy, before.copy);
    EXPECT_EQ(after.targetResource, before.targetResource);
    EXPECT_EQ(after.targetView, before.targetView);
    EXPECT_EQ(after.depthResource, before.depthResource);
    EXPECT_EQ(after.depthView, before.depthView);
    EXPECT_EQ(after.depthShaderView, before.depthShaderView);
    EXPECT_EQ(after.copyResource, before.copyResource);

    EXPECT_EQ(Width(*after.targetResource), 100u);
    EXPECT_EQ(Width(*after.depthResource), 100u);
    EXPECT_EQ(Width(*after.copyResource), 100u);
    EXPECT_EQ(after.target->description.Height, 60u);
    EXPECT_EQ(after.target->viewport.Width, 100.0f);
    EXPECT_EQ(device.GetMainViewport().Height, 60.0f);
    ASSERT_NE(*after.targetView, nullptr);
    ASSERT_NE(*after.depthView, nullptr);
    ASSERT_NE(*after.depthShaderView, nullptr);
    EXPECT_TRUE(device.GetBindChecking());

    // The new targets draw: clear through the kept slots and read the new size back.
    const float colour[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    device.SetBackBufferTarget();
    device.ClearBackBuffer(colour);
    // One 32-bit texel per pixel, 100 × 60 = 6000 of them; the last must hold the magenta clear
    // colour as 8-bit channels.
    const std::vector<uint32_t> texels = ReadTexels(device, *after.targetResource);
    ASSERT_EQ(texels.size(), 100u * 60u);
    EXPECT_EQ(texels.back(), Rgba(255, 0, 255));
    EXPECT_EQ(device.Present(), S_OK);
}

TEST_F(Resize, MinimisedOrUnchangedWindowChangesNothing)
{
    D3DClass& device = test->Device();
    const Snapshot before = Take();
    ID3D11DeviceContext1* context = device.GetDeviceContext();
    device.SetRasterizerState(device.GetWireframeRasterizerState());

    // 0×0 stands for a minimised window, 64×48 is the size the device already has, and 0×48 has
    // only its width at zero.
    for (auto size : {std::pair<int, int>{0, 0}, std::pair<int, int>{64, 48}, std::pair<int, int>{0, 48}})
    {
        device.Resize(size.first, size.second);
        EXPECT_EQ(*before.targetResource, before.targetObject) << size.first << "x" << size.second;
        EXPECT_EQ(Width(*before.targetResource), 64u);
        // No state was cleared either.
        ID3D11RasterizerState* state = nullptr;
        // RSGetState adds a reference, which is released below.
        context->RSGetState(&state);
        EXPECT_EQ(state, *device.GetWireframeRasterizerState());
        if (state)
            state->Release();
        EXPECT_EQ(device.GetBoundState().rasterizerState, device.GetWireframeRasterizerState());
    }
}

TEST_F(Resize, ClearsTheBoundStateRecordButKeepsTheSwitch)
{
    D3DClass& device = test->Device();
    device.SetRasterizerState(device.GetWireframeRasterizerState());
    device.SetBackBufferTarget();
    device.Resize(80, 40);
    const BoundStateCache& bound = device.GetBoundState();
    EXPECT_EQ(bound.rasterizerState, nullptr);
    EXPECT_TRUE(bound.colourTargets.empty());
    // After the reset the record is expected to hold exactly one vertex-buffer entry, not an empty
    // list.
    EXPECT_EQ(bound.vertexBuffers.size(), 1u);
    EXPECT_TRUE(bound.bindChecking);
    // The same bind is issued again after the resize.
    device.SetRasterizerState(device.GetWireframeRasterizerState());
    // Read from the context itself, so the check covers the state actually set on the device and
    // not only the record.
    ID3D11RasterizerState* state = nullptr;
    device.GetDeviceContext()->RSGetState(&state);
    EXPECT_EQ(state, *device.GetWireframeRasterizerState());
    if (state)
        state->Release();
}

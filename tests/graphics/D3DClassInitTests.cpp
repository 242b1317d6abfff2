/*
 * Brings a D3DClass up through the TestDevice fixture on small windows and checks what
 * initialisation leaves behind: feature level 11.1, a device context and swap chain, the start-up
 * lines logged to the console channel, a non-zero generation that differs between successive
 * devices, and a swap chain and main textures built at the requested size.
 */
#include <gtest/gtest.h>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "tests/support/DeviceFixture.h"

TEST(D3DClassInit, DeviceComesUpOnFeatureLevel11_1AndLogsStartUpLines)
{
    LogCapture log("d3dclass_init");
    TestDevice test(96, 64);
    ASSERT_TRUE(test.Ready());
    D3DClass& device = test.Device();
    EXPECT_EQ(device.GetFeatureLevel(), D3D_FEATURE_LEVEL_11_1);
    ASSERT_NE(device.GetDeviceContext(), nullptr);
    ASSERT_NE(device.GetSwapChain(), nullptr);

    const std::string console = log.Read("console");
    const DXGI_ADAPTER_DESC1 adapter = device.GetAdapterDescription();
    EXPECT_NE(console.find("DirectX uses adapter: " + WStringToString(adapter.Description)), std::string::npos)
        << console;
    EXPECT_NE(console.find("DirectX Feature level 11.1"), std::string::npos) << console;
    // The log shows dedicated video memory in millions of bytes with integer division, so
    // 4,294,967,296 bytes reads as ~4294 MB.
    EXPECT_NE(console.find("Video Memory ~" + std::to_string(adapter.DedicatedVideoMemory / 1000000) + " MB"),
              std::string::npos)
        << console;
}

// What the draw path caches about a device's buffers is keyed on the generation: a device made
// after another one, even in a new wrapper at the old one's address, must not share it.
TEST(D3DClassInit, EveryCreatedDeviceHasItsOwnGeneration)
{
    // The first device is destroyed when its block ends, before the second is made, so the second
    // wrapper may reuse its address.
    uint64_t first = 0;
    {
        TestDevice test(32, 32);
        ASSERT_TRUE(test.Ready());
        first = test.Device().GetDeviceGeneration();
    }
    TestDevice second(32, 32);
    ASSERT_TRUE(second.Ready());
    EXPECT_NE(first, 0u);
    EXPECT_NE(second.Device().GetDeviceGeneration(), 0u);
    EXPECT_NE(second.Device().GetDeviceGeneration(), first);
    // A D3DClass that never created a device reports generation 0, which is why 0 is ruled out for
    // real devices above.
    EXPECT_EQ(D3DClass().GetDeviceGeneration(), 0u);
}

TEST(D3DClassInit, SwapChainTakesTheSrgbFormOfTheMatchedModeAndTwoBuffers)
{
    TestDevice test(80, 60);
    ASSERT_TRUE(test.Ready());
    DXGI_SWAP_CHAIN_DESC desc{};
    test.Device().GetSwapChainDesc(desc);
    EXPECT_EQ(desc.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
    EXPECT_EQ(desc.BufferCount, 2u);
    EXPECT_EQ(desc.SwapEffect, DXGI_SWAP_EFFECT_SEQUENTIAL);
    EXPECT_TRUE(desc.Windowed);
    EXPECT_EQ(desc.OutputWindow, test.Window());

    Texture* target = test.Device().GetMainRenderTarget();
    Texture* depth = test.Device().GetMainDepth();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(target->name, L"MainRenderTarget");
    EXPECT_EQ(depth->name, L"MainDSV");
    EXPECT_EQ(test.Device().GetMainRenderTargetCopy()->name, L"MainRenderTargetCopy");
    // A typeless depth format lets one texture carry both a depth-stencil view and the shader
    // resource view checked below.
    EXPECT_EQ(depth->description.Format, DXGI_FORMAT_R32_TYPELESS);
    EXPECT_EQ(depth->description.Width, 80u);
    EXPECT_TRUE(depth->hasShaderResourceView);
    EXPECT_EQ(test.Device().GetMainViewport().Height, 60.0f);
    EXPECT_EQ(test.Device().SetMaximumFrameLatency(1), S_OK);
}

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
    EXPECT_NE(console.find("Video Memory ~" + std::to_string(adapter.DedicatedVideoMemory / 1000000) + " MB"),
              std::string::npos)
        << console;
}

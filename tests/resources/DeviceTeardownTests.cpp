/*
 * Creates a texture, a vertex buffer, a constant buffer and a sampler through a test device, and
 * hands them to the texture manager, a geometry, a buffer container and a material. It then
 * deletes the device and checks what each of those records holds afterwards. Every check runs
 * after device.reset(), so it sees only what the wrapper's teardown left behind. The texture
 * record stays registered with the manager, so the calls at the end act on a record that outlives
 * the device.
 */
#include <gtest/gtest.h>

#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/Geometry.h"
#include "graphics/MaterialManager.h"
#include "graphics/TextureManager.h"
#include "tests/support/DeviceFixture.h"

// The shared records hold slots into the device wrapper; deleting the wrapper must leave none of
// them pointing at freed cells.
TEST(DeviceTeardown, SharedResourcesLetGoOfTheWrapperBeforeItIsDeleted)
{
    // Holding the device in a unique_ptr lets the test delete it at a chosen point with reset()
    // while the records built from it live on.
    auto device = std::make_unique<TestDevice>();
    ASSERT_TRUE(device->Ready());
    D3DClass& d3d = device->Device();

    Texture* texture = TextureManager::Instance()->Add(
        L"TeardownTexture",
        MakeTexture(d3d, 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET));
    ASSERT_TRUE(texture->IsValid());

    D3D11_BUFFER_DESC bufferDesc{};
    bufferDesc.ByteWidth = 64;
    bufferDesc.Usage = D3D11_USAGE_DEFAULT;
    bufferDesc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    Geometry geometry;
    // One 64-byte buffer with a 16-byte stride and a count of 4 points, since 4 × 16 = 64; the
    // geometry keeps the buffer's slot, which the assertion dereferences to confirm creation
    // succeeded.
    geometry.SetPointListBuffers({d3d.CreateBuffer(bufferDesc, false)}, {16}, 4);
    ASSERT_NE(*geometry.GetVertexBuffers()[0], nullptr);

    D3D11_BUFFER_DESC constantDesc{};
    constantDesc.ByteWidth = 16;
    constantDesc.Usage = D3D11_USAGE_DYNAMIC;
    constantDesc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    constantDesc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    BufferContainer* container = BufferContainerManager::Instance()->Get(L"TeardownContainer");
    // Mask 17 is bits 1 and 16 together; after teardown the container is read with each bit alone,
    // and both lists must be empty.
    container->AddConstantBuffer(17, d3d.CreateConstantBuffer(L"TeardownBuffer", constantDesc));

    D3D11_SAMPLER_DESC samplerDesc{};
    samplerDesc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    samplerDesc.MaxLOD = D3D11_FLOAT32_MAX;
    Material* material = MaterialManager::Instance()->Get(L"TeardownMaterial");
    material->AddSampler(d3d.GetSamplerState(samplerDesc));
    // Mask 16 puts the texture only in the pixel list, which is the list read back after teardown.
    material->AddTexture(16, texture);

    // Deleting the wrapper is the event under test; every check below runs with no device left.
    device.reset();

    EXPECT_EQ(texture->resource, nullptr);
    EXPECT_EQ(texture->shaderResourceView, nullptr);
    EXPECT_EQ(texture->renderTargetView, nullptr);
    EXPECT_FALSE(texture->IsValid());
    // The geometry's slot entry itself is now null, not merely the buffer it pointed to before
    // teardown.
    EXPECT_EQ(geometry.GetVertexBuffers()[0], nullptr);
    EXPECT_TRUE(container->GetConstantBuffers(1).empty());
    EXPECT_TRUE(container->GetConstantBuffers(16).empty());
    EXPECT_TRUE(material->GetSamplers(16).empty());
    // The material still names its texture record, which the manager keeps.
    EXPECT_EQ(material->GetTextures(16), std::vector<Texture*>{texture});

    // Touching the records afterwards is safe.
    texture->Release(true);
    // Re-adding under the same name must give a record with no resource, whether the manager
    // returns the released record or stores the empty Texture passed in.
    EXPECT_EQ(TextureManager::Instance()->Add(L"TeardownTexture", Texture())->resource, nullptr);
}

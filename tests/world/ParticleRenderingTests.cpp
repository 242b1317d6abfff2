// The scheduler's particle drawing on the GPU: a particle buffer drawn by "ParticleSystemRender" into
// the accumulation and revealage targets of the particle set-up, and "ParticleSystemMerge"
// compositing them onto the camera image, as the transparent phase runs them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/Application.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/D3DClass.h"
#include "graphics/EmptyGeometry.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/Renderable.h"
#include "tests/support/GpuReadback.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/ParticleSystemConstants.h"

using namespace DirectX;

namespace
{
// Number of record slots in the buffer. The draw's vertex count is kSlots ×
// kParticleVerticesPerSlot, so every slot is submitted, including the free and the waiting one.
constexpr uint32_t kSlots = 4;

// The record is value-initialised, so age and every other field not set here stay zero. Lifetime
// 10 with age 0 makes the particle live.
ParticleRecord LiveParticle(XMFLOAT3 position)
{
    ParticleRecord record{};
    record.position = position;
    record.lifetime = 10.0f;
    return record;
}

// The copy of the particle records that drawing reads, as a system keeps it: a structured buffer
// with a shader-resource view, held by a texture record for the material.
class RenderBuffer
{
public:
    // Builds a structured buffer of records.size() × sizeof(ParticleRecord) bytes, with one record
    // per element, filled from the records. It then adds a BufferEx view over all of them; a
    // structured buffer's view must have format UNKNOWN. Failures are reported through EXPECT
    // rather than thrown, and no view is made when the buffer is missing.
    RenderBuffer(D3DClass& device, const std::vector<ParticleRecord>& records)
    {
        D3D11_BUFFER_DESC desc{};
        desc.ByteWidth = UINT(records.size() * sizeof(ParticleRecord));
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
        desc.StructureByteStride = sizeof(ParticleRecord);
        D3D11_SUBRESOURCE_DATA data{records.data(), 0, 0};
        EXPECT_EQ(device.GetDevice()->CreateBuffer(&desc, &data, &m_buffer), S_OK);
        D3D11_SHADER_RESOURCE_VIEW_DESC view{};
        view.Format = DXGI_FORMAT_UNKNOWN;
        view.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
        view.BufferEx.NumElements = UINT(records.size());
        if (m_buffer)
        {
            EXPECT_EQ(device.GetDevice()->CreateShaderResourceView(m_buffer, &view, &m_view), S_OK);
        }
        // The record stores the address of m_view, not the view itself. A RenderBuffer must stay
        // in place, neither copied nor moved, for as long as a material holds its record.
        m_record.name = L"ParticleRenderingTestBuffer";
        m_record.shaderResourceView = &m_view;
        m_record.hasShaderResourceView = true;
    }

    // Shader resources are unbound first, so no pipeline stage is left bound to the view released
    // below. The device check covers an application that has already been torn down.
    ~RenderBuffer()
    {
        if (D3DClass* device = Application::GetD3DClass())
            device->UnbindAllShaderResources();
        if (m_view)
            m_view->Release();
        if (m_buffer)
            m_buffer->Release();
    }

    // Null when view creation failed, which the test asserts against before handing the record to
    // the material.
    Texture* Record() { return m_view ? &m_record : nullptr; }

private:
    ID3D11Buffer* m_buffer = nullptr;
    ID3D11ShaderResourceView* m_view = nullptr;
    Texture m_record;
};

TEST(ParticleRendering, AccumulatesCameraFacingQuadsAndTheMergeCompositesThem)
{
    ASSERT_TRUE(StartWorldTestApplication());
    D3DClass& device = *Application::GetD3DClass();
    RenderPassManager& scheduler = *Application::GetRenderPassManager();
    Camera camera(XMFLOAT3(0.0f, 0.0f, -5.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    // The camera's size is settled before the particle set-up, which sizes the accumulation and
    // revealage targets from it (checked at 422).
    camera.PreRender();
    ASSERT_GE(camera.GetWidth(), 64.0f);
    scheduler.SetUpParticleRendering(&camera);
    // Both targets are looked up by the names under which the particle set-up registers them.
    Texture* accumulation = TextureManager::Instance()->Get(L"ParticleSystemsAccumRendertarget");
    Texture* revealage = TextureManager::Instance()->Get(L"ParticleSystemsRevealageRendertarget");
    ASSERT_TRUE(accumulation->IsValid() && revealage->IsValid());
    EXPECT_EQ(accumulation->GetDesc().Width, UINT(camera.GetWidth()));

    // Two live particles left and right of the centre, a free slot in the middle, a waiting one.
    std::vector<ParticleRecord> records(kSlots);
    records[0] = LiveParticle(XMFLOAT3(-1.5f, 0.0f, 0.0f));
    records[1] = LiveParticle(XMFLOAT3(1.5f, 0.0f, 0.0f));
    records[3] = LiveParticle(XMFLOAT3(0.0f, 1.0f, 0.0f));
    // A negative age marks record 3 as not yet started. Record 2 keeps lifetime 0 from
    // value-initialisation.
    records[3].age = -0.5f;
    RenderBuffer buffer(device, records);
    ASSERT_NE(buffer.Record(), nullptr);

    // What a system gives its material: the records for the drawing stages (slot 0), a white sprite
    // in pixel slot 1 and a linear sampler.
    D3D11_TEXTURE2D_DESC spriteDesc{};
    // The sprite is also bound as a render target so that ClearRenderTarget can fill it white.
    // With a white sprite, the drawn colour comes from ParticleColor alone.
    spriteDesc.Width = spriteDesc.Height = 4;
    spriteDesc.MipLevels = spriteDesc.ArraySize = 1;
    spriteDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    spriteDesc.SampleDesc.Count = 1;
    spriteDesc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    Texture* sprite = Texture::Create(spriteDesc, L"ParticleRenderingTestSprite");
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.ClearRenderTarget(*sprite, white);
    Material* material = MaterialManager::Instance()->Get(L"ParticleRenderingTestMaterial");
    material->AddTexture(Material::VertexStage | Material::GeometryStage | Material::PixelStage, buffer.Record());
    material->SetTexture(sprite, 1);
    material->AddSampler(scheduler.GetCopySampler());
    auto geometry = std::make_unique<EmptyGeometry>();
    geometry->SetTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    geometry->SetVertexCount(kSlots * kParticleVerticesPerSlot);
    // The pass name is what AutoAssign uses to place the renderable into "ParticleSystemRender".
    auto particles = std::make_unique<Renderable>(
        material, geometry.get(), BufferContainerManager::Instance()->Get(L"ParticleSystemRenderingCBContainer"),
        std::vector<std::wstring>{L"ParticleSystemRender"});
    ParticleSystemRenderingConstants rendering{};
    XMStoreFloat4x4(&rendering.SystemWorld, XMMatrixIdentity());
    // Alpha 0.5 drives the numbers checked later. Accumulation divided by its weight gives (1,
    // 0.25, 0) and revealage is 0.5, so the merge over black gives colour × (1 − 0.5) = (0.5,
    // 0.125, 0).
    rendering.ParticleColor = XMFLOAT4(1.0f, 0.25f, 0.0f, 0.5f);
    // Equal start and end sizes keep the quad's half size at 0.3 whatever the particle's age.
    rendering.StartSize = 0.3f;
    rendering.EndSize = 0.3f;
    // Replaces the normal constant upload. It maps the buffer with WRITE_DISCARD and copies all of
    // `rendering`; if mapping fails, nothing is written. Both captures are references, so they
    // must outlive every draw of this renderable.
    particles->SetShaderConstantsOverride(
        [&device, &rendering](Transformation&, const Material*)
        {
            ID3D11Buffer** constants = device.FindConstantBuffer(L"ParticleSystemRenderingCB");
            if (void* mapped = device.MapConstantBuffer(constants, D3D11_MAP_WRITE_DISCARD))
            {
                std::memcpy(mapped, &rendering, sizeof(rendering));
                device.UnmapConstantBuffer(constants);
            }
        });
    RenderPass* render = scheduler.GetRenderPass(L"ParticleSystemRender");
    ASSERT_NE(render, nullptr);
    ASSERT_TRUE(render->AreShadersCreated() && render->AreStatesCreated());
    scheduler.ClearAutoAssignedLists();
    scheduler.AutoAssign(particles.get());
    ASSERT_EQ(render->GetRenderables().size(), 1u);

    // Order matters: the camera image is cleared to black, the matrices are uploaded for the
    // drawing stages, then the transparent phase draws the particles and merges them.
    scheduler.ClearCameraTarget(&camera);
    scheduler.UpdateMatrixBuffer(&camera);
    scheduler.TransparentRender(&camera);

    const int width = int(camera.GetWidth());
    const std::vector<XMFLOAT4> accumulated = ReadHalf4(device, *accumulation);
    const std::vector<XMFLOAT4> revealed = ReadHalf4(device, *revealage);
    const std::vector<XMFLOAT4> image = ReadHalf4(device, *camera.GetCurrentRenderTarget());
    ASSERT_EQ(accumulated.size(), image.size());
    ASSERT_EQ(revealed.size(), image.size());
    // Texels are stored row-major, so a pixel's index is y × width + x.
    auto at = [width](const std::vector<XMFLOAT4>& texels, XMINT2 pixel) { return texels[pixel.y * width + pixel.x]; };

    for (float x : {-1.5f, 1.5f})
    {
        const XMINT2 pixel = PixelOf(camera, XMFLOAT3(x, 0.0f, 0.0f));
        const XMFLOAT4 a = at(accumulated, pixel);
        ASSERT_GT(a.w, 0.0f) << "no accumulation at the quad of x = " << x;
        // Accumulated colour is weighted, so dividing by w recovers the particle colour
        // independent of the weight.
        EXPECT_NEAR(a.x / a.w, 1.0f, 0.01f);
        EXPECT_NEAR(a.y / a.w, 0.25f, 0.01f);
        EXPECT_NEAR(a.z / a.w, 0.0f, 0.01f);
        EXPECT_NEAR(at(revealed, pixel).x, 0.5f, 0.01f);
        // Half the particle colour over the black image.
        const XMFLOAT4 composed = at(image, pixel);
        EXPECT_NEAR(composed.x, 0.5f, 0.01f);
        EXPECT_NEAR(composed.y, 0.125f, 0.01f);
        EXPECT_NEAR(composed.z, 0.0f, 0.01f);
    }
    // The quads face the camera with the configured half size: 0.3 to either side, not 0.5.
    EXPECT_GT(at(accumulated, PixelOf(camera, XMFLOAT3(-1.5f, 0.2f, 0.0f))).w, 0.0f);
    EXPECT_GT(at(accumulated, PixelOf(camera, XMFLOAT3(-1.3f, 0.0f, 0.0f))).w, 0.0f);
    EXPECT_EQ(at(accumulated, PixelOf(camera, XMFLOAT3(-1.5f, 0.5f, 0.0f))).w, 0.0f);
    // The free and the waiting slot and the corners stay clear, the image black.
    for (XMINT2 pixel : {PixelOf(camera, XMFLOAT3(0.0f, 0.0f, 0.0f)), PixelOf(camera, XMFLOAT3(0.0f, 1.0f, 0.0f)),
                         XMINT2(0, 0), XMINT2(width - 1, 0)})
    {
        // Wherever nothing was drawn, the targets keep their cleared values: accumulation weight 0
        // and revealage 1.
        EXPECT_EQ(at(accumulated, pixel).w, 0.0f);
        EXPECT_EQ(at(revealed, pixel).x, 1.0f);
        EXPECT_EQ(at(image, pixel).x, 0.0f);
    }
    // The scheduler's lists are cleared before `particles` is destroyed at scope end, so no list
    // keeps a pointer to a deleted renderable.
    scheduler.ClearAutoAssignedLists();
    RemoveFromRenderableLists({particles.get()});
}
}   // namespace

// The particle system as a game object: its phases frame by frame under the real frame worker, the
// particles its dispatches leave in the buffers, its quads in the particle targets, and the
// resources it gives back when it is deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Application.h"
#include "core/FrameWorker.h"
#include "core/MyTime.h"
#include "graphics/ComputeDispatch.h"
#include "graphics/D3DClass.h"
#include "graphics/Geometry.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"
#include "tests/support/GpuReadback.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/ParticleSystem.h"
#include "world/ParticleSystemConstants.h"

using namespace DirectX;

namespace
{
constexpr double kStep = 1.0 / 60.0;

class ParticleSystemObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartWorldTestApplication());
        MyTime::Instance()->deltaTime = kStep;
    }

    // One frame of the main loop as far as objects are concerned.
    void Frame()
    {
        worker.BeginFrame(nullptr);
        manager.Update();
        worker.BeginCleanup(&manager);
        worker.EndFrame(&manager);
    }

    bool Listed(const GameObject* object)
    {
        const std::vector<GameObject*>& list = manager.GetObjects();
        return std::find(list.begin(), list.end(), object) != list.end();
    }

    ParticleSystem* AddSystem(uint32_t maximum, const Transformation& node = Transformation())
    {
        return manager.AddObject<ParticleSystem>(maximum, node);
    }

    std::vector<ParticleRecord> Read(ID3D11Buffer* buffer)
    {
        return BytesAs<ParticleRecord>(ReadBufferBytes(*Application::GetD3DClass(), buffer));
    }

    GameObjectManager manager{nullptr};
    FrameWorker worker;
};

TEST_F(ParticleSystemObject, CapacityIsAPowerOfTwoOfAtLeast1024AndTwiceTheMaximum)
{
    struct Case
    {
        uint32_t maximum;
        uint32_t capacity;
    };
    for (const Case& c : {Case{0, 1024}, Case{100, 1024}, Case{512, 1024}, Case{513, 2048}, Case{1000, 2048},
                          Case{2000, 4096}, Case{250, 1024}})
        EXPECT_EQ(ParticleSystem::CapacityFor(c.maximum), c.capacity) << c.maximum;
}

// Maximum 100, no looping, duration 1 s at 60 updates per second: 200 particles in 1024 slots, a
// reset over the capacity (32 groups) and updates over the count (200 / 32 + 1 = 7 groups); the
// emission phase ends after 1 s, the fade after another second; then the system hides, and with
// remove-when-finished it leaves the manager's list at the end of the next frame.
TEST_F(ParticleSystemObject, OneShotSystemRunsItsPhasesAndRemovesItself)
{
    ParticleSystem* system = AddSystem(100);
    system->looping = false;
    system->SetDuration(1.0f);
    system->removeWhenFinished = true;
    EXPECT_EQ(system->particleCount, 200u);
    EXPECT_EQ(system->capacity, 1024u);
    EXPECT_EQ(system->GetMaterial()->GetTextures(Material::VertexStage).size(), 1u);
    manager.Start();
    Frame();   // joins the list at the end of its first frame
    ASSERT_TRUE(Listed(system));
    EXPECT_EQ(system->GetUpdateDispatchCount(), 0u);

    struct Row
    {
        uint32_t updates;
        bool stopping;
        bool finished;
        bool visible;
    };
    // Seconds = updates / 60: 0.983 and 1.017 around the end of the emission, 1.983 and 2.017
    // around the end of the fade.
    const Row rows[] = {{1, false, false, true},
                        {59, false, false, true},
                        {61, true, false, true},
                        {119, true, false, true},
                        {121, true, true, false}};
    uint32_t updates = 0;
    for (const Row& row : rows)
    {
        while (updates < row.updates)
        {
            Frame();
            ++updates;
        }
        if (updates == 1)
        {
            EXPECT_EQ(system->GetResetDispatchCount(), 1u);
            EXPECT_EQ(system->GetLastResetGroups(), 32u);
            EXPECT_EQ(system->GetDispatch().GetX(), 7u);
            EXPECT_EQ(system->GetDispatch().GetY(), 1u);
            EXPECT_EQ(system->GetDispatch().GetZ(), 1u);
            EXPECT_EQ(system->GetGeometry()->GetVertexCount(), 200u * kParticleVerticesPerSlot);
        }
        EXPECT_EQ(system->stopEmission, row.stopping) << row.updates << " updates";
        EXPECT_EQ(system->finished, row.finished) << row.updates << " updates";
        EXPECT_EQ(system->IsVisible(), row.visible) << row.updates << " updates";
        EXPECT_TRUE(Listed(system)) << row.updates << " updates";
    }
    // Every update up to the finishing one dispatched; one reset only.
    EXPECT_EQ(system->GetUpdateDispatchCount(), 121u);
    EXPECT_EQ(system->GetResetDispatchCount(), 1u);
    Frame();
    EXPECT_FALSE(Listed(system)) << "a finished system that removes itself leaves at the end of the next frame";
}

TEST_F(ParticleSystemObject, LoopingSystemNeverStopsByItself)
{
    ParticleSystem* system = AddSystem(10);
    system->SetDuration(0.5f);
    manager.Start();
    for (int frame = 0; frame < 180; ++frame)
        Frame();
    EXPECT_FALSE(system->stopEmission);
    EXPECT_FALSE(system->finished);
    EXPECT_TRUE(system->IsVisible());
    system->StopAndRemove();
    for (int frame = 0; frame < 29; ++frame)
        Frame();
    EXPECT_TRUE(system->IsVisible()) << "0.483 s of a 0.5 s fade";
    EXPECT_FALSE(system->finished);
    // 0.517 s: finished by now, and gone at the end of the frame after finishing.
    Frame();
    Frame();
    Frame();
    EXPECT_FALSE(Listed(system));
}

TEST_F(ParticleSystemObject, RoundResetDestroysTheSystem)
{
    ParticleSystem* system = AddSystem(10);
    manager.Start();
    Frame();
    ASSERT_TRUE(Listed(system));
    manager.Reset();
    EXPECT_TRUE(system->IsDestroyed());
    Frame();
    EXPECT_FALSE(Listed(system));
}

TEST_F(ParticleSystemObject, MaterialIsAClonePerSystemWithTheRenderBufferSpriteAndSampler)
{
    ParticleSystem* first = AddSystem(10);
    ParticleSystem* second = AddSystem(10);
    EXPECT_EQ(second->systemId, first->systemId + 1);
    Material* material = first->GetMaterial();
    EXPECT_EQ(material, MaterialManager::Instance()->Get(L"ParticleSystem" + std::to_wstring(first->systemId)));
    EXPECT_NE(material, second->GetMaterial());
    EXPECT_EQ(first->GetRenderPassNames(), std::vector<std::wstring>{L"ParticleSystemRender"});
    // The render buffer for the drawing stages, the sprite in pixel slot 1, one sampler.
    const std::vector<Texture*> pixel = material->GetTextures(Material::PixelStage);
    ASSERT_EQ(pixel.size(), 2u);
    EXPECT_EQ(material->GetTextures(Material::VertexStage), std::vector<Texture*>{pixel[0]});
    EXPECT_EQ(material->GetTextures(Material::GeometryStage), std::vector<Texture*>{pixel[0]});
    ASSERT_NE(pixel[0]->GetShaderResourceView(), nullptr);
    EXPECT_NE(*pixel[0]->GetShaderResourceView(), nullptr);
    EXPECT_EQ(pixel[1], TextureManager::Instance()->Get(L"ParticleDefault.dds"));
    EXPECT_TRUE(pixel[1]->IsValid());
    EXPECT_EQ(material->GetSamplers(Material::PixelStage).size(), 1u);

    first->SetTexture("BloodMistTex");
    EXPECT_EQ(material->GetTextures(Material::PixelStage)[1],
              TextureManager::Instance()->Get(L"ParticleBloodMist.dds"));
    EXPECT_TRUE(material->GetTextures(Material::PixelStage)[1]->IsValid());
    EXPECT_EQ(second->GetMaterial()->GetTextures(Material::PixelStage)[1], pixel[1]) << "materials are not shared";
    // The dispatch reads the noise volume.
    ASSERT_EQ(first->GetDispatch().GetTextures().size(), 1u);
    EXPECT_EQ(first->GetDispatch().GetTextures()[0], TextureManager::Instance()->Get(L"NoiseVol0.vol"));
    EXPECT_NE(*first->GetDispatch().GetTextures()[0]->GetShaderResourceView(), nullptr);
    first->Destroy();
    second->Destroy();
    Frame();
}

struct EmitterCase
{
    const char* name;
    void (ParticleSystem::*space)();
    XMFLOAT3 centre;     // where particles are emitted, in the space of the records
    XMFLOAT3 velocity;   // their velocity there
};

// A node at (1, 2, 3) turned a quarter about z (y becomes -x) emitting (0, 3, 0) from the centre of
// its box: after half a second every emitted particle has that velocity, and one that has appeared
// is as far along it as its age says (less at most one frame, the frame it appeared in).
TEST_F(ParticleSystemObject, EmittedParticlesMoveAsTheUpdateShaderSays)
{
    const EmitterCase cases[] = {
        {"rotated", &ParticleSystem::UseRotatedVectors, XMFLOAT3(1.0f, 2.0f, 3.0f), XMFLOAT3(-3.0f, 0.0f, 0.0f)},
        {"world-space", &ParticleSystem::UseWorldSpaceVectors, XMFLOAT3(1.0f, 2.0f, 3.0f), XMFLOAT3(0.0f, 3.0f, 0.0f)},
        {"attached", &ParticleSystem::AttachParticles, XMFLOAT3(0.0f, 0.0f, 0.0f), XMFLOAT3(0.0f, 3.0f, 0.0f)},
    };
    Transformation node;
    node.SetPosition(1.0f, 2.0f, 3.0f);
    node.SetRotation(XMQuaternionRotationAxis(XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f), XM_PIDIV2));
    std::vector<ParticleSystem*> systems;
    for (const EmitterCase& c : cases)
    {
        ParticleSystem* system = AddSystem(100, node);
        (system->*c.space)();
        system->SetDuration(2.0f);
        system->emissionVelocity = XMFLOAT3(0.0f, 3.0f, 0.0f);
        system->emitInVolume = false;
        systems.push_back(system);
    }
    manager.Start();
    Frame();
    for (int frame = 0; frame < 30; ++frame)
        Frame();

    const float step = float(kStep);
    for (size_t i = 0; i < systems.size(); ++i)
    {
        const EmitterCase& c = cases[i];
        const std::vector<ParticleRecord> records = Read(systems[i]->GetParticleBuffer());
        ASSERT_EQ(records.size(), 1024u) << c.name;
        EXPECT_EQ(ReadBufferBytes(*Application::GetD3DClass(), systems[i]->GetRenderBuffer()),
                  ReadBufferBytes(*Application::GetD3DClass(), systems[i]->GetParticleBuffer()))
            << c.name << ": drawing reads a copy of the simulation";
        uint32_t alive = 0;
        for (uint32_t slot = 0; slot < 200; ++slot)
        {
            const ParticleRecord& r = records[slot];
            ASSERT_EQ(r.lifetime, 2.0f) << c.name << " slot " << slot;
            ASSERT_NEAR(r.velocity.x, c.velocity.x, 1e-5f) << c.name << " slot " << slot;
            ASSERT_NEAR(r.velocity.y, c.velocity.y, 1e-5f) << c.name << " slot " << slot;
            ASSERT_NEAR(r.velocity.z, c.velocity.z, 1e-5f) << c.name << " slot " << slot;
            const float moving = std::max(r.age, 0.0f);
            const XMFLOAT3 expected(c.centre.x + c.velocity.x * moving, c.centre.y + c.velocity.y * moving,
                                    c.centre.z + c.velocity.z * moving);
            const float slack = 3.0f * step + 1e-4f;
            ASSERT_NEAR(r.position.x, expected.x, slack) << c.name << " slot " << slot << " age " << r.age;
            ASSERT_NEAR(r.position.y, expected.y, slack) << c.name << " slot " << slot << " age " << r.age;
            ASSERT_NEAR(r.position.z, expected.z, slack) << c.name << " slot " << slot << " age " << r.age;
            if (r.age < 0.0f)
            {
                ASSERT_NEAR(r.position.x, c.centre.x, 1e-5f) << c.name << ": a waiting particle stays put";
                ASSERT_NEAR(r.position.y, c.centre.y, 1e-5f) << c.name << ": a waiting particle stays put";
            }
            else
            {
                ++alive;
            }
        }
        // Waits are spread over the 2 s lifetime: about a quarter has appeared after 0.5 s.
        EXPECT_GT(alive, 10u) << c.name;
        EXPECT_LT(alive, 120u) << c.name;
        // Slots beyond the count are never emitted.
        for (uint32_t slot = 200; slot < 1024; ++slot)
            ASSERT_EQ(records[slot].lifetime, 0.0f) << c.name << " slot " << slot;
    }
    for (ParticleSystem* system : systems)
        system->Destroy();
    Frame();
}

// Two systems emitting in place left and right of the centre, drawn by the scheduler's particle
// pass: each shows its colour where it projects, strongest at the sprite's centre and faint towards
// the quad's edge (the default sprite is a soft disc), and nothing beyond the quad.
TEST_F(ParticleSystemObject, SystemsDrawTexturedQuadsWhereTheyProject)
{
    RenderPassManager& scheduler = *Application::GetRenderPassManager();
    Camera camera(XMFLOAT3(0.0f, 0.0f, -5.0f), 60.0f, 0.1f, 100.0f, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    camera.PreRender();
    scheduler.SetUpParticleRendering(&camera);
    Texture* accumulation = TextureManager::Instance()->Get(L"ParticleSystemsAccumRendertarget");
    ASSERT_TRUE(accumulation->IsValid());

    const XMFLOAT3 centres[2] = {XMFLOAT3(-1.5f, 0.0f, 0.0f), XMFLOAT3(1.5f, 0.0f, 0.0f)};
    const XMFLOAT4 colours[2] = {XMFLOAT4(1.0f, 0.25f, 0.0f, 0.5f), XMFLOAT4(0.0f, 0.5f, 1.0f, 0.5f)};
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 2; ++i)
    {
        Transformation node;
        node.SetPosition(centres[i]);
        ParticleSystem* system = AddSystem(20, node);
        system->emitInVolume = false;
        system->startSize = system->endSize = 0.3f;
        system->fadeOut = false;
        system->color = colours[i];
        systems.push_back(system);
    }
    manager.Start();
    for (int frame = 0; frame < 90; ++frame)
        Frame();

    scheduler.ClearAutoAssignedLists();
    for (ParticleSystem* system : systems)
        scheduler.AutoAssign(system);
    ASSERT_EQ(scheduler.GetRenderPass(L"ParticleSystemRender")->GetRenderables().size(), 2u);
    scheduler.ClearCameraTarget(&camera);
    scheduler.UpdateMatrixBuffer(&camera);
    scheduler.TransparentRender(&camera);

    const int width = int(camera.GetWidth());
    const std::vector<XMFLOAT4> accumulated = ReadHalf4(*Application::GetD3DClass(), *accumulation);
    auto at = [&](XMFLOAT3 point)
    {
        const XMINT2 pixel = PixelOf(camera, point);
        return accumulated[size_t(pixel.y * width + pixel.x)];
    };
    for (int i = 0; i < 2; ++i)
    {
        const XMFLOAT3 c = centres[i];
        const XMFLOAT4 middle = at(c);
        ASSERT_GT(middle.w, 0.0f) << "no particles drawn at system " << i;
        EXPECT_NEAR(middle.x / middle.w, colours[i].x, 0.02f) << i;
        EXPECT_NEAR(middle.y / middle.w, colours[i].y, 0.02f) << i;
        EXPECT_NEAR(middle.z / middle.w, colours[i].z, 0.02f) << i;
        // Towards the quad's edge the sprite's alpha has fallen to a few percent.
        const XMFLOAT4 rim = at(XMFLOAT3(c.x + 0.25f, c.y, c.z));
        EXPECT_GT(middle.w, 10.0f * rim.w) << i;
        EXPECT_EQ(at(XMFLOAT3(c.x, c.y + 0.5f, c.z)).w, 0.0f) << i;
    }
    EXPECT_EQ(at(XMFLOAT3(0.0f, 0.0f, 0.0f)).w, 0.0f);
    scheduler.ClearAutoAssignedLists();
    for (ParticleSystem* system : systems)
        system->Destroy();
    Frame();
}

ULONG DeviceReferences()
{
    ID3D11Device* device = Application::GetD3DClass()->GetDevice();
    device->AddRef();
    return device->Release();
}

// Spawning and removing systems for a whole round gives back every buffer, view and material: the
// device's references (each device object holds one) and the managers' counts return to where they
// started.
TEST_F(ParticleSystemObject, ThousandSystemsGiveBackTheirDeviceObjectsAndMaterials)
{
    manager.Start();
    // The first system loads the shared sprite, noise volume and samplers, which stay.
    ParticleSystem* first = AddSystem(1000);
    Frame();
    Frame();
    first->Destroy();
    Frame();
    const ULONG references = DeviceReferences();
    const size_t materials = MaterialManager::Instance()->GetCount();
    const size_t geometries = Geometry::LiveGeometries().size();
    const size_t renderables = Renderable::GetRegistry().size();

    ParticleSystem* probe = AddSystem(1000);
    EXPECT_GT(DeviceReferences(), references) << "a live system holds device objects";
    EXPECT_EQ(MaterialManager::Instance()->GetCount(), materials + 1);
    Frame();
    probe->Destroy();
    Frame();

    constexpr int kRounds = 100;
    constexpr int kPerRound = 10;
    for (int round = 0; round < kRounds; ++round)
    {
        std::vector<ParticleSystem*> spawned;
        for (int i = 0; i < kPerRound; ++i)
            spawned.push_back(AddSystem(1000));
        Frame();
        Frame();   // updated once: reset, update and copy on the GPU
        for (ParticleSystem* system : spawned)
        {
            ASSERT_EQ(system->GetUpdateDispatchCount(), 1u);
            system->Finish();
            system->RemoveWhenFinished();
        }
        Frame();   // each destroys itself in its update and is deleted at the frame's end
        for (ParticleSystem* system : spawned)
            ASSERT_FALSE(Listed(system));
    }
    EXPECT_EQ(DeviceReferences(), references);
    EXPECT_EQ(MaterialManager::Instance()->GetCount(), materials);
    EXPECT_EQ(Geometry::LiveGeometries().size(), geometries);
    EXPECT_EQ(Renderable::GetRegistry().size(), renderables);
}
}   // namespace

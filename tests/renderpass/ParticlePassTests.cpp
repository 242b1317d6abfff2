// The scheduler's particle compute passes on the GPU: the reset and update shaders over a particle
// buffer, read back record by record. Drawing is tested with the application in tests/world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Configuration.h"
#include "graphics/BufferContainer.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/ComputeDispatch.h"
#include "graphics/D3DClass.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "scene/Renderable.h"
#include "tests/renderpass/RenderPassTestSupport.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"
#include "world/ParticleSystemConstants.h"

using namespace DirectX;

namespace
{
// Reset dispatches kCapacity / kParticleThreadGroupSize groups, so the capacity must be a multiple
// of the group size for every slot to be covered, which the reset test checks record by record.
constexpr uint32_t kCapacity = 1024;
constexpr float kTolerance = 1e-5f;

// Releases the COM object if there is one and clears the pointer, so a second call does nothing.
template <class T> void SafeRelease(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// The simulation buffer of one particle system with its unordered-access view, made the way a
// system makes it.
class ParticleBuffers
{
public:
    // Creates a default-usage structured buffer with one element per record, the record size as
    // its stride and the records as its initial data, then a view over every element; structured
    // views take DXGI_FORMAT_UNKNOWN because the stride gives the layout.
    ParticleBuffers(D3DClass& device, const std::vector<ParticleRecord>& records) : m_device(device)
    {
        D3D11_BUFFER_DESC desc{};
        desc.ByteWidth = UINT(records.size() * sizeof(ParticleRecord));
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_UNORDERED_ACCESS;
        desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
        desc.StructureByteStride = sizeof(ParticleRecord);
        D3D11_SUBRESOURCE_DATA data{records.data(), 0, 0};
        ID3D11Device1* d3d = device.GetDevice();
        EXPECT_EQ(d3d->CreateBuffer(&desc, &data, &m_particles), S_OK);

        D3D11_UNORDERED_ACCESS_VIEW_DESC uav{};
        uav.Format = DXGI_FORMAT_UNKNOWN;
        uav.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        uav.Buffer.NumElements = UINT(records.size());
        // The view is made only if the buffer exists, so IsValid reports failure of either step.
        if (m_particles)
        {
            EXPECT_EQ(d3d->CreateUnorderedAccessView(m_particles, &uav, &m_unorderedAccess), S_OK);
        }

        // The Texture record holds only a pointer to this object's view field, which lets a
        // ComputeDispatch bind the buffer as if it were a texture; the record is usable only while
        // this object lives.
        m_simulationRecord.name = L"ParticleTestSimulation";
        m_simulationRecord.unorderedAccessView = &m_unorderedAccess;
        m_simulationRecord.hasUnorderedAccessView = true;
    }

    // Shader resources are unbound first, then the view is released before the buffer it refers
    // to.
    ~ParticleBuffers()
    {
        m_device.UnbindAllShaderResources();
        SafeRelease(m_unorderedAccess);
        SafeRelease(m_particles);
    }

    bool IsValid() const { return m_unorderedAccess != nullptr; }
    Texture* Simulation() { return &m_simulationRecord; }

    // Copies the buffer back to the CPU and reinterprets the bytes as records, one per element.
    std::vector<ParticleRecord> Read() { return BytesAs<ParticleRecord>(ReadBufferBytes(m_device, m_particles)); }

private:
    D3DClass& m_device;
    ID3D11Buffer* m_particles = nullptr;
    ID3D11UnorderedAccessView* m_unorderedAccess = nullptr;
    Texture m_simulationRecord;
};

// Each of the four random words is derived from the seed and its index; the multiplier is odd, so
// different seeds give different words modulo 2^32, which lets the tests tell whether a pass kept
// or advanced them.
ParticleRecord Record(XMFLOAT3 position, float age, XMFLOAT3 velocity, float lifetime, uint32_t seed)
{
    ParticleRecord record{};
    record.position = position;
    record.age = age;
    record.velocity = velocity;
    record.lifetime = lifetime;
    for (uint32_t i = 0; i < 4; ++i)
        record.random[i] = seed * 2654435761u + i * 40503u + 1u;
    return record;
}

// An emitter at the origin with unit axes, a unit box and everything else off.
ParticleSystemUpdateConstants QuietEmitter(uint32_t particleCount, float frameTime)
{
    // Zero initialisation leaves gravity, force, drag, emission speed and both flags off; a corner
    // at -0.5 with size 1 centres the box on the origin.
    ParticleSystemUpdateConstants constants{};
    constants.EmitterCorner = XMFLOAT3(-0.5f, -0.5f, -0.5f);
    constants.EmitterSize = XMFLOAT3(1.0f, 1.0f, 1.0f);
    constants.EmitterX = XMFLOAT3(1.0f, 0.0f, 0.0f);
    constants.EmitterY = XMFLOAT3(0.0f, 1.0f, 0.0f);
    constants.EmitterZ = XMFLOAT3(0.0f, 0.0f, 1.0f);
    constants.Duration = 1.0f;
    constants.FrameTime = frameTime;
    constants.ParticleCount = particleCount;
    return constants;
}

// Maps the named constant buffer with discard and copies the bytes over; the caller must keep the
// byte count within the buffer's size.
void WriteConstants(D3DClass& device, const wchar_t* name, const void* data, size_t bytes)
{
    ID3D11Buffer** buffer = device.FindConstantBuffer(name);
    void* mapped = device.MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD);
    ASSERT_NE(mapped, nullptr) << WStringToString(name);
    std::memcpy(mapped, data, bytes);
    device.UnmapConstantBuffer(buffer);
}

// Runs the named compute pass once over the buffer, as a particle system does (unordered-access
// views taken off afterwards).
void RunParticlePass(RenderPassManager& manager, D3DClass& device, const wchar_t* passName, ParticleBuffers& buffers,
                     uint32_t groups)
{
    RenderPass* pass = manager.GetRenderPass(passName);
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->AreShadersCreated()) << WStringToString(passName);
    ComputeDispatch dispatch;
    // Binds the constant buffers held in the named container; the simulation buffer is the only
    // unordered-access resource of the dispatch.
    dispatch.SetConstantBuffers(*BufferContainerManager::Instance()->Get(L"ParticleSystemUpdateCBContainer"));
    dispatch.AddUnorderedAccessTexture(buffers.Simulation());
    // Thread groups run along x only.
    dispatch.SetThreadGroups(groups, 1, 1);
    pass->RunDispatches(device, {&dispatch}, RenderFlag::UnbindRenderTargetAfter);
}

void ExpectNear3(const XMFLOAT3& actual, const XMFLOAT3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

TEST(ParticlePasses, ResetFreesEverySlotOfTheCapacityAndKeepsTheRandomWords)
{
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    D3DClass& device = *RenderPassTestDevice();
    std::vector<ParticleRecord> records;
    for (uint32_t i = 0; i < kCapacity; ++i)
        records.push_back(Record(XMFLOAT3(float(i), 2.0f, -3.0f), 0.25f, XMFLOAT3(1.0f, 1.0f, 1.0f), 4.0f, i));
    for (ParticleRecord& record : records)
        record.progress = 0.5f;
    ParticleBuffers buffers(device, records);
    ASSERT_TRUE(buffers.IsValid());
    // The particle count does not limit a reset.
    ParticleSystemUpdateConstants constants = QuietEmitter(3, 0.1f);
    WriteConstants(device, L"ParticleSystemUpdateCB", &constants, sizeof(constants));

    // This covers all 1024 slots, far more than the particle count of 3.
    RunParticlePass(*manager, device, L"ParticleSystemReset", buffers, kCapacity / kParticleThreadGroupSize);

    std::vector<ParticleRecord> after = buffers.Read();
    ASSERT_EQ(after.size(), size_t(kCapacity));
    for (uint32_t i = 0; i < kCapacity; ++i)
    {
        const ParticleRecord& r = after[i];
        ASSERT_EQ(r.position.x, 0.0f) << i;
        ASSERT_EQ(r.position.y, 0.0f) << i;
        ASSERT_EQ(r.position.z, 0.0f) << i;
        ASSERT_EQ(r.age, 0.0f) << i;
        ASSERT_EQ(r.velocity.x + r.velocity.y + r.velocity.z, 0.0f) << i;
        ASSERT_EQ(r.lifetime, 0.0f) << i;
        ASSERT_EQ(r.progress, 0.0f) << i;
        // The random words survive the reset, so each slot's sequence continues instead of
        // restarting.
        ASSERT_EQ(std::memcmp(r.random, records[i].random, sizeof(r.random)), 0) << i;
    }
    // The pass leaves no unordered-access view bound at compute slot 0 afterwards.
    EXPECT_TRUE(device.GetBoundState().computeUnorderedAccessViews.empty() ||
                device.GetBoundState().computeUnorderedAccessViews.front() == nullptr);
}

TEST(ParticlePasses, UpdateMovesLiveParticlesUnderGravityForceAndDrag)
{
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    D3DClass& device = *RenderPassTestDevice();
    constexpr float dt = 0.25f;
    // Slots 4 onward stay zeroed.
    std::vector<ParticleRecord> records(kCapacity);
    records[0] = Record(XMFLOAT3(1.0f, 2.0f, 3.0f), 0.5f, XMFLOAT3(2.0f, 0.0f, -1.0f), 2.0f, 1);
    records[1] = Record(XMFLOAT3(0.0f, 10.0f, 0.0f), 0.0f, XMFLOAT3(0.0f, 4.0f, 0.0f), 1.0f, 2);
    // Waiting for its first appearance: only its age runs.
    records[2] = Record(XMFLOAT3(5.0f, 5.0f, 5.0f), -0.75f, XMFLOAT3(1.0f, 0.0f, 0.0f), 1.0f, 3);
    // Beyond the particle count: untouched, although alive.
    records[3] = Record(XMFLOAT3(7.0f, 7.0f, 7.0f), 0.1f, XMFLOAT3(1.0f, 1.0f, 1.0f), 1.0f, 4);
    ParticleBuffers buffers(device, records);
    ASSERT_TRUE(buffers.IsValid());

    ParticleSystemUpdateConstants constants = QuietEmitter(3, dt);
    constants.Gravity = 8.0f;
    constants.Force = XMFLOAT3(0.0f, 0.0f, 2.0f);
    constants.ForceStrength = 2.0f;
    constants.Drag = 0.4f;
    WriteConstants(device, L"ParticleSystemUpdateCB", &constants, sizeof(constants));
    // Integer division plus one gives at least one group whatever the group size; threads past the
    // count of 3 must leave their records alone.
    RunParticlePass(*manager, device, L"ParticleSystemUpdate", buffers, 3 / kParticleThreadGroupSize + 1);
    std::vector<ParticleRecord> after = buffers.Read();
    ASSERT_EQ(after.size(), size_t(kCapacity));

    // Velocity first (acceleration, then the drag share), then the position with the new velocity.
    const float keep = 1.0f - 0.4f * dt;
    // keep = 1 - 0.4 * 0.25 = 0.9, so v0 = (2 * 0.9, -2 * 0.9, -0.5 * 0.9) = (1.8, -1.8, -0.45);
    // moving by the new velocity then gives the position (1.45, 1.55, 2.8875).
    const XMFLOAT3 v0((2.0f + 0.0f) * keep, (0.0f - 8.0f * dt) * keep, (-1.0f + 2.0f * dt) * keep);
    ExpectNear3(after[0].velocity, v0, "velocity 0");
    ExpectNear3(after[0].position, XMFLOAT3(1.0f + v0.x * dt, 2.0f + v0.y * dt, 3.0f + v0.z * dt), "position 0");
    EXPECT_NEAR(after[0].age, 0.75f, kTolerance);
    // Progress is age over lifetime: 0.75 / 2 = 0.375.
    EXPECT_NEAR(after[0].progress, 0.375f, kTolerance);
    EXPECT_EQ(after[0].lifetime, 2.0f);

    // (4 - 2) * 0.9 = 1.8 upwards and 0.5 * 0.9 = 0.45 along z; the progress is 0.25 / 1.
    const XMFLOAT3 v1(0.0f, (4.0f - 8.0f * dt) * keep, (2.0f * dt) * keep);
    ExpectNear3(after[1].velocity, v1, "velocity 1");
    ExpectNear3(after[1].position, XMFLOAT3(0.0f, 10.0f + v1.y * dt, v1.z * dt), "position 1");
    EXPECT_NEAR(after[1].progress, 0.25f, kTolerance);

    // The age -0.75 + 0.25 = -0.5 is still negative, so the position and velocity must not change.
    EXPECT_NEAR(after[2].age, -0.5f, kTolerance);
    ExpectNear3(after[2].position, records[2].position, "waiting position");
    ExpectNear3(after[2].velocity, records[2].velocity, "waiting velocity");

    // Slot 3 is at the particle count, outside the live range, and must stay byte for byte as
    // written.
    EXPECT_EQ(std::memcmp(&after[3], &records[3], sizeof(ParticleRecord)), 0);
    // The update keeps the random words of every slot within the count.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(after[i].random, records[i].random, sizeof(after[i].random)), 0) << i;
}

// The name becomes the suffix of each instantiated test's name.
struct EmissionCase
{
    const char* name;
    bool emitInVolume;
    bool stopEmission;
};

class ParticleEmission : public ::testing::TestWithParam<EmissionCase>
{
};

// Free slots are emitted from the emitter box with the emission velocity and a lifetime of the
// duration, each after a random wait; while the system stops emitting they stay free and waiting
// slots are freed.
TEST_P(ParticleEmission, FreeSlotsFollowTheEmitter)
{
    const EmissionCase& c = GetParam();
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    D3DClass& device = *RenderPassTestDevice();
    constexpr uint32_t kCount = 200;
    std::vector<ParticleRecord> records(kCapacity);
    // An age of 0 that is not below a lifetime of 0 marks each slot free, the same condition the
    // stopped case checks.
    for (uint32_t i = 0; i < kCapacity; ++i)
        records[i] = Record(XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f, XMFLOAT3(0.0f, 0.0f, 0.0f), 0.0f, i + 11);
    // Slot 199, the last within the count, is made a waiting particle with a negative age and a
    // lifetime of 1.
    records[kCount - 1].age = -0.5f;
    records[kCount - 1].lifetime = 1.0f;
    ParticleBuffers buffers(device, records);
    ASSERT_TRUE(buffers.IsValid());

    // A box of 2 x 4 x 6 turned a quarter about y (x axis along -z, z axis along +x), around (10, 0, 0).
    ParticleSystemUpdateConstants constants = QuietEmitter(kCount, 0.1f);
    constants.EmitterX = XMFLOAT3(0.0f, 0.0f, -1.0f);
    constants.EmitterZ = XMFLOAT3(1.0f, 0.0f, 0.0f);
    constants.EmitterSize = XMFLOAT3(2.0f, 4.0f, 6.0f);
    constants.EmitterPosition = XMFLOAT3(10.0f, 0.0f, 0.0f);
    // From this corner, the box's x axis (2 long along -z) takes z from 1 to -1, its y axis spans
    // -2 to 2, and its z axis (6 long along +x) takes x from 7 to 13; these are the bounds checked
    // below.
    constants.EmitterCorner = XMFLOAT3(10.0f - 3.0f, -2.0f, 1.0f);
    constants.EmissionVelocity = XMFLOAT3(0.0f, 3.0f, 0.0f);
    constants.EmissionSpeed = 3.0f;
    constants.Duration = 2.0f;
    constants.EmitInVolume = c.emitInVolume ? 1u : 0u;
    constants.StopEmission = c.stopEmission ? 1u : 0u;
    WriteConstants(device, L"ParticleSystemUpdateCB", &constants, sizeof(constants));
    RunParticlePass(*manager, device, L"ParticleSystemUpdate", buffers, kCount / kParticleThreadGroupSize + 1);
    std::vector<ParticleRecord> after = buffers.Read();
    ASSERT_EQ(after.size(), size_t(kCapacity));

    float waitSum = 0.0f;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        const ParticleRecord& r = after[i];
        if (c.stopEmission)
        {
            // When stopped, every slot, the waiting one included, must end with an age of at least
            // its lifetime.
            ASSERT_GE(r.age, r.lifetime) << i << ": a stopped system leaves every slot free";
            continue;
        }
        if (i == kCount - 1)
        {
            // The waiting slot is not emitted again: it only ages.
            EXPECT_NEAR(r.age, -0.4f, kTolerance);
            EXPECT_EQ(r.lifetime, 1.0f);
            waitSum += 1.0f;
            continue;
        }
        // An emitted slot takes the duration 2 as its lifetime and a negative age in (-2, 0] as
        // its wait, whose size is added to waitSum.
        ASSERT_EQ(r.lifetime, 2.0f) << i;
        ASSERT_LE(r.age, 0.0f) << i;
        ASSERT_GT(r.age, -2.0f) << i;
        waitSum -= r.age;
        ExpectNear3(r.velocity, XMFLOAT3(0.0f, 3.0f, 0.0f), "emission velocity");
        if (c.emitInVolume)
        {
            ASSERT_GE(r.position.x, 7.0f - kTolerance) << i;
            ASSERT_LE(r.position.x, 13.0f + kTolerance) << i;
            ASSERT_GE(r.position.y, -2.0f - kTolerance) << i;
            ASSERT_LE(r.position.y, 2.0f + kTolerance) << i;
            ASSERT_GE(r.position.z, -1.0f - kTolerance) << i;
            ASSERT_LE(r.position.z, 1.0f + kTolerance) << i;
        }
        else
        {
            // Without volume emission, every particle starts at the emitter position (10, 0, 0).
            ExpectNear3(r.position, constants.EmitterPosition, "box centre");
        }
        ASSERT_NE(r.random[0], records[i].random[0]) << i << ": the emission advances the random word";
    }
    if (!c.stopEmission)
    {
        // The waits spread over the lifetime rather than all starting at once.
        const float meanWait = waitSum / float(kCount);
        // A mean wait near half the duration of 2 shows that the waits are spread out rather than
        // bunched at one end.
        EXPECT_GT(meanWait, 0.5f);
        EXPECT_LT(meanWait, 1.5f);
    }
    // Slots beyond the count are never emitted.
    EXPECT_EQ(std::memcmp(&after[kCount], &records[kCount], sizeof(ParticleRecord)), 0);
}

// Three cases: emitting at the box centre, emitting across the box, and a stopped system.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleEmission,
                         ::testing::Values(EmissionCase{"AtTheBoxCentre", false, false},
                                           EmissionCase{"InTheBox", true, false}, EmissionCase{"Stopped", false, true}),
                         [](const ::testing::TestParamInfo<EmissionCase>& info) { return info.param.name; });

}   // namespace

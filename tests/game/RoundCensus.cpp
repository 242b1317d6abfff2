/*
 * Takes a snapshot of what a round may leave behind and compares two of them, one taken before a
 * round and one after it. TakeRoundCensus walks the manager's listed objects and its pending ones,
 * so an object added but not yet listed still counts. It then reads the global counters of the
 * enemies, resource managers, collision system, device and process memory. ExpectSameCounts
 * requires every count to match exactly, while ExpectSameMemory compares only the program's own
 * new-allocation figures, within the header's tolerances.
 */
#include "RoundCensus.h"

#include "HeapCounter.h"

#include "core/Application.h"
#include "core/ProcessMemory.h"
#include "game/BodyPart.h"
#include "game/EnemyBase.h"
#include "graphics/D3DClass.h"
#include "graphics/DeviceReferences.h"
#include "graphics/Geometry.h"
#include "graphics/MaterialManager.h"
#include "graphics/TextureManager.h"
#include "physics/CollisionSystem.h"
#include "scene/GameObjectManager.h"
#include "scene/PhongShading.h"
#include "world/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cstdio>

RoundCensus TakeRoundCensus(GameObjectManager* manager)
{
    RoundCensus census;
    // Every object visited adds to objects; particleSystems and enemies are sub-counts of it, and
    // body parts count as enemies.
    auto visit = [&](GameObject* object)
    {
        ++census.objects;
        if (dynamic_cast<ParticleSystem*>(object))
            ++census.particleSystems;
        if (dynamic_cast<EnemyBase*>(object) || dynamic_cast<BodyPart*>(object))
            ++census.enemies;
    };
    for (GameObject* object : manager->GetObjects())
        visit(object);
    for (GameObject* object : manager->GetPendingObjects())
        visit(object);
    census.liveCount = EnemyBase::GetLiveCount();
    census.materials = MaterialManager::Instance()->GetCount();
    census.litMaterials = PhongShading::GetRegistry().size();
    census.textures = TextureManager::Instance()->GetCount();
    census.geometries = Geometry::LiveGeometries().size();
    // Pending colliders are added in, so a collider waiting in the pending list is not missed.
    census.colliders = CollisionSystem::GetActiveColliders().size() + CollisionSystem::GetPendingColliders().size();
    // Guarded so that no device is read from a missing D3DClass; a null device is passed instead.
    census.deviceReferences =
        CountDeviceReferences(Application::GetD3DClass() ? Application::GetD3DClass()->GetDevice() : nullptr);
    census.residentBytes = ProcessPrivateBytes();
    census.newBytes = LiveNewBytes();
    census.newBlocks = LiveNewBlocks();
    census.heapBytes = BusyHeapBytes();
    return census;
}

void ExpectSameCounts(const RoundCensus& before, const RoundCensus& after)
{
    EXPECT_EQ(after.liveCount, before.liveCount);
    EXPECT_EQ(after.objects, before.objects);
    EXPECT_EQ(after.particleSystems, before.particleSystems);
    EXPECT_EQ(after.enemies, before.enemies);
    EXPECT_EQ(after.materials, before.materials);
    EXPECT_EQ(after.litMaterials, before.litMaterials);
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.geometries, before.geometries);
    EXPECT_EQ(after.colliders, before.colliders);
    EXPECT_EQ(after.deviceReferences, before.deviceReferences);
}

void ExpectSameMemory(const RoundCensus& before, const RoundCensus& after)
{
    // This only checks that the resident figure was read at all; that figure is printed below, not
    // compared.
    EXPECT_GT(before.residentBytes, SIZE_T(0));
    // The values are converted to double so EXPECT_NEAR works on the signed difference. For
    // example, 120000 bytes before and 123000 after passes with tolerance 4096, while 125000 after
    // would fail.
    EXPECT_NEAR(double(after.newBytes), double(before.newBytes), double(kRoundNewBytesTolerance));
    EXPECT_NEAR(double(after.newBlocks), double(before.newBlocks), double(kRoundNewBlocksTolerance));
    // These figures go to the log for reading; none of them decides the test.
    std::printf("live allocations %lld bytes in %lld blocks before, %lld in %lld after; heaps %zu bytes before, %zu "
                "after; working set %.2f MB before, %.2f MB after\n",
                before.newBytes, before.newBlocks, after.newBytes, after.newBlocks, before.heapBytes, after.heapBytes,
                double(before.residentBytes) / (1024.0 * 1024.0), double(after.residentBytes) / (1024.0 * 1024.0));
}

#pragma once
// What a round could leave behind, counted at one moment: the scene's objects, the resource
// managers, the device and the process's memory.
#include <windows.h>

#include <cstddef>

class GameObjectManager;

struct RoundCensus
{
    size_t objects = 0;           // game objects, listed and pending
    size_t particleSystems = 0;   // of them, particle systems
    size_t enemies = 0;           // of them, enemies and body parts
    int liveCount = 0;            // the spawners' live-enemy count
    size_t materials = 0;         // entries of the MaterialManager
    size_t litMaterials = 0;      // the registry of lit materials
    size_t textures = 0;          // entries of the TextureManager
    size_t geometries = 0;        // live geometries
    size_t colliders = 0;         // registered and pending colliders
    ULONG deviceReferences = 0;   // every live buffer, view, texture and state holds one on the device
    SIZE_T residentBytes = 0;     // private bytes, or the working set where those are not reported
    long long newBytes = 0;       // live bytes of the global operator new
    long long newBlocks = 0;      // live blocks of the global operator new
    size_t heapBytes = 0;         // busy bytes of every heap of the process
};

// What the program's own live allocations may differ by after a round; one enemy holds about
// 60 KB in 390 blocks.
constexpr long long kRoundNewBytesTolerance = 4096;
constexpr long long kRoundNewBlocksTolerance = 16;

RoundCensus TakeRoundCensus(GameObjectManager* manager);
// Every count but the memory figures equal (each differing one reported as a test failure).
void ExpectSameCounts(const RoundCensus& before, const RoundCensus& after);
// The program's live allocations equal within the tolerances. The heaps' busy bytes and the
// working set are printed, not compared: besides the program's allocations they hold what Wine's
// libraries and the software rasterizer keep (the heaps move by some hundreds of KB either way
// between rounds, the working set by a few MB while it settles), though the program allocates
// only through the global operator new and every device object is accounted for.
void ExpectSameMemory(const RoundCensus& before, const RoundCensus& after);

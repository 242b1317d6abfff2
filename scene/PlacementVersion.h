#pragma once
// A process-wide count of placement changes. Every write that can change a scene node's world values
// (a local writer, a direct world-matrix write, joining or leaving a parent) advances it, so a
// subtree moved through its root advances it too. Whoever keeps figures derived from world
// placements can tell by an unchanged count that none of them has moved since they were taken. The
// scene lives on the main thread, and so does the count.
#include <cstdint>

class PlacementVersion
{
public:
    static uint64_t Current() { return count; }
    // Called by the writers, and by anything else whose change moves a shape in the world.
    static void Advance() { ++count; }

private:
    static inline uint64_t count = 0;
};

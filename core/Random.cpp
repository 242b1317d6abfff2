#include "core/Random.h"

#include <ctime>
#include <mutex>
#include <unordered_map>

namespace Random
{
namespace
{
// One lock guards the table and every stream: draws are a few instructions, so contention between
// the star field's threads stays negligible, and no two draws ever see the same state.
struct StreamTable
{
    std::mutex mutex;
    std::unordered_map<std::string, uint32_t> states;
};

StreamTable& GetTable()
{
    static StreamTable table;
    return table;
}

constexpr int kDiscardedAfterSeed = 6;
constexpr uint32_t kSeedOffset = 89746793u;
}   // namespace

uint32_t Step(uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

void SeedWith(const std::string& name, uint32_t seed)
{
    for (int i = 0; i < kDiscardedAfterSeed; ++i)
        seed = Step(seed);
    StreamTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.states[name] = seed;
}

void Seed(const std::string& name)
{
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    SeedWith(name, static_cast<uint32_t>(static_cast<uint64_t>(now + kSeedOffset)));
}

uint32_t NextUInt(const std::string& name)
{
    StreamTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.states.find(name);
    if (found == table.states.end())
        return 0;
    found->second = Step(found->second);
    return found->second;
}

float NextFloat(const std::string& name)
{
    return static_cast<float>(NextUInt(name)) * 2.3283064e-10f;
}

float NextSignedFloat(const std::string& name)
{
    return 2.0f * NextFloat(name) - 1.0f;
}
}   // namespace Random

#include "core/Singleton.h"

#include <algorithm>
#include <vector>

namespace SingletonExit
{
namespace
{
struct Entry
{
    int order;
    void (*destroy)();
};

// Deletes the registered singletons when the process's statics are torn down, in their fixed
// order; entries of equal order go in the reverse order of their creation.
class Registry
{
public:
    void Add(int order, void (*destroy)())
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back({order, destroy});
    }

    ~Registry()
    {
        std::vector<Entry> entries;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            entries.swap(m_entries);
        }
        std::reverse(entries.begin(), entries.end());
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.order < b.order; });
        for (const Entry& entry : entries)
            entry.destroy();
    }

private:
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}
}   // namespace

void Register(int order, void (*destroy)()) { GetRegistry().Add(order, destroy); }
}   // namespace SingletonExit

#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

// One cache of D3DClass: GPU objects under the key of their description. The
// key alone does not identify an object (different descriptions may share a
// key), so each entry keeps its description and a hit must compare it. An
// entry's object pointer is the slot handed out; entries are never erased
// before the cache is destroyed, and multimap nodes never move, so slots stay
// valid. A failed creation leaves null in its entry.
template <class Desc, class Interface, class Key = uint64_t> class DescriptionCache
{
public:
    DescriptionCache() = default;
    DescriptionCache(const DescriptionCache&) = delete;
    DescriptionCache& operator=(const DescriptionCache&) = delete;
    ~DescriptionCache() { ReleaseAll(); }

    // Slot of the entry under the key whose description satisfies match, or null.
    template <class Match> Interface** Find(Key key, Match&& match)
    {
        auto range = m_entries.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            if (match(it->second.desc))
                return &it->second.object;
        return nullptr;
    }

    // New entry holding null; the caller creates the object into the returned slot.
    Interface** Insert(Key key, Desc desc)
    {
        auto it = m_entries.emplace(key, Entry{std::move(desc), nullptr});
        Interface** slot = &it->second.object;
        m_slots.push_back(slot);
        return slot;
    }

    const std::vector<Interface**>& Slots() const { return m_slots; }
    size_t Size() const { return m_slots.size(); }

    // Releases every object; entries and slots stay, holding null.
    void ReleaseAll()
    {
        for (Interface** slot : m_slots)
        {
            if (*slot)
                (*slot)->Release();
            *slot = nullptr;
        }
    }

private:
    struct Entry
    {
        Desc desc;
        Interface* object;
    };

    std::unordered_multimap<Key, Entry> m_entries;
    std::vector<Interface**> m_slots;
};

#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

// Resources of type T shared by name. Entries live inside the map's nodes, which never move, so
// the pointers handed out stay valid until the entry is erased or the manager is destroyed. Names
// are compared exactly. Once stored, a name's entry is never replaced.
template <class T> class IResourceManager
{
public:
    virtual ~IResourceManager() = default;

    // The stored resource of the name, created by CreateResource when there is none; never null.
    T* Get(const std::wstring& name)
    {
        auto found = m_resources.find(name);
        if (found != m_resources.end())
            return &found->second;
        return CreateResource(name);
    }

    // Stores a copy under the name unless the name is taken; returns the stored entry (the
    // existing one when the name was taken).
    T* Add(const std::wstring& name, const T& resource) { return &m_resources.emplace(name, resource).first->second; }

    // Erases the name's entry (pointers to it become invalid); false when the name is not stored.
    bool Remove(const std::wstring& name) { return m_resources.erase(name) != 0; }
    size_t GetCount() const { return m_resources.size(); }

protected:
    // Stores a new resource under a name that is not stored yet and returns the stored entry.
    virtual T* CreateResource(const std::wstring& name) = 0;

    std::unordered_map<std::wstring, T> m_resources;
};

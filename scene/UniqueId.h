#pragma once
// Gives every object of a kind T a 64-bit id from a process-wide counter of that kind: the first
// object gets 1, ids are never reused. Safe to construct from several threads.

#include <atomic>
#include <cstdint>

template <class T> class UniqueId
{
public:
    UniqueId() : id(++counter) {}
    // A copy is another object and takes an id of its own.
    UniqueId(const UniqueId&) : id(++counter) {}
    UniqueId& operator=(const UniqueId&) { return *this; }

    uint64_t GetId() const { return id; }
    // The id the last object of this kind took (0 before the first).
    static uint64_t GetLastId() { return counter.load(); }

private:
    inline static std::atomic<uint64_t> counter{0};
    uint64_t id;
};

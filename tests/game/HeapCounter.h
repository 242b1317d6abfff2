#pragma once
// What the process holds on its heaps, counted by the test program itself rather than read from
// the working set (which also counts pages the allocators keep after a free).
#include <cstddef>

// Bytes allocated through the global operator new of this program and not yet deleted. The test
// program replaces every form of the global operator new and delete to count them.
long long LiveNewBytes();
// Allocations through the global operator new not yet deleted.
long long LiveNewBlocks();
// The busy bytes of every heap of the process (HeapWalk over GetProcessHeaps), which includes the
// C runtime's malloc and what the system libraries allocate; 0 when a heap cannot be walked.
size_t BusyHeapBytes();

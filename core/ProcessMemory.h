#pragma once
#include <cstddef>

// The process's private bytes: the memory a leak makes grow. Wine leaves that counter at 0 and
// fills the working set (the resident memory), which stands in for it there. 0 when the system
// cannot tell.
size_t ProcessPrivateBytes();

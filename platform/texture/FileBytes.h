#pragma once

#include <cstdint>
#include <vector>

namespace DirectX
{
// Largest image file the loaders read whole.
constexpr uint64_t kMaxImageFileBytes = 1ull << 30;

// Reads the whole file; false when it cannot be opened or read, or is larger than the limit.
bool ReadFileBytes(const wchar_t* path, std::vector<uint8_t>& bytes);
}   // namespace DirectX

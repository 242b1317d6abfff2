/*
 * Reads a whole file into memory through the Win32 file API, refusing files above
 * kMaxImageFileBytes before allocating anything.
 */
#include "platform/texture/FileBytes.h"

#include <windows.h>

namespace DirectX
{
bool ReadFileBytes(const wchar_t* path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (!path)
        return false;
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // The limit is checked before resize, so an oversized file never triggers an allocation, and
    // it keeps the size within the DWORD that ReadFile takes.
    bool ok =
        GetFileSizeEx(file, &size) && size.QuadPart >= 0 && static_cast<uint64_t>(size.QuadPart) <= kMaxImageFileBytes;
    if (ok)
    {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // An empty file succeeds without calling ReadFile; on any failure the vector is cleared
        // below, so callers never see partial data.
        ok = bytes.empty() ||
             (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
    }
    CloseHandle(file);
    if (!ok)
        bytes.clear();
    return ok;
}
}   // namespace DirectX

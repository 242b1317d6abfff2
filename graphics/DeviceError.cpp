/*
 * Turns failed HRESULTs into log lines that carry the system's text for the code.
 */
#include "graphics/DeviceError.h"

#include <cstdio>

#include "core/Configuration.h"
#include "core/Debug.h"

bool DeviceError::Check(HRESULT result, const char* place, LogLevel level)
{
    // Every success code, nonzero ones such as S_FALSE included, returns true without logging.
    if (SUCCEEDED(result))
        return true;
    Debug::LogError(std::string("D3DClass failed in Zeile ") + place + " with: " + Text(result), level);
    return false;
}

std::string DeviceError::Text(HRESULT result)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    // System message text ends in a line break, which is trimmed so that the code follows on the
    // same line.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();

    char code[16];
    std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(result));
    // For a code the system has no text for, only the hexadecimal value is returned.
    return text.empty() ? std::string(code) : WStringToString(text) + " (" + code + ")";
}

#pragma once

#include "core/Debug.h"

#include <string>

#include <windows.h>

// Reports failed device calls: "D3DClass failed in Zeile <place> with: " and
// the system's text for the call's own HRESULT (its hexadecimal value when the
// system has no text for it).
class DeviceError
{
public:
    // True when the call succeeded; otherwise logs the line at the level and returns false.
    static bool Check(HRESULT result, const char* place, LogLevel level);
    // The system's text for the HRESULT, followed by its value, e.g. "... (0x887A0001)".
    static std::string Text(HRESULT result);
};

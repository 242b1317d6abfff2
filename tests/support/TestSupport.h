#pragma once
// Shared helpers of the test executables.

#include <windows.h>

#include <string>

// Full path of a fixture under tests/data, e.g. TestDataPath("config/includes.cfg").
std::string TestDataPath(const std::string& relative);
// The compiled shaders of this build's game folder.
std::wstring GameShaderFolder();
// A fresh, empty folder under the test working directory (removed and recreated when it exists).
std::string MakeScratchFolder(const std::string& name);
// How often the part stands in the text (overlapping places count).
size_t CountOccurrences(const std::string& text, const std::string& part);
// A plain overlapped Win32 window of the given client size, not shown; destroyed by the caller.
HWND CreateTestWindow(int width, int height);

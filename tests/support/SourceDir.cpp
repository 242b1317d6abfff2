/*
 * Derives the checkout folder from the running executable's path by cutting its last four
 * components, computed once per process.
 */
#include "tests/support/SourceDir.h"

#include <windows.h>

#include <string>

const char* TestSourceDir()
{
    static const std::string folder = []
    {
        char path[MAX_PATH * 4] = {};
        const DWORD length = GetModuleFileNameA(nullptr, path, static_cast<DWORD>(sizeof(path)));
        std::string text(path, length);
        // <checkout>\out\build\tests\<name>.exe: four separators up.
        for (int up = 0; up < 4; ++up)
        {
            const size_t cut = text.find_last_of("\\/");
            // With fewer than four separators the result falls back to ".".
            if (cut == std::string::npos)
                return std::string(".");
            text.resize(cut);
        }
        return text;
    }();
    return folder.c_str();
}

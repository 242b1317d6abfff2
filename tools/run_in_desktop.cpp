// Runs one program on a desktop of its own and returns its exit code:
//
//     run_in_desktop.exe <desktop name> <program> [arguments]...
//
// The foreground window, the focus and the captured mouse belong to a desktop, so a game driven by
// a test on a desktop of its own is never deactivated by another test's window. The program's
// children (a test's game process) inherit the desktop. Standard streams are inherited as they are.

#include <windows.h>

#include <cstdio>
#include <string>

namespace
{
// Quotes one argument the way the C runtime splits a command line back into arguments.
std::wstring QuoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped; elsewhere they stand as they are.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    quoted += L'"';
    return quoted;
}
}   // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: run_in_desktop <desktop name> <program> [arguments]...\n");
        return 2;
    }
    const std::wstring desktopName = argv[1];
    HDESK desktop = CreateDesktopW(desktopName.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop)
    {
        std::fprintf(stderr, "run_in_desktop: could not create the desktop (error %lu)\n", GetLastError());
        return 2;
    }

    std::wstring commandLine;
    for (int i = 2; i < argc; ++i)
        commandLine += (i > 2 ? L" " : L"") + QuoteArgument(argv[i]);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring desktopField = desktopName;
    startup.lpDesktop = desktopField.data();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
    {
        std::fprintf(stderr, "run_in_desktop: could not start the program (error %lu)\n", GetLastError());
        CloseDesktop(desktop);
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 2;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseDesktop(desktop);
    return static_cast<int>(exitCode);
}

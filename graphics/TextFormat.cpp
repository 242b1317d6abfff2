/*
 * Hands out ids from a process-wide atomic counter, first id 1, and builds each handle's format
 * through the registered text device; before SetTextDevice, or with null, a handle gets an id but
 * no format.
 */
#include "graphics/TextFormat.h"

#include <atomic>

#include "graphics/D3DClass.h"

namespace
{
std::atomic<uint64_t> g_textFormatCounter{0};
D3DClass* g_textDevice = nullptr;
}   // namespace

TextFormat::TextFormat(const std::wstring& family, const std::wstring& fontFilePath, float fontSize, int alignment)
    : id(NextId()), fontFamily(family), size(fontSize), textAlignment(alignment)
{
    if (!g_textDevice)
        return;
    // Registered first so the family can be found among the font files.
    g_textDevice->AddFontFile(fontFilePath);
    g_textDevice->CreateTextFormat(*this);
}

TextFormat::TextFormat(const std::wstring& family, float fontSize)
    : id(NextId()), fontFamily(family), size(fontSize), textAlignment(3)
{
    if (g_textDevice)
        g_textDevice->CreateTextFormat(*this);
}

uint64_t TextFormat::NextId()
{
    return ++g_textFormatCounter;
}

D3DClass* TextFormat::GetTextDevice()
{
    return g_textDevice;
}

void TextFormat::SetTextDevice(D3DClass* device)
{
    g_textDevice = device;
}

#pragma once

#include <cstdint>
#include <string>

class D3DClass;

// Value handle of a text style. Its DirectWrite format lives in the device
// wrapper's cache under the id; the handle does not own it.
class TextFormat
{
public:
    // Registers the font file with the text device's font context, then builds the format.
    TextFormat(const std::wstring& fontFamily, const std::wstring& fontFilePath, float size, int textAlignment);
    // System or already registered fonts; justified alignment.
    TextFormat(const std::wstring& fontFamily, float size);

    // Takes the next id of the process-wide counter (1, 2, 3 ...) without making a handle.
    static uint64_t NextId();

    // The device wrapper whose text path the constructors use: the one that
    // brought its text path up last (the application's), or null.
    static D3DClass* GetTextDevice();
    static void SetTextDevice(D3DClass* device);

    uint64_t id = 0;
    std::wstring fontFamily;
    float size = 0.0f;
    int weight = 400;        // DWRITE_FONT_WEIGHT_NORMAL
    int style = 0;           // DWRITE_FONT_STYLE_NORMAL
    int stretch = 5;         // DWRITE_FONT_STRETCH_NORMAL
    int textAlignment = 3;   // 0 leading, 1 trailing, 2 centre, 3 justified
};

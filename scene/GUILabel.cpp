#include "scene/GUILabel.h"

#include "core/Debug.h"
#include "external/FontLoader/Source/ResourceFontContext.h"
#include "graphics/D3DClass.h"
#include "graphics/MaterialManager.h"

#include <dwrite.h>

namespace
{
constexpr float kDefaultFontSize = 10.0f;
const wchar_t* const kDefaultFamily = L"Arial";
// Families that look like Arial, in the order they are tried when it is missing.
const wchar_t* const kLookAlikeFamilies[] = {L"Liberation Sans", L"Arimo", L"DejaVu Sans", L"Tahoma"};

Material* LabelMaterial(uint64_t)
{
    return MaterialManager::Instance()->Get(L"EmptyGUI");
}

bool HasFamily(IDWriteFontCollection* collection, const wchar_t* family)
{
    UINT32 index = 0;
    BOOL exists = FALSE;
    return SUCCEEDED(collection->FindFamilyName(family, &index, &exists)) && exists;
}

std::wstring FirstFamilyName(IDWriteFontCollection* collection)
{
    std::wstring name;
    IDWriteFontFamily* family = nullptr;
    if (collection->GetFontFamilyCount() == 0 || FAILED(collection->GetFontFamily(0, &family)))
        return name;
    IDWriteLocalizedStrings* names = nullptr;
    UINT32 length = 0;
    if (SUCCEEDED(family->GetFamilyNames(&names)) && SUCCEEDED(names->GetStringLength(0, &length)))
    {
        name.resize(length + 1);
        if (FAILED(names->GetString(0, &name[0], length + 1)))
            length = 0;
        name.resize(length);
    }
    if (names)
        names->Release();
    family->Release();
    return name;
}

// The family the default format is drawn with: "Arial" when the collection the device layer builds
// formats from has it, else a look-alike, else the collection's first family. DirectWrite draws
// nothing for a family it cannot find (Wine ships no Arial), which would leave every default label,
// the debug overlay among them, empty. Empty when "Arial" is there (or nothing can be asked).
std::wstring ReplacementFamily(D3DClass* device)
{
    if (!device || !device->GetTextRenderer().GetWriteFactory())
        return L"";
    TextRenderer& text = device->GetTextRenderer();
    IDWriteFontCollection* collection = nullptr;
    if (ResourceFontContext* context = text.GetFontContext())
    {
        collection = context->GetFontCollection();
        if (collection)
            collection->AddRef();
    }
    if (!collection && FAILED(text.GetWriteFactory()->GetSystemFontCollection(&collection, FALSE)))
        return L"";

    std::wstring replacement;
    if (!HasFamily(collection, kDefaultFamily))
    {
        for (const wchar_t* family : kLookAlikeFamilies)
            if (HasFamily(collection, family))
            {
                replacement = family;
                break;
            }
        if (replacement.empty())
            replacement = FirstFamilyName(collection);
    }
    collection->Release();
    return replacement;
}
}   // namespace

GUILabel::GUILabel() : GUIElement(LabelMaterial), textFormat(kDefaultFamily, kDefaultFontSize)
{
    color = DirectX::XMFLOAT4(0.0f, 0.3921569f, 0.0f, 1.0f);

    // The handle keeps the family it was asked for; only its cached DirectWrite format changes.
    D3DClass* device = TextFormat::GetTextDevice();
    const std::wstring replacement = ReplacementFamily(device);
    if (replacement.empty())
        return;
    static bool reported = false;
    if (!reported)
    {
        reported = true;
        Debug::Log(L"Font family " + std::wstring(kDefaultFamily) + L" is not installed; labels use " + replacement +
                   L" instead.");
    }
    TextFormat drawn = textFormat;
    drawn.fontFamily = replacement;
    device->CreateTextFormat(drawn);
}

void GUILabel::Draw(D3DClass& device, uint64_t layerId)
{
    if (text.empty())
        return;
    const TextPlacement placement{this->placement, position.x, position.y, size.x, size.y};
    device.DrawText(layerId, text, D2D1_COLOR_F{color.x, color.y, color.z, color.w}, textFormat, placement);
}

void GUILabel::AppendContent(std::string& content) const
{
    GUIElement::AppendContent(content);
    // The format's cached DirectWrite object is found by id; the members say what it looks like.
    const uint64_t lengths[2] = {text.size(), textFormat.fontFamily.size()};
    AppendBytes(content, lengths, sizeof(lengths));
    AppendBytes(content, text.data(), text.size() * sizeof(wchar_t));
    AppendBytes(content, textFormat.fontFamily.data(), textFormat.fontFamily.size() * sizeof(wchar_t));
    const float size = textFormat.size;
    const int32_t style[5] = {int32_t(textFormat.id), textFormat.weight, textFormat.style, textFormat.stretch,
                              textFormat.textAlignment};
    AppendBytes(content, &size, sizeof(size));
    AppendBytes(content, style, sizeof(style));
}

#include "scene/GUILabel.h"

#include "graphics/D3DClass.h"
#include "graphics/MaterialManager.h"

namespace
{
constexpr float kDefaultFontSize = 10.0f;
const wchar_t* const kDefaultFamily = L"Arial";

Material* LabelMaterial(uint64_t)
{
    return MaterialManager::Instance()->Get(L"EmptyGUI");
}
}   // namespace

GUILabel::GUILabel() : GUIElement(LabelMaterial), textFormat(kDefaultFamily, kDefaultFontSize)
{
    // Where "Arial" is not installed, the device layer draws it in a look-alike (logged once).
    color = DirectX::XMFLOAT4(0.0f, 0.3921569f, 0.0f, 1.0f);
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

/*
 * Builds a three-image meter bar on a GUI layer and resizes its fill for a value. The constructor
 * stores the bar's full length and centre along its axis, then adds the background, fill and
 * border images in drawing order. It keeps only the fill and border. SetValue uses FillLength to
 * turn the value into whole pixels, sets the fill's size to that, and moves the fill's centre back
 * by half the empty length, converted to the layer's relative units.
 */
#include "game/BarGUI.h"

#include "graphics/TextureManager.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"

using namespace DirectX;

namespace
{
GUITexture* AddImage(GUILayer* layer, const wchar_t* texture, const XMFLOAT2& position, const XMFLOAT2& size)
{
    // Positions are relative to the layer, so they follow the layer's size.
    GUITexture* image = layer->AddElement<GUITexture>();
    image->placement = GUIElement::kRelative;
    image->position = position;
    image->size = size;
    image->SetTextureAndShow(TextureManager::Instance()->Get(texture));
    return image;
}
}   // namespace

BarGUI::BarGUI(GUILayer* layer, const XMFLOAT2& position, int width, int height, int borderWidth, int32_t orientation)
    : layer(layer), orientation(orientation)
{
    const bool horizontal = orientation == kHorizontal;
    // Only the length and centre along the bar's axis are kept; SetValue touches nothing across
    // it.
    fullLength = horizontal ? width : height;
    centre = horizontal ? position.x : position.y;
    if (!layer)
        return;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Drawn in this order: background, fill, border.
    AddImage(layer, L"BlackRectangle.png", position, XMFLOAT2(w, h));
    // The fill starts with zero length along the bar's axis and is sized by SetValue.
    fill = AddImage(layer, L"RedRectangle.png", position, horizontal ? XMFLOAT2(0.0f, h) : XMFLOAT2(w, 0.0f));
    const float framed = 2.0f * static_cast<float>(borderWidth);
    // The border is larger by one border width on each side, and it shares the bar's centre.
    border = AddImage(layer, L"BarBorder.png", position, XMFLOAT2(w + framed, h + framed));
}

int BarGUI::FillLength(float v, int length)
{
    if (v > 1.0f)
        return length;
    // NaN lands here too: an unknown value shows an empty bar.
    if (!(v >= 0.0f))
        return 0;
    // Truncates toward zero: v = 0.5 on a 201-pixel bar gives 100.
    return static_cast<int>(static_cast<float>(length) * v);
}

float BarGUI::SetValue(float v)
{
    const int a = FillLength(v, fullLength);
    const XMFLOAT2 layerSize = layer ? layer->GetSize() : XMFLOAT2(0.0f, 0.0f);
    const float extent = IsHorizontal() ? layerSize.x : layerSize.y;
    // Without a layer texture there is no pixel scale: the fill stays centred on the bar.
    const float shift = extent > 0.0f ? static_cast<float>(fullLength - a) / extent * 0.5f : 0.0f;
    const float coordinate = centre - shift;
    // Even without a fill image the coordinate is still computed and returned.
    if (!fill)
        return coordinate;
    if (IsHorizontal())
    {
        fill->size.x = static_cast<float>(a);
        fill->position.x = coordinate;
    }
    else
    {
        fill->size.y = static_cast<float>(a);
        fill->position.y = coordinate;
    }
    return coordinate;
}

#pragma once
// A line (or box) of text on a GUI layer, drawn with DirectWrite onto the layer's Direct2D target.
// The text, its colour, its format and its placement may be changed at any time; the label draws
// whatever it holds when the layer draws, even while hidden (only its quad is skipped, and a label
// has no image for its quad anyway). The label's alpha does not fade the text.

#include "scene/GUIElement.h"

#include "graphics/TextFormat.h"

#include <string>

class GUILabel : public GUIElement
{
public:
    // Empty text, a 10-point "Arial" format registered with the device layer, dark green, pixels.
    GUILabel();

    void Draw(D3DClass& device, uint64_t layerId) override;
    void AppendContent(std::string& content) const override;

    std::wstring text;
    TextFormat textFormat;
};

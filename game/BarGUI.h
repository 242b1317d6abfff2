#pragma once
// The meter bar of the HUD: a black background, a red fill and a border on a GUI layer, showing a
// value from 0 to 1. The fill grows from the bar's start (left, or bottom) towards its end. The
// images stay on the layer when the bar is deleted.

#include "platform/math/XMath.h"

#include <cstdint>

class GUILayer;
class GUITexture;

class BarGUI
{
public:
    static constexpr int32_t kHorizontal = 0;

    // position: the bar's centre relative to the layer; width, height and border in pixels;
    // orientation 0 horizontal, anything else vertical. The three images are shown.
    BarGUI(GUILayer* layer, const DirectX::XMFLOAT2& position, int width, int height, int borderWidth,
           int32_t orientation);
    virtual ~BarGUI() = default;

    // Fills the bar to v (below 0 empty, above 1 full); returns the fill's new relative centre
    // along the bar.
    float SetValue(float v);

    // The fill length in whole pixels for v on a bar of the full length.
    static int FillLength(float v, int fullLength);

    GUITexture* GetFill() const { return fill; }
    GUITexture* GetBorder() const { return border; }
    bool IsHorizontal() const { return orientation == kHorizontal; }

private:
    GUILayer* layer = nullptr;
    GUITexture* fill = nullptr;
    GUITexture* border = nullptr;
    int32_t orientation = kHorizontal;
    int32_t fullLength = 0;
    float centre = 0.0f;
};

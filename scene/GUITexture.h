#pragma once
// An image on a GUI layer: its quad samples one texture (top mip, linear, clamped), tinted by the
// element colour and faded by its alpha. Each image has a material of its own, "GUITexture" + id.

#include "scene/GUIElement.h"

class Texture;

class GUITexture : public GUIElement
{
public:
    // Relative placement; no texture until one is set.
    GUITexture();

    // The quad is drawn by the layer's pass; nothing else to draw.
    void Draw(D3DClass& device, uint64_t layerId) override {}

    // Makes the texture the only one of the material (pixel stage) and shows the image.
    void SetTextureAndShow(Texture* texture);
    // The same without touching visibility.
    void SetTexture(Texture* texture);
};

#pragma once
// Puts the GUI layers onto the picture: once per eye, after the transparent phase, every layer
// registered here is drawn and blended over the camera's current eye target. Layers register
// themselves when built and unregister when deleted; the compositor owns none of them.

#include <vector>

class Camera;
class D3DClass;
class GUILayer;
class RenderPassManager;

class GUICompositor
{
public:
    GUICompositor(D3DClass* device, RenderPassManager* scheduler);
    // Frees the layer list only.
    ~GUICompositor() = default;

    GUICompositor(const GUICompositor&) = delete;
    GUICompositor& operator=(const GUICompositor&) = delete;

    void Register(GUILayer* layer) { layers.push_back(layer); }
    // Removes every entry of the layer; the last entry takes its place.
    void Unregister(GUILayer* layer);
    const std::vector<GUILayer*>& GetLayers() const { return layers; }

    // Draws the registered layers onto the camera's current eye target inside the GPU event "GUI".
    void Render(Camera* camera);

private:
    D3DClass* device = nullptr;
    RenderPassManager* scheduler = nullptr;
    std::vector<GUILayer*> layers;
};

#pragma once
// Puts the GUI layers onto the picture: once per eye, after the transparent phase, every visible
// layer registered here is drawn (quads, then text through Direct2D) and blended over the camera's
// current eye target with the pass "GUIToCamera", then its texture is cleared for the next layer or
// eye. Drawing text is slow, so a layer whose content did not change since its last drawing is
// blended from the copy of that drawing it keeps instead of being drawn again.
// Layers register themselves when built and unregister when deleted; the compositor owns none of
// them, and the pass belongs to the render-pass scheduler.

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class Camera;
class D3DClass;
class Geometry;
class GUILayer;
class Material;
class Texture;
class RenderPass;
class RenderPassManager;

class GUICompositor
{
public:
    // The material "GUIToCameraTarget" with a point sampler, the pass "GUIToCamera" (built here,
    // registered with the scheduler in no bucket) and its full-screen renderable.
    GUICompositor(D3DClass* device, RenderPassManager* scheduler);
    // Frees the layer list only.
    ~GUICompositor();

    GUICompositor(const GUICompositor&) = delete;
    GUICompositor& operator=(const GUICompositor&) = delete;

    void Register(GUILayer* layer) { layers.push_back(layer); }
    // Removes every entry of the layer; the last entry takes its place.
    void Unregister(GUILayer* layer);
    const std::vector<GUILayer*>& GetLayers() const { return layers; }

    // Draws the registered layers onto the camera's current eye target inside the GPU event "GUI".
    void Render(Camera* camera);

    RenderPass* GetPass() const { return pass; }
    Material* GetTargetMaterial() const { return targetMaterial; }

private:
    // Blends the layer's picture over the camera's current eye target.
    void Composite(Camera* camera, Texture* layerImage);

    D3DClass* device = nullptr;
    Material* targetMaterial = nullptr;
    RenderPass* pass = nullptr;
    std::vector<GUILayer*> layers;
    // The pass when no scheduler took it.
    std::unique_ptr<RenderPass> ownedPass;
    // The full-screen quad of the pass's renderable (the renderable itself belongs to the frame worker).
    std::unique_ptr<Geometry> fullScreenQuad;
    // Layers whose Direct2D drawing failed once; reported once each.
    std::unordered_set<uint64_t> reportedLayers;
};

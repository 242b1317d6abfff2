#pragma once
// The 1D min/max shadow map of the sun: every frame, along each epipolar slice of the ray-marched
// cascade, a tree of the smallest and largest shadow-map depth over runs of K = 2, 4, 8, ... texels
// (up to the min/max resolution), all levels of a slice side by side in one texture row: the level
// of step K has resolution / K texels and starts where the level before it ends. Texture 0 holds the
// whole tree; levels are drawn alternately into texture 0 and texture 1 (each level reads the one
// below it from the other texture) and those drawn into texture 1 are copied into texture 0. The
// build runs as the callback of the post-render pass "Build1DMinMaxComponent".
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <d3d11_1.h>

#include "scene/ILight.h"
#include "scene/Renderable.h"

class CascadeLightSource;
class RenderPass;
class SliceUVDirAndOrigin;
class Texture;

class MinMaxShadowMap : public Renderable, public Component<ILight>
{
public:
    MinMaxShadowMap(ILight* light, SliceUVDirAndOrigin* slices, uint32_t firstCascade, uint32_t lastCascade,
                    bool rowsFlag, uint32_t minMaxResolution);
    ~MinMaxShadowMap() override;

    // Draws every level of the tree of the first cascade (the callback of "Build1DMinMaxComponent").
    void Build1DMinMax();

    // Texture 0 (the whole tree) or 1 of a cascade; null outside the built range.
    Texture* GetMinMaxTexture(uint32_t index, uint32_t cascade) const;
    uint32_t GetMinMaxResolution() const { return minMaxResolution; }
    uint32_t GetShadowMapResolution() const { return shadowMapResolution; }
    // The viewport each level width was drawn with, filled on the first build.
    const std::unordered_map<uint32_t, D3D11_VIEWPORT>& GetLevelViewports() const { return viewports; }
    RenderPass* GetBuildPass() const { return buildPass; }

    static constexpr const wchar_t* kBuildPassName = L"Build1DMinMaxComponent";
    static constexpr const wchar_t* kInitializePassName = L"InitializeMinMaxShadowMap";
    static constexpr const wchar_t* kLevelPassName = L"ComputeMinMaxShadowMapLevel";

private:
    CascadeLightSource* Light() const;
    const D3D11_VIEWPORT& LevelViewport(uint32_t width, uint32_t destinationX, uint32_t rows);

    bool rowsFlag;
    int32_t firstCascade;
    int32_t lastCascade;
    uint32_t minMaxResolution;
    uint32_t shadowMapResolution = 0;
    RenderPass* buildPass = nullptr;
    RenderPass* initializePass = nullptr;
    RenderPass* levelPass = nullptr;
    std::vector<Texture*> minMax0;
    std::vector<Texture*> minMax1;
    SliceUVDirAndOrigin* slices;
    std::unordered_map<uint32_t, D3D11_VIEWPORT> viewports;
};

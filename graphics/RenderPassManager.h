#pragma once

#include <d3d11_1.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/RenderPassInit.h"
#include "platform/math/XMath.h"

class Camera;
class CascadeCoverage;
class CascadeLightSource;
class CullingVolume;
class D3DClass;
class ILight;
class ReflectionObject;
class RenderPass;
class Renderable;
class Texture;

// The render-pass scheduler. It owns every registered RenderPass (deleted at teardown), finds
// passes by unique name, keeps one ordered list of {pass, flag word} per bucket, rebuilds the
// draw lists of automatically fed passes from the frame worker's renderables every frame, and
// runs the frame phases: shadow cascades, pre-render, render with planar reflections, the
// reflective floor, post-render, transparent, and the copy to the back buffer with Present.
// Created once after the device wrapper is initialised; it creates the engine's own passes.
class RenderPassManager
{
public:
    // One entry of a bucket list: the pass and the flag word it registered for that bucket.
    struct BucketEntry
    {
        RenderPass* pass;
        RenderFlag flags;
    };

    // Bucket values that have a list, in the order RegisterRenderPass fills them.
    static constexpr uint32_t kBuckets[7] = {2, 16, 8, 32, 4, 64, 128};

    // The device wrapper must be initialised (main target, main depth). Creates the back-buffer
    // blending renderable (which makes the shared per-object buffers), "DefaultRenderPass",
    // "CopyToBackbuffer", the primitives pass and the particle buffers and passes.
    explicit RenderPassManager(D3DClass* device);
    ~RenderPassManager();
    RenderPassManager(const RenderPassManager&) = delete;
    RenderPassManager& operator=(const RenderPassManager&) = delete;

    // Creates, initialises and registers a pass; a pass whose shaders or states failed is
    // registered all the same and draws nothing.
    RenderPass* CreateRenderPass(const RenderPassInit& description);
    // Takes ownership. The first pass registered under a name keeps the name.
    void RegisterRenderPass(RenderPass* pass, const std::wstring& name, uint32_t bucketBits,
                            const RenderCallFlags& flags);
    // The pass registered first under the name; null with a level-1 message when there is none.
    RenderPass* GetRenderPass(const std::wstring& name) const;
    // As GetRenderPass, but a missing name is the caller's to report: null without a message.
    RenderPass* FindRenderPass(const std::wstring& name) const;

    // Frame worker: empties the draw lists of bucketed passes with autoassign, then feeds them.
    void ClearAutoAssignedLists();
    void AutoAssign(Renderable* renderable);
    // Recreates every pass's shaders from its stored description (F5).
    void ReloadShaders();
    void AddReflectionObject(ReflectionObject* object) { m_reflectionObjects.push_back(object); }
    // Drops every entry of an object that is being deleted (its destructor calls this).
    void RemoveReflectionObject(const ReflectionObject* object);
    // With reflections off, the render phase draws no mirrored scene and the floor phase draws the
    // reflection surfaces alone onto the camera image. On by default.
    void SetReflectionsEnabled(bool enabled) { m_reflectionsEnabled = enabled; }
    bool AreReflectionsEnabled() const { return m_reflectionsEnabled; }
    // With it on (the default), the shadow phase leaves a caster out of a cascade when every lit
    // point its shadow can reach takes its shadow from an earlier cascade, or when it lies wholly
    // past the cascade's far end (see CascadeCoverage).
    void SetSkipCoveredCascades(bool enabled) { m_skipCoveredCascades = enabled; }
    bool IsSkippingCoveredCascades() const { return m_skipCoveredCascades; }
    // The casters of each shadow pass in the order the last shadow phase drew them.
    const std::vector<std::vector<Renderable*>>& GetShadowCasters() const { return m_shadowCasters; }
    // Per pass of the normal bucket, the order the last camera phase drew it in: grouped by mesh
    // for an opaque pass, empty for one drawn in its own list order.
    const std::vector<std::vector<Renderable*>>& GetOpaqueLists() const { return m_opaqueLists; }

    // ---- Frame phases ----

    void RenderShadowmaps(const std::vector<ILight*>& lights, Camera* camera);
    void UpdateMatrixBuffer(Camera* camera);
    void UpdateMatrixBufferWithLight(Camera* camera, ILight* light);
    void UpdateShadowMatrixBuffer(const DirectX::XMFLOAT3& cameraPosition, const DirectX::XMFLOAT4X4& cascadeMatrix);
    void PreRender(Camera* camera);
    void Render(Camera* camera, const std::vector<ILight*>& lights);
    void RenderReflectiveFloor(Camera* camera);
    void PostRender(Camera* camera);
    void TransparentRender(Camera* camera);
    // Copies the camera's current eye target to the back buffer when asked, then presents.
    void Present(Camera* camera, bool copyToBackBuffer);
    void ClearCameraTarget(Camera* camera);
    // The two order-independent transparency targets of the particle passes and the merge renderable.
    void SetUpParticleRendering(Camera* camera);

    // ---- Access ----

    const std::vector<RenderPass*>& GetAllPasses() const { return m_passes; }
    const std::vector<BucketEntry>& GetBucket(uint32_t bucket) const;
    RenderPass* GetDefaultRenderPass() const { return m_defaultPass; }
    RenderPass* GetCopyToBackbufferPass() const { return m_copyPass; }
    Renderable* GetBackbufferBlendingRenderable() const { return m_blendingRenderable; }
    ID3D11SamplerState** GetCopySampler() const { return m_copySampler; }
    const std::vector<ReflectionObject*>& GetReflectionObjects() const { return m_reflectionObjects; }

    // The copy sampler's description: point sampling, border addressing with a transparent border.
    static D3D11_SAMPLER_DESC CopySamplerDesc();
    // A full-screen pass that copies its source texture onto its target: no culling, no depth or
    // stencil, default blending, drawn only when called.
    static RenderPassInit CopyPassDescription(const std::wstring& name);

private:
    void CreateDefaultRenderPass();
    void CreateCopyToBackbufferPass();
    void CreateParticleBuffers();
    // Every pass of the bucket; culling passes skip what lies outside the volume, if one is given.
    void RunBucket(uint32_t bucket, const wchar_t* eventName, Camera* camera, const CullingVolume* volume = nullptr);
    void WriteMatrixBuffer(Camera* camera, const DirectX::XMFLOAT4X4* lightMatrix);
    void RefreshMatrixBuffer(Camera* camera, const std::vector<ILight*>& lights);
    // Adds the world box of everything drawn by a pass that reads the lit surfaces' shadow maps,
    // and of the reflection surfaces, to the coverage.
    void CollectShadowReceivers(CascadeCoverage& coverage) const;
    // Fills the casters of each shadow pass, grouped by mesh, each mesh's in list order.
    void GroupCastersByMesh(const std::vector<BucketEntry>& shadowPasses);
    // The same for every opaque pass of the normal bucket (no blending, no sorting flag).
    void GroupOpaqueByMesh();
    // A pass of the normal bucket, opaque ones in their grouped order.
    void RenderNormalPass(size_t index, Camera* camera, RenderFlag flags, const CullingVolume* volume);

    D3DClass* m_device = nullptr;
    Texture* m_mainRenderTarget = nullptr;
    Texture* m_mainDepth = nullptr;
    std::vector<RenderPass*> m_passes;
    std::unordered_map<std::wstring, RenderPass*> m_passesByName;
    std::vector<RenderPass*> m_bucketedPasses;
    std::unordered_map<std::wstring, RenderPass*> m_bucketedPassesByName;
    std::unordered_map<int32_t, std::vector<BucketEntry>> m_buckets;
    RenderPass* m_defaultPass = nullptr;
    Renderable* m_blendingRenderable = nullptr;
    ID3D11SamplerState** m_copySampler = nullptr;
    RenderPass* m_copyPass = nullptr;
    std::vector<ReflectionObject*> m_reflectionObjects;
    bool m_reflectionsEnabled = true;
    bool m_skipCoveredCascades = true;
    // Per shadow pass, its renderables grouped by mesh; the storage is kept from frame to frame.
    std::vector<std::vector<Renderable*>> m_shadowCasters;
    // Per pass of the normal bucket, its renderables grouped by mesh when it draws opaque, else empty.
    std::vector<std::vector<Renderable*>> m_opaqueLists;
};

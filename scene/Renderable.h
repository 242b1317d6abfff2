#pragma once
// A scene node that can be drawn: the render passes that should draw it (by name), its geometry,
// material and constant-buffer container, and its per-object shader constants. Every renderable
// joins a process-wide registry at the end of the frame it was created in; the frame worker feeds
// the automatic render passes from that registry and deletes destroyed renderables at frame end.
// Nobody deletes a renderable directly: Destroy detaches it and raises its atomic flag.
#include "scene/Transformation.h"

#include "platform/math/XMath.h"
#include "shaders/GOMaterialBuffer.hlsli"
#include "shaders/GOMatrixBuffer.hlsli"
#include "shaders/GOObjectBuffer.hlsli"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class BufferContainer;
class Camera;
class Geometry;
class Material;

class Renderable : public Transformation
{
public:
    // Replaces UploadObjectConstants: receives this renderable and its material.
    using ShaderConstantsOverride = std::function<void(Transformation&, const Material*)>;

    // Shader stages that receive the shared per-object buffers: vertex (1) and pixel (16).
    static constexpr uint32_t kSharedBufferStages = 17;

    Renderable();
    // The material's own render-pass list wins over the given one when it is not empty.
    Renderable(Material* material, Geometry* geometry, BufferContainer* container,
               const std::vector<std::wstring>& renderPassNames);
    // As above, placed as a copy of the given node.
    Renderable(const Transformation& transformation, Material* material, Geometry* geometry, BufferContainer* container,
               const std::vector<std::wstring>& renderPassNames);
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    // Called by the frame worker only; the registry is not touched here.
    ~Renderable() override;

    // Detaches the node and flags it for deletion at the end of the frame; a second call changes nothing.
    void Destroy() override;
    // Whether the geometry wants to be drawn for this camera; true without geometry.
    virtual bool QueryGeometry(const Camera* camera, uint32_t flags);
    // The installed override, else UploadObjectConstants with this renderable's material.
    virtual void SetShaderConstants();
    virtual void SetWireframe(bool wireframe);

    // Render-pass names, each access under this renderable's mutex (the frame worker reads them).
    void AddRenderPassName(const std::wstring& name);
    void SetRenderPassNames(const std::vector<std::wstring>& names);
    void ClearRenderPassNames();
    std::vector<std::wstring> GetRenderPassNames() const;

    void SetVisible(bool visible) { this->visible.exchange(visible); }
    bool IsVisible() const { return visible.load(); }
    bool IsDestroyed() const { return destroyed.load(); }
    bool IsWireframe() const { return wireframe; }

    Geometry* GetGeometry() const { return geometry; }
    void SetGeometry(Geometry* newGeometry) { geometry = newGeometry; }
    bool HasGeometry() const { return geometry != nullptr; }
    Material* GetMaterial() const { return material; }
    bool HasMaterial() const { return material != nullptr; }
    BufferContainer* GetBufferContainer() const { return container; }
    bool HasBufferContainer() const { return container != nullptr; }

    // The material's colour (shared by every renderable with that material); needs a material.
    void SetMaterialColor(const DirectX::XMFLOAT4& color);
    DirectX::XMFLOAT4 GetMaterialColor() const;

    // A sphere around what a draw of this renderable covers in the world: the geometry's bounds
    // under the world matrix. False when that is not known: no geometry or geometry without
    // bounds, or an installed constants override (which may place it elsewhere).
    bool GetWorldBounds(DirectX::XMFLOAT3& centre, float& radius);
    // An axis-aligned world box around the same: the geometry's own box under the world matrix.
    // False in the same cases.
    bool GetWorldBox(DirectX::XMFLOAT3& low, DirectX::XMFLOAT3& high);

    // An empty callable restores the default upload.
    void SetShaderConstantsOverride(ShaderConstantsOverride shaderConstantsOverride);
    // Writes "GOMaterialBuffer" (with a material) and "GOObjectBuffer" for this node.
    void UploadObjectConstants(const Material* material);

    // Makes "GOMatrixBuffer", "GOObjectBuffer", "GOMaterialBuffer" and the container "GOBuf" once.
    static void CreateSharedBuffers();

    // Every renderable that existed at the end of the last frame and is not yet deleted; owned
    // through it (the frame worker deletes them). Main thread only.
    static std::vector<Renderable*>& GetRegistry();
    // Renderables created since the end of the last frame, in creation order.
    static std::vector<Renderable*>& GetNewRenderables();

private:
    void TakeRenderPassNames(const std::vector<std::wstring>& given);

    std::vector<std::wstring> renderPassNames;
    BufferContainer* container = nullptr;
    Geometry* geometry = nullptr;
    Material* material = nullptr;
    bool wireframe = false;
    ShaderConstantsOverride shaderConstantsOverride;
    std::atomic<bool> destroyed{false};
    mutable std::mutex passNamesMutex;
    std::atomic<bool> visible{true};
};

#pragma once
// A scene node that can be drawn: the render passes that should draw it (by name), its geometry,
// material and constant-buffer container, and its per-object shader constants. Every renderable
// joins a process-wide registry at the end of the frame it was created in; the frame worker feeds
// the automatic render passes from that registry and deletes destroyed renderables at frame end.
// Nobody deletes a renderable directly: Destroy detaches it and raises its atomic flag.
#include "scene/Transformation.h"

#include "platform/math/XMath.h"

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

// "GOObjectBuffer": per-object constants uploaded before each draw.
struct alignas(16) ObjectConstantsBuffer
{
    DirectX::XMFLOAT4X4 worldTransposed;   // world matrix, transposed for column-major shaders
    DirectX::XMFLOAT4X4 inverseWorld;      // inverse world matrix, row after row, not transposed
    DirectX::XMFLOAT4 color;               // the material's colour, white without material
};
static_assert(sizeof(ObjectConstantsBuffer) == 144, "GOObjectBuffer is 144 bytes");
static_assert(offsetof(ObjectConstantsBuffer, inverseWorld) == 64, "GOObjectBuffer layout");
static_assert(offsetof(ObjectConstantsBuffer, color) == 128, "GOObjectBuffer layout");

// "GOMaterialBuffer": the material's three shading constants; the last float is never written.
struct alignas(16) MaterialConstantsBuffer
{
    float shading[3];
    float unused;
};
static_assert(sizeof(MaterialConstantsBuffer) == 16, "GOMaterialBuffer is 16 bytes");

// "GOMatrixBuffer": the camera (or shadow cascade) matrices, written once per eye by the render-pass
// scheduler. All matrices but the light orientation are stored transposed.
struct alignas(16) MatrixBuffer
{
    DirectX::XMFLOAT4X4 viewProjection;
    DirectX::XMFLOAT4X4 inverseViewProjection;
    DirectX::XMFLOAT4X4 view;
    DirectX::XMFLOAT4X4 projection;
    DirectX::XMFLOAT4X4 lightOrientation;
    DirectX::XMFLOAT4X4 inverseRotationOnlyViewProjection;
    DirectX::XMFLOAT3 cameraPosition;
    float padding0;
    DirectX::XMFLOAT3 cameraRight;
    float padding1;
    DirectX::XMFLOAT3 cameraUp;
    float padding2;
};
static_assert(sizeof(MatrixBuffer) == 432, "GOMatrixBuffer is 432 bytes");
static_assert(offsetof(MatrixBuffer, lightOrientation) == 256, "GOMatrixBuffer layout");
static_assert(offsetof(MatrixBuffer, inverseRotationOnlyViewProjection) == 320, "GOMatrixBuffer layout");
static_assert(offsetof(MatrixBuffer, cameraPosition) == 384, "GOMatrixBuffer layout");
static_assert(offsetof(MatrixBuffer, cameraRight) == 400, "GOMatrixBuffer layout");
static_assert(offsetof(MatrixBuffer, cameraUp) == 416, "GOMatrixBuffer layout");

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

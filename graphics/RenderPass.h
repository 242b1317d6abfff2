#pragma once

#include <d3d11_1.h>
#include <d3dcommon.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/RenderPassInit.h"
#include "platform/math/XMath.h"

class Camera;
class ComputeDispatch;
class CullingVolume;
class D3DClass;
class RenderPass;
class Renderable;
class Texture;

// Orders renderables by their distance to the pass's current camera.
struct DistanceComparator
{
    RenderPass* pass = nullptr;
    bool fartherFirst = true;

    bool operator()(Renderable* a, Renderable* b) const;
};

// One configured pass of the renderer: a drawing pass with up to five shader stages, its pipeline
// states, targets, clears and draw list; or a compute pass with one compute shader and a list of
// dispatches. Shaders are loaded from ".cso" files or compiled from HLSL with the pass's macros;
// the vertex shader is reflected into the input layout. Shader problems are logged at level 1 and
// leave the pass drawing nothing. The pass owns its shader objects only: states, layouts and
// buffers belong to D3DClass's caches, textures, renderables and dispatches to their owners.
class RenderPass
{
public:
    using RenderCallback = std::function<void(RenderPass&, Camera*)>;

    RenderPass();
    ~RenderPass();
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    // ---- Creation and shaders ----

    // Takes autoassign, macros and name, creates the shaders (a failure is returned at once), then
    // the states and the clear colour. 0 on success.
    int32_t Init(const RenderPassInit& description);
    // Releases and recreates every stage of the description; 0, or the failing HRESULT (or 1).
    int32_t CreateShaders(const ShaderInit& description);
    int32_t ReloadShaders() { return CreateShaders(m_shaderDescription); }
    void ReleaseShaders();
    // Solid and wireframe rasterizer, depth-stencil and blend states; always 0. A state the device
    // refuses leaves the pass not ready (level-1 message).
    int32_t CreateStates(const D3D11_RASTERIZER_DESC& rasterizer, const D3D11_DEPTH_STENCIL_DESC& depthStencil,
                         const D3D11_BLEND_DESC& blend);
    void InvalidateStates() { m_statesCreated = false; }
    // Take effect at the next shader creation.
    void SetInputLayoutDescription(const D3D11_INPUT_ELEMENT_DESC* elements, uint32_t count);
    void SetStreamOutputDeclaration(const D3D11_SO_DECLARATION_ENTRY* entries, uint32_t count);

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    bool IsAutoAssign() const { return m_autoAssign; }
    void EnableAutoAssign() { m_autoAssign = true; }
    void DisableAutoAssign() { m_autoAssign = false; }
    bool AreShadersCreated() const { return m_shadersCreated; }
    bool AreStatesCreated() const { return m_statesCreated; }
    bool IsComputePass() const;
    const ShaderInit& GetShaderDescription() const { return m_shaderDescription; }
    const std::unordered_map<std::string, std::string>& GetShaderMacros() const { return m_shaderMacros; }
    ID3D11InputLayout** GetInputLayout() const { return m_inputLayout; }
    ID3D11VertexShader* GetVertexShader() const { return m_vertexShader; }
    ID3D11GeometryShader* GetGeometryShader() const { return m_geometryShader; }
    ID3D11PixelShader* GetPixelShader() const { return m_pixelShader; }
    ID3D11ComputeShader* GetComputeShader() const { return m_computeShader; }
    ID3D11RasterizerState** GetSolidRasterizerState() const { return m_solidState; }
    ID3D11RasterizerState** GetWireframeRasterizerState() const { return m_wireframeState; }
    ID3D11RasterizerState** GetMirroredSolidRasterizerState() const { return m_mirroredSolidState; }
    ID3D11DepthStencilState** GetDepthStencilState() const { return m_depthStencilState; }
    ID3D11BlendState** GetBlendState() const { return m_blendState; }
    const std::vector<D3D11_SO_DECLARATION_ENTRY>& GetStreamOutputDeclaration() const { return m_soDeclaration; }

    // ---- Drawing ----

    // Draws the draw list (or runs the dispatches of a compute pass) under the flag word.
    void Render(D3DClass& device, Camera* camera, RenderFlag flags);
    // Draws the given renderables instead of the draw list (no sorting).
    void RenderList(D3DClass& device, Renderable* const* renderables, size_t count, Camera* camera, RenderFlag flags);
    // Binds the compute shader and states and runs the dispatches in order; nothing for a pass whose
    // compute shader failed.
    void RunDispatches(D3DClass& device, const std::vector<ComputeDispatch*>& dispatches, RenderFlag flags);
    void Bind(D3DClass& device, Camera* camera, RenderFlag flags);
    void DrawRenderable(Renderable* renderable, Camera* camera, RenderFlag flags);
    void BindShadersAndStates();

    void AddRenderTarget(Texture* texture, const D3D11_VIEWPORT& viewport);
    void AddRenderTarget(Texture* texture);
    void SetRenderTargets(const std::vector<Texture*>& textures, const std::vector<D3D11_VIEWPORT>& viewports);
    void ClearRenderTargets();
    const std::vector<Texture*>& GetRenderTargets() const { return m_renderTargets; }
    const std::vector<D3D11_VIEWPORT>& GetViewports() const { return m_viewports; }
    void SetDepthTarget(Texture* texture) { m_depthTarget = texture; }
    Texture* GetDepthTarget() const { return m_depthTarget; }
    void SetStreamOutputTargets(const std::vector<ID3D11Buffer**>& buffers) { m_streamOutputTargets = buffers; }
    void SetStreamOutputTarget(ID3D11Buffer** buffer) { m_streamOutputTargets.assign(1, buffer); }
    void ClearStreamOutputTargets() { m_streamOutputTargets.clear(); }

    void AddRenderable(Renderable* renderable) { m_renderables.push_back(renderable); }
    void SetRenderables(const std::vector<Renderable*>& renderables) { m_renderables = renderables; }
    void ClearRenderables() { m_renderables.clear(); }
    const std::vector<Renderable*>& GetRenderables() const { return m_renderables; }
    // Drops every entry of the renderable from the draw list.
    void RemoveRenderable(const Renderable* renderable);
    // Drops a renderable that is being deleted from the draw list of every live pass, so that no
    // list, hand-fed or automatic, keeps a dangling pointer. Called by the renderable's destructor.
    static void ForgetRenderable(const Renderable* renderable);

    void AddComputeDispatch(ComputeDispatch* dispatch) { m_dispatches.push_back(dispatch); }
    void ClearComputeDispatches() { m_dispatches.clear(); }
    const std::vector<ComputeDispatch*>& GetComputeDispatches() const { return m_dispatches; }

    void SetClearColor(const DirectX::XMFLOAT4& colour);
    // An index at or beyond the target count is refused with a level-1 message.
    void SetTargetClearColor(const DirectX::XMFLOAT4& colour, size_t index);
    const std::vector<DirectX::XMFLOAT4>& GetTargetClearColors() const { return m_targetClearColors; }
    bool HasTargetClearColors() const { return m_useTargetClearColors; }
    const DirectX::XMFLOAT4& GetDefaultClearColor() const { return m_defaultClearColor; }
    void SetDepthClear(uint32_t clearFlags, float depth);
    uint32_t GetStencilRef() const { return m_stencilRef; }
    void SetStencilRef(uint32_t reference) { m_stencilRef = reference; }
    void SetRenderCallback(RenderCallback callback) { m_renderCallback = std::move(callback); }
    Camera* GetCurrentCamera() const { return m_currentCamera; }

    // A pass of ordinary objects may skip a draw whose world bounds lie outside the volume its
    // caller sets for the camera at hand (null: nothing is skipped). The volume is not owned.
    void EnableBoundsCulling(bool on) { m_boundsCulling = on; }
    bool IsBoundsCulling() const { return m_boundsCulling; }
    void SetCullingVolume(const CullingVolume* volume) { m_cullingVolume = volume; }

    // Whether the pass's pixel shader reads the lit surfaces' shadow-map array (declares a
    // resource of that name): what it draws receives shadows. True when that could not be told.
    bool ReadsShadowMap() const { return m_readsShadowMap; }
    static constexpr const char* kShadowMapResourceName = "ShadowMap";

private:
    ShaderFile& StageFile(uint32_t stage);
    HRESULT LoadCompiledShader(uint32_t stage, ID3DBlob** blob);
    HRESULT CompileShader(uint32_t stage, ID3DBlob** blob, bool useOptimization);
    HRESULT CreateShaderObject(uint32_t stage, ID3DBlob* blob);
    int32_t CreateInputLayoutFromReflection(ID3DBlob* vertexShaderBlob);
    bool DeclaresResource(ID3DBlob* blob, const char* name);
    int32_t BuildStreamOutputDeclaration(ID3DBlob* geometryShaderBlob,
                                         std::vector<D3D11_SO_DECLARATION_ENTRY>& entries);
    void ClearTargets(D3DClass& device, Camera* camera, RenderFlag flags);
    void DrawEntries(Renderable* const* renderables, size_t count, Camera* camera, RenderFlag flags);
    void BindPipelineStates(D3DClass& device, const Camera* camera);
    // Solid or wireframe; with the front-face winding turned round while the camera reflects.
    ID3D11RasterizerState** RasterizerState(const Camera* camera, bool wireframe) const;

    RenderCallback m_renderCallback;
    DistanceComparator m_backToFront;
    DistanceComparator m_frontToBack;
    Camera* m_currentCamera = nullptr;
    bool m_autoAssign = true;
    bool m_shadersCreated = false;
    bool m_statesCreated = false;
    bool m_explicitInputLayout = false;
    bool m_explicitStreamOutput = false;
    ID3D11RasterizerState** m_solidState = nullptr;
    ID3D11RasterizerState** m_wireframeState = nullptr;
    ID3D11RasterizerState** m_mirroredSolidState = nullptr;
    ID3D11RasterizerState** m_mirroredWireframeState = nullptr;
    uint32_t m_stencilRef = 0;
    ID3D11DepthStencilState** m_depthStencilState = nullptr;
    ID3D11BlendState** m_blendState = nullptr;
    ID3D11InputLayout** m_inputLayout = nullptr;
    std::vector<D3D11_INPUT_ELEMENT_DESC> m_inputElements;
    std::vector<D3D11_SO_DECLARATION_ENTRY> m_soDeclaration;
    std::vector<std::string> m_soSemanticNames;
    ShaderInit m_shaderDescription;
    ID3D11VertexShader* m_vertexShader = nullptr;
    ID3D11HullShader* m_hullShader = nullptr;
    ID3D11DomainShader* m_domainShader = nullptr;
    ID3D11GeometryShader* m_geometryShader = nullptr;
    ID3D11PixelShader* m_pixelShader = nullptr;
    ID3D11ComputeShader* m_computeShader = nullptr;
    std::vector<Texture*> m_renderTargets;
    std::vector<D3D11_VIEWPORT> m_viewports;
    Texture* m_depthTarget = nullptr;
    std::vector<ID3D11Buffer**> m_streamOutputTargets;
    std::vector<Renderable*> m_renderables;
    std::vector<ComputeDispatch*> m_dispatches;
    std::unordered_map<std::string, std::string> m_shaderMacros;
    std::wstring m_name;
    std::vector<DirectX::XMFLOAT4> m_targetClearColors;
    bool m_useTargetClearColors = false;
    DirectX::XMFLOAT4 m_defaultClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t m_depthClearFlags = 0;
    float m_depthClearValue = 0.0f;
    uint8_t m_stencilClearValue = 0;
    bool m_depthClearSet = false;
    // The device of the draw in progress, for DrawRenderable.
    D3DClass* m_drawDevice = nullptr;
    bool m_boundsCulling = false;
    const CullingVolume* m_cullingVolume = nullptr;
    bool m_readsShadowMap = false;
};

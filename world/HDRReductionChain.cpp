/*
 * Plans and builds the compute chain that sums the camera's colour copy down to one value.
 * MakePlan derives every size from the image width and height alone. Build makes the first pass,
 * the two ping-pong buffers and one pass per further step, and MakeDispatches attaches a dispatch
 * with freshly written constants to each pass. Resize reruns the plan and rebuilds the buffers and
 * dispatches in place, and the destructor detaches the dispatches from the passes, which outlive
 * the chain.
 */
#include "world/HDRReductionChain.h"

#include <cmath>
#include <cstring>

#include "core/Application.h"
#include "core/Debug.h"
#include "graphics/ComputeDispatch.h"
#include "graphics/D3DClass.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "shaders/HDRCB_CS.hlsli"
#include "shaders/HDRReduceToSingleCB.hlsli"

namespace
{
constexpr const wchar_t* kFirstPassName = L"HDRReductionTo1DCS";
constexpr const wchar_t* kBufferNames[2] = {L"HDRReduction0CS", L"HDRReduction1CS"};

template <class T> void WriteConstants(D3DClass& device, ID3D11Buffer** buffer, const T& value)
{
    // If the map fails, the buffer keeps its previous contents.
    if (void* mapped = device.MapConstantBuffer(buffer, D3D11_MAP_WRITE_DISCARD))
    {
        std::memcpy(mapped, &value, sizeof(value));
        device.UnmapConstantBuffer(buffer);
    }
}

// A 16-byte constant buffer of the name, made once and shared by name.
ID3D11Buffer** ConstantBuffer(D3DClass& device, const std::wstring& name)
{
    // Steps with the same count write the same constants, because groups follows from count, so
    // sharing one buffer per name stays consistent.
    if (ID3D11Buffer** existing = device.FindConstantBuffer(name, false))
        return existing;
    return device.CreateConstantBuffer<HDRReductionConstants>(name);
}
}   // namespace

HDRReductionChain::Plan HDRReductionChain::MakePlan(uint32_t width, uint32_t height)
{
    Plan result;
    result.width = width;
    result.height = height;
    // For 1920 x 1080: R = 240, Q = 135, 129600 bytes, gx = 120, gy = ceil(67.5) = 68, so the
    // first pass leaves 8160 values. The loop then adds step {8160, 64, 0 to 1} and step {64, 1, 1
    // to 0}, and the sum ends in buffer 0.
    result.rowBlocks = uint32_t(std::ceil(float(width) * 0.125f));
    result.columnBlocks = std::ceil(float(height) * 0.125f);
    result.bufferBytes = uint32_t(float(result.rowBlocks) * result.columnBlocks * 4.0f);
    result.groupsX = uint32_t(std::ceil(float(result.rowBlocks) * 0.5f));
    result.groupsY = uint32_t(std::ceil(float(uint32_t(result.columnBlocks)) * 0.5f));
    uint32_t count = result.groupsX * result.groupsY;
    uint32_t groups = uint32_t(std::ceil(float(count) * 0.0078125f));
    // Sizes of a few pixels give no groups at all; the loop below must still end.
    for (int k = 0; count > 1; ++k)
    {
        // Even steps read buffer 0 and write buffer 1, odd steps the reverse, so each step reads
        // what the step before it wrote.
        const bool even = k % 2 == 0;
        result.steps.push_back(Step{count, groups, even ? 0 : 1, even ? 1 : 0});
        count = groups;
        groups = uint32_t(std::ceil(float(count) * 0.0078125f));
    }
    // With no steps, for example an 8 x 8 image whose first pass already gives one value, the
    // result is buffer 0, which the first pass writes.
    result.result = result.steps.empty() ? 0 : result.steps.back().destination;
    return result;
}

std::wstring HDRReductionChain::StepPassName(uint32_t count)
{
    return L"HDRReductionToSingleCS" + std::to_wstring(count);
}

std::wstring HDRReductionChain::StepConstantsName(uint32_t count)
{
    return L"HDRReduceToSingleCB" + std::to_wstring(count);
}

HDRReductionChain::~HDRReductionChain()
{
    // The passes outlive this chain: they must not run dispatches it deletes.
    for (RenderPass* pass : passes)
        if (pass)
            pass->ClearComputeDispatches();
}

RenderPass* HDRReductionChain::MakePass(const std::wstring& name, const std::wstring& shader)
{
    RenderPassInit description;
    description.UniqueName = name;
    description.ShaderInit.ShaderMask = ShaderType::ComputeShader;
    description.ShaderInit.ComputeShader.Filename = shader;
    description.ShaderInit.ComputeShader.EntryPoint = "main";
    description.ShaderInit.ComputeShader.IsCompiled = true;
    description.RenderPassBucket = RenderPassBucket::PostRender;
    description.RenderCallFlags = ClearRenderCallFlags();
    // A compute-only pass in the PostRender bucket. It is returned even when its shader failed, so
    // the chain keeps its shape and only the result stays 0.
    RenderPass* pass = Application::GetRenderPassManager()->CreateRenderPass(description);
    if (!pass->AreShadersCreated())
        Debug::LogError(L"HDRReductionChain: the pass " + name + L" could not be made; the average luminance stays 0",
                        LogLevel::Warning);
    return pass;
}

bool HDRReductionChain::Build(Texture* sourceImage)
{
    D3DClass* device = Application::GetD3DClass();
    RenderPassManager* scheduler = Application::GetRenderPassManager();
    if (!device || !scheduler || !sourceImage)
    {
        Debug::LogError("HDRReductionChain: no device, scheduler or image; no luminance reduction", LogLevel::Error);
        return false;
    }
    source = sourceImage;
    plan = MakePlan(source->description.Width, source->description.Height);
    // The first pass is made before the step passes, and those follow in step order, so they join
    // the bucket in the order the steps feed each other.
    passes.push_back(MakePass(kFirstPassName, L"ReduceTo1DCS"));
    // On failure only the first pass exists, and no dispatch is attached to it.
    if (!MakeBuffers())
        return false;
    for (const Step& step : plan.steps)
        passes.push_back(MakePass(StepPassName(step.count), L"ReduceToSingleCS"));
    MakeDispatches();
    return true;
}

void HDRReductionChain::Resize()
{
    if (!source || passes.empty())
        return;
    const Plan next = MakePlan(source->description.Width, source->description.Height);
    // Only a change of width or height rebuilds anything, because the plan depends on nothing
    // else.
    if (next.width == plan.width && next.height == plan.height)
        return;
    plan = next;
    // The passes hold raw pointers to the dispatches that MakeDispatches is about to delete, so
    // those are detached first.
    for (RenderPass* pass : passes)
        pass->ClearComputeDispatches();
    // No further pass existed: the new steps need one, which joins the bucket at its end.
    if (passes.size() == 1 && !plan.steps.empty())
        passes.push_back(MakePass(StepPassName(plan.steps.front().count), L"ReduceToSingleCS"));
    MakeBuffers();
    MakeDispatches();
}

bool HDRReductionChain::MakeBuffers()
{
    D3DClass* device = Application::GetD3DClass();
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = plan.bufferBytes;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
    desc.StructureByteStride = 4;

    D3D11_SHADER_RESOURCE_VIEW_DESC shaderView{};
    shaderView.Format = DXGI_FORMAT_UNKNOWN;
    shaderView.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
    shaderView.Buffer.FirstElement = 0;
    // Structured buffer of 4-byte elements: 129600 bytes gives views of 32400 elements, each
    // covering the whole buffer.
    shaderView.Buffer.NumElements = desc.ByteWidth / 4;
    D3D11_UNORDERED_ACCESS_VIEW_DESC accessView{};
    accessView.Format = DXGI_FORMAT_UNKNOWN;
    accessView.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
    accessView.Buffer.FirstElement = 0;
    accessView.Buffer.NumElements = desc.ByteWidth / 4;
    accessView.Buffer.Flags = 0;

    // Views of the old buffers may still be bound; they must not keep them alive.
    device->UnbindAllShaderResources();
    device->UnbindComputeShaderUnorderedAccessViews();
    bool made = true;
    for (int i = 0; i < 2; ++i)
    {
        ID3D11Resource** resource = reinterpret_cast<ID3D11Resource**>(device->CreateBuffer(desc, true));
        if (!resource || !*resource)
        {
            made = false;
            // That buffer keeps its old Texture, or stays null on the first build, and the other
            // buffer still goes ahead.
            continue;
        }
        // The first build wraps the resource in a new named Texture. Later builds give the new
        // resource to the same Texture object, so anyone holding its pointer sees the new buffer.
        if (!buffers[i])
        {
            buffers[i] = Texture::CreateFromResourceWithViewDesc(resource, kBufferNames[i], shaderView);
        }
        else
        {
            buffers[i]->Release(false);
            buffers[i]->resource = resource;
            buffers[i]->CreateShaderResourceView(shaderView);
        }
        buffers[i]->CreateUnorderedAccessView(accessView);
    }
    if (!made)
        Debug::LogError("HDRReductionChain: the reduction buffers could not be made", LogLevel::Error);
    return made;
}

void HDRReductionChain::MakeDispatches()
{
    D3DClass* device = Application::GetD3DClass();
    // Deletes the old dispatches; Resize has already detached them from the passes.
    dispatches.clear();

    auto first = std::make_unique<ComputeDispatch>();
    first->SetThreadGroups(plan.groupsX, plan.groupsY, 1);
    first->AddTexture(source);
    first->AddUnorderedAccessTexture(buffers[0]);
    ID3D11Buffer** firstConstants = ConstantBuffer(*device, L"HDRCB_CS");
    // The first dispatch reads the source image into buffer 0, with the group counts and the image
    // size as its constants.
    WriteConstants(*device, firstConstants,
                   HDRReductionConstants{{}, plan.groupsX, plan.groupsY, plan.width, plan.height});
    first->AddConstantBuffer(firstConstants);
    passes.front()->AddComputeDispatch(first.get());
    dispatches.push_back(std::move(first));

    for (size_t k = 0; k < plan.steps.size(); ++k)
    {
        const Step& step = plan.steps[k];
        auto dispatch = std::make_unique<ComputeDispatch>();
        dispatch->SetThreadGroups(step.groups, 1, 1);
        dispatch->AddTexture(buffers[step.source]);
        dispatch->AddUnorderedAccessTexture(buffers[step.destination]);
        ID3D11Buffer** constants = ConstantBuffer(*device, StepConstantsName(step.count));
        WriteConstants(*device, constants, HDRReduceToSingleConstants{{}, step.count, step.groups, {0.0f, 0.0f}});
        dispatch->AddConstantBuffer(constants);
        // After a resize the chain may be longer than the passes it has: the last one (same shader)
        // runs the rest in order.
        RenderPass* pass = passes[std::min(k + 1, passes.size() - 1)];
        // For example, after growing from 8 x 8 to 1920 x 1080 there are two passes for two steps.
        // Step 0 goes to passes[1], and step 1, through the min, also goes to passes[1], after
        // step 0.
        pass->AddComputeDispatch(dispatch.get());
        dispatches.push_back(std::move(dispatch));
    }
}

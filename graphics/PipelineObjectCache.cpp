/*
 * Turns each request for a D3D11 state, sampler, view, input layout or buffer into a
 * DescriptionCache lookup. The description is hashed to a key, and entries under that key are
 * checked with a predicate. Only on a miss is a slot inserted and filled by the device. Callers
 * keep slot pointers, so an object is shared by handing the same slot out again. Constant buffers
 * bypass the caches and live in a name-keyed map.
 */
#include "graphics/PipelineObjectCache.h"

#include <cstring>

#include "core/Debug.h"
#include "graphics/DescriptionHash.h"

namespace
{
// Shared by every unique buffer request of the process, so that two never meet.
uint32_t g_uniqueBufferCounter = 0;

// A buffer with initial data that the GPU or the CPU writes stays its owner's own:
// sharing it would let one owner's writes show in another's geometry.
bool IsWritable(const D3D11_BUFFER_DESC& desc)
{
    return (desc.BindFlags & (D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_STREAM_OUTPUT)) != 0 ||
           (desc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE) != 0;
}

// Cached request: the slot of an equal description, else a new entry made by create.
template <class Cache, class Desc, class Create>
auto Request(Cache& cache, uint64_t key, const Desc& desc, Create&& create)
{
    // A key match alone is not enough, since hashes can collide; the stored description must also
    // compare equal.
    auto** slot = cache.Find(key, [&](const Desc& stored) { return DescriptionHash::Equal(stored, desc); });
    if (slot)
        return slot;
    // The slot is inserted before create runs, so a creation that fails or finds no device still
    // leaves the entry. Later equal requests return that same slot without retrying.
    slot = cache.Insert(key, desc);
    create(slot);
    return slot;
}
}   // namespace

void PipelineObjectCache::ReleaseAll()
{
    m_blendStates.ReleaseAll();
    m_blendStates1.ReleaseAll();
    m_depthStencilStates.ReleaseAll();
    m_depthStencilViews.ReleaseAll();
    m_rasterizerStates.ReleaseAll();
    m_rasterizerStates1.ReleaseAll();
    // Constant buffers are released by hand and their map entries kept. The slots in
    // m_constantBufferSlots and those held by callers stay valid and read null.
    for (auto& entry : m_constantBuffers)
    {
        if (entry.second)
            entry.second->Release();
        entry.second = nullptr;
    }
    m_samplers.ReleaseAll();
    m_buffers.ReleaseAll();
    m_inputLayouts.ReleaseAll();
}

ID3D11RasterizerState** PipelineObjectCache::GetRasterizerState(const D3D11_RASTERIZER_DESC& desc)
{
    return Request(m_rasterizerStates, DescriptionHash::Hash(desc), desc,
                   [&](ID3D11RasterizerState** slot)
                   {
                       if (m_device)
                           m_device->CreateRasterizerState(&desc, slot);
                   });
}

ID3D11RasterizerState** PipelineObjectCache::GetRasterizerState1(const D3D11_RASTERIZER_DESC1& desc)
{
    return Request(m_rasterizerStates1, DescriptionHash::Hash(desc), desc,
                   [&](ID3D11RasterizerState** slot)
                   {
                       // The newer state is created into a local and stored as its base interface,
                       // because this cache's slots are typed ID3D11RasterizerState. On failure
                       // the slot is left as the insert made it.
                       ID3D11RasterizerState1* state = nullptr;
                       if (m_device && SUCCEEDED(m_device->CreateRasterizerState1(&desc, &state)))
                           *slot = state;
                   });
}

ID3D11DepthStencilState** PipelineObjectCache::GetDepthStencilState(const D3D11_DEPTH_STENCIL_DESC& desc)
{
    return Request(m_depthStencilStates, DescriptionHash::Hash(desc), desc,
                   [&](ID3D11DepthStencilState** slot)
                   {
                       if (m_device)
                           m_device->CreateDepthStencilState(&desc, slot);
                   });
}

ID3D11BlendState** PipelineObjectCache::GetBlendState(const D3D11_BLEND_DESC& desc)
{
    return Request(m_blendStates, DescriptionHash::Hash(desc), desc,
                   [&](ID3D11BlendState** slot)
                   {
                       if (m_device)
                           m_device->CreateBlendState(&desc, slot);
                   });
}

ID3D11BlendState** PipelineObjectCache::GetBlendState1(const D3D11_BLEND_DESC1& desc)
{
    return Request(m_blendStates1, DescriptionHash::Hash(desc), desc,
                   [&](ID3D11BlendState** slot)
                   {
                       ID3D11BlendState1* state = nullptr;
                       if (m_device && SUCCEEDED(m_device->CreateBlendState1(&desc, &state)))
                           *slot = state;
                   });
}

ID3D11SamplerState** PipelineObjectCache::GetSamplerState(const D3D11_SAMPLER_DESC& desc, int samplerNumber)
{
    // A caller's number is the sampler's identity; otherwise the description is.
    const bool numbered = samplerNumber >= 0;
    // The unnumbered key is the description hash cut to 32 bits, so a numbered and an unnumbered
    // entry can share a key; the numbered flag keeps them apart.
    const uint32_t key =
        numbered ? static_cast<uint32_t>(samplerNumber) : static_cast<uint32_t>(DescriptionHash::Hash(desc));
    // A numbered request matches any numbered entry under its number, whatever that entry's
    // description. Asking for number 3 with description A and later with B returns the sampler
    // made from A both times.
    ID3D11SamplerState** slot = m_samplers.Find(
        key, [&](const SamplerDesc& stored)
        { return numbered ? stored.numbered : !stored.numbered && DescriptionHash::Equal(stored.desc, desc); });
    if (slot)
        return slot;
    slot = m_samplers.Insert(key, SamplerDesc{numbered, desc});
    if (m_device)
        m_device->CreateSamplerState(&desc, slot);
    return slot;
}

ID3D11SamplerState** PipelineObjectCache::FindSamplerState(int samplerKey)
{
    const uint32_t key = static_cast<uint32_t>(samplerKey);
    // A numbered entry under the key wins. Failing that, any entry under the key is returned,
    // which can be an unnumbered sampler whose truncated hash equals samplerKey. The result is
    // null when neither exists.
    ID3D11SamplerState** numbered = m_samplers.Find(key, [](const SamplerDesc& stored) { return stored.numbered; });
    return numbered ? numbered : m_samplers.Find(key, [](const SamplerDesc&) { return true; });
}

ID3D11DepthStencilView** PipelineObjectCache::GetDepthStencilView(ID3D11Resource** resource,
                                                                  const D3D11_DEPTH_STENCIL_VIEW_DESC* desc)
{
    // The view of the whole resource keys as an all-zero description.
    const D3D11_DEPTH_STENCIL_VIEW_DESC keyDesc = desc ? *desc : D3D11_DEPTH_STENCIL_VIEW_DESC{};
    const uint64_t key = DescriptionHash::HashDepthView(keyDesc, resource);
    ID3D11DepthStencilView** slot = m_depthStencilViews.Find(key,
                                                             [&](const DepthViewDesc& stored)
                                                             {
                                                                 // Entries are told apart by the address of the
                                                                 // caller's resource pointer, not by the resource it
                                                                 // points to. The whole flag keeps a null description
                                                                 // apart from an explicitly zeroed one.
                                                                 return stored.resource == resource &&
                                                                        stored.whole == (desc == nullptr) &&
                                                                        DescriptionHash::Equal(stored.desc, keyDesc);
                                                             });
    if (slot)
        return slot;
    slot = m_depthStencilViews.Insert(key, DepthViewDesc{desc == nullptr, keyDesc, resource});
    // The resource is read only here, at creation. A null holder or null resource leaves an entry
    // with no view made.
    ID3D11Resource* object = resource ? *resource : nullptr;
    if (m_device && object)
        m_device->CreateDepthStencilView(object, desc, slot);
    return slot;
}

ID3D11InputLayout** PipelineObjectCache::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count,
                                                           const void* bytecode, size_t bytecodeSize)
{
    if (!elements)
        count = 0;
    if (!bytecode)
        bytecodeSize = 0;
    const uint64_t key = DescriptionHash::HashInputLayout(elements, count, bytecode, bytecodeSize);
    ID3D11InputLayout** slot = m_inputLayouts.Find(
        key,
        [&](const InputLayoutDesc& stored)
        {
            // Element bytes compare as the key reads them: semantic names by address.
            return stored.elements.size() == count && stored.bytecode.size() == bytecodeSize &&
                   (count == 0 || std::memcmp(stored.elements.data(), elements, count * sizeof(*elements)) == 0) &&
                   (bytecodeSize == 0 || std::memcmp(stored.bytecode.data(), bytecode, bytecodeSize) == 0);
        });
    if (slot)
        return slot;
    const auto* code = static_cast<const uint8_t*>(bytecode);
    slot = m_inputLayouts.Insert(key, InputLayoutDesc{std::vector<D3D11_INPUT_ELEMENT_DESC>(elements, elements + count),
                                                      std::vector<uint8_t>(code, code + bytecodeSize)});
    // An entry with no elements or no bytecode is still cached, but no layout is created for it.
    if (m_device && count > 0 && bytecodeSize > 0)
        m_device->CreateInputLayout(elements, count, bytecode, bytecodeSize, slot);
    return slot;
}

ID3D11Buffer** PipelineObjectCache::InsertBuffer(uint64_t key, BufferDesc entry, const D3D11_SUBRESOURCE_DATA* data)
{
    // The description is copied before the entry is moved into the cache, since the device call
    // needs it afterwards.
    const D3D11_BUFFER_DESC desc = entry.desc;
    ID3D11Buffer** slot = m_buffers.Insert(key, std::move(entry));
    const HRESULT hr = m_device ? m_device->CreateBuffer(&desc, data, slot) : E_FAIL;
    // Any result other than S_OK, including a missing device, nulls the slot. The entry stays, so
    // a shared entry keeps returning its null slot to later equal requests.
    if (hr != S_OK)
    {
        *slot = nullptr;
        Debug::LogError("Create Buffer Failed", LogLevel::Warning);
    }
    return slot;
}

ID3D11Buffer** PipelineObjectCache::CreateBuffer(const D3D11_BUFFER_DESC& desc, bool unique)
{
    if (unique)
    {
        // Unique buffers are stored unshared, so the shared-only lookups never hand them out; the
        // counter just gives each one its own key.
        const uint64_t key = DescriptionHash::HashUnique(desc, g_uniqueBufferCounter++);
        return InsertBuffer(key, BufferDesc{desc, false, false, 0, 0, {}}, nullptr);
    }
    const uint64_t key = DescriptionHash::Hash(desc);
    ID3D11Buffer** slot =
        m_buffers.Find(key, [&](const BufferDesc& stored)
                       { return stored.shared && !stored.hasData && DescriptionHash::Equal(stored.desc, desc); });
    // Two non-unique requests with equal descriptions get the same slot and so share one buffer.
    return slot ? slot : InsertBuffer(key, BufferDesc{desc, true, false, 0, 0, {}}, nullptr);
}

ID3D11Buffer** PipelineObjectCache::CreateBuffer(const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA& data)
{
    if (!data.pSysMem)
        return CreateBuffer(desc, false);
    const uint64_t key = DescriptionHash::Hash(desc, data);
    const auto* bytes = static_cast<const uint8_t*>(data.pSysMem);
    // A writable buffer is never matched: it is stored unshared, and its bytes are not kept.
    if (IsWritable(desc))
        return InsertBuffer(key, BufferDesc{desc, false, true, data.SysMemPitch, data.SysMemSlicePitch, {}}, &data);

    ID3D11Buffer** slot =
        m_buffers.Find(key,
                       [&](const BufferDesc& stored)
                       {
                           // Reuse needs the same description, the same pitches and the same first
                           // ByteWidth bytes. Two immutable vertex buffers built from identical
                           // arrays share one slot, while one differing byte makes a second
                           // buffer.
                           return stored.shared && stored.hasData && DescriptionHash::Equal(stored.desc, desc) &&
                                  stored.pitch == data.SysMemPitch && stored.slicePitch == data.SysMemSlicePitch &&
                                  std::memcmp(stored.data.data(), bytes, desc.ByteWidth) == 0;
                       });
    if (slot)
        return slot;
    // The bytes are kept to tell apart data whose keys collide.
    return InsertBuffer(key,
                        BufferDesc{desc, true, true, data.SysMemPitch, data.SysMemSlicePitch,
                                   std::vector<uint8_t>(bytes, bytes + desc.ByteWidth)},
                        &data);
}

ID3D11Buffer** PipelineObjectCache::CreateConstantBuffer(const std::wstring& name, const D3D11_BUFFER_DESC& desc)
{
    // An existing name is returned as is, so a later call with a different description gets the
    // first buffer.
    auto found = m_constantBuffers.find(name);
    if (found != m_constantBuffers.end())
        return &found->second;
    // The map entry is made before the device call, so the buffer is created straight into its
    // node, whose address stays fixed. After a failed creation, later calls with the name return
    // this null slot.
    ID3D11Buffer** slot = &m_constantBuffers.emplace(name, nullptr).first->second;
    const HRESULT hr = m_device ? m_device->CreateBuffer(&desc, nullptr, slot) : E_FAIL;
    if (hr != S_OK)
    {
        *slot = nullptr;
        Debug::LogError("Create Constant Buffer Failed", LogLevel::Warning);
    }
    m_constantBufferSlots.push_back(slot);
    if (*slot)
        Debug::SetD3DObjectName(*slot, name);
    return slot;
}

ID3D11Buffer** PipelineObjectCache::FindConstantBuffer(const std::wstring& name, bool logMiss)
{
    auto found = m_constantBuffers.find(name);
    if (found != m_constantBuffers.end())
        return &found->second;
    // A name whose creation failed is found here, and the result is a slot holding null rather
    // than null itself.
    if (logMiss)
        Debug::LogError(L"Could not find the constant buffer with name: " + name, LogLevel::Message);
    return nullptr;
}

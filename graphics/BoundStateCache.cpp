/*
 * Keeps a record of what the Direct3D 11 context has bound and forwards each bind to the context.
 * The record covers shader resources, samplers and constant buffers for each shader stage, plus
 * the compute UAVs, stream output, input assembly, pipeline states and output targets. Records
 * hold slot pointers (the address of an interface pointer) rather than objects, and the object is
 * read out of the slot at bind time. With bindChecking on, a bind that matches its record is
 * dropped; with it off, binds skip that comparison, but the records are still written. Binds and
 * unbinds do nothing while the context is null.
 */
#include "graphics/BoundStateCache.h"

#include <algorithm>

#include "graphics/Texture.h"

namespace
{
constexpr UINT kMaxShaderResources = D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;
constexpr UINT kMaxSamplers = D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT;
constexpr UINT kMaxConstantBuffers = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;   // 14
constexpr UINT kMaxUnorderedAccessViews = D3D11_1_UAV_SLOT_COUNT;
// Number of compute UAV slots that UnbindShaderResources clears for the compute stage when no UAVs
// are recorded.
constexpr UINT kDefaultUnorderedAccessUnbind = 8;
// BindStreamOutputTargets binds at most this many buffers, and UnbindStreamOutputTargets always
// clears this many.
constexpr UINT kMaxStreamOutputTargets = 4;
constexpr UINT kMaxColourTargets = D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;
constexpr UINT kMaxVertexBuffers = D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;

// Constant tables that the unbind operations read their nulls from.
ID3D11ShaderResourceView* const kNullViews[kMaxShaderResources] = {};
// Sized for the constant-buffer limit, and also used as the null list for the stream-output slots.
ID3D11Buffer* const kNullBuffers[kMaxConstantBuffers] = {};
ID3D11UnorderedAccessView* const kNullUnorderedViews[kMaxUnorderedAccessViews] = {};
ID3D11RenderTargetView* const kNullTargets[kMaxColourTargets] = {};
// Initial counts of -1 keep each view's current counter.
const std::array<UINT, kMaxUnorderedAccessViews> kKeepCounters = []
{
    std::array<UINT, kMaxUnorderedAccessViews> counts{};
    counts.fill(UINT(-1));
    return counts;
}();
const UINT kZeroCounts[kMaxUnorderedAccessViews] = {};
// Zero offsets for multi-buffer vertex binds and for stream output, so those buffers are read from
// their start.
const UINT kZeroOffsets[kMaxVertexBuffers] = {};

// A slot may be null or hold null; both read as no object.
template <class I> I* Read(I** slot)
{
    // Records store these slot pointers, so an object replaced inside the same slot does not count
    // as a change, though it is the one read at the next real bind.
    return slot ? *slot : nullptr;
}

ID3D11ShaderResourceView* ViewOf(const Texture* texture)
{
    // A null texture and a texture without a view slot both give a null view.
    return texture ? Read(texture->shaderResourceView) : nullptr;
}

size_t StageIndex(ShaderStage stage)
{
    // The enum's value is used directly as the index into each per-stage record.
    return static_cast<size_t>(stage);
}
}   // namespace

void BoundStateCache::Reset()
{
    // Assigning a default object clears every record; the flag and the context are saved first and
    // put back, so a reset forgets what is bound but keeps the device context and the checking
    // mode.
    const bool checking = bindChecking;
    ID3D11DeviceContext1* context = m_context;
    *this = BoundStateCache();
    bindChecking = checking;
    m_context = context;
}

void BoundStateCache::SetBindChecking(bool on)
{
    bindChecking = on;
    if (!on)
        return;
    // Turning checking on nulls the single-state and depth records, so the next bind of each
    // non-null state or depth view is forwarded instead of being compared away. Turning checking
    // off keeps them.
    rasterizerState = nullptr;
    depthStencilState = nullptr;
    blendState = nullptr;
    indexBuffer = nullptr;
    inputLayout = nullptr;
    depthView = nullptr;
}

void BoundStateCache::SetShaderResourcesOn(ShaderStage stage, UINT start, UINT count,
                                           ID3D11ShaderResourceView* const* views)
{
    // Dispatches to the context call for the given stage, and an unknown stage does nothing; the
    // sampler and constant-buffer helpers below follow the same pattern.
    switch (stage)
    {
    case ShaderStage::Vertex:
        m_context->VSSetShaderResources(start, count, views);
        break;
    case ShaderStage::Hull:
        m_context->HSSetShaderResources(start, count, views);
        break;
    case ShaderStage::Domain:
        m_context->DSSetShaderResources(start, count, views);
        break;
    case ShaderStage::Geometry:
        m_context->GSSetShaderResources(start, count, views);
        break;
    case ShaderStage::Pixel:
        m_context->PSSetShaderResources(start, count, views);
        break;
    case ShaderStage::Compute:
        m_context->CSSetShaderResources(start, count, views);
        break;
    default:
        break;
    }
}

void BoundStateCache::SetSamplersOn(ShaderStage stage, UINT start, UINT count, ID3D11SamplerState* const* states)
{
    switch (stage)
    {
    case ShaderStage::Vertex:
        m_context->VSSetSamplers(start, count, states);
        break;
    case ShaderStage::Hull:
        m_context->HSSetSamplers(start, count, states);
        break;
    case ShaderStage::Domain:
        m_context->DSSetSamplers(start, count, states);
        break;
    case ShaderStage::Geometry:
        m_context->GSSetSamplers(start, count, states);
        break;
    case ShaderStage::Pixel:
        m_context->PSSetSamplers(start, count, states);
        break;
    case ShaderStage::Compute:
        m_context->CSSetSamplers(start, count, states);
        break;
    default:
        break;
    }
}

void BoundStateCache::SetConstantBuffersOn(ShaderStage stage, UINT start, UINT count, ID3D11Buffer* const* buffers)
{
    switch (stage)
    {
    case ShaderStage::Vertex:
        m_context->VSSetConstantBuffers(start, count, buffers);
        break;
    case ShaderStage::Hull:
        m_context->HSSetConstantBuffers(start, count, buffers);
        break;
    case ShaderStage::Domain:
        m_context->DSSetConstantBuffers(start, count, buffers);
        break;
    case ShaderStage::Geometry:
        m_context->GSSetConstantBuffers(start, count, buffers);
        break;
    case ShaderStage::Pixel:
        m_context->PSSetConstantBuffers(start, count, buffers);
        break;
    case ShaderStage::Compute:
        m_context->CSSetConstantBuffers(start, count, buffers);
        break;
    default:
        break;
    }
}

void BoundStateCache::BindShaderResources(ShaderStage stage, const std::vector<Texture*>& textures, UINT startSlot)
{
    if (!m_context || startSlot >= kMaxShaderResources)
        return;
    auto& cache = shaderResources[StageIndex(stage)];
    // n is cut so that startSlot + n never passes the slot limit; for example, start 126 with 5
    // textures binds only 2.
    const size_t n = std::min<size_t>(textures.size(), kMaxShaderResources - startSlot);

    // A cached view always counts as a change: only an all-null list over an
    // all-null record is skipped.
    bool changed = !bindChecking || cache.size() != startSlot + n;
    for (size_t j = 0; !changed && j < n; ++j)
    {
        const Texture* texture = textures[j];
        changed = (texture && ViewOf(texture) != cache[startSlot + j]) || cache[startSlot + j] != nullptr;
    }

    // Example: textures {null, A, B} at start 2 give first = 1, record A and B at slots 3 and 4,
    // and bind two views from slot 3. The record entry at slot 2 keeps whatever it held.
    size_t first = 0;
    while (first < n && textures[first] == nullptr)
        ++first;

    // Resizing makes the record end at this call's last slot, dropping any recorded entries above
    // it.
    cache.resize(startSlot + n, nullptr);
    for (size_t j = first; j < n; ++j)
        cache[startSlot + j] = ViewOf(textures[j]);

    // Leading nulls leave the device slots below the first texture untouched.
    if (changed && first < n)
        SetShaderResourcesOn(stage, static_cast<UINT>(startSlot + first), static_cast<UINT>(n - first),
                             cache.data() + startSlot + first);
}

void BoundStateCache::BindPixelShaderResource(const Texture* texture, UINT slot)
{
    if (!m_context || slot >= kMaxShaderResources)
        return;
    // Sets one pixel slot with no comparison and no trimming; the record grows only when the slot
    // lies above its end.
    auto& cache = shaderResources[StageIndex(ShaderStage::Pixel)];
    if (cache.size() < slot + 1)
        cache.resize(slot + 1, nullptr);
    cache[slot] = ViewOf(texture);
    m_context->PSSetShaderResources(slot, 1, &cache[slot]);
}

void BoundStateCache::UnbindShaderResource(ShaderStage stage, const Texture* texture)
{
    if (!m_context || !texture)
        return;
    ID3D11ShaderResourceView* view = ViewOf(texture);
    auto& cache = shaderResources[StageIndex(stage)];
    // Every slot holding the texture's view is cleared one at a time, so a texture bound in
    // several slots leaves all of them.
    for (size_t i = 0; i < cache.size(); ++i)
    {
        if (cache[i] != view)
            continue;
        SetShaderResourcesOn(stage, static_cast<UINT>(i), 1, kNullViews);
        cache[i] = nullptr;
    }
}

void BoundStateCache::UnbindShaderResources(ShaderStage stage)
{
    if (!m_context)
        return;
    auto& cache = shaderResources[StageIndex(stage)];
    // Clears as many device slots as the record spans (a record of 3 clears slots 0 to 2), and
    // then empties the record.
    SetShaderResourcesOn(stage, 0, static_cast<UINT>(std::min<size_t>(cache.size(), kMaxShaderResources)), kNullViews);
    cache.clear();
    if (stage != ShaderStage::Compute)
        return;
    // For the compute stage the UAVs are cleared as well: as many slots as are recorded, or the
    // default of 8 when none are.
    const UINT count =
        computeUnorderedAccessViews.empty()
            ? kDefaultUnorderedAccessUnbind
            : static_cast<UINT>(std::min<size_t>(computeUnorderedAccessViews.size(), kMaxUnorderedAccessViews));
    m_context->CSSetUnorderedAccessViews(0, count, kNullUnorderedViews, kZeroCounts);
    computeUnorderedAccessViews.clear();
}

void BoundStateCache::BindSamplers(ShaderStage stage, const std::vector<ID3D11SamplerState**>& list)
{
    // An empty list leaves the samplers untouched, even with checking off.
    if (!m_context || list.empty())
        return;
    auto& cache = samplers[StageIndex(stage)];
    const size_t n = std::min<size_t>(list.size(), kMaxSamplers);
    ID3D11SamplerState* states[kMaxSamplers] = {};

    if (bindChecking)
    {
        if (cache.size() == n && std::equal(cache.begin(), cache.end(), list.begin()))
            return;
        // Leading null slots are neither bound nor recorded, so device slots and record entries
        // below the first sampler keep their earlier values.
        size_t first = 0;
        while (first < n && list[first] == nullptr)
            ++first;
        cache.resize(n, nullptr);
        for (size_t j = first; j < n; ++j)
        {
            cache[j] = list[j];
            states[j] = Read(list[j]);
        }
        if (first < n)
            SetSamplersOn(stage, static_cast<UINT>(first), static_cast<UINT>(n - first), states + first);
        return;
    }

    // Without checking, the whole list is bound from slot 0, leading nulls included, and the
    // record is replaced.
    cache.assign(list.begin(), list.begin() + n);
    for (size_t j = 0; j < n; ++j)
        states[j] = Read(list[j]);
    SetSamplersOn(stage, 0, static_cast<UINT>(n), states);
}

void BoundStateCache::BindConstantBuffers(ShaderStage stage, const std::vector<ID3D11Buffer**>& list)
{
    if (!m_context)
        return;
    auto& cache = constantBuffers[StageIndex(stage)];
    const size_t n = std::min<size_t>(list.size(), kMaxConstantBuffers);
    const bool pixel = stage == ShaderStage::Pixel;

    if (bindChecking && cache.size() == n)
    {
        bool same = true;
        // For the pixel stage a null slot in the list matches any recorded slot; for example,
        // {null, B} against a record of {A, B} counts as the same and binds nothing.
        for (size_t j = 0; same && j < n; ++j)
            same = list[j] == cache[j] || (pixel && list[j] == nullptr);
        if (same)
            return;
    }

    // When a bind does happen, null list entries bind null, in the pixel stage too.
    ID3D11Buffer* buffers[kMaxConstantBuffers] = {};
    for (size_t j = 0; j < n; ++j)
        buffers[j] = Read(list[j]);
    cache.assign(list.begin(), list.begin() + n);
    SetConstantBuffersOn(stage, 0, static_cast<UINT>(n), buffers);
}

void BoundStateCache::UnbindAllConstantBuffers()
{
    if (!m_context)
        return;
    const ShaderStage order[] = {ShaderStage::Vertex, ShaderStage::Pixel,    ShaderStage::Compute,
                                 ShaderStage::Hull,   ShaderStage::Geometry, ShaderStage::Domain};
    for (ShaderStage stage : order)
    {
        SetConstantBuffersOn(stage, 0, kMaxConstantBuffers, kNullBuffers);
        constantBuffers[StageIndex(stage)].clear();
    }
}

void BoundStateCache::BindComputeUnorderedAccessViews(const std::vector<Texture*>& textures)
{
    if (!m_context)
        return;
    const size_t n = std::min<size_t>(textures.size(), kMaxUnorderedAccessViews);
    // The texture's UAV slot pointer, or null for a null texture, so UAV comparison is also by
    // slot.
    auto slotOf = [](const Texture* t) { return t ? t->unorderedAccessView : nullptr; };

    if (bindChecking && computeUnorderedAccessViews.size() == n)
    {
        bool same = true;
        for (size_t j = 0; same && j < n; ++j)
            same = computeUnorderedAccessViews[j] == slotOf(textures[j]);
        if (same)
            return;
    }

    ID3D11UnorderedAccessView* views[kMaxUnorderedAccessViews] = {};
    // The record takes exactly this list's length, so a shorter list shrinks what
    // UnbindComputeUnorderedAccessViews later clears.
    computeUnorderedAccessViews.resize(n);
    for (size_t j = 0; j < n; ++j)
    {
        computeUnorderedAccessViews[j] = slotOf(textures[j]);
        views[j] = Read(computeUnorderedAccessViews[j]);
    }
    m_context->CSSetUnorderedAccessViews(0, static_cast<UINT>(n), views, kKeepCounters.data());
}

void BoundStateCache::UnbindComputeUnorderedAccessViews()
{
    if (!m_context)
        return;
    // The same as binding a list of as many null entries as are recorded.
    const size_t n = std::min<size_t>(computeUnorderedAccessViews.size(), kMaxUnorderedAccessViews);
    // Skipped while checking when every recorded slot is null, which includes an empty record.
    // After a real unbind the record keeps its length, filled with nulls.
    if (bindChecking && std::all_of(computeUnorderedAccessViews.begin(), computeUnorderedAccessViews.end(),
                                    [](ID3D11UnorderedAccessView** slot) { return slot == nullptr; }))
        return;
    computeUnorderedAccessViews.assign(n, nullptr);
    m_context->CSSetUnorderedAccessViews(0, static_cast<UINT>(n), kNullUnorderedViews, kKeepCounters.data());
}

void BoundStateCache::BindStreamOutputTargets(const std::vector<ID3D11Buffer**>& list)
{
    if (!m_context)
        return;
    const size_t m = std::min<size_t>(list.size(), kMaxStreamOutputTargets);
    if (bindChecking)
    {
        // While checking, an empty list is ignored, and a record at least as long whose first m
        // slots match counts as unchanged.
        if (m == 0)
            return;
        if (streamOutputTargets.size() >= m && std::equal(list.begin(), list.begin() + m, streamOutputTargets.begin()))
            return;
    }
    // The record takes the whole list, including any entries past the four that are bound.
    streamOutputTargets.assign(list.begin(), list.end());
    ID3D11Buffer* buffers[kMaxStreamOutputTargets] = {};
    for (size_t j = 0; j < m; ++j)
        buffers[j] = Read(list[j]);
    m_context->SOSetTargets(static_cast<UINT>(m), buffers, kZeroOffsets);
}

void BoundStateCache::UnbindStreamOutputTargets()
{
    if (!m_context)
        return;
    streamOutputTargets.clear();
    // All four stream-output slots are cleared, however many were recorded.
    m_context->SOSetTargets(kMaxStreamOutputTargets, kNullBuffers, kZeroOffsets);
}

void BoundStateCache::BindRasterizerState(ID3D11RasterizerState** state)
{
    if (!m_context || (bindChecking && state == rasterizerState))
        return;
    rasterizerState = state;
    m_context->RSSetState(Read(state));
}

void BoundStateCache::BindDepthStencilState(ID3D11DepthStencilState** state, UINT stencilRef)
{
    // Only the state slot is compared, so while checking, a call with the same slot and a new
    // stencil reference is skipped.
    if (!m_context || (bindChecking && state == depthStencilState))
        return;
    depthStencilState = state;
    m_context->OMSetDepthStencilState(Read(state), stencilRef);
}

void BoundStateCache::BindBlendState(ID3D11BlendState** state, const FLOAT blendFactor[4], UINT sampleMask)
{
    // Only the state slot is compared; a new blend factor or sample mask alone does not bring a
    // rebind while checking.
    if (!m_context || (bindChecking && state == blendState))
        return;
    blendState = state;
    m_context->OMSetBlendState(Read(state), blendFactor, sampleMask);
}

void BoundStateCache::BindInputLayout(ID3D11InputLayout** layout)
{
    if (!m_context || (bindChecking && layout == inputLayout))
        return;
    inputLayout = layout;
    m_context->IASetInputLayout(Read(layout));
}

void BoundStateCache::BindIndexBuffer(ID3D11Buffer** buffer)
{
    if (!m_context || (bindChecking && buffer == indexBuffer))
        return;
    indexBuffer = buffer;
    // Index buffers are always bound as 32-bit indices from offset 0.
    m_context->IASetIndexBuffer(Read(buffer), DXGI_FORMAT_R32_UINT, 0);
}

void BoundStateCache::BindVertexBuffer(ID3D11Buffer** buffer, UINT stride, UINT startSlot, UINT offset)
{
    if (!m_context)
        return;
    // Only the first recorded buffer is compared; the start slot is not.
    if (bindChecking && !vertexBuffers.empty() && vertexBuffers.front() == buffer)
        return;
    // A single-buffer bind rewrites only the first record entry, and entries left by
    // BindVertexBuffers stay.
    if (vertexBuffers.empty())
        vertexBuffers.push_back(buffer);
    else
        vertexBuffers.front() = buffer;
    ID3D11Buffer* object = Read(buffer);
    m_context->IASetVertexBuffers(startSlot, 1, &object, &stride, &offset);
}

void BoundStateCache::BindVertexBuffers(const std::vector<ID3D11Buffer**>& list, const UINT* strides)
{
    if (!m_context || !strides)
        return;
    const size_t n = std::min<size_t>(list.size(), kMaxVertexBuffers);
    // Unchanged only when the list matches the record in length and slots; strides are not
    // compared.
    if (bindChecking && vertexBuffers.size() == n && std::equal(list.begin(), list.begin() + n, vertexBuffers.begin()))
        return;
    vertexBuffers.assign(list.begin(), list.begin() + n);
    ID3D11Buffer* buffers[kMaxVertexBuffers] = {};
    for (size_t j = 0; j < n; ++j)
        buffers[j] = Read(list[j]);
    m_context->IASetVertexBuffers(0, static_cast<UINT>(n), buffers, strides, kZeroOffsets);
}

void BoundStateCache::BindTargets(ID3D11RenderTargetView** const* colours, size_t count, ID3D11DepthStencilView** depth)
{
    if (!m_context)
        return;
    count = std::min<size_t>(count, kMaxColourTargets);
    if (bindChecking && depth == depthView && colourTargets.size() == count &&
        std::equal(colourTargets.begin(), colourTargets.end(), colours))
        return;

    ID3D11RenderTargetView* views[kMaxColourTargets] = {};
    for (size_t i = 0; i < count; ++i)
        views[i] = Read(colours[i]);
    // The record is kept whether or not checking is on, so that attaching a
    // depth view later (BindDepthTarget) keeps the colour targets really bound.
    colourTargets.assign(colours, colours + count);
    depthView = depth;
    m_context->OMSetRenderTargets(static_cast<UINT>(count), views, Read(depth));
}

void BoundStateCache::BindRenderTarget(const Texture& colour)
{
    // While checking, a texture without a render-target slot is skipped when no colour target is
    // recorded. Otherwise its null slot reaches BindTargets, which binds an empty colour target.
    if (bindChecking && colourTargets.empty() && colour.renderTargetView == nullptr)
        return;
    ID3D11RenderTargetView** slot = colour.renderTargetView;
    // Passing no depth slot detaches any depth view that was bound.
    BindTargets(&slot, 1, nullptr);
}

void BoundStateCache::BindRenderTargets(const Texture& colour, const Texture& depth)
{
    if (bindChecking && colourTargets.empty() && colour.renderTargetView == nullptr)
        return;
    ID3D11RenderTargetView** slot = colour.renderTargetView;
    BindTargets(&slot, 1, depth.GetDepthStencilView());
}

void BoundStateCache::BindRenderTargets(const std::vector<Texture*>& colours)
{
    ID3D11RenderTargetView** slots[kMaxColourTargets] = {};
    const size_t count = std::min<size_t>(colours.size(), kMaxColourTargets);
    for (size_t i = 0; i < count; ++i)
        slots[i] = colours[i] ? colours[i]->renderTargetView : nullptr;
    BindTargets(slots, count, nullptr);
}

void BoundStateCache::BindRenderTargets(const std::vector<Texture*>& colours, const Texture& depth)
{
    ID3D11RenderTargetView** slots[kMaxColourTargets] = {};
    const size_t count = std::min<size_t>(colours.size(), kMaxColourTargets);
    for (size_t i = 0; i < count; ++i)
        slots[i] = colours[i] ? colours[i]->renderTargetView : nullptr;
    BindTargets(slots, count, depth.GetDepthStencilView());
}

void BoundStateCache::BindRenderTargetViews(const std::vector<ID3D11RenderTargetView**>& colours, const Texture& depth)
{
    // The caller's slots are used as given, and BindTargets cuts them to the device limit.
    BindTargets(colours.data(), colours.size(), depth.GetDepthStencilView());
}

void BoundStateCache::BindDepthTarget(const Texture& depth)
{
    ID3D11DepthStencilView** view = depth.GetDepthStencilView();
    // Keeps the recorded colour targets and swaps only the depth view, so the colour bind made
    // before it decides which colour targets stay attached.
    if (bindChecking && view == depthView)
        return;
    // BindTargets copies into the record it reads from; copy the slots out first.
    ID3D11RenderTargetView** slots[kMaxColourTargets] = {};
    const size_t count = std::min<size_t>(colourTargets.size(), kMaxColourTargets);
    std::copy(colourTargets.begin(), colourTargets.begin() + count, slots);
    BindTargets(slots, count, view);
}

void BoundStateCache::BindDepthStencilOnly(ID3D11DepthStencilView** view)
{
    if (!m_context)
        return;
    // Unchanged only when no colour target is bound either: a depth-only bind
    // after a colour bind must detach the colour targets.
    if (bindChecking && view == depthView && colourTargets.empty())
        return;
    depthView = view;
    colourTargets.clear();
    m_context->OMSetRenderTargets(0, nullptr, Read(view));
}

void BoundStateCache::BindDepthStencilOnly(const Texture& depth)
{
    BindDepthStencilOnly(depth.GetDepthStencilView());
}

void BoundStateCache::UnbindRenderTargets()
{
    if (!m_context)
        return;
    const UINT count = static_cast<UINT>(std::min<size_t>(colourTargets.size(), kMaxColourTargets));
    // With no colour target recorded, the call passes count 0 and a null array, which still
    // detaches the depth view.
    m_context->OMSetRenderTargets(count, count ? kNullTargets : nullptr, nullptr);
    colourTargets.clear();
    depthView = nullptr;
}

/*
 * Computes the keys declared in the header and their matching equality tests. For each description
 * type, one member walk names every member with its byte width and shift. Fed to HashSink, the
 * walk XORs one shifted FNV-1a term per member into the key; fed to BytesSink, it appends the same
 * bytes for a byte-wise comparison. Because both use the same walk, hash and equality always read
 * members alike. Initial data, input layouts and depth views add their own terms beside the walked
 * ones.
 */
#include "graphics/DescriptionHash.h"

#include <array>
#include <cstring>

namespace
{
// Shift amounts wrap at 64; bits pushed out are lost.
uint64_t Term(uint64_t fnv, unsigned shift)
{
    // Example: shift 65 gives 65 % 64 = 1, so the term is the hash doubled with its top bit
    // dropped, while shift 0 leaves the hash unchanged.
    return fnv << (shift % 64);
}

// Walks a description's members in key order and hands each one's bytes and
// shift to a sink; the hash and the equality test are two sinks.
template <class Sink> struct MemberWalk
{
    Sink& sink;

    void Bool(BOOL value, unsigned shift)
    {
        // Any nonzero BOOL, such as 1 or -1, reads as the byte 1, so the two hash and compare
        // alike.
        const uint8_t byte = value != 0 ? 1 : 0;
        sink(&byte, 1, shift);
    }
    void Byte(uint8_t value, unsigned shift) { sink(&value, 1, shift); }
    void Int(uint32_t value, unsigned shift) { sink(&value, 4, shift); }
    void Float(float value, unsigned shift)
    {
        if (value == 0.0f)
            value = 0.0f;   // -0.0 and 0.0 read alike
        // Apart from the zero case the float goes in as its bit pattern, so two NaNs match only
        // when their bits are the same.
        sink(&value, 4, shift);
    }

    void Members(const D3D11_RASTERIZER_DESC& d)
    {
        Int(d.FillMode, 1);
        Int(d.CullMode, 2);
        Bool(d.FrontCounterClockwise, 3);
        Int(static_cast<uint32_t>(d.DepthBias), 4);
        Float(d.DepthBiasClamp, 5);
        Float(d.SlopeScaledDepthBias, 6);
        Bool(d.DepthClipEnable, 7);
        Bool(d.ScissorEnable, 8);
        Bool(d.MultisampleEnable, 9);
        Bool(d.AntialiasedLineEnable, 10);
    }
    void Members(const D3D11_RASTERIZER_DESC1& d)
    {
        Int(d.FillMode, 1);
        Int(d.CullMode, 2);
        Bool(d.FrontCounterClockwise, 3);
        Int(static_cast<uint32_t>(d.DepthBias), 4);
        Float(d.DepthBiasClamp, 5);
        Float(d.SlopeScaledDepthBias, 6);
        Bool(d.DepthClipEnable, 7);
        Bool(d.ScissorEnable, 8);
        Bool(d.MultisampleEnable, 9);
        Bool(d.AntialiasedLineEnable, 10);
        Int(d.ForcedSampleCount, 11);
    }
    // The four stencil members take consecutive shifts from first, so the front face uses shifts 7
    // to 10 and the back face 11 to 14.
    void Face(const D3D11_DEPTH_STENCILOP_DESC& f, unsigned first)
    {
        Int(f.StencilFailOp, first);
        Int(f.StencilDepthFailOp, first + 1);
        Int(f.StencilPassOp, first + 2);
        Int(f.StencilFunc, first + 3);
    }
    void Members(const D3D11_DEPTH_STENCIL_DESC& d)
    {
        Bool(d.DepthEnable, 1);
        Int(d.DepthWriteMask, 2);
        Int(d.DepthFunc, 3);
        Bool(d.StencilEnable, 4);
        Byte(d.StencilReadMask, 5);
        Byte(d.StencilWriteMask, 6);
        Face(d.FrontFace, 7);
        Face(d.BackFace, 11);
    }
    // Neighbouring render targets overlap in their shifts (target k uses k+2..k+9).
    void Members(const D3D11_BLEND_DESC& d)
    {
        Bool(d.AlphaToCoverageEnable, 0);
        Bool(d.IndependentBlendEnable, 1);
        for (unsigned k = 0; k < 8; ++k)
        {
            const D3D11_RENDER_TARGET_BLEND_DESC& t = d.RenderTarget[k];
            Bool(t.BlendEnable, k + 2);
            Int(t.SrcBlend, k + 3);
            Int(t.DestBlend, k + 4);
            Int(t.BlendOp, k + 5);
            Int(t.DestBlendAlpha, k + 6);
            Int(t.SrcBlendAlpha, k + 7);
            Int(t.BlendOpAlpha, k + 8);
            Byte(t.RenderTargetWriteMask, k + 9);
        }
    }
    void Members(const D3D11_BLEND_DESC1& d)
    {
        Bool(d.AlphaToCoverageEnable, 0);
        Bool(d.IndependentBlendEnable, 1);
        // In this form target k spans shifts k+2 to k+11, so neighbouring targets overlap over
        // even more shifts than in the older blend description.
        for (unsigned k = 0; k < 8; ++k)
        {
            const D3D11_RENDER_TARGET_BLEND_DESC1& t = d.RenderTarget[k];
            Bool(t.BlendEnable, k + 2);
            Bool(t.LogicOpEnable, k + 3);
            Int(t.SrcBlend, k + 4);
            Int(t.DestBlend, k + 5);
            Int(t.BlendOp, k + 6);
            Int(t.DestBlendAlpha, k + 7);
            Int(t.SrcBlendAlpha, k + 8);
            Int(t.BlendOpAlpha, k + 9);
            Int(t.LogicOp, k + 10);
            Byte(t.RenderTargetWriteMask, k + 11);
        }
    }
    void Members(const D3D11_SAMPLER_DESC& d)
    {
        Int(d.Filter, 1);
        Int(d.AddressU, 2);
        Int(d.AddressV, 3);
        Int(d.AddressW, 4);
        Float(d.MipLODBias, 5);
        Int(d.MaxAnisotropy, 6);
        Int(d.ComparisonFunc, 7);
        // The four border colour components take shifts 8 to 11, just before MinLOD at 12.
        for (unsigned i = 0; i < 4; ++i)
            Float(d.BorderColor[i], 8 + i);
        Float(d.MinLOD, 12);
        Float(d.MaxLOD, 13);
    }
    void Members(const D3D11_BUFFER_DESC& d)
    {
        Int(d.ByteWidth, 1);
        Int(d.Usage, 2);
        Int(d.BindFlags, 3);
        Int(d.CPUAccessFlags, 4);
        Int(d.MiscFlags, 5);
        Int(d.StructureByteStride, 6);
    }
    void Members(const D3D11_DEPTH_STENCIL_VIEW_DESC& d)
    {
        // Format, dimension, flags and the three words of the dimension-specific part.
        uint32_t words[6] = {};
        static_assert(sizeof(D3D11_DEPTH_STENCIL_VIEW_DESC) == sizeof(words), "depth view layout");
        // The whole struct is copied, union included, so words the view dimension does not use
        // still take part: two views alike in their used members differ unless the unused words
        // match too.
        std::memcpy(words, &d, sizeof(words));
        for (unsigned i = 0; i < 6; ++i)
            Int(words[i], i + 1);
    }
    void Members(const D2D1_COLOR_F& c)
    {
        Float(c.r, 0);
        Float(c.g, 1);
        Float(c.b, 2);
        Float(c.a, 3);
    }
};

struct HashSink
{
    // Starts at zero, so a description's key is exactly the XOR of its member terms.
    uint64_t key = 0;
    void operator()(const void* bytes, size_t size, unsigned shift)
    {
        key ^= Term(DescriptionHash::Fnv1a(bytes, size), shift);
    }
};

// Collects the member bytes as the key reads them; two descriptions are equal
// when these byte strings are. The largest description (11.1 blend) needs 2 + 8 * 38 bytes.
struct BytesSink
{
    std::array<uint8_t, 512> bytes{};
    size_t size = 0;
    void operator()(const void* data, size_t count, unsigned)
    {
        // There is no bounds check here, so the array must stay larger than the bytes of any
        // walked description.
        std::memcpy(bytes.data() + size, data, count);
        size += count;
    }
};

template <class Desc> uint64_t HashOf(const Desc& desc)
{
    HashSink sink;
    MemberWalk<HashSink>{sink}.Members(desc);
    return sink.key;
}

template <class Desc> bool EqualOf(const Desc& a, const Desc& b)
{
    BytesSink left;
    BytesSink right;
    MemberWalk<BytesSink>{left}.Members(a);
    MemberWalk<BytesSink>{right}.Members(b);
    // Two walks over one type always write the same number of bytes, so the size test only matters
    // as the length guard of the memcmp.
    return left.size == right.size && std::memcmp(left.bytes.data(), right.bytes.data(), left.size) == 0;
}
}   // namespace

uint64_t DescriptionHash::Fnv1a(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // For size 0 the loop does nothing and the offset basis itself is returned.
    uint64_t hash = kFnvOffsetBasis;
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

uint64_t DescriptionHash::Hash(const D3D11_RASTERIZER_DESC& desc)
{
    return HashOf(desc);
}
uint64_t DescriptionHash::Hash(const D3D11_RASTERIZER_DESC1& desc)
{
    return HashOf(desc);
}
uint64_t DescriptionHash::Hash(const D3D11_DEPTH_STENCIL_DESC& desc)
{
    return HashOf(desc);
}
uint64_t DescriptionHash::Hash(const D3D11_BLEND_DESC& desc)
{
    return HashOf(desc);
}
uint64_t DescriptionHash::Hash(const D3D11_BLEND_DESC1& desc)
{
    return HashOf(desc);
}
uint64_t DescriptionHash::Hash(const D3D11_SAMPLER_DESC& desc)
{
    return HashOf(desc);
}
uint64_t DescriptionHash::Hash(const D3D11_BUFFER_DESC& desc)
{
    return HashOf(desc);
}
uint64_t DescriptionHash::Hash(const D2D1_COLOR_F& color)
{
    return HashOf(color);
}

uint64_t DescriptionHash::HashInitialData(const void* bytes, size_t size, UINT pitch, UINT slicePitch)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    // Starts at 1; for size 0 both loops are skipped and only the two pitch terms, with shifts 3
    // and 4, change it.
    uint64_t key = 1;
    // Example: size 19 gives chunks = 2 with shifts 1 and 2, three trailing bytes with shifts 3, 4
    // and 5, then the pitches with shifts 22 and 23.
    const size_t chunks = size / 8;
    for (size_t c = 1; c <= chunks; ++c)
        key ^= Term(Fnv1a(data + 8 * (c - 1), 8), static_cast<unsigned>(c % 64));
    for (size_t k = 0; k < size % 8; ++k)
    {
        // The trailing byte sits in the low byte of an otherwise zero 8-byte value.
        const uint64_t value = data[8 * chunks + k];
        key ^= Term(Fnv1a(&value, 8), static_cast<unsigned>((chunks + 1 + k) % 64));
    }
    key ^= Term(Fnv1a(&pitch, 4), static_cast<unsigned>((size + 3) % 64));
    key ^= Term(Fnv1a(&slicePitch, 4), static_cast<unsigned>((size + 4) % 64));
    return key;
}

uint64_t DescriptionHash::Hash(const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA& data)
{
    // With initial data, pSysMem must hold at least ByteWidth bytes, all of which are read.
    // Without it dataHash is 0, yet its term is still XORed in, so the key differs from the one
    // Hash(desc) alone gives.
    const uint64_t dataHash =
        data.pSysMem ? HashInitialData(data.pSysMem, desc.ByteWidth, data.SysMemPitch, data.SysMemSlicePitch) : 0;
    return HashOf(desc) ^ Term(Fnv1a(&dataHash, 8), 7);
}

uint64_t DescriptionHash::HashUnique(const D3D11_BUFFER_DESC& desc, uint32_t counter)
{
    // The description's key is shifted by 1 and the counter's hash by 2, so the same description
    // with counters 5 and 6 gets different keys.
    return Term(Fnv1a(&counter, 4), 2) ^ Term(HashOf(desc), 1);
}

uint64_t DescriptionHash::HashInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, size_t count, const void* bytecode,
                                          size_t bytecodeSize)
{
    // Holds where pointers take 8 bytes. Every one of the count * 32 bytes takes part, including
    // the SemanticName pointer's address rather than its text.
    static_assert(sizeof(D3D11_INPUT_ELEMENT_DESC) == 32, "input element layout");
    uint64_t key = 1;
    const auto* elementBytes = reinterpret_cast<const uint8_t*>(elements);
    // Byte i gets shift (i + 1) % 64, so the shift pattern repeats every 64 bytes, that is every
    // two elements.
    for (size_t i = 0; i < count * sizeof(D3D11_INPUT_ELEMENT_DESC); ++i)
        key ^= Term(Fnv1a(elementBytes + i, 1), static_cast<unsigned>((i + 1) % 64));
    const auto* code = static_cast<const uint8_t*>(bytecode);
    for (size_t i = 0; i < bytecodeSize; ++i)
        key ^= Fnv1a(code + i, 1);
    return key;
}

uint64_t DescriptionHash::HashDepthView(const D3D11_DEPTH_STENCIL_VIEW_DESC& desc, const void* resourceSlot)
{
    const uint64_t address = reinterpret_cast<uintptr_t>(resourceSlot);
    // Using the slot's address makes equal descriptions over different slots key differently.
    return HashOf(desc) ^ Term(Fnv1a(&address, 8), 7);
}

bool DescriptionHash::Equal(const D3D11_RASTERIZER_DESC& a, const D3D11_RASTERIZER_DESC& b)
{
    return EqualOf(a, b);
}
bool DescriptionHash::Equal(const D3D11_RASTERIZER_DESC1& a, const D3D11_RASTERIZER_DESC1& b)
{
    return EqualOf(a, b);
}
bool DescriptionHash::Equal(const D3D11_DEPTH_STENCIL_DESC& a, const D3D11_DEPTH_STENCIL_DESC& b)
{
    return EqualOf(a, b);
}
bool DescriptionHash::Equal(const D3D11_BLEND_DESC& a, const D3D11_BLEND_DESC& b)
{
    return EqualOf(a, b);
}
bool DescriptionHash::Equal(const D3D11_BLEND_DESC1& a, const D3D11_BLEND_DESC1& b)
{
    return EqualOf(a, b);
}
bool DescriptionHash::Equal(const D3D11_SAMPLER_DESC& a, const D3D11_SAMPLER_DESC& b)
{
    return EqualOf(a, b);
}
bool DescriptionHash::Equal(const D3D11_BUFFER_DESC& a, const D3D11_BUFFER_DESC& b)
{
    return EqualOf(a, b);
}
bool DescriptionHash::Equal(const D3D11_DEPTH_STENCIL_VIEW_DESC& a, const D3D11_DEPTH_STENCIL_VIEW_DESC& b)
{
    return EqualOf(a, b);
}
bool DescriptionHash::Equal(const D2D1_COLOR_F& a, const D2D1_COLOR_F& b)
{
    return EqualOf(a, b);
}

/*
 * Declares three 32-bit flag enums and gives each the same bitwise operators through a temporary
 * macro. Words of one enum then combine and test without casts, while words of different enums
 * cannot be mixed. The configuration parsers map lower-case words to these values and OR them
 * together.
 */
#pragma once

#include <cstdint>

// Flag vocabularies of render-pass descriptions. Each is a 32-bit bit set; | and & combine
// words of one kind the way the configuration joins words with "|".

// Shader stages; shared by render passes, materials and buffer containers.
enum class ShaderType : uint32_t
{
    // Each stage owns one bit, so a mask listing the vertex and pixel stages is 0x1 | 0x10 = 0x11.
    VertexShader = 0x1,
    HullShader = 0x2,
    DomainShader = 0x4,
    GeometryShader = 0x8,
    PixelShader = 0x10,
    ComputeShader = 0x20,
};

// Scheduler buckets a pass joins. 1 is unused; NoAutoRender registers the pass by name only.
enum class RenderPassBucket : uint32_t
{
    // Being 0, NoAutoRender adds nothing to a list: "noautorender|prerender" gives 0x10, the same
    // as "prerender". HasAnyFlag(word, NoAutoRender) is false for every word, so test for it by
    // comparing the whole word with NoAutoRender.
    NoAutoRender = 0x0,
    NormalRender = 0x2,
    PreCulling = 0x4,
    PostCulling = 0x8,
    PreRender = 0x10,
    PostRender = 0x20,
    ShadowRender = 0x40,
    TransparentRender = 0x80,
};

// What a pass binds, clears, sorts and skips when it runs in one bucket.
enum class RenderFlag : uint32_t
{
    // NoFlags is also what the word parser returns for an unknown word, so such a word adds no
    // bits to a list.
    NoFlags = 0x0,
    NoBindRenderTarget = 0x1,
    NoBindResources = 0x2,
    NoBindBuffers = 0x4,
    NoBindSampler = 0x8,
    NoBindGeometry = 0x10,
    NoBindPipelineStates = 0x20,
    NoBindStreamOut = 0x40,
    UnbindRenderTargetAfter = 0x80,
    ClearRenderTarget = 0x100,
    NoUpdateCB = 0x200,
    NoVisibilityCheck = 0x400,
    NoBindVShader = 0x800,
    NoBindGShader = 0x1000,
    NoBindCShader = 0x2000,
    NoBindHShader = 0x4000,
    NoBindPShader = 0x8000,
    NoBindDShader = 0x10000,
    NoBindInputLayout = 0x20000,
    // The two sort orders are separate bits, so nothing in the type stops one word from holding
    // both.
    RenderSortedBTF = 0x40000,
    RenderSortedFTB = 0x80000,
    BindDepthStencilView = 0x100000,
    ClearDepthStencil = 0x200000,
    UnbindShaderResourcesAfter = 0x400000,
    BindCameraDepthStencilView = 0x800000,
    // 0x800 + 0x1000 + 0x2000 + 0x4000 + 0x8000 + 0x10000 = 0x1F800. HasAnyFlag(word,
    // NoBindShader) is therefore true when any single stage is skipped, while word & NoBindShader
    // equals NoBindShader only when all six are.
    NoBindShader = 0x1F800,   // all six stage bits
};

// Each operator casts through uint32_t because an enum class converts to no integer implicitly. ~
// flips all 32 bits, undefined ones included, so use it to clear bits with &, as in word &=
// ~RenderFlag::ClearRenderTarget. HasAnyFlag with bits of 0 is always false.
#define ENGINE_DEFINE_FLAG_OPERATORS(T)                                                                                \
    constexpr T operator|(T a, T b)                                                                                    \
    {                                                                                                                  \
        return T(uint32_t(a) | uint32_t(b));                                                                           \
    }                                                                                                                  \
    constexpr T operator&(T a, T b)                                                                                    \
    {                                                                                                                  \
        return T(uint32_t(a) & uint32_t(b));                                                                           \
    }                                                                                                                  \
    constexpr T operator~(T a)                                                                                         \
    {                                                                                                                  \
        return T(~uint32_t(a));                                                                                        \
    }                                                                                                                  \
    inline T& operator|=(T& a, T b)                                                                                    \
    {                                                                                                                  \
        return a = a | b;                                                                                              \
    }                                                                                                                  \
    inline T& operator&=(T& a, T b)                                                                                    \
    {                                                                                                                  \
        return a = a & b;                                                                                              \
    }                                                                                                                  \
    constexpr bool HasAnyFlag(T word, T bits)                                                                          \
    {                                                                                                                  \
        return (uint32_t(word) & uint32_t(bits)) != 0;                                                                 \
    }

// The macro is removed right after these three expansions, so any further flag enum needs its
// operators written out.
ENGINE_DEFINE_FLAG_OPERATORS(ShaderType)
ENGINE_DEFINE_FLAG_OPERATORS(RenderPassBucket)
ENGINE_DEFINE_FLAG_OPERATORS(RenderFlag)

#undef ENGINE_DEFINE_FLAG_OPERATORS

/*
 * Checks the render pass record: the defaults a fresh RenderPassInit and ShaderFile carry, and
 * that copies and assignments share no state. It also checks how AddShaderMacro turns each value
 * type into macro text and keeps the first text for a name, how RenderFlag, RenderPassBucket and
 * ShaderType words combine with the bitwise operators, and what the three description builders
 * return. Each test builds its own records, so the tests need no order among themselves.
 */
#include "core/RenderPassInit.h"
#include "tests/config/DescriptionEquality.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(RenderPassInitRecord, DefaultsAreTheDocumentedOnes)
{
    const RenderPassInit init;
    EXPECT_TRUE(init.UniqueName.empty());
    EXPECT_EQ(init.ShaderInit.ShaderMask, ShaderType(0));
    EXPECT_FALSE(init.ShaderInit.UseStreamOutput);
    EXPECT_EQ(init.RenderPassBucket, RenderPassBucket::NoAutoRender);
    // Gathers the seven per-call flag words so one loop checks that all start as NoFlags; a word
    // added to RenderCallFlags must be added here to be covered.
    const RenderFlag words[] = {init.RenderCallFlags.NormalRender,     init.RenderCallFlags.PreCulling,
                                init.RenderCallFlags.PostCulling,      init.RenderCallFlags.PreRender,
                                init.RenderCallFlags.PostRender,       init.RenderCallFlags.ShadowMapRender,
                                init.RenderCallFlags.TransparentRender};
    for (RenderFlag word : words)
        EXPECT_EQ(word, RenderFlag::NoFlags);
    EXPECT_EQ(init.UseClearColor, 0);
    EXPECT_EQ(init.ClearColor[0], 0.0f);
    EXPECT_EQ(init.ClearColor[1], 0.0f);
    EXPECT_EQ(init.ClearColor[2], 0.0f);
    // Alpha starts at 1 while the colour channels are 0, so the default clear colour is opaque
    // black.
    EXPECT_EQ(init.ClearColor[3], 1.0f);
    EXPECT_TRUE(init.ShaderMacros.empty());
    EXPECT_FALSE(init.AutoAssign);

    const D3D11_RASTERIZER_DESC& r = init.RasterizerDesc;
    EXPECT_EQ(r.FillMode, D3D11_FILL_SOLID);
    EXPECT_EQ(r.CullMode, D3D11_CULL_BACK);
    EXPECT_FALSE(r.FrontCounterClockwise);
    EXPECT_EQ(r.DepthBias, 0);
    EXPECT_EQ(r.DepthBiasClamp, 0.0f);
    EXPECT_EQ(r.SlopeScaledDepthBias, 0.0f);
    EXPECT_TRUE(r.DepthClipEnable);
    EXPECT_FALSE(r.ScissorEnable);
    EXPECT_FALSE(r.MultisampleEnable);
    EXPECT_FALSE(r.AntialiasedLineEnable);

    const D3D11_DEPTH_STENCIL_DESC& d = init.DepthStencilDesc;
    EXPECT_TRUE(d.DepthEnable);
    EXPECT_EQ(d.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ALL);
    EXPECT_EQ(d.DepthFunc, D3D11_COMPARISON_LESS);
    EXPECT_FALSE(d.StencilEnable);
    // Both masks start with all eight bits set even though stenciling is off, so turning
    // StencilEnable on alone compares and writes every bit.
    EXPECT_EQ(d.StencilReadMask, 0xFF);
    EXPECT_EQ(d.StencilWriteMask, 0xFF);
    for (const D3D11_DEPTH_STENCILOP_DESC& face : {d.FrontFace, d.BackFace})
    {
        EXPECT_EQ(face.StencilFailOp, D3D11_STENCIL_OP_KEEP);
        EXPECT_EQ(face.StencilDepthFailOp, D3D11_STENCIL_OP_KEEP);
        EXPECT_EQ(face.StencilPassOp, D3D11_STENCIL_OP_KEEP);
        EXPECT_EQ(face.StencilFunc, D3D11_COMPARISON_ALWAYS);
    }

    const D3D11_BLEND_DESC& b = init.BlendDesc;
    EXPECT_FALSE(b.AlphaToCoverageEnable);
    EXPECT_FALSE(b.IndependentBlendEnable);
    // The range loop walks every entry of the RenderTarget array, so all eight targets must carry
    // the defaults, not only the first.
    for (const D3D11_RENDER_TARGET_BLEND_DESC& t : b.RenderTarget)
    {
        EXPECT_FALSE(t.BlendEnable);
        EXPECT_EQ(t.SrcBlend, D3D11_BLEND_ONE);
        EXPECT_EQ(t.DestBlend, D3D11_BLEND_ZERO);
        EXPECT_EQ(t.BlendOp, D3D11_BLEND_OP_ADD);
        EXPECT_EQ(t.SrcBlendAlpha, D3D11_BLEND_ONE);
        EXPECT_EQ(t.DestBlendAlpha, D3D11_BLEND_ZERO);
        EXPECT_EQ(t.BlendOpAlpha, D3D11_BLEND_OP_ADD);
        // 15 enables all four colour write bits, so every channel of the target is written.
        EXPECT_EQ(t.RenderTargetWriteMask, 15);
    }
}

TEST(RenderPassInitRecord, ShaderFileDefaults)
{
    const ShaderFile file;
    EXPECT_TRUE(file.IsCompiled);
    EXPECT_TRUE(file.Filename.empty());
    EXPECT_EQ(file.EntryPoint, "main");
    EXPECT_TRUE(file.UseOptimization);
}

TEST(RenderPassInitRecord, CopiesAreIndependent)
{
    RenderPassInit first;
    first.UniqueName = L"First";
    first.ShaderInit.VertexShader.Filename = L"vsFirst";
    first.AddShaderMacro("COUNT", int32_t(4));

    // Copy construction must copy the name, the shader file names and the macro map deeply; the
    // checks on first below prove that no edit to copy, a new macro included, reaches the source.
    RenderPassInit copy = first;
    copy.UniqueName = L"Copy";
    copy.ShaderInit.VertexShader.Filename = L"vsCopy";
    // Writing through the map replaces the text outright, unlike AddShaderMacro, which keeps the
    // first text of a name.
    copy.ShaderMacros["COUNT"] = "8";
    copy.AddShaderMacro("EXTRA", true);

    EXPECT_EQ(first.UniqueName, L"First");
    EXPECT_EQ(first.ShaderInit.VertexShader.Filename, L"vsFirst");
    EXPECT_EQ(first.ShaderMacros.at("COUNT"), "4");
    EXPECT_EQ(first.ShaderMacros.count("EXTRA"), 0u);

    RenderPassInit assigned;
    // Copy assignment gets the same check as copy construction, into a record that already held
    // its own defaults.
    assigned = copy;
    assigned.ShaderInit.VertexShader.Filename = L"vsAssigned";
    EXPECT_EQ(copy.ShaderInit.VertexShader.Filename, L"vsCopy");
}

TEST(RenderPassInitRecord, ShaderMacroTextsPerValueType)
{
    RenderPassInit init;
    init.AddShaderMacro("F2", DirectX::XMFLOAT2(1.0f, 0.5f));
    init.AddShaderMacro("F", 0.25f);
    init.AddShaderMacro("I", int32_t(-7));
    // The largest uint32_t must print as unsigned, 4294967295, not wrap to -1.
    init.AddShaderMacro("U", uint32_t(4294967295u));
    init.AddShaderMacro("D", 2.5);
    init.AddShaderMacro("BT", true);
    init.AddShaderMacro("BF", false);
    init.AddShaderMacro("S", std::string("float3(1, 2, 3)"));
    init.AddShaderMacro("LIT", "literal");

    // The expected texts give each type's form: floats get six decimals and an f suffix, doubles
    // six decimals without it, bools 1 or 0, integers plain decimal, and strings or literals go in
    // unchanged.
    const std::pair<const char*, const char*> expected[] = {
        {"F2", "float2(1.000000f, 0.500000f)"},
        {"F", "0.250000f"},
        {"I", "-7"},
        {"U", "4294967295"},
        {"D", "2.500000"},
        {"BT", "1"},
        {"BF", "0"},
        {"S", "float3(1, 2, 3)"},
        {"LIT", "literal"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(init.ShaderMacros.at(name), text) << name;
    // Nine distinct names give nine entries, so no value type adds extra macros.
    EXPECT_EQ(init.ShaderMacros.size(), 9u);
}

TEST(RenderPassInitRecord, FirstMacroTextOfANameStays)
{
    RenderPassInit init;
    // Later calls with the same name, even with another value type, are ignored, so the first
    // text, 8, stays.
    init.AddShaderMacro("NUM_SLICES", int32_t(8));
    init.AddShaderMacro("NUM_SLICES", int32_t(16));
    init.AddShaderMacro("NUM_SLICES", std::string("32"));
    EXPECT_EQ(init.ShaderMacros.at("NUM_SLICES"), "8");
}

TEST(RenderPassInitRecord, FlagWordsCombineLikeTheConfiguration)
{
    // OR-ing the six per-stage NoBind flags must give exactly the combined NoBindShader word, so
    // the combined flag and the stage flags can be mixed freely.
    const RenderFlag allStages = RenderFlag::NoBindVShader | RenderFlag::NoBindGShader | RenderFlag::NoBindCShader |
                                 RenderFlag::NoBindHShader | RenderFlag::NoBindPShader | RenderFlag::NoBindDShader;
    EXPECT_EQ(allStages, RenderFlag::NoBindShader);
    // The raw values are pinned, so any renumbering of the enumerators fails here.
    EXPECT_EQ(uint32_t(RenderFlag::NoBindShader), 0x1F800u);

    const RenderFlag word = RenderFlag::ClearRenderTarget | RenderFlag::ClearDepthStencil;
    EXPECT_EQ(uint32_t(word), 0x200100u);
    // & keeps only the shared bits; HasAnyFlag reports true for a flag inside the word and false
    // for NoBindGeometry, which shares no bit with it.
    EXPECT_EQ(word & RenderFlag::ClearDepthStencil, RenderFlag::ClearDepthStencil);
    EXPECT_TRUE(HasAnyFlag(word, RenderFlag::ClearRenderTarget));
    EXPECT_FALSE(HasAnyFlag(word, RenderFlag::NoBindGeometry));

    // RenderPassBucket and ShaderType support the same operator | as RenderFlag, checked through
    // their raw values.
    const RenderPassBucket buckets = RenderPassBucket::NormalRender | RenderPassBucket::ShadowRender;
    EXPECT_EQ(uint32_t(buckets), 66u);
    EXPECT_EQ(uint32_t(ShaderType::VertexShader | ShaderType::PixelShader), 17u);
}

TEST(RenderPassInitRecord, DescriptionBuilders)
{
    // NoCullingRasterizerDesc turns off both culling and depth clipping; the other fields checked
    // keep their default values.
    const D3D11_RASTERIZER_DESC noCull = NoCullingRasterizerDesc();
    EXPECT_EQ(noCull.FillMode, D3D11_FILL_SOLID);
    EXPECT_EQ(noCull.CullMode, D3D11_CULL_NONE);
    EXPECT_FALSE(noCull.DepthClipEnable);
    EXPECT_FALSE(noCull.FrontCounterClockwise);
    EXPECT_EQ(noCull.DepthBias, 0);

    const D3D11_DEPTH_STENCIL_DESC zero = ZeroDepthStencilDesc();
    D3D11_DEPTH_STENCIL_DESC allZero;
    std::memset(&allZero, 0, sizeof(allZero));
    // The builder's result must compare equal, through the == from DescriptionEquality.h, to a
    // description zeroed with memset.
    EXPECT_TRUE(zero == allZero);

    // Only the first and last of the seven words are checked here.
    const RenderCallFlags cleared = ClearRenderCallFlags();
    EXPECT_EQ(cleared.NormalRender, RenderFlag::NoFlags);
    EXPECT_EQ(cleared.TransparentRender, RenderFlag::NoFlags);
}

/*
 * Tests that turn configuration text into Direct3D 11 rasterizer, depth-stencil and blend
 * descriptions. Some tests load fixture files through Configuration::Load and fetch the stored
 * descriptions; others call PipelineStateParser's Parse*Desc functions directly with a section, a
 * name and a list of lines. A report names its block as section.name, so the section "S" and the
 * name "R" give "S.R". Every test starts and ends with an empty store. The fixture's ErrorLog lets
 * each test read the error lines reported since its previous Take.
 */
#include "core/Configuration.h"
#include "core/PipelineStateParser.h"
#include "core/RenderPassInit.h"
#include "tests/config/DescriptionEquality.h"
#include "tests/config/ErrorLog.h"

#include <gtest/gtest.h>

namespace
{
// The store is cleared in SetUp and in TearDown, so a test can't see a key that another test left
// behind.
class PipelineStates : public ::testing::Test
{
protected:
    void SetUp() override { Configuration::Clear(); }
    void TearDown() override { Configuration::Clear(); }

    // Constructed with the fixture before SetUp runs, so logging into the test's scratch folder is
    // already on when the store is cleared.
    ErrorLog m_log;
};
}   // namespace

TEST_F(PipelineStates, BlocksFromFileBecomeDescriptions)
{
    // The "blocks" folder is the same fixture that RenderPassBlocks loads; each test reads only
    // the keys it needs.
    ASSERT_TRUE(Configuration::Load(ConfigFixtureFolder("blocks"), L"passes.cfg"));

    // A key that isn't there returns the nullptr default, which is why each pointer is asserted
    // non-null before it is dereferenced.
    const D3D11_RASTERIZER_DESC* empty =
        Configuration::GetComplexType<const D3D11_RASTERIZER_DESC*>("States.Empty", nullptr);
    ASSERT_NE(empty, nullptr);
    // A block with no lines must match the default description, and the comparison covers every
    // byte.
    const D3D11_RASTERIZER_DESC defaults = DefaultRasterizerDesc();
    EXPECT_TRUE(*empty == defaults);

    const D3D11_RASTERIZER_DESC* wire =
        Configuration::GetComplexType<const D3D11_RASTERIZER_DESC*>("States.Wire", nullptr);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->FillMode, D3D11_FILL_WIREFRAME);
    EXPECT_EQ(wire->CullMode, D3D11_CULL_NONE) << "value words ignore case";
    EXPECT_TRUE(wire->DepthClipEnable) << "truth values are taken as written: False is true";
    EXPECT_EQ(wire->DepthBias, -5);
    // Exact float equality is sound here because 0.5 and 1.5 are exactly representable.
    EXPECT_EQ(wire->DepthBiasClamp, 0.5f);
    EXPECT_EQ(wire->SlopeScaledDepthBias, 1.5f);
    EXPECT_TRUE(wire->FrontCounterClockwise);
    EXPECT_TRUE(wire->ScissorEnable);
    EXPECT_TRUE(wire->MultisampleEnable);
    EXPECT_FALSE(wire->AntialiasedLineEnable);

    const D3D11_DEPTH_STENCIL_DESC* stencil =
        Configuration::GetComplexType<const D3D11_DEPTH_STENCIL_DESC*>("States.Stencil", nullptr);
    ASSERT_NE(stencil, nullptr);
    EXPECT_FALSE(stencil->DepthEnable);
    EXPECT_EQ(stencil->DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ZERO);
    EXPECT_EQ(stencil->DepthFunc, D3D11_COMPARISON_GREATER_EQUAL);
    EXPECT_TRUE(stencil->StencilEnable);
    EXPECT_EQ(stencil->StencilReadMask, 0xFF);
    EXPECT_EQ(stencil->StencilWriteMask, 0x55) << "read in base 16, low 8 bits kept";
    EXPECT_EQ(stencil->FrontFace.StencilFailOp, D3D11_STENCIL_OP_INCR_SAT);
    EXPECT_EQ(stencil->FrontFace.StencilDepthFailOp, D3D11_STENCIL_OP_DECR);
    EXPECT_EQ(stencil->FrontFace.StencilPassOp, D3D11_STENCIL_OP_REPLACE);
    EXPECT_EQ(stencil->FrontFace.StencilFunc, D3D11_COMPARISON_NOT_EQUAL);
    EXPECT_EQ(stencil->BackFace.StencilFailOp, D3D11_STENCIL_OP_ZERO);
    EXPECT_EQ(stencil->BackFace.StencilDepthFailOp, D3D11_STENCIL_OP_INVERT);
    EXPECT_EQ(stencil->BackFace.StencilPassOp, D3D11_STENCIL_OP_INCR);
    EXPECT_EQ(stencil->BackFace.StencilFunc, D3D11_COMPARISON_NEVER);

    const D3D11_BLEND_DESC* additive =
        Configuration::GetComplexType<const D3D11_BLEND_DESC*>("States.Additive", nullptr);
    ASSERT_NE(additive, nullptr);
    EXPECT_TRUE(additive->AlphaToCoverageEnable);
    EXPECT_TRUE(additive->IndependentBlendEnable);
    // The two targets hold different settings, which Direct3D uses only because
    // IndependentBlendEnable is also set in this block.
    const D3D11_RENDER_TARGET_BLEND_DESC& first = additive->RenderTarget[0];
    EXPECT_TRUE(first.BlendEnable);
    EXPECT_EQ(first.SrcBlend, D3D11_BLEND_ONE);
    EXPECT_EQ(first.DestBlend, D3D11_BLEND_ONE);
    EXPECT_EQ(first.BlendOp, D3D11_BLEND_OP_ADD);
    // 15 is red 1 + green 2 + blue 4 + alpha 8, the word values that
    // WriteMaskWordReplacesTheWholeMask checks.
    EXPECT_EQ(first.RenderTargetWriteMask, 15);
    const D3D11_RENDER_TARGET_BLEND_DESC& second = additive->RenderTarget[1];
    EXPECT_TRUE(second.BlendEnable);
    EXPECT_EQ(second.SrcBlend, D3D11_BLEND_SRC_ALPHA);
    EXPECT_EQ(second.DestBlend, D3D11_BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(second.BlendOp, D3D11_BLEND_OP_REV_SUBTRACT);
    EXPECT_EQ(second.SrcBlendAlpha, D3D11_BLEND_ZERO);
    EXPECT_EQ(second.DestBlendAlpha, D3D11_BLEND_INV_DEST_ALPHA);
    EXPECT_EQ(second.BlendOpAlpha, D3D11_BLEND_OP_MAX);
    EXPECT_EQ(second.RenderTargetWriteMask, D3D11_COLOR_WRITE_ENABLE_ALPHA);
    // Target 2 is never named in the block, so it keeps the default of blending off.
    EXPECT_FALSE(additive->RenderTarget[2].BlendEnable);
}

TEST_F(PipelineStates, RenderTargetIndexOutsideZeroToSevenIsRefused)
{
    const LogCounts counts;
    ASSERT_TRUE(Configuration::Load(ConfigFixtureFolder("malformed"), L"shortlines.cfg"));
    const std::vector<std::string> lines = m_log.Take();
    // Both refused indices must be reported exactly once. CountLines returns the number of
    // matches, so a duplicate report also fails.
    for (const char* index : {"8", "-1"})
    {
        EXPECT_EQ(CountLines(lines, std::string("Could not parse Element rendertarget ") + index +
                                        " of BlendDesc (render target index not within 0 to 7, the lines for "
                                        "that target are ignored) with name Short.Targets"),
                  1)
            << Joined(lines);
    }
    const D3D11_BLEND_DESC* blend = Configuration::GetComplexType<const D3D11_BLEND_DESC*>("Short.Targets", nullptr);
    ASSERT_NE(blend, nullptr);
    // The lines after a refused index change nothing; target 7 is reached normally.
    const D3D11_BLEND_DESC defaults = SetDefaultBlendDesc();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(blend->RenderTarget[i] == defaults.RenderTarget[i]) << "target " << i;
    // Target 7 takes the DestBlend line but keeps BlendEnable off, so a line changes only the
    // member it names.
    EXPECT_EQ(blend->RenderTarget[7].DestBlend, D3D11_BLEND_SRC_ALPHA);
    EXPECT_FALSE(blend->RenderTarget[7].BlendEnable);
}

TEST_F(PipelineStates, RenderTargetWordWithoutDigitsSelectsTargetZero)
{
    ASSERT_TRUE(Configuration::Load(ConfigFixtureFolder("blocks"), L"passes.cfg"));
    const D3D11_BLEND_DESC* blend = Configuration::GetComplexType<const D3D11_BLEND_DESC*>("States.BadTarget", nullptr);
    ASSERT_NE(blend, nullptr);
    // A "rendertarget" line whose word has no digits still selects target 0, so the SrcBlend line
    // that follows lands there.
    EXPECT_EQ(blend->RenderTarget[0].SrcBlend, D3D11_BLEND_SRC_COLOR);
    // Index 9 is refused, so the BlendEnable line after it is not applied to any target.
    EXPECT_FALSE(blend->RenderTarget[0].BlendEnable) << "the line after index 9 was ignored";
}

// Each case parses one bad line on its own. The description must still equal the defaults, and the
// log must hold exactly that case's single message.
TEST_F(PipelineStates, UnrecognisedValuesKeepTheMemberAndSayWhich)
{
    struct Case
    {
        std::string line;
        std::string message;
    };
    const Case rasterizer[] = {
        {"fillmode point", "Could not parse FillMode of Rasterizer Desc with name S.R"},
        {"cullmode sideways", "Could not parse CullMode of Rasterizer Desc with name S.R"},
        {"depthbias none", "Could not parse number none of Element depthbias (not a number or out of range) with "
                           "name S.R"},
        {"colour red", "Could not parse Element colour of RasterizerDesc (not a valid element) with name S.R"},
        {"fillmode", "Could not parse Element fillmode of Rasterizer Desc (too few arguments) with name S.R"},
    };
    for (const Case& c : rasterizer)
    {
        // The section "S" and the name "R" produce the "S.R" suffix in every expected message.
        const D3D11_RASTERIZER_DESC desc = PipelineStateParser::ParseRasterizerDesc("S", "R", {c.line});
        const D3D11_RASTERIZER_DESC defaults = DefaultRasterizerDesc();
        EXPECT_TRUE(desc == defaults) << c.line;
        // Take reads only past what earlier cases consumed, so this vector holds just the lines
        // from this parse.
        const std::vector<std::string> lines = m_log.Take();
        // Vector equality fails on a missing message, a changed wording or a second line.
        EXPECT_EQ(lines, std::vector<std::string>({c.message})) << c.line;
    }

    // Dotted element names such as frontface.stencilfailop reach the members of the nested face
    // descriptions.
    const Case depth[] = {
        {"depthwritemask some", "Could not parse DepthWriteMask of DepthStencil Desc with name S.D"},
        {"depthfunc lesser", "Could not parse DepthFunc of DepthStencil Desc with name S.D"},
        {"frontface.stencilfailop keepit",
         "Could not parse FrontFace.StencilFailOp of DepthStencil Desc with name S.D"},
        {"backface.stencilfunc sometimes", "Could not parse BackFace.StencilFunc of DepthStencil Desc with name S.D"},
        {"stencilreadmask zz", "Could not parse number zz of Element stencilreadmask (not a number or out of range) "
                               "with name S.D"},
    };
    for (const Case& c : depth)
    {
        const D3D11_DEPTH_STENCIL_DESC desc = PipelineStateParser::ParseDepthStencilDesc("S", "D", {c.line});
        const D3D11_DEPTH_STENCIL_DESC defaults = DefaultDepthStencilDesc();
        EXPECT_TRUE(desc == defaults) << c.line;
        EXPECT_EQ(m_log.Take(), std::vector<std::string>({c.message})) << c.line;
    }

    // "red|green" is refused because the write mask takes a single word.
    const Case blend[] = {
        {"srcblend dest", "Could not parse SrcBlend of Blend Desc with name S.B"},
        {"blendop multiply", "Could not parse BlendOp of Blend Desc with name S.B"},
        {"rendertargetwritemask red|green", "Could not parse RenderTargetWriteMask of Blend Desc with name S.B"},
    };
    for (const Case& c : blend)
    {
        const D3D11_BLEND_DESC desc = PipelineStateParser::ParseBlendDesc("S", "B", {c.line});
        // SetDefaultBlendDesc supplies the blend defaults, where the other two kinds use
        // Default*Desc.
        const D3D11_BLEND_DESC defaults = SetDefaultBlendDesc();
        EXPECT_TRUE(desc == defaults) << c.line;
        EXPECT_EQ(m_log.Take(), std::vector<std::string>({c.message})) << c.line;
    }
}

// The mask word is read as hexadecimal, with or without 0x, and only the low 8 bits are kept. For
// example, "255" is 0x255 and keeps 0x55, "1ff" is 0x1FF and keeps 0xFF, and "7" stays 0x07.
TEST_F(PipelineStates, StencilMasksAreHexadecimal)
{
    const std::pair<const char*, int> cases[] = {{"ff", 0xFF},  {"FF", 0xFF}, {"0xff", 0xFF},
                                                 {"255", 0x55}, {"7", 0x07},  {"1ff", 0xFF}};
    for (const auto& [word, expected] : cases)
    {
        const D3D11_DEPTH_STENCIL_DESC desc =
            PipelineStateParser::ParseDepthStencilDesc("S", "D", {std::string("stencilreadmask ") + word});
        EXPECT_EQ(desc.StencilReadMask, expected) << word;
    }
}

TEST_F(PipelineStates, WriteMaskWordReplacesTheWholeMask)
{
    // "red" gives 1 rather than the default mask combined with 1, so the word replaces the mask.
    // "ALPHA" shows that case is ignored.
    const std::pair<const char*, int> cases[] = {{"red", 1},   {"green", 2}, {"blue", 4},
                                                 {"alpha", 8}, {"all", 15},  {"ALPHA", 8}};
    for (const auto& [word, expected] : cases)
    {
        const D3D11_BLEND_DESC desc =
            PipelineStateParser::ParseBlendDesc("S", "B", {std::string("rendertargetwritemask ") + word});
        EXPECT_EQ(desc.RenderTarget[0].RenderTargetWriteMask, expected) << word;
    }
}

// Expected values are the numbers Direct3D gives its enumerations (d3d11.h), not the parser's tables.
TEST_F(PipelineStates, EveryComparisonStencilAndBlendWord)
{
    const std::pair<const char*, int> comparisons[] = {{"never", 1},         {"less", 2},    {"equal", 3},
                                                       {"less_equal", 4},    {"greater", 5}, {"not_equal", 6},
                                                       {"greater_equal", 7}, {"always", 8}};
    // Each word gets a parse of its own, so a failure names the single word that mapped wrongly.
    for (const auto& [word, value] : comparisons)
        EXPECT_EQ(PipelineStateParser::ParseDepthStencilDesc("S", "D", {std::string("depthfunc ") + word}).DepthFunc,
                  value)
            << word;

    // The stencil operations run from keep = 1 to decr = 8. They are checked through the back
    // face's pass operation.
    const std::pair<const char*, int> ops[] = {{"keep", 1},     {"zero", 2},   {"replace", 3}, {"incr_sat", 4},
                                               {"decr_sat", 5}, {"invert", 6}, {"incr", 7},    {"decr", 8}};
    for (const auto& [word, value] : ops)
        EXPECT_EQ(PipelineStateParser::ParseDepthStencilDesc("S", "D", {std::string("backface.stencilpassop ") + word})
                      .BackFace.StencilPassOp,
                  value)
            << word;

    // The list jumps from 11 to 14 because the Direct3D blend enumeration has no values 12 or 13.
    const std::pair<const char*, int> blends[] = {{"zero", 1},
                                                  {"one", 2},
                                                  {"src_color", 3},
                                                  {"inv_src_color", 4},
                                                  {"src_alpha", 5},
                                                  {"inv_src_alpha", 6},
                                                  {"dest_alpha", 7},
                                                  {"inv_dest_alpha", 8},
                                                  {"dest_color", 9},
                                                  {"inv_dest_color", 10},
                                                  {"src_alpha_sat", 11},
                                                  {"blend_factor", 14},
                                                  {"inv_blend_factor", 15},
                                                  {"src1_color", 16},
                                                  {"inv_src1_color", 17},
                                                  {"src1_alpha", 18},
                                                  {"inv_src1_alpha", 19}};
    for (const auto& [word, value] : blends)
        EXPECT_EQ(PipelineStateParser::ParseBlendDesc("S", "B", {std::string("destblendalpha ") + word})
                      .RenderTarget[0]
                      .DestBlendAlpha,
                  value)
            << word;

    // The blend operations are checked through the alpha operation of target 0.
    const std::pair<const char*, int> blendOps[] = {
        {"add", 1}, {"subtract", 2}, {"rev_subtract", 3}, {"min", 4}, {"max", 5}};
    for (const auto& [word, value] : blendOps)
        EXPECT_EQ(PipelineStateParser::ParseBlendDesc("S", "B", {std::string("blendopalpha ") + word})
                      .RenderTarget[0]
                      .BlendOpAlpha,
                  value)
            << word;
    // Nothing may be logged across all these parses, so every word in the tables has to be
    // recognised.
    EXPECT_TRUE(m_log.Take().empty());
}

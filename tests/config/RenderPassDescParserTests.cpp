/*
 * Tests the parsing of render-pass blocks and the complex-type store of Configuration. The blocks
 * covered are shader files, shader inits, render call flags and whole RenderPassInit descriptions.
 * The RenderPassBlocks fixture clears the store, loads blocks/passes.cfg, and keeps the reported
 * lines and the number of new errors. Each test then looks up stored blocks with GetComplexType
 * and checks reports with Count. The RenderPassWords tests call the parse and word functions
 * directly, with a local ErrorLog where messages matter. A lookup of a missing or wrongly typed
 * key returns the caller's default and adds a warning.
 */
#include "core/Configuration.h"
#include "core/RenderPassDescParser.h"
#include "core/RenderPassInit.h"
#include "tests/config/DescriptionEquality.h"
#include "tests/config/ErrorLog.h"

#include <gtest/gtest.h>

namespace
{
// passes.cfg is loaded once per test; every test reads its own part of it.
class RenderPassBlocks : public ::testing::Test
{
protected:
    // An ASSERT inside SetUp stops the test when the fixture file fails to load, before any test
    // body reads the store.
    void SetUp() override
    {
        Configuration::Clear();
        // The counts are taken before Load, so m_newErrors covers only the errors that loading the
        // file produced.
        const LogCounts counts;
        ASSERT_TRUE(Configuration::Load(ConfigFixtureFolder("blocks"), L"passes.cfg"));
        // This Take consumes every line from loading. A later m_log.Take in a test returns only
        // what that test itself caused.
        m_lines = m_log.Take();
        m_newErrors = counts.NewErrors();
    }
    void TearDown() override { Configuration::Clear(); }

    // The number of load-time lines that equal the message exactly.
    int Count(const std::string& message) const { return CountLines(m_lines, message); }

    // Declared first, so it is constructed before SetUp runs and loading already writes into this
    // test's scratch folder.
    ErrorLog m_log;
    std::vector<std::string> m_lines;
    int m_newErrors = 0;
};
}   // namespace

TEST_F(RenderPassBlocks, ParseProblemsAreWarningsNeverErrors)
{
    // The load reports many problems, but Debug's error counter must not move.
    EXPECT_EQ(m_newErrors, 0) << Joined(m_lines);
}

TEST_F(RenderPassBlocks, ShaderFiles)
{
    const ShaderFile vertex = Configuration::GetComplexType<ShaderFile>("Shaders.Vertex", ShaderFile());
    EXPECT_EQ(vertex.Filename, L"vsMain");
    EXPECT_EQ(vertex.EntryPoint, "VSMain");
    EXPECT_FALSE(vertex.IsCompiled);
    EXPECT_TRUE(vertex.UseOptimization) << "False with a capital F is true";

    // A block without a filename is not stored at all, and the load reports it exactly once.
    EXPECT_FALSE(Configuration::HasComplexType("Shaders.NoName"));
    EXPECT_EQ(Count("Filename not set in ShaderFile with name Shaders.NoName"), 1) << Joined(m_lines);
}

TEST_F(RenderPassBlocks, ShaderInitMasksAndStages)
{
    const ShaderInit both = Configuration::GetComplexType<ShaderInit>("Shaders.Both", ShaderInit());
    // 17 is vertexshader 1 + pixelshader 16, the stage values listed in
    // FlagBucketAndShaderTypeWords.
    EXPECT_EQ(uint32_t(both.ShaderMask), 17u);
    EXPECT_EQ(both.VertexShader.Filename, L"vsMain");
    // ".Outside" is not in this section, so it is taken as a whole key: the block before any section.
    EXPECT_EQ(both.PixelShader.Filename, L"psOutside");
    EXPECT_FALSE(both.UseStreamOutput);

    const ShaderInit noMask = Configuration::GetComplexType<ShaderInit>("Shaders.NoMask", ShaderInit());
    EXPECT_EQ(uint32_t(noMask.ShaderMask), 0u) << "naming a stage does not set its bit";
    EXPECT_EQ(noMask.VertexShader.Filename, L"vsMain");
    // A missing reference gives the default shader file and says so.
    EXPECT_TRUE(noMask.GeometryShader.Filename.empty());
    // A default ShaderFile has an empty filename, IsCompiled set and the entry point "main".
    EXPECT_TRUE(noMask.GeometryShader.IsCompiled);
    EXPECT_EQ(noMask.GeometryShader.EntryPoint, "main");
    EXPECT_EQ(Count("Could not resolve reference to: Missing in object with key: Shaders.NoMask"), 1)
        << Joined(m_lines);

    const ShaderInit typo = Configuration::GetComplexType<ShaderInit>("Shaders.Typo", ShaderInit());
    // ParseShaderType maps an unknown word to 1, as "nonsense" shows below, so the typo still sets
    // the vertex bit besides being reported.
    EXPECT_EQ(uint32_t(typo.ShaderMask), 1u);
    EXPECT_EQ(Count("Could not parse ShaderType typo in a ShaderInit config complex type."), 1) << Joined(m_lines);
}

TEST_F(RenderPassBlocks, RenderCallFlags)
{
    const RenderCallFlags flags = Configuration::GetComplexType<RenderCallFlags>("Shaders.Flags", RenderCallFlags());
    // 0x200100 is clearrendertarget 0x100 combined with cleardepthstencil 0x200000.
    EXPECT_EQ(uint32_t(flags.NormalRender), 0x200100u);
    // NoBindShader is 0x1F800, the six nobind*shader bits from 0x800 to 0x10000 together.
    EXPECT_EQ(flags.ShadowMapRender, RenderFlag::NoBindShader);
    EXPECT_EQ(flags.PreRender, RenderFlag::UnbindRenderTargetAfter);
    EXPECT_EQ(flags.PreCulling, RenderFlag::NoFlags);
    EXPECT_EQ(flags.PostCulling, RenderFlag::NoFlags);
    EXPECT_EQ(flags.PostRender, RenderFlag::NoFlags);
    EXPECT_EQ(flags.TransparentRender, RenderFlag::NoFlags);
    EXPECT_EQ(Count("Could not parse RenderFlag typo in a RenderCallFlags config complex type."), 1) << Joined(m_lines);
}

TEST_F(RenderPassBlocks, FullRenderPassDescription)
{
    const RenderPassInit main = Configuration::GetComplexType<RenderPassInit>("Passes.Main", RenderPassInit());
    EXPECT_EQ(main.UniqueName, L"MainPass") << "the first block of a key wins";
    EXPECT_EQ(main.UseClearColor, 1);
    EXPECT_EQ(main.ClearColor[0], 0.1f);
    EXPECT_EQ(main.ClearColor[1], 0.2f);
    EXPECT_EQ(main.ClearColor[2], 0.3f);
    EXPECT_EQ(main.ClearColor[3], 1.0f);
    // 66 is normalrender 2 + shadowrender 64.
    EXPECT_EQ(uint32_t(main.RenderPassBucket), 66u);
    EXPECT_TRUE(main.AutoAssign);
    // The pass's shader init resolves to the same values as Shaders.Both, including the pixel
    // shader taken from the block before any section.
    EXPECT_EQ(uint32_t(main.ShaderInit.ShaderMask), 17u);
    EXPECT_EQ(main.ShaderInit.PixelShader.Filename, L"psOutside");
    EXPECT_EQ(uint32_t(main.RenderCallFlags.NormalRender), 0x200100u);
    EXPECT_EQ(main.RasterizerDesc.FillMode, D3D11_FILL_WIREFRAME);
    EXPECT_EQ(main.DepthStencilDesc.DepthFunc, D3D11_COMPARISON_GREATER_EQUAL);
    EXPECT_EQ(main.BlendDesc.RenderTarget[1].BlendOp, D3D11_BLEND_OP_REV_SUBTRACT);

    // Number macros come back as text. Floats have six decimals, the float type adds an "f"
    // suffix, and float2 is written as a constructor call.
    const std::pair<const char*, const char*> macros[] = {
        {"COUNT", "2"},
        {"ALL", "4294967295"},
        {"HALF", "0.500000"},
        {"ON", "1"},
        {"NAME", "value"},
        {"SCALE", "1.500000f"},
        {"OFFSET", "float2(0.500000f, 2.000000f)"},
    };
    for (const auto& [name, text] : macros)
    {
        // Asserted first so that at() is never called for a missing name.
        ASSERT_EQ(main.ShaderMacros.count(name), 1u) << name;
        EXPECT_EQ(main.ShaderMacros.at(name), text) << name;
    }
    // Seven entries in total, so the three refused macro lines checked below add nothing to the
    // map.
    EXPECT_EQ(main.ShaderMacros.size(), 7u);
    EXPECT_EQ(Count("Could not parse type bogus of RenderPassInit in a Macro set (not a valid type) with "
                    "RenderPassInit name Passes.Main"),
              1)
        << Joined(m_lines);
    EXPECT_EQ(Count("Could not parse Element float2 of RenderPassInit in a Macro set (too few arguments) with "
                    "RenderPassInit name Passes.Main"),
              1)
        << Joined(m_lines);
    EXPECT_EQ(Count("Could not parse Element m of RenderPassInit in a Macro set (too few arguments) with name "
                    "Passes.Main"),
              1)
        << Joined(m_lines);
}

TEST_F(RenderPassBlocks, NullptrKeepsTheDefaultStates)
{
    const RenderPassInit pass = Configuration::GetComplexType<RenderPassInit>("Passes.Nullptrs", RenderPassInit());
    EXPECT_EQ(pass.UniqueName, L"NullPass");
    const RenderPassInit defaults;
    // "nullptr" leaves each state pointer unset, so the three descriptions keep what a
    // default-constructed RenderPassInit holds.
    EXPECT_TRUE(pass.RasterizerDesc == defaults.RasterizerDesc);
    EXPECT_TRUE(pass.DepthStencilDesc == defaults.DepthStencilDesc);
    EXPECT_TRUE(pass.BlendDesc == defaults.BlendDesc);
    // "Nullptr" with a capital N is a reference to a block of that name.
    EXPECT_EQ(Count("Could not resolve reference to: Nullptr in object with key: Passes.Nullptrs"), 1)
        << Joined(m_lines);
}

TEST_F(RenderPassBlocks, PassWithoutUniqueNameIsNotStored)
{
    // The pass without a unique name is reported at load time and not stored.
    EXPECT_EQ(Count("UniqueName not set in RenderPassInit with name Passes.NoName"), 1) << Joined(m_lines);
    // Taken after SetUp, so only the lookup below counts.
    const LogCounts counts;
    RenderPassInit fallback;
    fallback.UniqueName = L"Fallback";
    EXPECT_EQ(Configuration::GetComplexType<RenderPassInit>("Passes.NoName", fallback).UniqueName, L"Fallback");
    // A missing key returns the caller's fallback and adds exactly one warning.
    EXPECT_EQ(counts.NewWarnings(), 1);
    // SetUp already consumed the load lines, so only the lookup's message remains.
    EXPECT_EQ(m_log.Take(), std::vector<std::string>({"Could not find complex type with key: Passes.NoName"}));
}

TEST_F(RenderPassBlocks, BrokenLinesAreReportedAndChangeNothing)
{
    const RenderPassInit pass = Configuration::GetComplexType<RenderPassInit>("Passes.Broken", RenderPassInit());
    EXPECT_EQ(pass.UniqueName, L"BrokenPass");
    // Both refused clearcolor lines leave the colour switched off and its default alpha of 1 in
    // place.
    EXPECT_EQ(pass.UseClearColor, 0) << "short or unreadable colours are refused";
    EXPECT_EQ(pass.ClearColor[3], 1.0f);
    // 16 is prerender.
    EXPECT_EQ(uint32_t(pass.RenderPassBucket), 16u);
    EXPECT_TRUE(pass.ShaderMacros.empty());
    EXPECT_EQ(uint32_t(pass.ShaderInit.ShaderMask), 0u);
    EXPECT_EQ(pass.RenderCallFlags.NormalRender, RenderFlag::NoFlags);

    // Each message is paired with how often it must appear; the short shadermacro line is expected
    // twice.
    const std::pair<std::string, int> expected[] = {
        {"Could not parse Element clearcolor of RenderPassInit (too few arguments) with name Passes.Broken", 1},
        {"Could not parse number x of Element clearcolor (not a number or out of range) with name Passes.Broken", 1},
        {"Could not parse RenderPassBucket typo in a RenderPassInit config complex type.", 1},
        {"Could not parse Element shadermacro of RenderPassInit (too few arguments) with name Passes.Broken", 2},
        {"Could not parse type vec3 of RenderPassInit in macro definition (not a valid type) with name Passes.Broken",
         1},
        {"Could not parse Element  of RenderPassInit (not a valid element) with name Passes.Broken", 1},
        {"Could not resolve reference to: Missing in object with key: Passes.Broken", 1},
        {"Could not resolve reference to: Shaders.Vertex in object with key: Passes.Broken (the name belongs to a "
         "block of another type)",
         1},
    };
    for (const auto& [message, times] : expected)
        EXPECT_EQ(Count(message), times) << message << "\n" << Joined(m_lines);
}

TEST_F(RenderPassBlocks, ShortClearColorFromFileIsRefused)
{
    // Drops the blocks loaded in SetUp before the second fixture file is loaded.
    Configuration::Clear();
    ASSERT_TRUE(Configuration::Load(ConfigFixtureFolder("malformed"), L"shortlines.cfg"));
    // SetUp consumed the earlier lines, so these come only from shortlines.cfg.
    const std::vector<std::string> lines = m_log.Take();
    EXPECT_EQ(CountLines(lines, "Could not parse Element clearcolor of RenderPassInit (too few arguments) with name "
                                "Short.Pass"),
              1)
        << Joined(lines);
    const RenderPassInit pass = Configuration::GetComplexType<RenderPassInit>("Short.Pass", RenderPassInit());
    EXPECT_EQ(pass.UniqueName, L"ShortPass");
    EXPECT_EQ(pass.UseClearColor, 0);
}

TEST_F(RenderPassBlocks, WrongTypeLookupIsRefusedWithAWarning)
{
    const LogCounts counts;
    // Shaders.Vertex is stored as a ShaderFile, so asking for a RenderPassInit returns the default
    // with its empty name.
    const RenderPassInit result = Configuration::GetComplexType<RenderPassInit>("Shaders.Vertex", RenderPassInit());
    EXPECT_TRUE(result.UniqueName.empty());
    EXPECT_EQ(Configuration::GetComplexType<const D3D11_BLEND_DESC*>("States.Wire", nullptr), nullptr);
    // Each of the two mistyped lookups adds one warning.
    EXPECT_EQ(counts.NewWarnings(), 2);
    const std::vector<std::string> lines = m_log.Take();
    EXPECT_EQ(CountLines(lines, "Complex type with key: Shaders.Vertex is stored as another type than requested"), 1)
        << Joined(lines);
}

TEST_F(RenderPassBlocks, ReleaseEmptiesTheStore)
{
    EXPECT_TRUE(Configuration::HasComplexType("Passes.Main"));
    // Removes stored blocks of every kind, both passes and pipeline states.
    Configuration::ReleaseComplexTypes();
    EXPECT_FALSE(Configuration::HasComplexType("Passes.Main"));
    EXPECT_FALSE(Configuration::HasComplexType("States.Wire"));
}

// Pure word-to-value lookups with no store or fixture. Words are matched without regard to case,
// and an unknown shader stage word maps to 1.
TEST(RenderPassWords, FlagBucketAndShaderTypeWords)
{
    const std::pair<const char*, uint32_t> flags[] = {
        {"noflags", 0x0},
        {"nobindrendertarget", 0x1},
        {"nobindresources", 0x2},
        {"nobindbuffers", 0x4},
        {"nobindsampler", 0x8},
        {"nobindgeometry", 0x10},
        {"nobindpipelinestates", 0x20},
        {"nobindstreamout", 0x40},
        {"unbindrendertargetafter", 0x80},
        {"clearrendertarget", 0x100},
        {"noupdatecb", 0x200},
        {"novisibilitycheck", 0x400},
        {"nobindvshader", 0x800},
        {"nobindgshader", 0x1000},
        {"nobindcshader", 0x2000},
        {"nobindhshader", 0x4000},
        {"nobindpshader", 0x8000},
        {"nobinddshader", 0x10000},
        {"nobindinputlayout", 0x20000},
        {"rendersortedbtf", 0x40000},
        {"rendersortedftb", 0x80000},
        {"binddepthstencilview", 0x100000},
        {"cleardepthstencil", 0x200000},
        {"unbindshaderresourcesafter", 0x400000},
        {"bindcameradepthstencilview", 0x800000},
        {"NoBindShader", 0x1F800},
    };
    for (const auto& [word, bits] : flags)
        EXPECT_EQ(uint32_t(Configuration::ParseRenderFlag(word)), bits) << word;

    const std::pair<const char*, uint32_t> buckets[] = {
        {"noautorender", 0}, {"normalrender", 2}, {"preculling", 4},    {"postculling", 8},
        {"prerender", 16},   {"postrender", 32},  {"shadowrender", 64}, {"TransparentRender", 128},
    };
    for (const auto& [word, bits] : buckets)
        EXPECT_EQ(uint32_t(Configuration::ParseRenderPassBucket(word)), bits) << word;

    const std::pair<const char*, uint32_t> stages[] = {
        {"vertexshader", 1}, {"hullshader", 2},     {"domainshader", 4}, {"geometryshader", 8},
        {"pixelshader", 16}, {"COMPUTESHADER", 32}, {"nonsense", 1},
    };
    for (const auto& [word, bits] : stages)
        EXPECT_EQ(uint32_t(Configuration::ParseShaderType(word)), bits) << word;
}

TEST(RenderPassWords, EmptyFlagListsKeepTheWordAndSaySo)
{
    // A local ErrorLog, since this test has no fixture; it also moves the process into a scratch
    // folder for the test.
    ErrorLog log;
    const RenderCallFlags flags =
        RenderPassDescParser::ParseRenderCallFlags("S", "F", {"normalrender clearrendertarget", "normalrender  x"});
    // The second line, with a doubled space, is refused with "too few flags", so the value from
    // the first line stays.
    EXPECT_EQ(flags.NormalRender, RenderFlag::ClearRenderTarget);
    const ShaderInit init = RenderPassDescParser::ParseShaderInit("S", "I", {"shadermask  pixelshader"});
    // The same doubled space leaves the mask at 0 instead of setting the pixel shader bit.
    EXPECT_EQ(uint32_t(init.ShaderMask), 0u);
    RenderPassInit pass;
    ASSERT_TRUE(
        RenderPassDescParser::ParseRenderPassInit("S", "P", {"uniquename P", "renderpassbucket  prerender"}, pass));
    // The refused bucket line leaves the bucket at NoAutoRender while the pass as a whole still
    // parses.
    EXPECT_EQ(pass.RenderPassBucket, RenderPassBucket::NoAutoRender);
    // The messages come back in call order, one for each refused line.
    EXPECT_EQ(log.Take(), std::vector<std::string>({
                              "Could not parse Element normalrender of RenderCallFlags (too few flags) with name S.F",
                              "Could not parse Element shadermask of ShaderInit (too few flags) with name S.I",
                              "Could not parse Element renderpassbucket of RenderPassInit (too few flags) with name "
                              "S.P",
                          }));
}

TEST(RenderPassWords, StoreKeepsTheFirstBlockOfAKey)
{
    ErrorLog log;
    Configuration::Clear();
    const LogCounts counts;
    Configuration::ParseShaderFile("S", "F", {"filename first"});
    // A second block under the same key neither replaces the first nor warns.
    Configuration::ParseShaderFile("S", "F", {"filename second"});
    EXPECT_EQ(Configuration::GetComplexType<ShaderFile>("S.F", ShaderFile()).Filename, L"first");
    EXPECT_EQ(counts.NewWarnings(), 0);
    // Cleared again because no fixture TearDown runs for this test.
    Configuration::Clear();
}

/*
 * Tests how RenderPass builds shaders and pipeline states against the process-wide test device.
 * Shader creation is driven either directly through CreateShaders or through Init with a pass
 * description, and states through CreateStates. The shader folders, the configuration keys behind
 * them, the warning and error counters and the texture and device singletons are all global, so
 * every test sets the folders it needs before building a pass. Failures are checked three ways: by
 * the returned code, by which shader and state getters stay empty, and by the text the captured
 * error log holds.
 */
#include <gtest/gtest.h>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/RenderPass.h"
#include "tests/renderpass/RenderPassTestSupport.h"
#include "tests/support/DeviceFixture.h"

namespace
{
// One refused mask: the raw mask bits, the stream-output flag, a fragment the error log must
// contain, and how many warnings the refusal adds.
struct MaskCase
{
    uint32_t mask;
    bool streamOutput;
    const char* message;
    int warningsAdded;
};

class ShaderMaskTest : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(ShaderMaskTest, InvalidCombinationsAreRefusedWithTheirMessage)
{
    const MaskCase& c = GetParam();
    // A scratch folder per case: the cases run as processes of their own, side by side.
    LogCapture log("renderpass_mask" + std::to_string(c.mask));
    ASSERT_NE(RenderPassTestDevice(), nullptr);
    // Compiled engine shaders together with the test HLSL sources; the masks below fail before any
    // file is read, so no test shader is needed.
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    ShaderInit shaders;
    shaders.ShaderMask = ShaderType(c.mask);
    shaders.UseStreamOutput = c.streamOutput;
    shaders.VertexShader.Filename = L"vsGenerateFullScreenQuad";
    shaders.ComputeShader.Filename = L"vsGenerateFullScreenQuad";
    // The warning counter is process-wide and earlier tests raise it, so the test compares the
    // difference across CreateShaders rather than an absolute count.
    const int warnings = Debug::GetWarningCount();
    RenderPass pass;
    EXPECT_EQ(pass.CreateShaders(shaders), int32_t(E_INVALIDARG));
    EXPECT_FALSE(pass.AreShadersCreated());
    EXPECT_EQ(Debug::GetWarningCount() - warnings, c.warningsAdded);
    // The whole error log is streamed on failure, so a changed message shows what was written
    // instead.
    EXPECT_NE(log.Read("errors").find(c.message), std::string::npos) << log.Read("errors");
}

// The name generator turns each case into Mask0, Mask1 or Mask33; the masks differ, which keeps
// the generated test names unique. Mask 0 names no stage and mask 1 lacks a pixel shader, and each
// of these adds one warning; mask 33 sets bit 32 together with bit 1 and is refused without a
// warning.
INSTANTIATE_TEST_SUITE_P(
    Masks, ShaderMaskTest,
    ::testing::Values(
        MaskCase{0, false, "Can't create render pass (no compute shader) without vertex shader", 1},
        MaskCase{1, false, "Can't create render pass (no compute shader, no streamout) without pixel shader", 1},
        MaskCase{33, false, "Should not create renderpass with compute shader combined with other shader.", 0}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return "Mask" + std::to_string(info.param.mask); });

TEST(RenderPassShaders, ComputeShaderAloneMakesAComputePass)
{
    ASSERT_NE(RenderPassTestDevice(), nullptr);
    // The compute shader comes from the compiled test folder, because it is a test shader and not
    // one of the engine's.
    UseShaderFolders(TestShaderFolder(), TestSourceFolder());
    ShaderInit shaders;
    shaders.ShaderMask = ShaderType::ComputeShader;
    shaders.ComputeShader.Filename = L"csWriteCoordinates";
    RenderPass pass;
    // Zero is success; a compute-only mask must need neither a vertex nor a pixel shader.
    EXPECT_EQ(pass.CreateShaders(shaders), 0);
    EXPECT_TRUE(pass.AreShadersCreated());
    EXPECT_TRUE(pass.IsComputePass());
    EXPECT_NE(pass.GetComputeShader(), nullptr);
}

TEST(RenderPassShaders, MissingCompiledFileStopsAtItsStage)
{
    LogCapture log("renderpass_missing");
    ASSERT_NE(RenderPassTestDevice(), nullptr);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    RenderPass pass;
    // The vertex shader loads and the pixel shader file is absent; Init then returns non-zero, the
    // vertex shader stays set, and neither the shader flag nor the states are set, so creation
    // stops at the failing stage.
    const int32_t result = pass.Init(DescribePass(L"Missing", L"vsGenerateFullScreenQuad", L"psDoesNotExist"));
    EXPECT_NE(result, 0);
    EXPECT_NE(pass.GetVertexShader(), nullptr);
    EXPECT_EQ(pass.GetPixelShader(), nullptr);
    EXPECT_FALSE(pass.AreShadersCreated());
    EXPECT_FALSE(pass.AreStatesCreated());
    EXPECT_NE(log.Read("errors").find("Failed loading shader psDoesNotExist"), std::string::npos);
}

TEST(RenderPassShaders, BrokenSourceReportsPathAndCompilerText)
{
    LogCapture log("renderpass_broken");
    ASSERT_NE(RenderPassTestDevice(), nullptr);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    RenderPassInit description = DescribePass(L"Broken", L"vsGenerateFullScreenQuad", L"psBroken");
    // IsCompiled false makes the pixel shader build from psBroken.hlsl in the source folder; the
    // log must name that file and carry the compiler text, which mentions undefinedSymbol.
    description.ShaderInit.PixelShader.IsCompiled = false;
    RenderPass pass;
    EXPECT_NE(pass.Init(description), 0);
    const std::string errors = log.Read("errors");
    EXPECT_NE(errors.find("Failed compiling shader "), std::string::npos) << errors;
    EXPECT_NE(errors.find("psBroken.hlsl"), std::string::npos) << errors;
    EXPECT_NE(errors.find("undefinedSymbol"), std::string::npos) << errors;
}

TEST(RenderPassShaders, ReflectedInputLayoutMatchesTheVertexShader)
{
    ASSERT_NE(RenderPassTestDevice(), nullptr);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    RenderPassInit description = DescribePass(L"ThreeInputs", L"vsThreeInputs", L"psCopySRVToRTV");
    // The vertex shader is built from its HLSL source here, and the pass is expected to derive an
    // input layout for its three inputs.
    description.ShaderInit.VertexShader.IsCompiled = false;
    RenderPass pass;
    ASSERT_EQ(pass.Init(description), 0);
    // GetInputLayout returns the address of the layout slot; the outer pointer must exist, and the
    // inner one is the created layout.
    ASSERT_NE(pass.GetInputLayout(), nullptr);
    // The device accepts the layout only when every element matches the shader's signature.
    EXPECT_NE(*pass.GetInputLayout(), nullptr);
}

TEST(RenderPassStates, EarlierErrorsDoNotStopStateCreation)
{
    ASSERT_NE(RenderPassTestDevice(), nullptr);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    // The error counter is raised first, so this test fails if Init or state creation refuses to
    // run whenever an error is already counted.
    Debug::LogError("an unrelated error logged before", LogLevel::Error);
    ASSERT_GT(Debug::GetErrorCount(), 0);
    RenderPass pass;
    EXPECT_EQ(pass.Init(DescribePass(L"AfterError", L"vsGenerateFullScreenQuad", L"psCopySRVToRTV")), 0);
    EXPECT_TRUE(pass.AreStatesCreated());
}

TEST(RenderPassStates, ZeroDepthStencilDescriptionGivesAState)
{
    ASSERT_NE(RenderPassTestDevice(), nullptr);
    RenderPass pass;
    // States are made on a fresh pass without any shaders, with an all-zero depth-stencil
    // description; the state is then read back from the device.
    EXPECT_EQ(pass.CreateStates(NoCullingRasterizerDesc(), ZeroDepthStencilDesc(), SetDefaultBlendDesc()), 0);
    EXPECT_TRUE(pass.AreStatesCreated());
    ASSERT_NE(pass.GetDepthStencilState(), nullptr);
    ID3D11DepthStencilState* state = *pass.GetDepthStencilState();
    ASSERT_NE(state, nullptr);
    D3D11_DEPTH_STENCIL_DESC desc{};
    state->GetDesc(&desc);
    // With depth off the device ignores (and may normalise) the write mask and the comparison.
    EXPECT_FALSE(desc.DepthEnable);
    EXPECT_FALSE(desc.StencilEnable);
}
}   // namespace

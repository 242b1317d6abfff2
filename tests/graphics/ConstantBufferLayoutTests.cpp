// Every constant buffer shared between C++ and HLSL (the interop headers under shaders/) has the same
// layout on both sides: for each row below, every compiled shader of the game folder that declares
// the buffer is reflected and its size, register and every field's offset and size are compared
// with the C++ struct. A buffer that no compiled shader reads yet is compiled on its own from its
// interop header, so that its layout is checked all the same.
//
// To check a new buffer, add one row to kLayouts:
//
//     LAYOUT_ROW(CppStruct, HlslBufferName, Field1, Field2, ...),
//
// naming every field in declaration order, padding included (a field the row leaves out fails the
// test). The interop header must be shaders/<HlslBufferName>.hlsli and be included here.

#include "core/Configuration.h"
#include "tests/support/GameProcess.h"

#include "shaders/CameraAttributes.hlsli"
#include "shaders/GOMaterialBuffer.hlsli"
#include "shaders/GOMatrixBuffer.hlsli"
#include "shaders/GOObjectBuffer.hlsli"
#include "shaders/GOSunLightBuffer.hlsli"
#include "shaders/GUIElementBuffer.hlsli"
#include "shaders/HDRCB_CS.hlsli"
#include "shaders/HDRFinalCB.hlsli"
#include "shaders/HDRReduceToSingleCB.hlsli"
#include "shaders/LightScatterinMiscDynamic.hlsli"
#include "shaders/LightScatteringEffectParams.hlsli"
#include "shaders/LightScatteringLightAttrb.hlsli"
#include "shaders/LightScatteringSkyParams.hlsli"
#include "shaders/MotionData.hlsli"
#include "shaders/ParticleSystemRenderingCB.hlsli"
#include "shaders/ParticleSystemUpdateCB.hlsli"
#include "shaders/PostProcessingLensFlare.hlsli"

#include <d3dcompiler.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One member of a constant buffer: its name as both the C++ struct and the HLSL cbuffer spell it,
// its byte offset from the start of the buffer and its size in bytes. Rows fill it with offsetof
// and sizeof, reflection fills it with the variable's StartOffset and Size, and the test pairs the
// two by name.
struct FieldLayout
{
    std::string name;
    size_t offset;
    size_t size;
};

// The expected layout of one buffer, taken wholly from the C++ side. size is sizeof the struct, so
// trailing padding counts. slot is the struct's kSlot and is compared with the register the shader
// binds the buffer to. fields are in the order the row names them.
struct BufferLayout
{
    std::string name;   // the HLSL cbuffer's name
    size_t size;
    uint32_t slot;
    std::vector<FieldLayout> fields;
};

// LAYOUT_ROW(Struct, Name, a, b, c) expands to a BufferLayout with one FieldLayout per field.
#define LAYOUT_PARENS ()
// Each LAYOUT_EXPANDn nests four copies of the level below, so LAYOUT_EXPAND rescans its argument
// 4 × 4 × 4 × 4 = 256 times. Every rescan turns one deferred LAYOUT_FIELDS_AGAIN into the next
// field's entry, which caps a row at roughly that many fields.
#define LAYOUT_EXPAND(...) LAYOUT_EXPAND4(LAYOUT_EXPAND4(LAYOUT_EXPAND4(LAYOUT_EXPAND4(__VA_ARGS__))))
#define LAYOUT_EXPAND4(...) LAYOUT_EXPAND3(LAYOUT_EXPAND3(LAYOUT_EXPAND3(LAYOUT_EXPAND3(__VA_ARGS__))))
#define LAYOUT_EXPAND3(...) LAYOUT_EXPAND2(LAYOUT_EXPAND2(LAYOUT_EXPAND2(LAYOUT_EXPAND2(__VA_ARGS__))))
#define LAYOUT_EXPAND2(...) LAYOUT_EXPAND1(LAYOUT_EXPAND1(LAYOUT_EXPAND1(LAYOUT_EXPAND1(__VA_ARGS__))))
#define LAYOUT_EXPAND1(...) __VA_ARGS__
// __VA_OPT__ makes a row with no fields expand to an empty list instead of a step call that lacks
// its field argument.
#define LAYOUT_FIELDS(Struct, ...) __VA_OPT__(LAYOUT_EXPAND(LAYOUT_FIELDS_STEP(Struct, __VA_ARGS__)))
// Emits one FieldLayout for the first field and, when fields remain, leaves LAYOUT_FIELDS_AGAIN
// followed by the () from LAYOUT_PARENS. The name and its parentheses only meet on the next
// rescan, so the step is not blocked as a recursive call of itself. For (S, a, b) one pass gives
// FieldLayout{"a", offsetof(S, a), sizeof(S::a)}, LAYOUT_FIELDS_AGAIN () (S, b), and the next pass
// gives the entry for b.
#define LAYOUT_FIELDS_STEP(Struct, field, ...)                                                                         \
    FieldLayout{#field, offsetof(Struct, field),                                                                       \
                sizeof(Struct::field)} __VA_OPT__(, LAYOUT_FIELDS_AGAIN LAYOUT_PARENS(Struct, __VA_ARGS__))
// Expands to the bare name of the step macro; it becomes a call only once a later rescan sees the
// parenthesised arguments that follow it.
#define LAYOUT_FIELDS_AGAIN() LAYOUT_FIELDS_STEP
// Builds one BufferLayout aggregate from the stringised cbuffer name, sizeof(Struct),
// Struct::kSlot and one FieldLayout per named field. Every field must be a member of Struct, or
// offsetof and sizeof fail to compile.
#define LAYOUT_ROW(Struct, Name, ...)                                                                                  \
    BufferLayout                                                                                                       \
    {                                                                                                                  \
#Name, sizeof(Struct), Struct::kSlot,                                                                          \
        {                                                                                                              \
            LAYOUT_FIELDS(Struct, __VA_ARGS__)                                                                         \
        }                                                                                                              \
    }

// Each row becomes one instance of the parameterised test below, named after its cbuffer. A row
// must name at least one field, because the probe shader reads the first one. Row names must be
// distinct, because gtest rejects duplicate parameter names.
const BufferLayout kLayouts[] = {
    LAYOUT_ROW(MatrixBuffer, GOMatrixBuffer, ViewProjection, InverseViewProjection, View, Projection, LightOrientation,
               InverseRotationViewProjection, CameraPosition, MatrixPadding0, CameraRight, MatrixPadding1, CameraUp,
               MatrixPadding2),
    LAYOUT_ROW(ObjectConstantsBuffer, GOObjectBuffer, World, InverseWorldRows, ObjectColor),
    LAYOUT_ROW(MaterialConstantsBuffer, GOMaterialBuffer, Shading, MaterialPadding),
    LAYOUT_ROW(CameraAttributesBuffer, CameraAttributes, CameraInverseViewProjectionReversed, CameraReversedProjection,
               CameraProjection, CameraInverseViewProjection, CameraWorldPosition, CameraFarPlane,
               CameraAttributesPadding),
    LAYOUT_ROW(GUIElementConstants, GUIElementBuffer, TargetSize, ElementPosition, ElementSize, ElementFlags,
               ElementAlpha, ElementColor, ElementOne, ElementPadding),
    LAYOUT_ROW(ParticleSystemUpdateConstants, ParticleSystemUpdateCB, EmitterCorner, FrameTime, EmitterSize, Duration,
               EmissionVelocity, EmissionSpeed, Force, ForceStrength, EmitterX, UseNoise, EmitterY, ParticleCount,
               EmitterZ, Spread, EmitterPosition, Drag, SpeedVariation, LifetimeVariation, StopEmission, EmitInVolume,
               SwirlStrength, Gravity, UpdatePadding),
    LAYOUT_ROW(ParticleSystemRenderingConstants, ParticleSystemRenderingCB, SystemWorld, ParticleColor, StartSize,
               EndSize, FadeOut, Brightness, RenderDuration, RenderingPadding),
    LAYOUT_ROW(HDRReductionConstants, HDRCB_CS, ReductionGroupsX, ReductionGroupsY, ReductionImageWidth,
               ReductionImageHeight),
    LAYOUT_ROW(HDRReduceToSingleConstants, HDRReduceToSingleCB, ReduceInputCount, ReduceGroupCount, ReducePadding),
    LAYOUT_ROW(HDRFinalConstants, HDRFinalCB, InverseImageArea, WhiteLuminance, FinalPadding),
    LAYOUT_ROW(MotionBlurConstants, MotionData, CurrentInverseViewProjection, PreviousViewProjection,
               MotionFramesPerSecond, MotionPadding),
    LAYOUT_ROW(LensFlareConstants, PostProcessingLensFlare, FeatureThreshold, GhostSamples, FeatureColorScale,
               GhostDispersal, ChromaDistortion, GhostFallofPowerWeight, HaloWidth, HaloFallofPowerWeight, BlurSize,
               FlareDirtSplit, FlareDirtIntensity, OrigDirtIntensity, OrigDirtContributionThreshold,
               StarBurstIntensity, StarburstMatrix),
    LAYOUT_ROW(SunLightConstants, GOSunLightBuffer, SunDirection, SunPadding0, SunLightColour, SunPadding1,
               SunAmbientColour, SunPadding2, CascadeSplits, Cascades, CascadeCount, SunPadding3),
    LAYOUT_ROW(LightScatteringEffectParams, LightScatteringEffectParams, ScatteringScreenSize, EffectPadding0,
               InverseShadowMapResolution, EffectPadding1, RefinementThreshold, FirstCascadeToRayMarch,
               ScatteringExposure, ScatteringCascadeCount, MaxSamplesInSlice, EpipoleSamplingDensityFactor,
               ScatteringShadowMapResolution, MinMaxShadowMapResolution, SkyVisible, CorrectScatteringAtDepthBreaks,
               EffectPadding2),
    LAYOUT_ROW(LightScatteringSkyParams, LightScatteringSkyParams, RayleighScattering, SkyParamsPadding0, MieScattering,
               SkyParamsPadding1, RayleighExtinction, SkyParamsPadding2, MieExtinction, SkyParamsPadding3, PhaseTerms,
               AngularMieScattering, SkyParamsPadding4, AngularRayleighScattering, SkyParamsPadding5, TotalExtinction,
               SkyParamsPadding6, PhaseFunctionG, EarthRadius, AtmosphereTopHeight, SkyParamsPadding7,
               ParticleScaleHeights, InitialSampleStep, SkyParamsPadding8),
    LAYOUT_ROW(LightScatteringMiscDynamic, LightScatterinMiscDynamic, MinMaxSourceX, MiscPadding0, MinMaxDestinationX,
               MiscPadding1, RayMarchMinMaxResolution, MiscCascadeIndex, MiscPadding2),
    LAYOUT_ROW(LightScatteringLightAttribs, LightScatteringLightAttrb, ScatteringLightOrientation, DirectionToLight,
               LightScreenPosition, ScatteringLightColour, ScatteringShadowMatrices, ScatteringCascades, LightOnScreen,
               LightAttribsPadding),
};

// IID_ID3D11ShaderReflection of d3dcompiler_47, spelled out so that no source needs <initguid.h>.
const GUID kShaderReflectionId = {0x8d536ca1, 0x0cca, 0x4956, {0xa8, 0x37, 0x78, 0x69, 0x63, 0x75, 0x55, 0x84}};

// One constant buffer as one shader sees it.
struct ReflectedBuffer
{
    // File name of the compiled shader, or "probe of <name>" for the shader compiled here;
    // SCOPED_TRACE attaches it to every failure.
    std::string shader;
    size_t size = 0;
    // Set to ~0u when the shader has no binding of that name, so a missing binding shows as a
    // mismatch rather than as register 0.
    uint32_t slot = 0;
    std::vector<FieldLayout> fields;
};

// Appends one ReflectedBuffer to found for each constant buffer in the bytecode whose name equals
// bufferName, and skips every other buffer. It returns false only when the bytecode cannot be
// reflected at all, and found is then left unchanged. A buffer whose description cannot be read is
// skipped. A variable whose description cannot be read is left out of fields, which then fails the
// field-count check.
bool Reflect(const void* code, size_t size, const std::string& shader, const std::string& bufferName,
             std::vector<ReflectedBuffer>& found)
{
    ID3D11ShaderReflection* reflection = nullptr;
    if (FAILED(D3DReflect(code, size, kShaderReflectionId, reinterpret_cast<void**>(&reflection))))
        return false;
    D3D11_SHADER_DESC shaderDesc{};
    reflection->GetDesc(&shaderDesc);
    for (UINT b = 0; b < shaderDesc.ConstantBuffers; ++b)
    {
        ID3D11ShaderReflectionConstantBuffer* buffer = reflection->GetConstantBufferByIndex(b);
        D3D11_SHADER_BUFFER_DESC bufferDesc{};
        if (FAILED(buffer->GetDesc(&bufferDesc)) || bufferName != bufferDesc.Name)
            continue;
        ReflectedBuffer entry;
        entry.shader = shader;
        entry.size = bufferDesc.Size;
        D3D11_SHADER_INPUT_BIND_DESC bind{};
        // The register is looked up by name among the shader's bound resources, because the buffer
        // description does not carry it.
        entry.slot = SUCCEEDED(reflection->GetResourceBindingDescByName(bufferDesc.Name, &bind)) ? bind.BindPoint : ~0u;
        // Variables are collected in reflection order; the test matches them to the row by name,
        // not by position.
        for (UINT v = 0; v < bufferDesc.Variables; ++v)
        {
            D3D11_SHADER_VARIABLE_DESC variable{};
            if (SUCCEEDED(buffer->GetVariableByIndex(v)->GetDesc(&variable)))
                entry.fields.push_back({variable.Name, variable.StartOffset, variable.Size});
        }
        found.push_back(entry);
    }
    // Released only after the loop, because the buffer and variable interfaces used above are
    // reached through this object.
    reflection->Release();
    return true;
}

// The compiled shader folder of the game folder, as its shipped configuration names it.
std::filesystem::path CompiledShaderFolder()
{
    // Cleared before loading so settings from earlier tests do not affect the lookup, and cleared
    // again afterwards so the game's includes.cfg does not stay loaded for later tests.
    Configuration::Clear();
    const std::string game = GameProcess::GameFolder();
    Configuration::Load(StringToWString(game + "/Config/"), L"includes.cfg");
    // Without that key the folder is empty, and the game folder itself is searched.
    const std::wstring folder = Configuration::GetWString("Pathes.ShaderCompiled", L"");
    Configuration::Clear();
    return std::filesystem::path(game) / folder;
}

std::vector<char> ReadFile(const std::filesystem::path& path)
{
    // A missing or unreadable file gives an empty vector; ShaderFolderInclude::Open treats that as
    // failure.
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The buffer as every compiled shader of the game folder declares it; also counts the shaders.
std::vector<ReflectedBuffer> ReflectCompiledShaders(const std::string& bufferName, int& shaderCount)
{
    std::vector<ReflectedBuffer> found;
    shaderCount = 0;
    // With an error code, a missing folder does not throw. The loop then runs zero times, and the
    // caller's shaderCount check fails instead.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CompiledShaderFolder(), error))
    {
        if (entry.path().extension() != ".cso")
            continue;
        const std::vector<char> code = ReadFile(entry.path());
        // A reflection failure is recorded as a test failure, but the file is still counted and
        // the scan goes on, so one broken shader does not hide the others.
        EXPECT_TRUE(Reflect(code.data(), code.size(), entry.path().filename().string(), bufferName, found))
            << entry.path().string() << " cannot be reflected";
        ++shaderCount;
    }
    return found;
}

// Resolves the interop headers' includes from the source tree's shaders folder.
class ShaderFolderInclude : public ID3DInclude
{
public:
    // D3DCompile calls this for each #include. The include type and parent are ignored, so every
    // include, nested ones too, is read by name from ENGINE_SOURCE_DIR/shaders/. The text is kept
    // on the heap because the compiler reads *data after Open returns.
    STDMETHOD(Open)(D3D_INCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) override
    {
        std::vector<char>* text = new std::vector<char>(ReadFile(std::string(ENGINE_SOURCE_DIR) + "/shaders/" + name));
        // An empty read stands for a missing file, so an include that really is empty also fails
        // here.
        if (text->empty())
        {
            delete text;
            return E_FAIL;
        }
        opened.push_back(text);
        *data = text->data();
        *bytes = UINT(text->size());
        return S_OK;
    }
    // Nothing is freed per file. Every opened buffer lives until the include object is destroyed,
    // which in ReflectProbeShader happens after D3DCompile has returned.
    STDMETHOD(Close)(LPCVOID) override { return S_OK; }
    ~ShaderFolderInclude()
    {
        for (std::vector<char>* text : opened)
            delete text;
    }

private:
    // Owned by this object and deleted in the destructor.
    std::vector<std::vector<char>*> opened;
};

// A pixel shader that reads the first field of the buffer, compiled with the system's compiler.
std::vector<ReflectedBuffer> ReflectProbeShader(const BufferLayout& layout)
{
    std::vector<ReflectedBuffer> found;
    // One float of the field: a scalar itself, the first component of a vector, of a matrix's or an
    // array's first element.
    const FieldLayout& first = layout.fields.front();
    // A 4-byte float gives the bare name, a 12-byte float3 gives name.x, and a 64-byte float4x4
    // gives name[0].x, the first component of its first row. The (float) cast below lets int, uint
    // and bool fields be read the same way. Reading a field keeps the buffer in the compiled
    // shader, so its reflection is available.
    const std::string component = first.size == 4    ? first.name
                                  : first.size <= 16 ? first.name + ".x"
                                                     : first.name + "[0].x";
    std::ostringstream source;
    // The probe includes only the interop header, so the buffer's register and layout come from
    // that header alone.
    source << "#include \"" << layout.name << ".hlsli\"\n"
           << "float4 main() : SV_Target { return float4((float)" << component << ", 0.0f, 0.0f, 1.0f); }\n";
    const std::string text = source.str();
    ShaderFolderInclude include;
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    // Compiled as a ps_5_0 pixel shader with flags 0 and no macros, resolving includes through the
    // handler above.
    const HRESULT hr =
        D3DCompile(text.data(), text.size(), "probe.hlsl", nullptr, &include, "main", "ps_5_0", 0, 0, &code, &errors);
    // Any text in the error blob fails the test, including warnings from a compile that succeeded.
    if (errors)
    {
        ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    // A failed compile leaves found empty, and the caller then reports that no shader declares the
    // buffer; the result of Reflect is not checked here.
    if (SUCCEEDED(hr) && code)
        Reflect(code->GetBufferPointer(), code->GetBufferSize(), "probe of " + layout.name, layout.name, found);
    if (code)
        code->Release();
    return found;
}

// Test names and failures show the buffer's name.
void PrintTo(const BufferLayout& layout, std::ostream* out)
{
    *out << layout.name;
}

// Parameterised over the rows of kLayouts; there is no shared set-up.
class ConstantBufferLayout : public ::testing::TestWithParam<BufferLayout>
{
};

// For one row: reflect the buffer from every compiled shader in the game folder, use the probe
// only when none of them declares it, then compare each reflection with the row.
TEST_P(ConstantBufferLayout, MatchesEveryShaderThatDeclaresIt)
{
    const BufferLayout& expected = GetParam();
    int shaderCount = 0;
    std::vector<ReflectedBuffer> found = ReflectCompiledShaders(expected.name, shaderCount);
    // Checked before the fallback, so a missing or empty shader folder fails instead of passing on
    // probes alone. The message calls CompiledShaderFolder again, which reloads the configuration.
    ASSERT_GT(shaderCount, 0) << "no compiled shaders in " << CompiledShaderFolder().string();
    if (found.empty())
        found = ReflectProbeShader(expected);
    ASSERT_FALSE(found.empty()) << expected.name << " is declared by no shader";

    for (const ReflectedBuffer& buffer : found)
    {
        SCOPED_TRACE(buffer.shader);
        // HLSL rounds a cbuffer's size up to a multiple of 16 bytes, so the C++ struct must carry
        // its trailing padding for sizeof to match.
        EXPECT_EQ(buffer.size, expected.size);
        EXPECT_EQ(buffer.slot, expected.slot);
        // Catches fields the shader has but the row leaves out, because the loop below walks only
        // the row's fields.
        EXPECT_EQ(buffer.fields.size(), expected.fields.size()) << "the row names every field of the buffer";
        for (const FieldLayout& field : expected.fields)
        {
            // Matched by name, so the order of reflected variables does not matter; the offset
            // check is what enforces declaration order.
            const auto reflected = std::find_if(buffer.fields.begin(), buffer.fields.end(),
                                                [&](const FieldLayout& f) { return f.name == field.name; });
            if (reflected == buffer.fields.end())
            {
                ADD_FAILURE() << field.name << " is not a field of the shader's " << expected.name;
                continue;
            }
            EXPECT_EQ(reflected->offset, field.offset) << field.name;
            EXPECT_EQ(reflected->size, field.size) << field.name;
        }
    }
}

// The third argument names each instance after its cbuffer, so row names must also be valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Interop, ConstantBufferLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<BufferLayout>& info) { return info.param.name; });
}   // namespace

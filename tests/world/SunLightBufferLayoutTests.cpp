// "GOSunLightBuffer" as the compiled sky shaders see it: register, size and every field's offset
// against the C++ layout.
#include <gtest/gtest.h>

#include <d3d11shader.h>
#include <d3dcompiler.h>

#include <cstddef>
#include <string>

#include "core/Configuration.h"
#include "tests/world/WorldTestEnvironment.h"
#include "world/SunLightBuffer.h"

namespace
{
const GUID kShaderReflectionId = {0x8d536ca1, 0x0cca, 0x4956, {0xa8, 0x37, 0x78, 0x69, 0x63, 0x75, 0x55, 0x84}};

TEST(SunLightBufferLayout, MatchesTheCompiledSkyShaders)
{
    ASSERT_TRUE(StartWorldTestApplication());
    struct Field
    {
        const char* name;
        UINT offset;
        UINT size;
    };
    // Three float3 fields of 12 bytes each end before 48, where the splits start; the 32 bytes up
    // to 80 hold the splits and the 384 from 80 to 464 the ranges.
    const Field fields[] = {
        {"SunDirection", offsetof(SunLightBuffer, direction), 12},
        {"SunLightColor", offsetof(SunLightBuffer, lightColour), 12},
        {"SunAmbientColor", offsetof(SunLightBuffer, ambientColour), 12},
        {"SunCascadeSplits", offsetof(SunLightBuffer, cascadeSplits), sizeof(SunLightBuffer::cascadeSplits)},
        {"SunCascadeRanges", offsetof(SunLightBuffer, cascadeRanges), sizeof(SunLightBuffer::cascadeRanges)},
        {"SunCascadeCount", offsetof(SunLightBuffer, cascadeCount), 4},
    };
    EXPECT_EQ(offsetof(SunLightBuffer, cascadeSplits), 48u);
    EXPECT_EQ(offsetof(SunLightBuffer, cascadeRanges), 80u);
    EXPECT_EQ(offsetof(SunLightBuffer, cascadeCount), 464u);
    const std::wstring folder = Configuration::GetWString("Pathes.ShaderCompiled", L"");
    ID3DBlob* blob = nullptr;
    // Read from the compiled-shader folder that start-up sets, so the test reflects the same
    // shader the sky draws with.
    ASSERT_EQ(D3DReadFileToBlob((folder + L"psSky.cso").c_str(), &blob), S_OK);
    ID3D11ShaderReflection* reflection = nullptr;
    ASSERT_EQ(D3DReflect(blob->GetBufferPointer(), blob->GetBufferSize(), kShaderReflectionId,
                         reinterpret_cast<void**>(&reflection)),
              S_OK);
    ID3D11ShaderReflectionConstantBuffer* buffer = reflection->GetConstantBufferByName("GOSunLightBuffer");
    D3D11_SHADER_BUFFER_DESC bufferDesc{};
    ASSERT_EQ(buffer->GetDesc(&bufferDesc), S_OK);
    // The reflected buffer size must equal the C++ struct's size, padding included.
    EXPECT_EQ(bufferDesc.Size, sizeof(SunLightBuffer));
    for (const Field& field : fields)
    {
        D3D11_SHADER_VARIABLE_DESC variable{};
        ASSERT_EQ(buffer->GetVariableByName(field.name)->GetDesc(&variable), S_OK) << field.name;
        // Offsets and sizes are both compared, so a reordered or resized C++ field fails under its
        // own name.
        EXPECT_EQ(variable.StartOffset, field.offset) << field.name;
        EXPECT_EQ(variable.Size, field.size) << field.name;
    }
    // Register 3 of "GOBuf": behind the matrix, object and material buffers.
    D3D11_SHADER_INPUT_BIND_DESC binding{};
    ASSERT_EQ(reflection->GetResourceBindingDescByName("GOSunLightBuffer", &binding), S_OK);
    EXPECT_EQ(binding.BindPoint, 3u);
    reflection->Release();
    blob->Release();
}
}   // namespace

// Test shader of the rendered-scene test: a mesh placed by "GOObjectBuffer" and seen through
// "GOMatrixBuffer", each face coloured by the absolute value of its world normal (x red, y green,
// z blue) times the object colour.

cbuffer GOMatrixBuffer : register(b0)
{
    float4x4 ViewProjection;
    float4x4 InverseViewProjection;
    float4x4 View;
    float4x4 Projection;
    float4x4 LightOrientation;
    float4x4 InverseRotationOnlyViewProjection;
    float3 CameraPosition;
    float Padding0;
    float3 CameraRight;
    float Padding1;
    float3 CameraUp;
    float Padding2;
};

cbuffer GOObjectBuffer : register(b1)
{
    float4x4 World;
    float4x4 InverseWorld;
    float4 ObjectColor;
};

struct VertexInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
};

struct PixelInput
{
    float4 position : SV_POSITION;
    float3 normal : NORMAL;
};

PixelInput vsSceneCube(VertexInput input)
{
    PixelInput output;
    float4 world = mul(float4(input.position, 1.0f), World);
    output.position = mul(world, ViewProjection);
    output.normal = mul(float4(input.normal, 0.0f), World).xyz;
    return output;
}

float4 psSceneCube(PixelInput input) : SV_TARGET
{
    return float4(abs(normalize(input.normal)) * ObjectColor.rgb, 1.0f);
}

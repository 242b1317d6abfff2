// "InitializeMinMaxShadowMap": the first level of the min/max tree (step 2): per slice row and
// position k, the smallest and largest of the shadow-map depths at texels 2k and 2k + 1 along the
// slice. Rows run over the ray-marched cascades, 1024 slices each.
#include "LightScatteringCommon.hlsli"

Texture2DArray<float> MinMaxShadowMapSource : register(t3);
Texture2D<float4> SliceUVDirAndOrigin : register(t4);

float DepthAt(float2 uv, uint cascade)
{
    uint width, height, slices;
    MinMaxShadowMapSource.GetDimensions(width, height, slices);
    int2 texel = clamp(int2(uv * float2(width, height)), int2(0, 0), int2(width - 1, height - 1));
    return MinMaxShadowMapSource.Load(int4(texel, cascade, 0));
}

float2 InitializeMinMaxShadowMap(FullScreenPixel input) : SV_Target
{
    uint row = (uint)input.Position.y;
    uint cascade = (uint)FirstCascadeToRayMarch + row / NUM_EPIPOLAR_SLICES;
    uint slice = row % NUM_EPIPOLAR_SLICES;
    float4 originAndDirection = SliceUVDirAndOrigin.Load(int3(slice, cascade, 0));
    float k = (float)((uint)input.Position.x - MinMaxDestinationX);
    float a = DepthAt(originAndDirection.xy + originAndDirection.zw * (2.0 * k), cascade);
    float b = DepthAt(originAndDirection.xy + originAndDirection.zw * (2.0 * k + 1.0), cascade);
    return float2(min(a, b), max(a, b));
}

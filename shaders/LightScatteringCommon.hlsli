#ifndef LIGHT_SCATTERING_COMMON_HLSLI
#define LIGHT_SCATTERING_COMMON_HLSLI
// What every light-scattering shader shares: the five buffers of "cbLightScatteringContainer", the
// three samplers, the sizes of the epipolar sample space and the atmosphere model. The sizes are
// fixed (the macros of the same names give the same values); the atmosphere's dimensions come from
// the configuration through "LightScatteringSkyParams" (EarthRadius, AtmosphereTopHeight,
// ParticleScaleHeights).
#include "CameraAttributes.hlsli"
#include "LightScatterinMiscDynamic.hlsli"
#include "LightScatteringEffectParams.hlsli"
#include "LightScatteringLightAttrb.hlsli"
#include "LightScatteringSkyParams.hlsli"

#ifndef NUM_EPIPOLAR_SLICES
#define NUM_EPIPOLAR_SLICES 1024
#endif
#ifndef MAX_SAMPLES_IN_SLICE
#define MAX_SAMPLES_IN_SLICE 1024
#endif

SamplerState LinearClamp : register(s0);
SamplerState LinearBorder : register(s1);

// A slice that misses the screen carries this start and end.
static const float kInvalidCoordinate = -1e4;
// Particle amount standing for a path blocked by the earth.
static const float kBlockedAmount = 1e20;

struct FullScreenPixel
{
    float4 Position : SV_Position;
    float2 TexCoord : TEXCOORD0;
};

// Normalised device coordinates of a pixel of a view of the given size in pixels.
float2 PixelToNdc(float2 pixel, float2 size)
{
    return float2(pixel.x / size.x * 2.0 - 1.0, 1.0 - pixel.y / size.y * 2.0);
}

// Width and height of a texture in pixels (the rendered camera's, for its linear depth).
float2 SizeOf(Texture2D<float> depthTexture)
{
    uint width, height;
    depthTexture.GetDimensions(width, height);
    return float2(max(width, 1u), max(height, 1u));
}

float2 NdcToUv(float2 ndc)
{
    return float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
}

bool InsideScreen(float2 ndc)
{
    return all(abs(ndc) <= 1.0 + 1e-4);
}

// The world position seen at a screen point at camera-space depth z.
float3 WorldPosition(float2 ndc, float cameraZ)
{
    float3 viewPoint = float3(ndc.x * cameraZ / CameraProjection[0][0], ndc.y * cameraZ / CameraProjection[1][1], cameraZ);
    float4 far = mul(float4(ndc, 1.0, 1.0), CameraInverseViewProjection);
    float3 direction = normalize(far.xyz / far.w - CameraWorldPosition.xyz);
    return CameraWorldPosition.xyz + direction * length(viewPoint);
}

// Height above the ground of a world point (the ground is the plane y = 0 at the camera, curving
// away with the earth).
float HeightOf(float3 position)
{
    return length(position + float3(0.0, EarthRadius, 0.0)) - EarthRadius;
}

// Rayleigh and Mie particle densities at a height.
float2 DensityAt(float height)
{
    return exp(-max(height, 0.0) / ParticleScaleHeights);
}

// Table coordinates of a height and the cosine of a zenith angle.
float2 OpticalDepthUv(float height, float cosZenith)
{
    return float2(saturate(height / AtmosphereTopHeight), saturate(cosZenith * 0.5 + 0.5));
}

// Distance along the ray from a point to the top of the atmosphere.
float DistanceToAtmosphereTop(float3 position, float3 direction)
{
    float3 centred = position + float3(0.0, EarthRadius, 0.0);
    float top = EarthRadius + AtmosphereTopHeight;
    float b = dot(centred, direction);
    float c = dot(centred, centred) - top * top;
    float disc = max(b * b - c, 0.0);
    return max(-b + sqrt(disc), 0.0);
}

// Distance to the earth along the ray, or a negative number when the ray misses it.
float DistanceToEarth(float3 position, float3 direction)
{
    float3 centred = position + float3(0.0, EarthRadius, 0.0);
    float b = dot(centred, direction);
    float c = dot(centred, centred) - EarthRadius * EarthRadius;
    float disc = b * b - c;
    if (disc < 0.0 || b > 0.0)
        return -1.0;
    return -b - sqrt(disc);
}

float3 Extinction(float2 particleAmount)
{
    return exp(-(RayleighExtinction * particleAmount.x + MieExtinction * particleAmount.y));
}

// Camera-space depth of the far plane as the linear depth holds it (the sky).
bool IsSky(float cameraZ)
{
    return cameraZ >= CameraFarPlane;
}
#endif

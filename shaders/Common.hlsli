// Constant buffers of ordinary objects ("GOBuf": vertex and pixel stages, registers in container
// order) and the engine's mesh vertex.
#include "GOMaterialBuffer.hlsli"
#include "GOObjectBuffer.hlsli"
#include "GOSunLightBuffer.hlsli"
#include "MatrixBuffer.hlsli"

// The light that reaches lit surfaces: the sun's direct colour and its ambient colour from
// "GOSunLightBuffer". The sun's ambient colours are the sky's light next to its direct light
// ("Sun.LightColor.AmbientDay" is at most 0.15, "AmbientNight" a third of that); a material's
// ambient weight is meant for a light of about 1, which the full daytime ambient reaches with this
// gain. Without a sun (the buffer all zero) the light is white and the ambient 1.
static const float kAmbientGain = 1.0f / 0.15f;

struct SceneLight
{
    float3 Direct;
    float3 Ambient;
};

SceneLight CurrentSceneLight()
{
    SceneLight light;
    bool noSun = all(SunLightColour == 0.0f) && all(SunAmbientColour == 0.0f);
    light.Direct = noSun ? float3(1.0f, 1.0f, 1.0f) : SunLightColour;
    light.Ambient = noSun ? float3(1.0f, 1.0f, 1.0f) : SunAmbientColour * kAmbientGain;
    return light;
}

// A surface of the given colour lit by the sun with the Phong terms of the material constants
// (shading: diffuse weight, ambient weight, specular power, as the vertex stage passed them on):
// ambient plus diffuse light, and a quarter-strength highlight of the light's colour. n and toEye
// are unit vectors; lit is 1 where the light reaches the surface and 0 in shadow (ambient stays).
// At night the sun's ambient is all that lights a surface facing up.
float3 PhongLit(float3 albedo, float3 shading, float3 n, float3 toEye, float lit)
{
    SceneLight light = CurrentSceneLight();
    float3 toLight = DirectionToLight();
    float diffuse = saturate(dot(n, toLight));
    float specular = diffuse > 0.0f ? pow(saturate(dot(reflect(-toLight, n), toEye)), max(shading.z, 1.0f)) : 0.0f;
    return albedo * (shading.y * light.Ambient + shading.x * diffuse * lit * light.Direct) +
           specular * 0.25f * lit * light.Direct;
}

// The 56-byte mesh vertex, fields in buffer order.
struct MeshVertex
{
    float3 Position : POSITION;
    float3 Normal : NORMAL;
    float2 TexCoord : TEXCOORD0;
    float3 Tangent : TANGENT;
    float3 Bitangent : BINORMAL;
};


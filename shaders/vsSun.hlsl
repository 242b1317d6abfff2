// The sun's quads and the moon: textured quads placed on the sky around the camera.
#include "Common.hlsli"

struct SkyQuadVertex
{
    float4 Position : SV_Position;
    float2 TexCoord : TEXCOORD0;
    nointerpolation float4 Colour : COLOR0;   // the object colour, flat
};

SkyQuadVertex main(MeshVertex input)
{
    SkyQuadVertex output;
    float4 world = mul(float4(input.Position, 1.0f), World);
    // Centred on the camera so the quad keeps its place on the sky wherever the camera goes; the
    // depth is fixed inside the clip range because the quads stand beyond the far plane.
    float4 clip = mul(float4(CameraPosition + world.xyz, 1.0f), ViewProjection);
    clip.z = 0.5f * clip.w;
    output.Position = clip;
    output.TexCoord = input.TexCoord;
    output.Colour = ObjectColor;
    return output;
}

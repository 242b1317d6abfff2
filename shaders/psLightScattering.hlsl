// Light-scattering pixel shaders, compiled at load time with the scattering macros.
// Registers of the scattering container (pixel stage): b1 "CameraAttributes".
#include "CameraAttributes.hlsli"

Texture2D<float> CameraDepth : register(t0);

// Camera-space depth of every pixel from the hardware depth of the standard projection (near 0,
// far 1): d = P22 + P32 / z, so z = P32 / (d - P22). Matrices are stored transposed, so [row][col]
// reads the engine's row-vector matrix.
float ReconstructCameraZSpace(float4 position : SV_Position) : SV_Target
{
    float depth = CameraDepth.Load(int3(position.xy, 0));
    return CameraProjection[3][2] / (depth - CameraProjection[2][2]);
}

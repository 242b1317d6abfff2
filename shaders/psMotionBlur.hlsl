// Blurs the camera image along the screen-space motion of each pixel caused by the camera's own
// movement: the pixel's world position (from its depth and the inverse current view-projection)
// is projected with the previous view-projection, and the image is averaged from the pixel along
// the motion since then (current minus previous position), so a moving feature leaves its trail
// behind it. A still camera gives a zero offset and the image unchanged.
#include "CameraAttributes.hlsli"
#include "MotionData.hlsli"

Texture2D<float> DepthCopy : register(t0);
Texture2D ColourCopy : register(t1);

// At most this many taps along the motion; fewer when the motion is short (see below).
static const int kSamples = 8;
// The blur spans the motion of one frame at 60 frames a second; faster frames blur less.
static const float kShutterFrames = 60.0f;

float4 RenderMotionBlur(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    const int2 pixel = int2(position.xy);
    const float depth = DepthCopy.Load(int3(pixel, 0));
    const float4 clip = float4(texCoord.x * 2.0f - 1.0f, 1.0f - texCoord.y * 2.0f, depth, 1.0f);
    float4 world = mul(clip, CurrentInverseViewProjection);
    world /= world.w;
    float4 previous = mul(world, PreviousViewProjection);
    previous /= previous.w;
    const float2 previousTexCoord = float2(previous.x * 0.5f + 0.5f, 0.5f - previous.y * 0.5f);
    const float share = MotionFramesPerSecond > 0.0f ? min(kShutterFrames / MotionFramesPerSecond, 1.0f) : 1.0f;
    const float2 offset = (texCoord - previousTexCoord) * share;

    // The taps are spread evenly over the motion, no more than a pixel apart, so a short motion
    // takes few taps; under half a pixel of motion the pixel keeps its own colour. Each tap reads
    // the whole texel nearest to it (held at the image's edges): with taps at most a pixel apart
    // they still cover every texel the streak crosses.
    uint width, height;
    ColourCopy.GetDimensions(width, height);
    const float2 size = float2(width, height);
    const float2 travel = offset * size;
    const float pixels = length(travel);
    const int taps = pixels < 0.5f ? 1 : min(int(ceil(pixels)) + 1, kSamples);
    const float2 tapStep = travel / max(float(taps - 1), 1.0f);
    const int2 last = int2(width, height) - 1;

    float4 sum = ColourCopy.Load(int3(pixel, 0));
    for (int i = 1; i < taps; ++i)
    {
        const int2 texel = int2(floor(position.xy + tapStep * i));
        sum += ColourCopy.Load(int3(clamp(texel, int2(0, 0), last), 0));
    }
    return sum / taps;
}

float4 main(float4 position : SV_Position, float2 texCoord : TEXCOORD0) : SV_Target
{
    return RenderMotionBlur(position, texCoord);
}

// Relative luminance of a linear colour (Rec. 709 weights, which add up to 1).
float Luminance(float3 colour)
{
    return dot(colour, float3(0.2126f, 0.7152f, 0.0722f));
}

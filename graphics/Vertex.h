#pragma once

#include <cstddef>

#include "platform/math/XMath.h"

// The 56-byte mesh vertex of the quad, the cube and the Wavefront meshes. Shaders that draw these
// meshes declare their inputs in this order with these component counts.
struct Vertex
{
    DirectX::XMFLOAT3 position;
    DirectX::XMFLOAT3 normal;
    DirectX::XMFLOAT2 uv;
    DirectX::XMFLOAT3 tangent;
    DirectX::XMFLOAT3 bitangent;

    // Gives the triangle a, b, c one tangent and bitangent from its positions and texture
    // coordinates, the face normal to all three when a's normal is zero (else to each vertex whose
    // normal is zero), and then makes each vertex's tangent
    // orthogonal to its normal. A triangle whose texture coordinates (or positions) give no frame
    // receives a frame built around its normal instead, so no component is ever NaN.
    static void ComputeTangentFrame(Vertex& a, Vertex& b, Vertex& c);
    // The vertex's tangent made orthogonal to its normal, turned to agree with its bitangent.
    static DirectX::XMFLOAT3 OrthogonalizeTangent(const Vertex& vertex);
};
static_assert(sizeof(Vertex) == 56, "Vertex is the 56-byte mesh vertex");
static_assert(offsetof(Vertex, normal) == 12 && offsetof(Vertex, uv) == 24 && offsetof(Vertex, tangent) == 32 &&
                  offsetof(Vertex, bitangent) == 44,
              "Vertex field offsets");

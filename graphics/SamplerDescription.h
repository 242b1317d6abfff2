#pragma once
// Sampler descriptions from the few members that tell the engine's samplers apart.

#include <d3d11.h>

#include <cfloat>

// One filter and one address mode on all three axes, no LOD bias, mip levels from minLOD to the
// last; the comparison counts only with the comparison filters.
inline D3D11_SAMPLER_DESC DescribeSampler(D3D11_FILTER filter, D3D11_TEXTURE_ADDRESS_MODE address,
                                          D3D11_COMPARISON_FUNC comparison, UINT maxAnisotropy = 0,
                                          float minLOD = -FLT_MAX)
{
    D3D11_SAMPLER_DESC desc{};
    desc.Filter = filter;
    desc.AddressU = desc.AddressV = desc.AddressW = address;
    desc.MipLODBias = 0.0f;
    desc.MaxAnisotropy = maxAnisotropy;
    desc.ComparisonFunc = comparison;
    desc.MinLOD = minLOD;
    desc.MaxLOD = FLT_MAX;
    return desc;
}

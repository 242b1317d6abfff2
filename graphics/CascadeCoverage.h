#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/XMath.h"

struct ShadowCascade;

// Tells, for one light and frame, which shadow casters' draws into a cascade cannot change a lit
// pixel, so the shadow-map phase may leave them out.
//
// A lit surface point reads exactly one cascade: the first (finest) whose box holds the point
// moved 1.5 of that cascade's texels along its normal, and it reads that map with point sampling.
// A caster drawn into cascade k therefore matters only to receiver points that pick k. Those
// points lie in its shadow volume: its bounding sphere swept away from the light, cut off where it
// leaves the box around every receiver. When that whole volume, widened by the texel margins, lies
// in an earlier cascade's box, every point it could darken picks that earlier cascade (or one
// before it), and the draw into k is skipped. See IsCovered for the margins. A caster wholly past
// a cascade's far end is skipped there too: it writes nothing.
class CascadeCoverage
{
public:
    // The light's cascades, finest first, with the light's basis as rows r, u, f (light-space x, y,
    // z axes in world space; f points the way the light travels), and the edge of a map in texels.
    // Cascades from firstReadElsewhere on are also read at points that are not surfaces (the light
    // scattering marches through them): nothing drawn there is ever skipped.
    CascadeCoverage(const std::vector<ShadowCascade>& cascades, const DirectX::XMFLOAT4X4& orientation,
                    uint32_t mapResolution, int firstReadElsewhere);

    // Every surface that reads the maps lies inside the union of the boxes added (world space).
    void AddReceiver(const DirectX::XMFLOAT3& low, const DirectX::XMFLOAT3& high);
    // A receiver whose extent is not known: nothing is skipped this frame.
    void AddUnknownReceiver() { m_unknownReceiver = true; }
    // Whether covered cascades can be found: receivers added, all of them of known extent.
    bool IsActive() const { return m_hasReceivers && !m_unknownReceiver; }

    // Whether a caster within the world sphere can be left out of the cascade: it lies wholly past
    // the cascade's far end, or the cascade is covered for it.
    bool CanSkip(const DirectX::XMFLOAT3& centre, float radius, int cascade) const;
    // Past the far end, a caster's depth is clamped to the value the map is cleared to, which the
    // depth test (greater) never replaces: the draw writes nothing. Needs no receivers.
    bool IsBeyond(const DirectX::XMFLOAT3& centre, float radius, int cascade) const;
    // Whether every lit point the caster's draw into the cascade could darken takes its shadow from
    // an earlier cascade. Never for cascade 0, nor for one read elsewhere, nor when the coverage
    // is not active.
    bool IsCovered(const DirectX::XMFLOAT3& centre, float radius, int cascade) const;

private:
    // A cascade's box in light space and its texel edges in world units (x and y).
    struct Box
    {
        DirectX::XMFLOAT3 low{};
        DirectX::XMFLOAT3 high{};
        float texelX = 0.0f;
        float texelY = 0.0f;
        bool usable = false;
    };

    // How far along f, from the caster's centre, a receiver it can darken in cascade k lies at
    // most, for receivers within the given distance of the sweep's axis.
    float FarthestReach(const DirectX::XMFLOAT3& centre, float axisDistance) const;

    std::vector<Box> m_boxes;
    DirectX::XMFLOAT3 m_axes[3]{};
    int m_firstReadElsewhere = 0;
    DirectX::XMFLOAT3 m_receiverLow{};
    DirectX::XMFLOAT3 m_receiverHigh{};
    bool m_hasReceivers = false;
    bool m_unknownReceiver = false;
};

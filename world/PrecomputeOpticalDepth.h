#pragma once
// The atmosphere's optical-depth tables, drawn once when the sky starts: for a height above the
// ground (u, 0 to the top of the atmosphere) and the cosine of a direction's zenith angle (v, -1 to
// 1), the Rayleigh and Mie particle amounts (density x metres) from that point to the top of the
// atmosphere. "occludedNetDensityToAtmTopComponent" counts a ray that meets the earth as fully
// blocked; "unoccludedNetDensityToAtmTopComponent" ignores the earth. Both are 1024 x 1024.
#include "scene/GameObject.h"
#include "scene/Renderable.h"

class RenderPass;
class Texture;

class PrecomputeOpticalDepth : public Renderable, public Component<GameObject>
{
public:
    explicit PrecomputeOpticalDepth(GameObject* owner);
    ~PrecomputeOpticalDepth() override;

    // Draws both tables for the main camera; later calls draw nothing.
    void Start() override;

    RenderPass* GetPass() const { return pass; }
    Texture* GetOccluded() const { return occluded; }
    Texture* GetUnoccluded() const { return unoccluded; }
    // How many times the tables were drawn (0 or 1).
    int GetDrawCount() const { return drawCount; }

    static constexpr const wchar_t* kPassName = L"PrecomputeOpticalDepthPass";
    static constexpr uint32_t kTableSize = 1024;

private:
    RenderPass* pass = nullptr;
    Texture* occluded = nullptr;
    Texture* unoccluded = nullptr;
    int drawCount = 0;
};

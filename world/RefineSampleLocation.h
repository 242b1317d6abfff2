#pragma once
// The compute pass of the light-scattering chain: for every epipolar sample, the two samples of its
// slice its inscattering is later interpolated from ("interpolationSourcesComponent", two 16-bit
// sample indices). Samples every initial step stay their own sources; between them a run whose
// camera depth and coarse inscattering change smoothly interpolates between its ends, and every
// sample of a run that breaks (an edge in depth or light) becomes its own source, to be ray marched.
#include <cstdint>

#include "graphics/ComputeDispatch.h"
#include "scene/GameObject.h"
#include "scene/Renderable.h"

class Camera;
class RenderPass;
class Texture;

class RefineSampleLocation : public Renderable, public Component<GameObject>
{
public:
    RefineSampleLocation(GameObject* owner, Camera* camera);
    ~RefineSampleLocation() override;

    // min(max(128, initial step), 1024): the thread-group size the sample step asks for.
    static int32_t GroupSizeFor(int32_t initialSampleStep);

    RenderPass* GetPass() const { return pass; }
    Texture* GetSources() const { return sources; }
    int32_t GetGroupSize() const { return groupSize; }
    const ComputeDispatch& GetDispatch() const { return dispatch; }

    static constexpr const wchar_t* kPassName = L"RefineSampleLocationPass";
    // The group size of the built compute shader.
    static constexpr int32_t kDefaultGroupSize = 128;

private:
    int32_t defaultGroupSize = kDefaultGroupSize;
    int32_t groupSize = kDefaultGroupSize;
    RenderPass* pass = nullptr;
    Texture* sources = nullptr;
    ComputeDispatch dispatch;
};

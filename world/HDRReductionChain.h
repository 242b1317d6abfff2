#pragma once
// The GPU reduction of the camera image to one luminance sum: the compute pass "HDRReductionTo1DCS"
// sums 16 x 16 pixel blocks into a structured buffer, then zero or more passes
// "HDRReductionToSingleCS" + N turn N values into ceil(N / 128) until one is left, reading and
// writing the two buffers "HDRReduction0CS" and "HDRReduction1CS" in turn. The plan (group counts,
// buffer sizes, pass names and constants) depends on the image size only; Resize makes the buffers
// and dispatches anew for a new size, keeping the passes it has in their scheduler order. Passes
// belong to the RenderPassManager, buffers and views to the device wrapper, the dispatches to this.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ComputeDispatch.h"

class RenderPass;
class Texture;

class HDRReductionChain
{
public:
    // One further reduction: N values in, c = ceil(N / 128) out, buffer indices read and written.
    struct Step
    {
        uint32_t count;
        uint32_t groups;
        int source;
        int destination;
    };

    // Everything that follows from the image size W x H, in single precision as the engine has it:
    // R = trunc(ceil(W / 8)), Q = ceil(H / 8), buffers of trunc(R Q 4) bytes,
    // gx = trunc(ceil(R / 2)), gy = trunc(ceil(trunc(Q) / 2)).
    struct Plan
    {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t rowBlocks = 0;      // R
        float columnBlocks = 0.0f;   // Q
        uint32_t bufferBytes = 0;
        uint32_t groupsX = 0;
        uint32_t groupsY = 0;
        std::vector<Step> steps;
        int result = 0;   // the buffer holding the final sum
    };

    static Plan MakePlan(uint32_t width, uint32_t height);

    // Makes the passes, buffers and dispatches for the source image (the camera-sized scene copy).
    // False (one error logged) without a device or scheduler.
    bool Build(Texture* source);
    // The source changed size: buffers, constants and dispatches follow it.
    void Resize();
    ~HDRReductionChain();

    const Plan& GetPlan() const { return plan; }
    Texture* GetBuffer(int index) const { return buffers[index & 1]; }
    Texture* GetResult() const { return buffers[plan.result]; }
    const std::vector<RenderPass*>& GetPasses() const { return passes; }
    const std::vector<std::unique_ptr<ComputeDispatch>>& GetDispatches() const { return dispatches; }

    static std::wstring StepPassName(uint32_t count);
    static std::wstring StepConstantsName(uint32_t count);

private:
    bool MakeBuffers();
    void MakeDispatches();
    RenderPass* MakePass(const std::wstring& name, const std::wstring& shader);

    Plan plan;
    Texture* source = nullptr;
    Texture* buffers[2] = {nullptr, nullptr};
    // The first-step pass, then the further passes in scheduler order.
    std::vector<RenderPass*> passes;
    std::vector<std::unique_ptr<ComputeDispatch>> dispatches;
};

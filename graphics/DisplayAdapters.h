#pragma once

#include <functional>
#include <vector>

#include <dxgi1_2.h>

// One display output with its modes of DXGI_FORMAT_R8G8B8A8_UNORM (interlaced included).
struct OutputInfo
{
    IDXGIOutput1* output = nullptr;
    DXGI_OUTPUT_DESC description{};
    std::vector<DXGI_MODE_DESC1> modes;
};

// One DXGI adapter, in enumeration order, with the outputs that offer at least one such mode.
struct AdapterInfo
{
    IDXGIAdapter1* adapter = nullptr;
    DXGI_ADAPTER_DESC1 description{};
    std::vector<OutputInfo> outputs;
};

// The adapter, output and mode the device and swap chain are made for.
struct DisplayConfiguration
{
    int adapterIndex = 0;
    // Index into the flat output list.
    int outputIndex = 0;
    DXGI_MODE_DESC1 mode{};
    DXGI_FORMAT swapChainFormat = DXGI_FORMAT_UNKNOWN;
    DXGI_SAMPLE_DESC sampleDesc{1, 0};
};

// Adapter and output enumeration and the choice among them, apart from the
// device so that the choice can be tested on made-up adapter lists.
class DisplayAdapters
{
public:
    // Asks an output for its closest mode to the wanted one; false when it has none.
    using ModeMatcher = std::function<bool(const OutputInfo& output, DXGI_MODE_DESC1& closest)>;

    // Every adapter of the factory; the interfaces to release go to the two lists.
    static std::vector<AdapterInfo> Enumerate(IDXGIFactory1* factory, std::vector<IDXGIAdapter1*>& adapterReleases,
                                              std::vector<IDXGIOutput*>& outputReleases);
    // Pointers to every output of every adapter, adapters in order; the index is the output id.
    static std::vector<OutputInfo*> BuildOutputList(std::vector<AdapterInfo>& adapters);

    // Reads "Screen.SearchBestAdapter", "Screen.ForceAdapter" and, when forcing,
    // "Screen.AdapterId" and "Screen.OutputId"; false (level-2 line when forced) without a match.
    static bool Choose(const std::vector<AdapterInfo>& adapters, const std::vector<OutputInfo*>& outputs,
                       const ModeMatcher& match, DisplayConfiguration& configuration);

    // The matcher over IDXGIOutput1::FindClosestMatchingMode1 for an all-zero R8G8B8A8_UNORM mode.
    static bool FindClosestMode(const OutputInfo& output, DXGI_MODE_DESC1& closest);
};

/*
 * Gathers every DXGI adapter with its outputs and their R8G8B8A8_UNORM modes, then picks the
 * adapter, output and mode for the device. Enumerate fills the AdapterInfo list and hands each
 * interface to be released to the caller's lists. BuildOutputList flattens the outputs into the
 * index space that output ids use. Choose applies the configuration settings and a matcher to
 * those lists and writes its pick into a DisplayConfiguration. BuildOutputList must run on the
 * final adapter vector, since its pointers dangle if that vector later reallocates.
 */
#include "graphics/DisplayAdapters.h"

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/DeviceError.h"

namespace
{
constexpr DXGI_FORMAT kModeFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

void ReadOutputs(AdapterInfo& info, std::vector<IDXGIOutput*>& outputReleases, bool& anyFound)
{
    // Outputs are read until DXGI reports not found; an output that cannot be opened as
    // IDXGIOutput1 is skipped without ending the loop.
    for (UINT j = 0;; ++j)
    {
        IDXGIOutput* output = nullptr;
        if (info.adapter->EnumOutputs(j, &output) == DXGI_ERROR_NOT_FOUND)
            break;
        if (!output)
            continue;
        OutputInfo outputInfo;
        if (FAILED(output->QueryInterface(__uuidof(IDXGIOutput1), reinterpret_cast<void**>(&outputInfo.output))))
        {
            output->Release();
            continue;
        }
        output->GetDesc(&outputInfo.description);

        UINT count = 0;
        // The first call, with a null array, only asks for the count; a failure is logged and
        // treated as having no modes.
        HRESULT hr = outputInfo.output->GetDisplayModeList1(kModeFormat, DXGI_ENUM_MODES_INTERLACED, &count, nullptr);
        if (FAILED(hr))
        {
            DeviceError::Check(hr, "994", LogLevel::Message);
            count = 0;
        }
        if (count == 0)
        {
            // Both the IDXGIOutput1 reference and the plain output reference are dropped, so an
            // output without modes leaves nothing to release.
            outputInfo.output->Release();
            output->Release();
            continue;
        }
        outputInfo.modes.resize(count);
        hr = outputInfo.output->GetDisplayModeList1(kModeFormat, DXGI_ENUM_MODES_INTERLACED, &count,
                                                    outputInfo.modes.data());
        // The second call may report fewer modes than the first; on success the list shrinks to
        // that count.
        if (FAILED(hr))
            DeviceError::Check(hr, "1000", LogLevel::Message);
        else
            outputInfo.modes.resize(count);
        // A kept output holds two references: the IDXGIOutput1 in outputInfo and the plain output
        // in the release list.
        info.outputs.push_back(outputInfo);
        outputReleases.push_back(output);
        anyFound = true;
    }
}
}   // namespace

std::vector<AdapterInfo> DisplayAdapters::Enumerate(IDXGIFactory1* factory,
                                                    std::vector<IDXGIAdapter1*>& adapterReleases,
                                                    std::vector<IDXGIOutput*>& outputReleases)
{
    std::vector<AdapterInfo> adapters;
    bool anyFound = false;
    for (UINT n = 0; factory; ++n)
    {
        AdapterInfo info;
        // An adapter without usable outputs is still listed, with an empty output list.
        if (factory->EnumAdapters1(n, &info.adapter) == DXGI_ERROR_NOT_FOUND || !info.adapter)
            break;
        info.adapter->GetDesc1(&info.description);
        ReadOutputs(info, outputReleases, anyFound);
        adapters.push_back(info);
        adapterReleases.push_back(info.adapter);
    }
    if (!anyFound)
        Debug::LogError("Can't find any display with specified format", LogLevel::Message);
    return adapters;
}

std::vector<OutputInfo*> DisplayAdapters::BuildOutputList(std::vector<AdapterInfo>& adapters)
{
    std::vector<OutputInfo*> outputs;
    for (AdapterInfo& adapter : adapters)
        for (OutputInfo& output : adapter.outputs)
            outputs.push_back(&output);
    return outputs;
}

bool DisplayAdapters::FindClosestMode(const OutputInfo& output, DXGI_MODE_DESC1& closest)
{
    if (!output.output)
        return false;
    DXGI_MODE_DESC1 wanted{};
    wanted.Format = kModeFormat;
    return SUCCEEDED(output.output->FindClosestMatchingMode1(&wanted, &closest, nullptr));
}

bool DisplayAdapters::Choose(const std::vector<AdapterInfo>& adapters, const std::vector<OutputInfo*>& outputs,
                             const ModeMatcher& match, DisplayConfiguration& configuration)
{
    // The sample description is always reset to single sampling, whatever the configuration held
    // before.
    configuration.sampleDesc = {1, 0};
    auto take = [&](int adapterIndex, int outputIndex, const DXGI_MODE_DESC1& mode)
    {
        configuration.adapterIndex = adapterIndex;
        configuration.outputIndex = outputIndex;
        configuration.mode = mode;
        configuration.swapChainFormat = mode.Format;
        return true;
    };
    // Flat index of an adapter's j-th output.
    auto flatIndex = [&](const OutputInfo* output)
    {
        for (size_t i = 0; i < outputs.size(); ++i)
            if (outputs[i] == output)
                return static_cast<int>(i);
        return -1;
    };

    int best = -1;
    if (Configuration::GetBool("Screen.SearchBestAdapter", false) && !adapters.empty())
    {
        // Because the test is strictly greater, the first of equal adapters wins: memories of 2, 4
        // and 4 GB give best = 1. If every adapter reports 0, best stays -1.
        UINT64 bestMemory = 0;
        for (size_t i = 0; i < adapters.size(); ++i)
        {
            const UINT64 memory = adapters[i].description.DedicatedVideoMemory;
            if (memory > bestMemory)
            {
                bestMemory = memory;
                best = static_cast<int>(i);
            }
        }
    }

    DXGI_MODE_DESC1 mode{};
    if (Configuration::GetBool("Screen.ForceAdapter", false))
    {
        const int adapterId = Configuration::GetInt("Screen.AdapterId", 0);
        const int outputId = Configuration::GetInt("Screen.OutputId", 0);
        // The unsigned cast turns a negative id into a large one, so a negative id fails the same
        // range check.
        if (static_cast<unsigned>(adapterId) >= adapters.size())
        {
            Debug::LogError("[Forced Adapter] Could not find adapter with id: " + std::to_string(adapterId), LogLevel::Error);
            return false;
        }
        // The output id indexes the flat list across all adapters, not the outputs of the forced
        // adapter.
        if (static_cast<unsigned>(outputId) >= outputs.size() || !match(*outputs[outputId], mode))
        {
            Debug::LogError("[Forced Adapter] Could not find output with id: " + std::to_string(outputId), LogLevel::Error);
            return false;
        }
        return take(adapterId, outputId, mode);
    }

    // The best adapter's outputs are tried first; after that, the first matching output of any
    // adapter, taken in order, wins.
    if (best >= 0)
        for (const OutputInfo& output : adapters[best].outputs)
            if (match(output, mode))
                return take(best, flatIndex(&output), mode);

    for (size_t a = 0; a < adapters.size(); ++a)
        for (const OutputInfo& output : adapters[a].outputs)
            if (match(output, mode))
                return take(best >= 0 ? best : static_cast<int>(a), flatIndex(&output), mode);
    // Reached when no output yields a mode; the configuration then keeps only the reset sample
    // description.
    return false;
}

/*
 * Tests how DisplayAdapters flattens adapters' outputs and picks an adapter, output and mode from
 * configuration settings, with a fake matcher in place of the real mode search. FakeDisplays
 * builds adapters with chosen memory and output counts, and Finish then flattens them into one
 * output list. Settings writes the four configuration keys that Choose reads. The matcher reports
 * the chosen output through the mode width, so each test can read back which entry of the flat
 * list won. One test checks feature level names from D3DClass.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/DisplayAdapters.h"
#include "tests/support/DeviceFixture.h"

namespace
{
// One gibibyte, 2^30 bytes, the unit for the fake adapters' dedicated video memory.
constexpr UINT64 kGiB = 1024ull * 1024ull * 1024ull;

// Made-up adapters: the matcher stands in for FindClosestMatchingMode1 and
// answers for the outputs listed as matching, with a mode naming the output.
struct FakeDisplays
{
    std::vector<AdapterInfo> adapters;
    // Points into the adapters' own output vectors, so it is only valid while adapters is left
    // untouched after Finish.
    std::vector<OutputInfo*> outputs;
    // Outputs for which the matcher reports a mode; tests erase entries or clear the set to make
    // outputs fail.
    std::set<const OutputInfo*> matching;

    // Adds an adapter that has only its dedicated memory and outputCount default outputs set; all
    // other fields keep their defaults.
    void Add(UINT64 memory, int outputCount)
    {
        AdapterInfo adapter;
        adapter.description.DedicatedVideoMemory = memory;
        adapter.outputs.resize(outputCount);
        adapters.push_back(adapter);
    }
    // Call once after the last Add: the flat list is built from the adapters as they are now, and
    // every output starts out matching.
    void Finish()
    {
        outputs = DisplayAdapters::BuildOutputList(adapters);
        for (OutputInfo* output : outputs)
            matching.insert(output);
    }
    bool Choose(DisplayConfiguration& configuration)
    {
        return DisplayAdapters::Choose(
            adapters, outputs,
            [this](const OutputInfo& output, DXGI_MODE_DESC1& mode)
            {
                // An output not in the set has no usable mode, so Choose must go on to another
                // output or fail.
                if (!matching.count(&output))
                    return false;
                // Clears the mode so that only the width and format set below are nonzero.
                mode = {};
                // The width is the output's 1-based position in the flat list, so width 2 means
                // outputs[1] was chosen.
                for (size_t i = 0; i < outputs.size(); ++i)
                    if (outputs[i] == &output)
                        mode.Width = static_cast<UINT>(i + 1);
                mode.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
                return true;
            },
            configuration);
    }
};

// Configuration is global, so each test sets all four keys to keep values from earlier tests out
// of the result.
void Settings(bool searchBest, bool force, int adapterId = 0, int outputId = 0)
{
    Configuration::SetBool("Screen.SearchBestAdapter", searchBest);
    Configuration::SetBool("Screen.ForceAdapter", force);
    Configuration::SetInt("Screen.AdapterId", adapterId);
    Configuration::SetInt("Screen.OutputId", outputId);
}
}   // namespace

TEST(DisplayAdapters, OutputListFlattensAdaptersInOrder)
{
    FakeDisplays displays;
    displays.Add(kGiB, 2);
    displays.Add(kGiB, 0);
    displays.Add(kGiB, 1);
    displays.Finish();
    ASSERT_EQ(displays.outputs.size(), 3u);
    EXPECT_EQ(displays.outputs[0], &displays.adapters[0].outputs[0]);
    EXPECT_EQ(displays.outputs[1], &displays.adapters[0].outputs[1]);
    EXPECT_EQ(displays.outputs[2], &displays.adapters[2].outputs[0]);
}

// Each adapter has one output, so the flat output index equals the adapter index. Equal memory,
// including zero, keeps adapter 0. The last two cases differ by one byte just above 2^32.
TEST(DisplayAdapters, BestAdapterIsTheOneWithMostMemoryFirstOnTies)
{
    struct Case
    {
        UINT64 first, second;
        int expected;
    };
    for (Case c : {Case{6 * kGiB, 4 * kGiB, 0}, Case{4 * kGiB, 6 * kGiB, 1}, Case{4 * kGiB, 4 * kGiB, 0}, Case{0, 0, 0},
                   Case{(1ull << 32) + 1, 1ull << 32, 0}, Case{1ull << 32, (1ull << 32) + 1, 1}})
    {
        FakeDisplays displays;
        displays.Add(c.first, 1);
        displays.Add(c.second, 1);
        displays.Finish();
        Settings(true, false);
        DisplayConfiguration configuration;
        ASSERT_TRUE(displays.Choose(configuration));
        EXPECT_EQ(configuration.adapterIndex, c.expected) << c.first << " vs " << c.second;
        EXPECT_EQ(configuration.outputIndex, c.expected);
        EXPECT_EQ(configuration.swapChainFormat, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(configuration.sampleDesc.Count, 1u);
    }
}

// Adapter 1 has the most memory but no outputs, so the output comes from adapter 0: flat index 0,
// width 0 + 1 = 1.
TEST(DisplayAdapters, RenderOnlyBestAdapterTakesTheFirstMatchingOutputOfAnother)
{
    FakeDisplays displays;
    displays.Add(2 * kGiB, 1);
    displays.Add(8 * kGiB, 0);   // best, but without outputs
    displays.Finish();
    Settings(true, false);
    DisplayConfiguration configuration;
    ASSERT_TRUE(displays.Choose(configuration));
    EXPECT_EQ(configuration.adapterIndex, 1);
    EXPECT_EQ(configuration.outputIndex, 0);
    EXPECT_EQ(configuration.mode.Width, 1u);
}

TEST(DisplayAdapters, WithoutSearchTheFirstMatchingOutputGivesItsOwnAdapter)
{
    FakeDisplays displays;
    displays.Add(8 * kGiB, 1);
    displays.Add(2 * kGiB, 2);
    displays.Finish();
    // With adapter 0's only output refused, the first matching output is flat index 1, which
    // belongs to adapter 1; that gives width 2.
    displays.matching.erase(displays.outputs[0]);
    Settings(false, false);
    DisplayConfiguration configuration;
    ASSERT_TRUE(displays.Choose(configuration));
    EXPECT_EQ(configuration.adapterIndex, 1);
    EXPECT_EQ(configuration.outputIndex, 1);
    EXPECT_EQ(configuration.mode.Width, 2u);

    displays.matching.clear();
    EXPECT_FALSE(displays.Choose(configuration));
}

TEST(DisplayAdapters, ForcedOutputIndexesTheFlatListAcrossAdapters)
{
    FakeDisplays displays;
    displays.Add(kGiB, 1);
    displays.Add(kGiB, 1);
    displays.Finish();
    // With ForceAdapter set, OutputId 1 is taken as an index into the flat list, which is adapter
    // 1's output, while the adapter index stays at the forced 0.
    Settings(true, true, 0, 1);
    DisplayConfiguration configuration;
    ASSERT_TRUE(displays.Choose(configuration));
    EXPECT_EQ(configuration.adapterIndex, 0);
    EXPECT_EQ(configuration.outputIndex, 1);
    EXPECT_EQ(configuration.mode.Width, 2u);
}

TEST(DisplayAdapters, ForcedIdsOutOfRangeAreErrors)
{
    struct Case
    {
        int adapterId, outputId;
        bool unmatched;
    };
    // Adapter ids must lie in 0..1 and output ids in the flat range 0..1. The last case is in
    // range but has no matching mode. Each failure must raise exactly one error.
    for (Case c : {Case{-1, 0, false}, Case{2, 0, false}, Case{0, 5, false}, Case{0, -3, false}, Case{0, 0, true}})
    {
        FakeDisplays displays;
        displays.Add(kGiB, 1);
        displays.Add(kGiB, 1);
        displays.Finish();
        if (c.unmatched)
            displays.matching.clear();
        Settings(false, true, c.adapterId, c.outputId);
        const int errors = Debug::GetErrorCount();
        DisplayConfiguration configuration;
        EXPECT_FALSE(displays.Choose(configuration)) << c.adapterId << "/" << c.outputId;
        EXPECT_EQ(Debug::GetErrorCount(), errors + 1);
    }
}

// Levels that are not listed, here 0xC000 and 0, all give the same fallback text.
TEST(D3DClassText, FeatureLevelNamesAndUnknownLevels)
{
    struct Case
    {
        unsigned level;
        const char* text;
    };
    for (Case c :
         {Case{0x9100, "9.1"}, Case{0x9200, "9.2"}, Case{0x9300, "9.3"}, Case{0xA000, "10.0"}, Case{0xA100, "10.1"},
          Case{0xB000, "11.0"}, Case{0xB100, "11.1"}, Case{0xC000, "unokwn"}, Case{0, "unokwn"}})
        EXPECT_EQ(D3DClass::GetFeatureLevelText(static_cast<D3D_FEATURE_LEVEL>(c.level)), c.text);
}

TEST(DisplayAdapters, ForcedAdapterMinusOneNamesTheId)
{
    // Captures the log under this name so that the "errors" channel can be read back below.
    LogCapture log("adapters_forced_minus_one");
    FakeDisplays displays;
    displays.Add(kGiB, 1);
    displays.Finish();
    Settings(false, true, -1, 0);
    DisplayConfiguration configuration;
    EXPECT_FALSE(displays.Choose(configuration));
    EXPECT_NE(log.Read("errors").find("[Forced Adapter] Could not find adapter with id: -1"), std::string::npos);
}

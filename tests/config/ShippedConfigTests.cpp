/*
 * Loads the configuration folder shipped with the engine source through its includes.cfg entry
 * file, and checks that it loads cleanly and holds each key the start-up code reads. Configuration
 * is a process-wide store, so each test clears it before loading and again at the end, which keeps
 * these values away from other tests in the same process. An ErrorLog gathers logged lines for
 * Take, and LogCounts lets a test count only the warnings and errors that come after it.
 */
#include "core/Configuration.h"
#include "core/RenderPassInit.h"
#include "tests/config/ErrorLog.h"

#include <gtest/gtest.h>

namespace
{
std::wstring ShippedConfigFolder()
{
    // ENGINE_SOURCE_DIR is a narrow path from the build; the trailing slash lets file names be
    // appended directly.
    return StringToWString(std::string(ENGINE_SOURCE_DIR) + "/Config/");
}
}   // namespace

TEST(ShippedConfig, LoadsWithoutWarningsOrErrors)
{
    ErrorLog log;
    Configuration::Clear();
    // Created after Clear, so only messages from the load below count.
    const LogCounts counts;
    EXPECT_TRUE(Configuration::Load(ShippedConfigFolder(), L"includes.cfg"));
    EXPECT_EQ(counts.NewWarnings(), 0);
    EXPECT_EQ(counts.NewErrors(), 0);
    // Besides the counts, no logged line of any kind is allowed, plain messages included.
    EXPECT_TRUE(log.Take().empty());
    Configuration::Clear();
}

// Every key the start-up, device and scheduler code reads, with the type it is read as.
TEST(ShippedConfig, HoldsEveryStartUpKey)
{
    ErrorLog log;
    Configuration::Clear();
    ASSERT_TRUE(Configuration::Load(ShippedConfigFolder(), L"includes.cfg"));
    // Lines from the load are taken and thrown away, so the empty-log check below sees only lines
    // from the reads.
    log.Take();

    EXPECT_EQ(Configuration::GetString("Global.Title", ""), "Zorvat");
    EXPECT_FALSE(Configuration::GetString("Global.Version", "").empty());
    EXPECT_GT(Configuration::GetInt("Window.Width", 0), 0);
    EXPECT_GT(Configuration::GetInt("Window.Height", 0), 0);
    EXPECT_GT(Configuration::GetFloat("Time.FixedDeltaTime", 0.0f), 0.0f);
    EXPECT_GT(Configuration::GetFloat("Debug.FixedTimeEventsSpan", 0.0f), 0.0f);
    EXPECT_GT(Configuration::GetInt("ShadowMap.Resolution", 0), 0);
    EXPECT_GT(Configuration::GetInt("ShadowMap.ShadowCascades", 0), 0);
    const int hour = Configuration::GetInt("Clock.StartHour", -1);
    EXPECT_TRUE(hour >= 0 && hour < 24);

    const char* bools[] = {"Window.UseFullScreen", "Debug.ConsoleLogFile",     "Debug.CloseIfLogOnly",
                           "Debug.ShowLayer",      "Debug.PostFrameCounter",   "Debug.BindChecking",
                           "Oculus.Enable",        "Screen.SearchBestAdapter", "Screen.ForceAdapter",
                           "Shadow.Enable",        "ShadowMap.Use32Bit"};
    // The results are discarded: these reads only have to find their key, and a missing one shows
    // up as a line in the empty-log check after the folder keys.
    for (const char* key : bools)
        Configuration::GetBool(key, false);
    const char* ints[] = {"Clock.StartMinute", "Clock.StartSeconds", "Screen.AdapterId", "Screen.OutputId",
                          "HTTP.DefaultTimeoutMS"};
    for (const char* key : ints)
        Configuration::GetInt(key, 0);
    const char* floats[] = {"Clock.TimeFactor", "ShadowMap.CascadePartitionFactor"};
    for (const char* key : floats)
        Configuration::GetFloat(key, 0.0f);
    // Folders end with a separator, since file names are appended to them.
    const char* folders[] = {"Pathes.Texture", "Pathes.ShaderCompiled", "Pathes.ShaderHLSL", "Pathes.Table"};
    for (const char* key : folders)
    {
        const std::wstring folder = Configuration::GetWString(key, L"");
        ASSERT_FALSE(folder.empty()) << key;
        EXPECT_EQ(folder.back(), L'/') << key;
    }
    EXPECT_FALSE(Configuration::GetWString("Gameobjects.Render.vsPath", L"").empty());
    EXPECT_FALSE(Configuration::GetWString("Gameobjects.Render.psPath", L"").empty());
    // An empty log proves that each read above found a stored key, since a miss is logged even
    // where it counts no warning.
    EXPECT_EQ(log.Take(), std::vector<std::string>()) << "every key above is present";

    // The splash pass is read as a complex type; the default record comes back only if the key is
    // missing or holds another type.
    const RenderPassInit splash =
        Configuration::GetComplexType<RenderPassInit>("SplashRenderpass.SplashRenderpassInit", RenderPassInit());
    EXPECT_EQ(splash.UniqueName, L"SplashRenderpass");
    EXPECT_EQ(uint32_t(splash.ShaderInit.ShaderMask), 17u);
    EXPECT_EQ(splash.ShaderInit.VertexShader.Filename, L"vsGenerateFullScreenQuad");
    EXPECT_EQ(splash.ShaderInit.PixelShader.Filename, L"psCopySRVToRTV");
    EXPECT_FALSE(splash.DepthStencilDesc.DepthEnable);
    // Clears again so later tests start from an empty store.
    Configuration::Clear();
}

/*
 * Tests the in-memory Configuration store directly, without files. It checks the message and
 * warning level for a miss on each getter, that table addresses stay stable, how wide strings are
 * matched, how Set differs from Store, and how block references are resolved. Each test starts and
 * ends with an empty store. m_log holds the messages, and a test passes only if no lines or
 * exactly the expected lines were logged.
 */
#include "core/Configuration.h"
#include "core/RenderPassInit.h"
#include "tests/config/ErrorLog.h"

#include <gtest/gtest.h>

#include <functional>

using namespace DirectX;

namespace
{
class ConfigStore : public ::testing::Test
{
protected:
    void SetUp() override { Configuration::Clear(); }
    void TearDown() override { Configuration::Clear(); }

    ErrorLog m_log;
};
}   // namespace

// In this table, only the enum and complex-type misses count as warnings. Every other miss logs
// its line without adding a warning or an error.
TEST_F(ConfigStore, EveryMissHasItsMessageAndLevel)
{
    enum class Key
    {
        Escape = 97
    };
    struct Case
    {
        std::function<void()> lookup;
        std::string message;
        int warnings;
    };
    // On a miss, GetInt4Table returns the fallback pointer itself, so the lambda captures this
    // vector by reference and compares addresses.
    const std::vector<XMINT4> fallbackTable = {XMINT4(1, 2, 3, 4)};
    const Case cases[] = {
        {[] { EXPECT_TRUE(Configuration::GetBool("Miss.Key", true)); },
         "Could not find bool configuration with key: ", 0},
        {[] { EXPECT_EQ(Configuration::GetInt("Miss.Key", 7), 7); }, "Could not find int configuration with key: ", 0},
        {[] { EXPECT_EQ(Configuration::GetFloat("Miss.Key", 1.5f), 1.5f); },
         "Could not find float configuration with key: ", 0},
        {[] { EXPECT_EQ(Configuration::GetFloat2("Miss.Key", XMFLOAT2(1, 2)).y, 2.0f); },
         "Could not find XMFloat2 configuration with key: ", 0},
        {[] { EXPECT_EQ(Configuration::GetFloat3("Miss.Key", XMFLOAT3(1, 2, 3)).z, 3.0f); },
         "Could not find XMFloat3 configuration with key: ", 0},
        {[] { EXPECT_EQ(Configuration::GetFloat4("Miss.Key", XMFLOAT4(1, 2, 3, 4)).w, 4.0f); },
         "Could not find XMFloat4 configuration with key: ", 0},
        {[] { EXPECT_EQ(Configuration::GetString("Miss.Key", "text"), "text"); },
         "Could not find string configuration with key: ", 0},
        {[] { EXPECT_EQ(Configuration::GetWString("Miss.Key", L"wide"), L"wide"); },
         "Could not find wstring configuration with key: ", 0},
        {[] { EXPECT_EQ(Configuration::GetFloat4Table("Miss.Key"), nullptr); },
         "Could not find vector XMFloat4 configuration with key: ", 0},
        {[&] { EXPECT_EQ(Configuration::GetInt4Table("Miss.Key", &fallbackTable), &fallbackTable); },
         "Could not find vector XMint4 configuration with key: ", 0},
        {[] { EXPECT_EQ(Configuration::GetEnum<Key>("Miss.Key", Key::Escape), Key::Escape); },
         "Could not find enum configuration with key: ", 1},
        {[] { EXPECT_EQ(Configuration::GetComplexType<ShaderFile>("Miss.Key", ShaderFile()).EntryPoint, "main"); },
         "Could not find complex type with key: ", 1},
        {[] { EXPECT_EQ(Configuration::GetComplexType<const D3D11_BLEND_DESC*>("Miss.Key", nullptr), nullptr); },
         "Could not find complex type with key: ", 1},
    };
    for (const Case& c : cases)
    {
        // A repeated miss logs again, and a lookup never inserts the key.
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            const LogCounts counts;
            // Each case runs twice and must log again both times. If a miss had inserted the key,
            // the second lookup would hit and log nothing.
            c.lookup();
            EXPECT_EQ(counts.NewWarnings(), c.warnings) << c.message;
            EXPECT_EQ(counts.NewErrors(), 0) << c.message;
            // Each miss logs exactly one line: the message prefix followed by the key.
            EXPECT_EQ(m_log.Take(), std::vector<std::string>({c.message + "Miss.Key"}));
        }
    }
}

TEST_F(ConfigStore, HitsReturnStoredValuesAndTablesStayInPlace)
{
    Configuration::SetInt("Window.Width", 1280);
    EXPECT_EQ(Configuration::GetInt("Window.Width", 0), 1280);
    Configuration::SetFloat4Table("Collision.Table", {XMFLOAT4(1, 2, 3, 4)});
    const std::vector<XMFLOAT4>* table = Configuration::GetFloat4Table("Collision.Table");
    ASSERT_NE(table, nullptr);
    // 200 more entries are added so the store has to grow. The table pointer must stay valid,
    // since callers may keep it.
    for (int i = 0; i < 200; ++i)
        Configuration::SetInt("Filler." + std::to_string(i), i);
    EXPECT_EQ(Configuration::GetFloat4Table("Collision.Table"), table) << "the list does not move";
    EXPECT_EQ((*table)[0].z, 3.0f);
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(ConfigStore, WStringsMatching)
{
    Configuration::SetWString("Wavefront.Tree", L"Data/Meshes/tree.obj");
    Configuration::SetWString("Wavefront.Rock", L"Data/Meshes/rock.obj");
    Configuration::SetWString("Models.Wavefront.Hut", L"hut.obj");
    Configuration::SetWString("Pathes.Texture", L"Data/Textures/");
    // Only wide strings take part in matching, so this narrow entry under Wavefront is not
    // returned.
    Configuration::SetString("Wavefront.Narrow", "not a wide string");

    // Matching looks for the text anywhere in the key, so "Models.Wavefront.Hut" is found and
    // named by the part after its next dot.
    const auto meshes = Configuration::GetWStringsMatching("Wavefront");
    EXPECT_EQ(meshes.size(), 3u);
    EXPECT_EQ(meshes.at("Tree"), L"Data/Meshes/tree.obj");
    EXPECT_EQ(meshes.at("Rock"), L"Data/Meshes/rock.obj");
    EXPECT_EQ(meshes.at("Hut"), L"hut.obj");

    // The name is the part after the first dot at or after the match.
    Configuration::Clear();
    Configuration::SetWString("Models.Wavefront.Tree", L"t");
    // "Wave" is found at offset 7 of "Models.Wavefront.Tree". The first dot at or after it is at
    // 16, which leaves the name "Tree".
    EXPECT_EQ(Configuration::GetWStringsMatching("Wave").count("Tree"), 1u);
    // Without a dot after the match, the cut starts at the key's beginning with the same length.
    Configuration::Clear();
    Configuration::SetWString("Meshes.Wavefront", L"w");
    const auto noDot = Configuration::GetWStringsMatching("Wavefront");
    ASSERT_EQ(noDot.size(), 1u);
    // "Wavefront" starts at offset 7 of the 16-character key, leaving 9 characters. With no dot, 9
    // characters are taken from offset 0, which gives "Meshes.Wa".
    EXPECT_EQ(noDot.begin()->first, "Meshes.Wa");
    EXPECT_TRUE(Configuration::GetWStringsMatching("Nothing").empty());
}

TEST_F(ConfigStore, SetReplacesButStoreKeepsTheFirst)
{
    Configuration::StoreComplexType("Block.File", ShaderFile{true, L"first", "main", true});
    // The second Store under the same key is ignored, so the first record stays. SetComplexType
    // below is the call that replaces.
    Configuration::StoreComplexType("Block.File", ShaderFile{true, L"second", "main", true});
    EXPECT_EQ(Configuration::GetComplexType<ShaderFile>("Block.File", ShaderFile()).Filename, L"first");
    Configuration::SetComplexType("Block.File", ShaderFile{true, L"replaced", "main", true});
    EXPECT_EQ(Configuration::GetComplexType<ShaderFile>("Block.File", ShaderFile()).Filename, L"replaced");
    // Keys are unique across types: a record of another type under a taken key is not stored.
    Configuration::StoreComplexType("Block.File", RenderCallFlags());
    EXPECT_EQ(Configuration::GetComplexType<ShaderFile>("Block.File", ShaderFile()).Filename, L"replaced");
    EXPECT_TRUE(Configuration::HasComplexType("Block.File"));
    EXPECT_FALSE(Configuration::HasComplexType("Block.Other"));
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(ConfigStore, ReferencesLookInTheOwnSectionFirst)
{
    Configuration::StoreComplexType("Pass.File", ShaderFile{true, L"own", "main", true});
    Configuration::StoreComplexType("Other.File", ShaderFile{true, L"other", "main", true});
    Configuration::StoreComplexType(".File", ShaderFile{true, L"outside", "main", true});
    // A bare name is first looked up in the caller's section ("Pass.File"). A dotted name is taken
    // as a full key, and ".File" reaches a record stored outside any section.
    EXPECT_EQ(Configuration::ResolveReference<ShaderFile>("File", "Pass", "Pass.Init").Filename, L"own");
    EXPECT_EQ(Configuration::ResolveReference<ShaderFile>("Other.File", "Pass", "Pass.Init").Filename, L"other");
    EXPECT_EQ(Configuration::ResolveReference<ShaderFile>(".File", "Pass", "Pass.Init").Filename, L"outside");
    // If the name is found in neither the caller's section nor as a full key, the result is a
    // default ShaderFile with an empty file name, and the miss is logged.
    EXPECT_EQ(Configuration::ResolveReference<ShaderFile>("File", "Elsewhere", "Elsewhere.Init").Filename,
              std::wstring())
        << "neither Elsewhere.File nor File exists";
    // Pass.File holds a ShaderFile, so asking for a rasterizer description pointer yields nullptr
    // and a message about the other type.
    EXPECT_EQ(Configuration::ResolveReference<const D3D11_RASTERIZER_DESC*>("File", "Pass", "Pass.Init"), nullptr);
    // The two messages appear in call order. A plain miss and a type mismatch have different
    // wording.
    EXPECT_EQ(m_log.Take(),
              std::vector<std::string>(
                  {"Could not resolve reference to: File in object with key: Elsewhere.Init",
                   "Could not resolve reference to: File in object with key: Pass.Init (the name belongs to a block "
                   "of another type)"}));
}

/*
 * Runs the shipped configuration files and data assets through the same managers the game uses,
 * with the working directory set to ENGINE_SOURCE_DIR so relative paths such as Config/ resolve.
 * The fixture makes sure the shared application device exists, saves the previous directory and
 * restores it in TearDown, so later tests in the process keep their own paths. One test reads back
 * the first texel of each default texture; the other loads every configured mesh and requires that
 * no new warnings appear.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/TextureManager.h"
#include "graphics/WavefrontGeometryManager.h"
#include "graphics/WavefrontOBJGeometry.h"
#include "tests/support/ApplicationDevice.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"

// The shipped configuration and data, read the way the game reads them: from the game folder's
// working directory (the repository root has the same layout).
namespace
{
class GameData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(InitApplicationDevice(), nullptr);
        // Saved before the directory change so TearDown can put it back once the test ends, even
        // after a failed assertion.
        GetCurrentDirectoryA(MAX_PATH, m_previous);
        ASSERT_TRUE(SetCurrentDirectoryA(ENGINE_SOURCE_DIR));
    }
    void TearDown() override { SetCurrentDirectoryA(m_previous); }

    char m_previous[MAX_PATH] = {};
};
}   // namespace

TEST_F(GameData, DefaultTexturesLoadFromTheConfiguredFolder)
{
    ASSERT_TRUE(Configuration::Load(L"Config/", L"includes.cfg"));
    // Each default texture is paired with the packed colour its first texel must read back as
    // through ReadTexels.
    const struct
    {
        const wchar_t* name;
        uint32_t texel;
    } cases[] = {{L"defaultBlack.dds", Rgba(0, 0, 0)},
                 {L"defaultWhite.dds", Rgba(255, 255, 255)},
                 {L"dummyNormalMap.dds", Rgba(128, 128, 255)},
                 {L"tex1.dds", Rgba(200, 200, 200)}};
    for (const auto& c : cases)
    {
        Texture* texture = TextureManager::Instance()->Get(c.name);
        // The name streamed after each assertion identifies which case failed, since all cases run
        // in one loop.
        ASSERT_TRUE(texture->IsValid()) << WStringToString(c.name);
        const std::vector<uint32_t> texels = ReadTexels(*InitApplicationDevice(), *texture->resource);
        ASSERT_FALSE(texels.empty());
        EXPECT_EQ(texels[0], c.texel) << WStringToString(c.name);
    }
}

TEST_F(GameData, ConfiguredMeshesLoadWithEveryShape)
{
    ASSERT_TRUE(Configuration::Load(L"Config/", L"resources.cfg"));
    EXPECT_EQ(Configuration::GetWStringsMatching("Wavefront").size(), 3u);
    // Counting warnings before and after LoadAll makes any warning raised while loading the meshes
    // fail the test.
    const int warnings = Debug::GetWarningCount();
    WavefrontGeometryManager::Instance()->LoadAll();
    EXPECT_EQ(Debug::GetWarningCount(), warnings);
    // dynamic_cast yields null both for a missing geometry and for one of another Geometry type,
    // so each named mesh must be a loaded WavefrontOBJGeometry.
    for (const wchar_t* name : {L"LegLowerRight", L"Head", L"katana_unsheathed", L"ShurikenMesh"})
        EXPECT_NE(dynamic_cast<WavefrontOBJGeometry*>(WavefrontGeometryManager::Instance()->GetGeometry(name).geometry),
                  nullptr)
            << WStringToString(name);
}

/*
 * Exercises the manager that loads OBJ files into named geometries and hands each one out with its
 * shape's centroid as the offset. Files load in the order of their entry names, and when two files
 * define the same shape name, the file loaded first keeps it. LoadAll takes its entries from the
 * Wavefront section of the configuration. An unknown name gets one shared placeholder sphere and
 * one logged message, not a counted error or warning.
 */
#include <gtest/gtest.h>

#include "core/Debug.h"
#include "graphics/SphereGeometry.h"
#include "graphics/WavefrontGeometryManager.h"
#include "graphics/WavefrontOBJGeometry.h"
#include "tests/resources/ResourceTestHelpers.h"
#include "tests/support/ApplicationDevice.h"
#include "tests/support/DeviceFixture.h"

namespace
{
class WavefrontManager : public ::testing::Test
{
protected:
    // Stops the test before any loading when no device is available, because the geometries'
    // buffers are made on it.
    void SetUp() override { ASSERT_NE(InitApplicationDevice(), nullptr); }

    static std::wstring Fixture(const char* name)
    {
        return StringToWString(TestDataPath(std::string("resources/") + name));
    }
    static WavefrontGeometryManager* Manager() { return WavefrontGeometryManager::Instance(); }
};
}   // namespace

TEST_F(WavefrontManager, ShapesAreHandedOutByNameWithTheirCentroids)
{
    Manager()->LoadFile(Fixture("two_shapes.obj"));
    const GeometryEntry body = Manager()->GetGeometry(L"Body");
    const GeometryEntry head = Manager()->GetGeometry(L"Head");
    ASSERT_NE(body.geometry, nullptr);
    ASSERT_NE(head.geometry, nullptr);
    EXPECT_NE(dynamic_cast<WavefrontOBJGeometry*>(body.geometry), nullptr);
    // These are the reader's centroids: Body's square spans 1..3 by 2..4 at z 3, which gives (2,
    // 3, 3), and Head's triangle has y values 5, 5, 6, which gives 16/3.
    EXPECT_FLOAT_EQ(body.offset.x, 2.0f);
    EXPECT_FLOAT_EQ(body.offset.y, 3.0f);
    EXPECT_FLOAT_EQ(body.offset.z, 3.0f);
    EXPECT_FLOAT_EQ(head.offset.y, 16.0f / 3.0f);
    // Two triangles over four shared vertices, in a single vertex stream of 56-byte vertices.
    EXPECT_EQ(body.geometry->GetIndexCount(), 6u);
    EXPECT_EQ(body.geometry->GetVertexCount(), 4u);
    EXPECT_EQ(body.geometry->GetStrides(), std::vector<UINT>{56});
    ASSERT_NE(body.geometry->GetIndexBuffer(), nullptr);
    // Both the index buffer pointer and the buffer it points to must be set.
    EXPECT_NE(*body.geometry->GetIndexBuffer(), nullptr);
}

TEST_F(WavefrontManager, FilesLoadInTheOrderOfTheirEntryNames)
{
    // Whatever order the configuration store keeps its entries in, "A" loads before "B".
    Manager()->LoadFiles({{"B", Fixture("sword_first.obj")}, {"A", Fixture("sword_second.obj")}});
    // sword_first.obj sits under B and sword_second.obj under A. A loads first, so its six-index
    // Sword is the one kept.
    EXPECT_EQ(Manager()->GetGeometry(L"Sword").geometry->GetIndexCount(), 6u);
}

TEST_F(WavefrontManager, TheFirstFileOfANameWins)
{
    Manager()->LoadFiles({{"A", Fixture("sword_first.obj")}, {"B", Fixture("sword_second.obj")}});
    // With the entry names swapped, sword_first.obj loads first and its three-index Sword wins.
    EXPECT_EQ(Manager()->GetGeometry(L"Sword").geometry->GetIndexCount(), 3u);
}

TEST_F(WavefrontManager, LoadAllReadsTheWavefrontSection)
{
    // The entries are set out of order; sorted by name, First loads before Second. The empty path
    // must not stop the other files from loading.
    Configuration::SetWString("Wavefront.Second", Fixture("sword_second.obj"));
    Configuration::SetWString("Wavefront.First", Fixture("sword_first.obj"));
    Configuration::SetWString("Wavefront.Empty", L"");
    Manager()->LoadAll();
    EXPECT_EQ(Manager()->GetGeometry(L"Sword").geometry->GetIndexCount(), 3u);
}

TEST_F(WavefrontManager, MissingNameGetsOnePlaceholderSphereAndOneMessage)
{
    LogCapture log("missing_shape");
    const int errors = Debug::GetErrorCount();
    const int warnings = Debug::GetWarningCount();
    const GeometryEntry first = Manager()->GetGeometry(L"NoSuchShape");
    const GeometryEntry second = Manager()->GetGeometry(L"NoSuchShape");
    ASSERT_NE(first.geometry, nullptr);
    // Both requests get the very same placeholder object: a sphere with 3840 indices and a zero
    // offset.
    EXPECT_EQ(first.geometry, second.geometry);
    EXPECT_NE(dynamic_cast<SphereGeometry*>(first.geometry), nullptr);
    EXPECT_EQ(first.geometry->GetIndexCount(), 3840u);
    EXPECT_EQ(first.offset.x, 0.0f);
    // The miss is logged but counted as neither error nor warning, and its message must appear
    // exactly once after two requests.
    EXPECT_EQ(Debug::GetErrorCount(), errors);
    EXPECT_EQ(Debug::GetWarningCount(), warnings);
    const std::string text = log.Read("errors");
    const std::string message = "Can't find geometry named NoSuchShape";
    const size_t at = text.find(message);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(message, at + 1), std::string::npos);
}

TEST_F(WavefrontManager, PathsWithoutLowerCaseObjAreIgnored)
{
    const std::string folder = MakeScratchFolder("upper_obj");
    WriteBytes(folder + "/Model.OBJ", ReadFixture("two_shapes.obj"));
    const int warnings = Debug::GetWarningCount();
    // The extension check is case-sensitive, so Model.OBJ is skipped without a warning and Body
    // falls back to the placeholder sphere.
    Manager()->LoadFile(StringToWString(folder + "/Model.OBJ"));
    EXPECT_EQ(Debug::GetWarningCount(), warnings);
    EXPECT_NE(dynamic_cast<SphereGeometry*>(Manager()->GetGeometry(L"Body").geometry), nullptr);
}

TEST_F(WavefrontManager, AddGeometryKeepsTheFirstEntry)
{
    WavefrontOBJGeometry* geometry = new WavefrontOBJGeometry();
    EXPECT_TRUE(Manager()->AddGeometry(L"Manual", GeometryEntry{DirectX::XMFLOAT3(1, 2, 3), geometry}));
    // A second entry under the same name is refused, and the first one stays along with its offset
    // (1, 2, 3).
    EXPECT_FALSE(Manager()->AddGeometry(L"Manual", GeometryEntry{DirectX::XMFLOAT3(), nullptr}));
    EXPECT_EQ(Manager()->GetGeometry(L"Manual").geometry, geometry);
    EXPECT_EQ(Manager()->GetGeometry(L"Manual").offset.z, 3.0f);
}

TEST_F(WavefrontManager, GameMeshesProvideEveryShapeTheGameAsksFor)
{
    // ENGINE_SOURCE_DIR points the test at the game's real mesh files.
    const std::string data = std::string(ENGINE_SOURCE_DIR) + "/Data/Meshes/";
    Manager()->LoadFiles({{"Katana", StringToWString(data + "Katana.obj")},
                          {"Shuriken", StringToWString(data + "Shuriken.obj")},
                          {"StickFigure", StringToWString(data + "StickFigure.obj")}});
    const wchar_t* names[] = {L"TorsoLower",    L"TorsoUpper",   L"Head",          L"ArmUpperLeft",
                              L"ArmUpperRight", L"ArmLowerLeft", L"ArmLowerRight", L"LegUpperLeft",
                              L"LegUpperRight", L"LegLowerLeft", L"LegLowerRight", L"katana_unsheathed",
                              L"ShurikenMesh"};
    const int errorsBefore = Debug::GetErrorCount();
    // Each name must resolve to a loaded mesh rather than the sphere, with whole triangles only
    // and no error logged.
    for (const wchar_t* name : names)
    {
        const GeometryEntry entry = Manager()->GetGeometry(name);
        ASSERT_NE(dynamic_cast<WavefrontOBJGeometry*>(entry.geometry), nullptr) << WStringToString(name);
        EXPECT_GT(entry.geometry->GetIndexCount(), 0u);
        EXPECT_EQ(entry.geometry->GetIndexCount() % 3, 0u);
    }
    EXPECT_EQ(Debug::GetErrorCount(), errorsBefore);
    // Joints sit where the game's offsets put them: the waist between the torso halves.
    const float lower = Manager()->GetGeometry(L"TorsoLower").offset.y;
    const float upper = Manager()->GetGeometry(L"TorsoUpper").offset.y;
    // The torso halves meet at the waist: lower's centroid plus 0.14 equals upper's minus 0.14, so
    // they sit 0.28 apart. The head's centroid is 0.21 above the upper torso's.
    EXPECT_NEAR(lower + 0.14f, upper - 0.14f, 1e-4f);
    EXPECT_NEAR(Manager()->GetGeometry(L"Head").offset.y - 0.08f, upper + 0.13f, 1e-4f);
}

// Renderables: render-pass names, the destroy and visible flags, the new-renderable list, the
// shared buffers and the bytes of the per-object upload.
#include "scene/GameObject.h"
#include "scene/Renderable.h"

#include "core/Application.h"
#include "graphics/D3DClass.h"
#include "graphics/Material.h"

#include "SceneTestEnvironment.h"
#include "SceneTestSupport.h"
#include "tests/support/GpuReadback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

using namespace DirectX;

namespace
{
// This material reports a fixed pass list, so a test can choose exactly what the material says.
class PassNamingMaterial : public Material
{
public:
    explicit PassNamingMaterial(std::vector<std::wstring> passes) : passes(std::move(passes)) {}
    std::vector<std::wstring> GetRenderPasses() override { return passes; }

private:
    std::vector<std::wstring> passes;
};

class RenderableTest : public ::testing::Test
{
protected:
    // An assert failing in SetUp ends the test before its body runs.
    void SetUp() override { ASSERT_TRUE(StartSceneTestApplication(64, 48)); }
};

TEST_F(RenderableTest, MaterialPassListWinsUnlessEmpty)
{
    const std::vector<std::wstring> given{L"GivenPass"};
    // Three renderables are built with the same given list: one with a material that names passes,
    // one with a material that names none, and one with no material.
    PassNamingMaterial naming({L"MaterialPassA", L"MaterialPassB"});
    PassNamingMaterial silent({});
    Renderable fromMaterial(&naming, nullptr, nullptr, given);
    Renderable fromEmptyMaterial(&silent, nullptr, nullptr, given);
    Renderable withoutMaterial(nullptr, nullptr, nullptr, given);
    EXPECT_EQ(fromMaterial.GetRenderPassNames(), (std::vector<std::wstring>{L"MaterialPassA", L"MaterialPassB"}));
    EXPECT_EQ(fromEmptyMaterial.GetRenderPassNames(), given);
    EXPECT_EQ(withoutMaterial.GetRenderPassNames(), given);

    // AddRenderPassName and ClearRenderPassNames act on the renderable's own list.
    withoutMaterial.AddRenderPassName(L"Extra");
    EXPECT_EQ(withoutMaterial.GetRenderPassNames(), (std::vector<std::wstring>{L"GivenPass", L"Extra"}));
    withoutMaterial.ClearRenderPassNames();
    EXPECT_TRUE(withoutMaterial.GetRenderPassNames().empty());
    // Each test ends by taking its renderables off the renderable lists. Those lists hold pointers
    // to these stack objects, which die when the test returns.
    RemoveFromRenderableLists({&fromMaterial, &fromEmptyMaterial, &withoutMaterial});
}

TEST_F(RenderableTest, ConstructionAppendsToTheNewListInOrderAndNotToTheRegistry)
{
    // The new-renderable list is static and shared across tests, so the checks count from its size
    // before this test.
    const size_t before = Renderable::GetNewRenderables().size();
    Renderable first;
    GameObject second;
    const std::vector<Renderable*>& created = Renderable::GetNewRenderables();
    ASSERT_EQ(created.size(), before + 2);
    EXPECT_EQ(created[before], &first);
    // A GameObject is a Renderable and is appended in construction order like any other.
    EXPECT_EQ(created[before + 1], static_cast<Renderable*>(&second));
    // Construction alone must not put a renderable into the registry.
    EXPECT_TRUE(std::find(Renderable::GetRegistry().begin(), Renderable::GetRegistry().end(), &first) ==
                Renderable::GetRegistry().end());
    RemoveFromRenderableLists({&first, &second});
}

TEST_F(RenderableTest, DestroyDetachesFlagsOnceAndVisibilityToggles)
{
    // The parent sits at y = 10 and the child at x = 1, so the child's world position is (1, 10,
    // 0).
    Transformation parent(XMFLOAT3(0, 10, 0));
    Renderable renderable;
    renderable.SetPosition(1, 0, 0);
    parent.AddChild(&renderable);
    EXPECT_FALSE(renderable.IsDestroyed());
    renderable.Destroy();
    EXPECT_TRUE(renderable.IsDestroyed());
    // Destroy detaches the renderable from its parent, but its world position stays where the
    // parent had put it.
    EXPECT_EQ(renderable.GetParent(), nullptr);
    EXPECT_TRUE(Float3Near(renderable.GetWorldPosition(), XMFLOAT3(1, 10, 0), 1e-6f));
    // A second Destroy must leave the flag and the position unchanged.
    renderable.Destroy();
    EXPECT_TRUE(renderable.IsDestroyed());
    EXPECT_TRUE(Float3Near(renderable.GetWorldPosition(), XMFLOAT3(1, 10, 0), 1e-6f));

    EXPECT_TRUE(renderable.IsVisible());
    renderable.SetVisible(false);
    EXPECT_FALSE(renderable.IsVisible());
    RemoveFromRenderableLists({&renderable});
}

TEST_F(RenderableTest, SharedBuffersAreMadeOnceAndGathered)
{
    Renderable first;
    D3DClass* d3d = Application::GetD3DClass();
    // FindConstantBuffer returns the slot holding the buffer pointer. The pointers to these slots
    // are compared later.
    ID3D11Buffer** matrix = d3d->FindConstantBuffer(L"GOMatrixBuffer");
    ID3D11Buffer** object = d3d->FindConstantBuffer(L"GOObjectBuffer");
    ID3D11Buffer** material = d3d->FindConstantBuffer(L"GOMaterialBuffer");
    ASSERT_NE(matrix, nullptr);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(*matrix, nullptr);
    D3D11_BUFFER_DESC desc{};
    (*matrix)->GetDesc(&desc);
    EXPECT_EQ(desc.ByteWidth, 432u);
    (*object)->GetDesc(&desc);
    EXPECT_EQ(desc.ByteWidth, 144u);
    (*material)->GetDesc(&desc);
    EXPECT_EQ(desc.ByteWidth, 16u);
    // At this point desc was last filled from the material buffer, so only that buffer's usage is
    // checked.
    EXPECT_EQ(desc.Usage, D3D11_USAGE_DYNAMIC);

    const std::vector<ID3D11Buffer**> expected{matrix, object, material};
    EXPECT_EQ(SharedContainerStageBuffers(1), expected);    // vertex
    EXPECT_EQ(SharedContainerStageBuffers(16), expected);   // pixel
    // Stage bit 2 gets none of the shared buffers.
    EXPECT_TRUE(SharedContainerStageBuffers(2).empty());

    Renderable second;
    // Making a second renderable must reuse the same slot, not create a new buffer.
    EXPECT_EQ(d3d->FindConstantBuffer(L"GOMatrixBuffer"), matrix);
    EXPECT_EQ(SharedContainerStageBuffers(1), expected);
    RemoveFromRenderableLists({&first, &second});
}

TEST_F(RenderableTest, UploadWritesWorldTransposedInverseAndWhiteWithoutMaterial)
{
    Renderable renderable;
    renderable.SetPosition(1, 2, 3);
    // A translation, a rotation and a non-unit scale together make the transpose and the inverse
    // clearly differ from the plain world matrix.
    renderable.SetRotation(AxisAngle(0, 1, 0, 0.7f));
    renderable.SetScale(2.0f);
    renderable.SetShaderConstants();

    D3DClass* d3d = Application::GetD3DClass();
    const std::vector<uint8_t> bytes = ReadBufferBytes(*d3d, *d3d->FindConstantBuffer(L"GOObjectBuffer"));
    ASSERT_EQ(bytes.size(), 144u);
    ObjectConstantsBuffer written;
    std::memcpy(&written, bytes.data(), sizeof(written));
    EXPECT_TRUE(
        MatrixNear(XMLoadFloat4x4(&written.World), XMMatrixTranspose(renderable.GetWorldMatrix()), 1e-5f));
    EXPECT_TRUE(MatrixNear(XMLoadFloat4x4(&written.InverseWorldRows), renderable.GetInverseWorldMatrix(), 1e-5f));
    // With no material, the object colour written is white.
    EXPECT_FLOAT_EQ(written.ObjectColor.x, 1.0f);
    EXPECT_FLOAT_EQ(written.ObjectColor.w, 1.0f);
    RemoveFromRenderableLists({&renderable});
}

// The material buffer is written only when the shading changes; whatever was skipped, after each
// upload it holds the shading of the material just drawn.
TEST_F(RenderableTest, MaterialBufferHoldsTheShadingOfTheLastDrawnMaterial)
{
    Material rough;
    rough.SetShadingParameters(0.25f, 8.0f, 1.0f);
    Material shiny;
    shiny.SetShadingParameters(0.75f, 64.0f, 0.5f);
    Material shinyTwin;
    shinyTwin.SetShadingParameters(0.75f, 64.0f, 0.5f);
    Renderable first(&rough, nullptr, nullptr, {});
    Renderable second(&shiny, nullptr, nullptr, {});
    Renderable third(&shinyTwin, nullptr, nullptr, {});

    D3DClass* d3d = Application::GetD3DClass();
    // If the read-back size does not match, this returns zeros, so the exact comparison fails
    // instead of copying too few bytes.
    auto writtenShading = [&]
    {
        const std::vector<uint8_t> bytes = ReadBufferBytes(*d3d, *d3d->FindConstantBuffer(L"GOMaterialBuffer"));
        MaterialConstantsBuffer written{};
        if (bytes.size() == sizeof(written))
            std::memcpy(&written, bytes.data(), sizeof(written));
        return written.Shading;
    };
    struct Step
    {
        Renderable* drawn;
        XMFLOAT3 expected;
    };
    // Steps 3 and 4 draw first again after a write of its own shading. Step 5 draws a different
    // material with shiny's values after rough. Step 6 draws second when the buffer already holds
    // equal values. Whatever the code skips, each read must match exactly, with a tolerance of 0.
    const Step steps[] = {{&first, {0.25f, 8.0f, 1.0f}},  {&second, {0.75f, 64.0f, 0.5f}},
                          {&first, {0.25f, 8.0f, 1.0f}},  {&first, {0.25f, 8.0f, 1.0f}},
                          {&third, {0.75f, 64.0f, 0.5f}}, {&second, {0.75f, 64.0f, 0.5f}}};
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        steps[i].drawn->SetShaderConstants();
        EXPECT_TRUE(Float3Near(writtenShading(), steps[i].expected, 0.0f)) << "step " << i;
    }

    // A material whose shading changed after it was drawn is written again.
    rough.SetShadingParameters(0.5f, 16.0f, 2.0f);
    // Two draws upload the changed shading.
    first.SetShaderConstants();
    first.SetShaderConstants();
    // Restoring the old values must still cause a write, even though they match an earlier upload
    // of the same material.
    rough.SetShadingParameters(0.25f, 8.0f, 1.0f);
    first.SetShaderConstants();
    EXPECT_TRUE(Float3Near(writtenShading(), XMFLOAT3(0.25f, 8.0f, 1.0f), 0.0f));
    RemoveFromRenderableLists({&first, &second, &third});
}

TEST_F(RenderableTest, OverrideReplacesTheUploadUntilCleared)
{
    Renderable renderable;
    int overrideCalls = 0;
    const Transformation* seen = nullptr;
    // The override receives the node being uploaded and a material pointer, and here it only
    // records the call.
    renderable.SetShaderConstantsOverride(
        [&](Transformation& node, const Material*)
        {
            ++overrideCalls;
            seen = &node;
        });
    renderable.SetShaderConstants();
    EXPECT_EQ(overrideCalls, 1);
    EXPECT_EQ(seen, &renderable);
    // Passing nullptr restores the default upload, so the count stays at 1.
    renderable.SetShaderConstantsOverride(nullptr);
    renderable.SetShaderConstants();
    EXPECT_EQ(overrideCalls, 1);
    RemoveFromRenderableLists({&renderable});
}

TEST_F(RenderableTest, GameObjectDefaultsTagsAndPreRenderRederivesTheWorldMatrix)
{
    GameObject object(Transformation(XMFLOAT3(1, 2, 3)));
    // A GameObject built without pass names gets DefaultRenderPass and no material.
    EXPECT_EQ(object.GetRenderPassNames(), (std::vector<std::wstring>{L"DefaultRenderPass"}));
    EXPECT_FALSE(object.HasMaterial());
    EXPECT_FALSE(object.HasTag(L"enemy"));
    object.AddTag(L"enemy");
    // Adding a tag twice is harmless. Tag lookup is case-sensitive.
    object.AddTag(L"enemy");
    EXPECT_TRUE(object.HasTag(L"enemy"));
    EXPECT_FALSE(object.HasTag(L"Enemy"));
    EXPECT_TRUE(object.IsEnabled());
    // ToggleEnabled returns the new state, which is disabled here.
    EXPECT_FALSE(object.ToggleEnabled());

    // A matrix written directly survives reads but not PreRender.
    object.SetBillboardMatrix(XMFLOAT3(9, 9, 9), XMFLOAT2(1, 1));
    EXPECT_FLOAT_EQ(object.GetWorldPosition().x, 9.0f);
    // PreRender rebuilds the world matrix from the stored position (1, 2, 3).
    object.PreRender();
    EXPECT_TRUE(Float3Near(object.GetWorldPosition(), XMFLOAT3(1, 2, 3), 1e-6f));
    RemoveFromRenderableLists({&object});
}
}   // namespace

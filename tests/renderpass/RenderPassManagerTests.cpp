/*
 * Builds the engine's RenderPassManager through MakeEngineManager and checks its passes, its
 * buckets, automatic assignment of renderables, shader reloads and the copy to the back buffer.
 * Passes are found by name and grouped into buckets keyed by bit values such as 2, 16, 64 and 128.
 * A pass registered with several bits appears in each of those buckets, carrying the flags for
 * that phase from its RenderCallFlags. Automatic lists are rebuilt by calling
 * ClearAutoAssignedLists and then AutoAssign for each renderable. Some tests read the logs through
 * LogCapture and Debug's warning count.
 */
#include <gtest/gtest.h>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "scene/Renderable.h"
#include "tests/renderpass/RenderPassTestSupport.h"
#include "tests/support/DeviceFixture.h"

namespace
{
// Collects the pass names of a bucket in their stored order, so a whole bucket can be compared
// with one EXPECT_EQ.
std::vector<std::wstring> NamesIn(const std::vector<RenderPassManager::BucketEntry>& bucket)
{
    std::vector<std::wstring> names;
    for (const auto& entry : bucket)
        names.push_back(entry.pass->GetName());
    return names;
}

// Every engine pass must be found with its shaders and states created, and the particle update and
// reset passes must be compute passes.
TEST(RenderPassManager, CreatesTheEnginePassesReadyToDraw)
{
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    for (const wchar_t* name :
         {L"DefaultRenderPass", L"CopyToBackbuffer", L"PrimitivesRenderpass", L"ParticleSystemUpdate",
          L"ParticleSystemReset", L"ParticleSystemRender", L"ParticleSystemMerge"})
    {
        RenderPass* pass = manager->GetRenderPass(name);
        ASSERT_NE(pass, nullptr) << WStringToString(name);
        EXPECT_TRUE(pass->AreShadersCreated()) << WStringToString(name);
        EXPECT_TRUE(pass->AreStatesCreated()) << WStringToString(name);
    }
    EXPECT_TRUE(manager->GetRenderPass(L"ParticleSystemUpdate")->IsComputePass());
    EXPECT_TRUE(manager->GetRenderPass(L"ParticleSystemReset")->IsComputePass());
    // Bucket 2 holds the default and primitives passes, bucket 64 only the default pass, and
    // bucket 128 the particle render and merge passes, each in exactly this order.
    EXPECT_EQ(NamesIn(manager->GetBucket(2)),
              (std::vector<std::wstring>{L"DefaultRenderPass", L"PrimitivesRenderpass"}));
    EXPECT_EQ(NamesIn(manager->GetBucket(64)), (std::vector<std::wstring>{L"DefaultRenderPass"}));
    EXPECT_EQ(NamesIn(manager->GetBucket(128)),
              (std::vector<std::wstring>{L"ParticleSystemRender", L"ParticleSystemMerge"}));
    // The copy pass holds exactly one renderable, the manager's back-buffer blending renderable.
    const auto& copyList = manager->GetCopyToBackbufferPass()->GetRenderables();
    ASSERT_EQ(copyList.size(), 1u);
    EXPECT_EQ(copyList.front(), manager->GetBackbufferBlendingRenderable());
}

// An unknown name returns null, raises the warning count by exactly one, and writes the name to
// the errors log.
TEST(RenderPassManager, UnknownNameGivesNullAndAWarning)
{
    LogCapture log("renderpass_unknown");
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    const int warnings = Debug::GetWarningCount();
    EXPECT_EQ(manager->GetRenderPass(L"NoSuchPass"), nullptr);
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1);
    EXPECT_NE(log.Read("errors").find("NoSuchPass"), std::string::npos);
}

// Two passes share the name Twin: lookup by name gives the first one, while bucket 16 holds both
// in registration order.
TEST(RenderPassManager, BucketsKeepRegistrationOrderWordsAndFirstName)
{
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    RenderCallFlags flags;
    flags.NormalRender = RenderFlag::ClearRenderTarget;
    flags.PreRender = RenderFlag::RenderSortedBTF;
    auto* first = new RenderPass();
    auto* second = new RenderPass();
    auto* unbucketed = new RenderPass();
    manager->RegisterRenderPass(first, L"Twin", 2 | 16, flags);
    manager->RegisterRenderPass(second, L"Twin", 16 | 1, flags);
    // Bucket bits 0: the pass is registered and can be found by name, but it is in no bucket.
    manager->RegisterRenderPass(unbucketed, L"Unbucketed", 0, flags);
    EXPECT_EQ(manager->GetRenderPass(L"Twin"), first);
    const auto& pre = manager->GetBucket(16);
    ASSERT_EQ(pre.size(), 2u);
    EXPECT_EQ(pre[0].pass, first);
    EXPECT_EQ(pre[1].pass, second);
    // Entries in bucket 16 carry the PreRender flags, and entries in bucket 2 carry the
    // NormalRender flags of the same RenderCallFlags.
    EXPECT_EQ(pre[0].flags, RenderFlag::RenderSortedBTF);
    EXPECT_EQ(manager->GetBucket(2).back().pass, first);
    EXPECT_EQ(manager->GetBucket(2).back().flags, RenderFlag::ClearRenderTarget);

    // Automatic assignment sees the first pass of a name only, and never unbucketed passes.
    Renderable renderable(nullptr, nullptr, nullptr, {L"Twin", L"Twin", L"Unbucketed", L"Missing"});
    manager->ClearAutoAssignedLists();
    manager->AutoAssign(&renderable);
    // Twin is named twice, so the first pass gets two entries, and the unknown name Missing adds
    // nothing anywhere.
    EXPECT_EQ(first->GetRenderables().size(), 2u);
    EXPECT_TRUE(second->GetRenderables().empty());
    EXPECT_TRUE(unbucketed->GetRenderables().empty());
}

TEST(RenderPassManager, AutomaticAssignmentFollowsFlagsAndIsRebuiltEachFrame)
{
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    RenderPass* defaultPass = manager->GetDefaultRenderPass();
    Renderable visible(nullptr, nullptr, nullptr, {L"DefaultRenderPass"});
    Renderable hidden(nullptr, nullptr, nullptr, {L"DefaultRenderPass"});
    Renderable destroyed(nullptr, nullptr, nullptr, {L"DefaultRenderPass"});
    hidden.SetVisible(false);
    destroyed.Destroy();
    defaultPass->AddRenderable(&hidden);   // by hand into an automatic pass: gone after the next frame
    manager->ClearAutoAssignedLists();
    for (Renderable* r : {&visible, &hidden, &destroyed, static_cast<Renderable*>(nullptr)})
        manager->AutoAssign(r);
    // The null, hidden and destroyed renderables are skipped, and the clear removed the hidden one
    // added by hand, so only visible remains.
    ASSERT_EQ(defaultPass->GetRenderables().size(), 1u);
    EXPECT_EQ(defaultPass->GetRenderables().front(), &visible);

    defaultPass->DisableAutoAssign();
    manager->ClearAutoAssignedLists();
    manager->AutoAssign(&visible);
    EXPECT_EQ(defaultPass->GetRenderables().size(), 1u);
    // The hand-fed copy pass is never emptied.
    manager->ClearAutoAssignedLists();
    EXPECT_EQ(manager->GetCopyToBackbufferPass()->GetRenderables().size(), 1u);
}

// ReloadShaders rebuilds the shaders of the passes and logs "Shader reloaded." to the console;
// passes with an empty name are left out of the check.
TEST(RenderPassManager, ReloadRebuildsEveryPassAndSaysSo)
{
    LogCapture log("renderpass_reload");
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    RenderPass* defaultPass = manager->GetDefaultRenderPass();
    ID3D11VertexShader* before = defaultPass->GetVertexShader();
    ASSERT_NE(before, nullptr);
    manager->ReloadShaders();
    EXPECT_NE(log.Read("console").find("Shader reloaded."), std::string::npos);
    for (RenderPass* pass : manager->GetAllPasses())
    {
        const std::wstring& name = pass->GetName();
        if (!name.empty())
        {
            EXPECT_TRUE(pass->AreShadersCreated()) << WStringToString(name);
        }
    }
    EXPECT_TRUE(defaultPass->AreStatesCreated());
    // A shader that disappears leaves its pass drawing nothing until a later reload succeeds.
    Configuration::SetWString("Pathes.ShaderCompiled", L"no/such/folder/");
    manager->ReloadShaders();
    EXPECT_FALSE(defaultPass->AreShadersCreated());
    // Restoring both folders lets the third reload find the shaders again.
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    manager->ReloadShaders();
    EXPECT_TRUE(defaultPass->AreShadersCreated());
}

// The eye target is cleared to blue and bound as shader resource 0. The copy pass is then drawn
// with NoBindRenderTarget and NoBindResources, so it uses what is already bound: the back buffer
// as its target and the eye texture as its input.
TEST(RenderPassManager, CopyToBackbufferPresentsTheCameraTargetInPlaceOfTheBackBuffer)
{
    auto manager = MakeEngineManager();
    ASSERT_NE(manager, nullptr);
    D3DClass* device = RenderPassTestDevice();
    Texture* eye = MakeColourTarget(L"PresentEyeTarget", 64, 64);
    const float colour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device->ClearRenderTarget(*eye, colour);
    // Draw the copy pass the way Present does, then read the main target.
    device->SetBackBufferTarget();
    device->SetPixelShaderResource(eye, 0);
    manager->GetCopyToBackbufferPass()->Render(*device, nullptr,
                                               RenderFlag::NoBindRenderTarget | RenderFlag::NoBindResources);
    // The back buffer is red, green, blue, alpha in memory: blue is the third byte of each texel.
    D3D11_TEXTURE2D_DESC backBuffer{};
    static_cast<ID3D11Texture2D*>(*device->GetMainRenderTarget()->resource)->GetDesc(&backBuffer);
    // The format is checked first, so the byte layout assumed when reading is the real one.
    ASSERT_EQ(backBuffer.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
    std::vector<uint32_t> texels = ReadRgba(*device, *device->GetMainRenderTarget());
    ASSERT_FALSE(texels.empty());
    // Masking off the alpha byte leaves the three colour bytes; blue in the third byte gives
    // 0x00ff0000 at the middle texel.
    EXPECT_EQ(texels[texels.size() / 2] & 0x00ffffffu, 0x00ff0000u) << std::hex << texels[texels.size() / 2];
}
}   // namespace

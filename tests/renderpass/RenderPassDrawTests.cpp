/*
 * Draws through real RenderPass objects on the shared test device and reads each target back as
 * 32-bit texels, with red in the lowest byte and alpha in the highest. The tests cover copying a
 * texture, lit drawing, per-object constants, skipping entries in the draw list, clearing with no
 * renderables, and runtime shader macros. Each test sets the shader folders, builds a pass with
 * DescribePass and Init, adds targets from MakeColourTarget and renderables, then calls Render
 * with RenderFlag bits. Results are checked with ReadRgba. One test needs no device: it checks
 * only that deleting a Renderable takes it out of a hand-fed list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/BufferContainerManager.h"
#include "graphics/CubeGeometry.h"
#include "graphics/D3DClass.h"
#include "graphics/FullScreenQuad.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "graphics/Texture.h"
#include "scene/Renderable.h"
#include "tests/renderpass/RenderPassTestSupport.h"

using namespace DirectX;

namespace
{
// Opaque red as ReadRgba returns it: 255 in the lowest (red) byte and 255 in the highest (alpha)
// byte.
constexpr uint32_t kRed = 0xff0000ffu;

// Picks byte index 0 (red) to 3 (alpha) of a texel; for example, Channel(0xff00ff00, 1) shifts
// right by 8 and masks with 0xff, giving 255 green.
uint32_t Channel(uint32_t texel, int index)
{
    return (texel >> (8 * index)) & 0xff;
}

// The source is cleared to opaque green and drawn through the copy shaders onto a target of the
// same size, so every one of the 1024 texels must read 0xff00ff00.
TEST(RenderPassDraw, FullScreenQuadCopiesTheSourceTexture)
{
    D3DClass* device = RenderPassTestDevice();
    ASSERT_NE(device, nullptr);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    Texture* source = MakeColourTarget(L"CopySource", 32, 32);
    Texture* target = MakeColourTarget(L"CopyTarget", 32, 32);
    ASSERT_TRUE(source && target);
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->ClearRenderTarget(*source, colour);

    RenderPass pass;
    ASSERT_EQ(pass.Init(DescribePass(L"Copy", L"vsGenerateFullScreenQuad", L"psCopySRVToRTV")), 0);
    pass.AddRenderTarget(target);
    Material* material = MaterialManager::Instance()->Get(L"CopyTestMaterial");
    // The quad reaches the source texture only through this material's texture and sampler.
    material->SetTextures(16, {source});
    material->AddSampler(device->GetSamplerState(RenderPassManager::CopySamplerDesc(), -1));
    Renderable quad(material, new FullScreenQuad(), nullptr, {});
    pass.AddRenderable(&quad);
    // Asks for the target to be cleared before drawing and unbound afterwards, so it can then be
    // read back.
    pass.Render(*device, nullptr, RenderFlag::ClearRenderTarget | RenderFlag::UnbindRenderTargetAfter);

    std::vector<uint32_t> texels = ReadRgba(*device, *target);
    ASSERT_EQ(texels.size(), 32u * 32u);
    for (uint32_t texel : texels)
        ASSERT_EQ(texel, 0xff00ff00u);
}

// A red cube, turned so that more than one face shows, is drawn with the default shaders through a
// 45-degree perspective from 5 units back onto a 64 x 64 target cleared to black.
TEST(RenderPassDraw, LitCubeWithTheDefaultShaders)
{
    D3DClass* device = RenderPassTestDevice();
    ASSERT_NE(device, nullptr);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    Texture* target = MakeColourTarget(L"CubeTarget", 64, 64);
    ASSERT_NE(target, nullptr);

    RenderPass pass;
    RenderPassInit description = DescribePass(L"Cube", L"vsDefault", L"psDefault");
    description.RasterizerDesc = DefaultRasterizerDesc();
    ASSERT_EQ(pass.Init(description), 0);
    pass.AddRenderTarget(target);
    pass.SetClearColor(XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));

    Material* material = MaterialManager::Instance()->Get(L"CubeTestMaterial");
    material->SetColor(XMFLOAT4(1.0f, 0.0f, 0.0f, 1.0f));
    Renderable cube(material, new CubeGeometry(), BufferContainerManager::Instance()->Get(L"GOBuf"), {});
    // XMQuaternionRotationRollPitchYaw takes pitch, yaw and roll in that order, so this is pitch
    // 0.5 and yaw 0.6 radians.
    cube.SetRotation(XMQuaternionRotationRollPitchYaw(0.5f, 0.6f, 0.0f));
    pass.AddRenderable(&cube);

    const XMFLOAT3 eye(0.0f, 0.0f, -5.0f);
    const XMMATRIX view = XMMatrixLookAtLH(XMLoadFloat3(&eye), XMVectorZero(), XMVectorSet(0, 1, 0, 0));
    // The aspect ratio of 1.0 matches the square target, and the eye position is passed along with
    // the matrix.
    WriteViewProjection(*device, XMMatrixMultiply(view, XMMatrixPerspectiveFovLH(XM_PIDIV4, 1.0f, 0.1f, 100.0f)), eye);
    pass.Render(*device, nullptr, RenderFlag::ClearRenderTarget | RenderFlag::UnbindRenderTargetAfter);

    std::vector<uint32_t> texels = ReadRgba(*device, *target);
    ASSERT_EQ(texels.size(), 64u * 64u);
    // The index is row * width + column, so 32 * 64 + 32 is the middle pixel, which the cube
    // covers; red above 60 and green below 70 leave room for shading.
    const uint32_t centre = texels[32 * 64 + 32];
    EXPECT_GT(Channel(centre, 0), 60u) << std::hex << centre;
    EXPECT_LT(Channel(centre, 1), 70u) << std::hex << centre;
    // The corners keep the clear colour: 0xff000000 is alpha 255 with the other bytes 0.
    EXPECT_EQ(texels[0], 0xff000000u);
    EXPECT_EQ(texels[63 * 64 + 63], 0xff000000u);
    // Lighting shades the visible faces differently.
    uint32_t brightest = 0, darkest = 255;
    for (uint32_t texel : texels)
    {
        // Red 0 is the black background, so only cube texels enter the range.
        if (Channel(texel, 0) == 0)
            continue;
        brightest = std::max(brightest, Channel(texel, 0));
        darkest = std::min(darkest, Channel(texel, 0));
    }
    EXPECT_GT(brightest, darkest + 20);
}

// Twelve cubes of six colours in one pass: each must come out in its own place, its own colour and
// its own material's shading (the constants of one draw must not show in another). A material lights
// only with its ambient weight (no diffuse, a highlight too narrow to reach the camera): 0.8 for the
// first six cubes, 0.4 for the others, so a face shows 204 or 102 where a channel of the colour is 1
// and 0 where it is 0; the alpha is the colour's own.
TEST(RenderPassDraw, EveryObjectOfAPassKeepsItsOwnColourAndPlace)
{
    D3DClass* device = RenderPassTestDevice();
    ASSERT_NE(device, nullptr);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    Texture* target = MakeColourTarget(L"ObjectsTarget", 96, 72);
    ASSERT_NE(target, nullptr);

    RenderPass pass;
    RenderPassInit description = DescribePass(L"Objects", L"vsDefault", L"psDefault");
    description.RasterizerDesc = DefaultRasterizerDesc();
    ASSERT_EQ(pass.Init(description), 0);
    pass.AddRenderTarget(target);
    pass.SetClearColor(XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));

    constexpr int kColumns = 4;
    constexpr int kRows = 3;
    // Red, green, blue, yellow, magenta, cyan; the second six at alpha 0.6.
    const XMFLOAT3 colours[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
    // One local material per cube, so each draw must upload its own colour and shading constants;
    // the unique_ptrs keep the Renderables alive through Render and the readback.
    Material materials[kColumns * kRows];
    std::vector<std::unique_ptr<Renderable>> cubes;
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        const XMFLOAT3& c = colours[i % 6];
        // Alpha 0.6 gives 153 (0.6 * 255) in the expected values below.
        materials[i].SetColor(c.x, c.y, c.z, i < 6 ? 1.0f : 0.6f);
        materials[i].SetShadingParameters(0.0f, i < 6 ? 0.8f : 0.4f, 1000.0f);
        auto cube = std::make_unique<Renderable>(&materials[i], new CubeGeometry(),
                                                 BufferContainerManager::Instance()->Get(L"GOBuf"),
                                                 std::vector<std::wstring>{});
        // Columns at x = -4.5, -1.5, 1.5, 4.5 and rows at y = 3, 0, -3; faces 1.5 units wide.
        cube->SetPosition(-4.5f + 3.0f * float(i % kColumns), 3.0f - 3.0f * float(i / kColumns), 0.0f);
        cube->SetScale(0.75f, 0.75f, 0.75f);
        pass.AddRenderable(cube.get());
        cubes.push_back(std::move(cube));
    }

    // An orthographic camera 12 x 9 units wide on 96 x 72 pixels: 8 pixels a unit, looking along +z.
    const XMFLOAT3 eye(0.0f, 0.0f, -10.0f);
    const XMMATRIX view = XMMatrixLookAtLH(XMLoadFloat3(&eye), XMVectorZero(), XMVectorSet(0, 1, 0, 0));
    // 12 x 9 units on 96 x 72 pixels gives 8 pixels a unit in both directions, so grid positions
    // land on whole pixels.
    WriteViewProjection(*device, XMMatrixMultiply(view, XMMatrixOrthographicLH(12.0f, 9.0f, 0.1f, 100.0f)), eye);
    pass.Render(*device, nullptr, RenderFlag::ClearRenderTarget | RenderFlag::UnbindRenderTargetAfter);

    std::vector<uint32_t> texels = ReadRgba(*device, *target);
    ASSERT_EQ(texels.size(), 96u * 72u);
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        // The cube's centre: x pixel (x + 6) * 8, y pixel (4.5 - y) * 8.
        const int px = 12 + 24 * (i % kColumns);
        const int py = 12 + 24 * (i / kColumns);
        const uint32_t texel = texels[size_t(py) * 96 + size_t(px)];
        // 204 is 0.8 * 255 and 102 is 0.4 * 255; the tolerance of 1 absorbs rounding.
        const float lit = i < 6 ? 204.0f : 102.0f;
        const float expected[4] = {colours[i % 6].x * lit, colours[i % 6].y * lit, colours[i % 6].z * lit,
                                   i < 6 ? 255.0f : 153.0f};
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(float(Channel(texel, channel)), expected[channel], 1.0f)
                << "cube " << i << " channel " << channel << " texel " << std::hex << texel;
        // Half-way to the next column (1.5 units from both cubes' centres, 0.75 past their faces):
        // the clear colour.
        if (i % kColumns != kColumns - 1)
        {
            EXPECT_EQ(texels[size_t(py) * 96 + size_t(px + 12)], 0xff000000u) << "right of cube " << i;
        }
    }
}

// Three renderables with no material or geometry have their constant upload replaced by a counter,
// so the count shows how many entries reached that step of a draw.
TEST(RenderPassDraw, SkipsDestroyedAndInvisibleRenderablesAndDrawsDuplicatesTwice)
{
    D3DClass* device = RenderPassTestDevice();
    ASSERT_NE(device, nullptr);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    RenderPass pass;
    ASSERT_EQ(pass.Init(DescribePass(L"Counting", L"vsGenerateFullScreenQuad", L"psCopySRVToRTV")), 0);
    Texture* target = MakeColourTarget(L"CountingTarget", 8, 8);
    pass.AddRenderTarget(target);

    int uploads = 0;
    auto count = [&uploads](Transformation&, const Material*) { ++uploads; };
    Renderable shown(nullptr, nullptr, nullptr, {});
    Renderable hidden(nullptr, nullptr, nullptr, {});
    Renderable destroyed(nullptr, nullptr, nullptr, {});
    for (Renderable* r : {&shown, &hidden, &destroyed})
        r->SetShaderConstantsOverride(count);
    hidden.SetVisible(false);
    destroyed.Destroy();
    // The null, hidden and destroyed entries are passed over, while shown, which is listed twice,
    // is drawn both times: 2 uploads.
    pass.SetRenderables({&shown, nullptr, &hidden, &destroyed, &shown});
    pass.Render(*device, nullptr, RenderFlag::NoFlags);
    EXPECT_EQ(uploads, 2);
    // NoUpdateCB skips the constant upload, so the override is not called and the count stays at
    // 2.
    pass.Render(*device, nullptr, RenderFlag::NoUpdateCB);
    EXPECT_EQ(uploads, 2);
}

// With no renderables, ClearRenderTarget still clears each target to its own colour: target 0 to
// red and target 1 to blue, which reads back as 0xffff0000 with blue in the third byte.
TEST(RenderPassDraw, EmptyListStillClearsItsTargetsToTheirColours)
{
    D3DClass* device = RenderPassTestDevice();
    ASSERT_NE(device, nullptr);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    RenderPass pass;
    ASSERT_EQ(pass.Init(DescribePass(L"Clearing", L"vsGenerateFullScreenQuad", L"psCopySRVToRTV")), 0);
    Texture* first = MakeColourTarget(L"ClearFirst", 4, 4);
    Texture* second = MakeColourTarget(L"ClearSecond", 4, 4);
    pass.AddRenderTarget(first);
    pass.AddRenderTarget(second);
    pass.SetTargetClearColor(XMFLOAT4(1.0f, 0.0f, 0.0f, 1.0f), 0);
    pass.SetTargetClearColor(XMFLOAT4(0.0f, 0.0f, 1.0f, 1.0f), 1);
    pass.Render(*device, nullptr, RenderFlag::ClearRenderTarget);
    EXPECT_EQ(ReadRgba(*device, *first).front(), kRed);
    EXPECT_EQ(ReadRgba(*device, *second).front(), 0xffff0000u);
}

// Needs no device: deleting the Renderable removes both copies of its pointer from the list set by
// SetRenderables, leaving only kept.
TEST(RenderPassDraw, DeletedRenderableLeavesHandFedLists)
{
    RenderPass pass;
    Renderable* renderable = new Renderable(nullptr, nullptr, nullptr, {});
    Renderable kept(nullptr, nullptr, nullptr, {});
    pass.SetRenderables({renderable, &kept, renderable});
    delete renderable;
    ASSERT_EQ(pass.GetRenderables().size(), 1u);
    EXPECT_EQ(pass.GetRenderables().front(), &kept);
}

TEST(RenderPassDraw, RuntimeCompiledShadersUseThePassMacros)
{
    D3DClass* device = RenderPassTestDevice();
    ASSERT_NE(device, nullptr);
    UseShaderFolders(GameShaderFolder(), TestSourceFolder());
    RenderPassInit description = DescribePass(L"Macros", L"vsMacroOffset", L"psMacroColor");
    // With IsCompiled false, both shaders are compiled from source at Init using the macros added
    // below, so the macros must be added before Init.
    description.ShaderInit.VertexShader.IsCompiled = false;
    description.ShaderInit.PixelShader.IsCompiled = false;
    description.ShaderInit.PixelShader.UseOptimization = false;
    description.AddShaderMacro("OFFSET", 1.0f);
    description.AddShaderMacro("COLOR_R", 1.0f);
    RenderPass pass;
    ASSERT_EQ(pass.Init(description), 0);
    Texture* target = MakeColourTarget(L"MacroTarget", 16, 16);
    pass.AddRenderTarget(target);
    pass.SetClearColor(XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f));
    Renderable quad(nullptr, new FullScreenQuad(), nullptr, {});
    pass.AddRenderable(&quad);
    pass.Render(*device, nullptr, RenderFlag::ClearRenderTarget | RenderFlag::UnbindRenderTargetAfter);
    std::vector<uint32_t> texels = ReadRgba(*device, *target);
    ASSERT_EQ(texels.size(), 256u);
    // OFFSET shifts the quad half a target to the right: the left half keeps the clear colour.
    EXPECT_EQ(texels[8 * 16 + 2], 0xff000000u);
    // Column 13 of row 8 lies inside the shifted quad and reads 0xffff00ff: 255 in the red, blue
    // and alpha bytes and 0 in green.
    EXPECT_EQ(texels[8 * 16 + 13], 0xffff00ffu);
}
}   // namespace

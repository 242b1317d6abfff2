// The simulated headset's textures on a real device: swap-texture sets (typeless when asked),
// the mirror texture, what a destroyed session releases, and the compositor that paints each
// submitted frame into the mirror (viewports, scaling, formats).
#include "platform/ovr/OVRLoader.h"
#include "platform/ovr/OVRSimulatedHeadset.h"

#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Eye-buffer description used throughout: 16-bit float RGBA that can be both drawn into and
// sampled, with only the size varying.
D3D11_TEXTURE2D_DESC EyeDesc(UINT width, UINT height)
{
    return Texture2DDesc(width, height, DXGI_FORMAT_R16G16B16A16_FLOAT,
                         D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
}

// Valid only for textures whose header API is D3D11, which holds for every texture these tests
// create.
ID3D11Texture2D* TextureOf(const ovrTexture& texture)
{
    return reinterpret_cast<const ovrD3D11Texture&>(texture).D3D11.pTexture;
}

D3D11_TEXTURE2D_DESC DescOf(ID3D11Texture2D* texture)
{
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    return desc;
}

// Works like the runtime fixture but on a real device, which must be ready before the simulation
// is enabled. Start takes the settings as a parameter so the enable, initialize and create
// sequence can run with settings other than the defaults. TearDown tolerates a null session, which
// one test relies on after destroying its own.
class SimulatedTexturesTest : public ::testing::Test
{
protected:
    void SetUp() override { Start(OVRSimulatedHeadset::Settings()); }
    void Start(const OVRSimulatedHeadset::Settings& settings)
    {
        ASSERT_TRUE(device.Ready());
        OVRSimulatedHeadset::Enable(settings);
        ASSERT_EQ(ovr_Initialize(nullptr), ovrSuccess);
        ASSERT_EQ(ovr_Create(&session, nullptr), ovrSuccess);
    }
    void TearDown() override
    {
        ovr_Destroy(session);
        ovr_Shutdown();
        OVRSimulatedHeadset::Disable();
    }
    ID3D11Device* Device() { return device.Device().GetDevice(); }

    // A 64 x 64 device; the tests make their own textures at other sizes.
    TestDevice device{64, 64};
    ovrSession session = nullptr;
};

TEST_F(SimulatedTexturesTest, SwapSetHoldsTwoTexturesOfTheDescription)
{
    struct Case
    {
        unsigned flags;
        DXGI_FORMAT madeFormat;
    };
    // The Typeless flag keeps the channel layout but switches FLOAT to TYPELESS; without the flag,
    // the given format is kept.
    const Case cases[] = {{ovrSwapTextureSetD3D11_Typeless, DXGI_FORMAT_R16G16B16A16_TYPELESS},
                          {0, DXGI_FORMAT_R16G16B16A16_FLOAT}};
    for (const Case& c : cases)
    {
        const D3D11_TEXTURE2D_DESC desc = EyeDesc(32, 16);
        ovrSwapTextureSet* set = nullptr;
        ASSERT_EQ(ovr_CreateSwapTextureSetD3D11(session, Device(), &desc, c.flags, &set), ovrSuccess);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->TextureCount, 2);
        // Each set holds two textures, starts at index 0, and matches the requested size and bind
        // flags.
        EXPECT_EQ(set->CurrentIndex, 0);
        for (int i = 0; i < set->TextureCount; ++i)
        {
            EXPECT_EQ(set->Textures[i].Header.API, ovrRenderAPI_D3D11);
            EXPECT_EQ(set->Textures[i].Header.TextureSize.w, 32);
            EXPECT_EQ(set->Textures[i].Header.TextureSize.h, 16);
            ID3D11Texture2D* texture = TextureOf(set->Textures[i]);
            ASSERT_NE(texture, nullptr);
            const D3D11_TEXTURE2D_DESC made = DescOf(texture);
            EXPECT_EQ(made.Width, 32u);
            EXPECT_EQ(made.Height, 16u);
            EXPECT_EQ(made.Format, c.madeFormat) << "flags " << c.flags;
            EXPECT_EQ(made.BindFlags, desc.BindFlags);
        }
        // The two entries must be distinct textures, not one texture listed twice.
        EXPECT_NE(TextureOf(set->Textures[0]), TextureOf(set->Textures[1]));
        ovr_DestroySwapTextureSet(session, set);
    }
}

TEST_F(SimulatedTexturesTest, RefusesWhatCannotBeMade)
{
    // Sentinel so the next check shows that a rejected create writes null into the out-pointer.
    ovrSwapTextureSet* set = reinterpret_cast<ovrSwapTextureSet*>(0x1234);
    const D3D11_TEXTURE2D_DESC empty = EyeDesc(0, 0);
    EXPECT_EQ(ovr_CreateSwapTextureSetD3D11(session, Device(), &empty, 1, &set), ovrError_InvalidParameter);
    EXPECT_EQ(set, nullptr);
    const D3D11_TEXTURE2D_DESC desc = EyeDesc(8, 8);
    EXPECT_EQ(ovr_CreateSwapTextureSetD3D11(session, nullptr, &desc, 1, &set), ovrError_InvalidParameter);
    EXPECT_EQ(ovr_CreateSwapTextureSetD3D11(session, Device(), nullptr, 1, &set), ovrError_InvalidParameter);
    EXPECT_EQ(ovr_CreateSwapTextureSetD3D11(session, Device(), &desc, 1, nullptr), ovrError_InvalidParameter);
    // The address of a local variable is not a session the simulation made. It is refused with
    // InvalidSession, so a handle that is merely non-null is not accepted as a session.
    ovrSession foreign = reinterpret_cast<ovrSession>(&set);
    EXPECT_EQ(ovr_CreateSwapTextureSetD3D11(foreign, Device(), &desc, 1, &set), ovrError_InvalidSession);
    ovrTexture* mirror = nullptr;
    EXPECT_EQ(ovr_CreateMirrorTextureD3D11(session, Device(), &empty, 0, &mirror), ovrError_InvalidParameter);
    EXPECT_EQ(mirror, nullptr);
}

// Settings force both kinds of texture creation to fail. The session still comes up normally, but
// each create must report TextureCreation and leave its out-pointer null.
TEST(SimulatedTexturesFailing, CreationFailuresAreReported)
{
    TestDevice device(64, 64);
    ASSERT_TRUE(device.Ready());
    OVRSimulatedHeadset::Settings settings;
    settings.failSwapTextureSets = true;
    settings.failMirrorTexture = true;
    OVRSimulatedHeadset::Enable(settings);
    ASSERT_EQ(ovr_Initialize(nullptr), ovrSuccess);
    ovrSession session = nullptr;
    ASSERT_EQ(ovr_Create(&session, nullptr), ovrSuccess);
    const D3D11_TEXTURE2D_DESC desc = EyeDesc(8, 8);
    ovrSwapTextureSet* set = nullptr;
    EXPECT_EQ(ovr_CreateSwapTextureSetD3D11(session, device.Device().GetDevice(), &desc, 1, &set),
              ovrError_TextureCreation);
    EXPECT_EQ(set, nullptr);
    ovrTexture* mirror = nullptr;
    EXPECT_EQ(ovr_CreateMirrorTextureD3D11(session, device.Device().GetDevice(), &desc, 0, &mirror),
              ovrError_TextureCreation);
    EXPECT_EQ(mirror, nullptr);
    ovr_Destroy(session);
    ovr_Shutdown();
    OVRSimulatedHeadset::Disable();
}

TEST_F(SimulatedTexturesTest, DestroyingTheSessionReleasesItsTextures)
{
    const D3D11_TEXTURE2D_DESC desc = EyeDesc(8, 8);
    ovrSwapTextureSet* set = nullptr;
    ASSERT_EQ(ovr_CreateSwapTextureSetD3D11(session, Device(), &desc, 1, &set), ovrSuccess);
    ovrTexture* mirror = nullptr;
    ASSERT_EQ(ovr_CreateMirrorTextureD3D11(session, Device(), &desc, 0, &mirror), ovrSuccess);
    ID3D11Texture2D* eyeTexture = TextureOf(set->Textures[1]);
    ID3D11Texture2D* mirrorTexture = TextureOf(*mirror);
    // The extra references let the test observe the textures after the session lets go of them.
    eyeTexture->AddRef();
    mirrorTexture->AddRef();

    // Neither the set nor the mirror is destroyed first, so destroying the session must release
    // both.
    ovr_Destroy(session);
    // Cleared so that TearDown does not destroy the handle a second time.
    session = nullptr;
    // Only the test's own references are left.
    EXPECT_EQ(eyeTexture->Release(), 0u);
    EXPECT_EQ(mirrorTexture->Release(), 0u);
}

TEST_F(SimulatedTexturesTest, MirrorHasTheDescribedSizeAndFormat)
{
    D3D11_TEXTURE2D_DESC backBuffer = EyeDesc(40, 20);
    // A back-buffer-like description: sRGB format with render-target binding only.
    backBuffer.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    backBuffer.BindFlags = D3D11_BIND_RENDER_TARGET;
    ovrTexture* mirror = nullptr;
    ASSERT_EQ(ovr_CreateMirrorTextureD3D11(session, Device(), &backBuffer, 0, &mirror), ovrSuccess);
    ASSERT_NE(mirror, nullptr);
    const D3D11_TEXTURE2D_DESC made = DescOf(TextureOf(*mirror));
    EXPECT_EQ(made.Width, 40u);
    EXPECT_EQ(made.Height, 20u);
    EXPECT_EQ(made.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
    // The mirror gains shader-resource binding even though the description did not ask for it.
    EXPECT_NE(made.BindFlags & D3D11_BIND_SHADER_RESOURCE, 0u);
    EXPECT_EQ(mirror->Header.TextureSize.w, 40);
    ovr_DestroyMirrorTexture(session, mirror);
}

// Half floats of the values the compositor test writes.
constexpr uint16_t kHalf0 = 0x0000, kHalfQuarter = 0x3400, kHalfThreeQuarters = 0x3A00, kHalfOne = 0x3C00;

// A 4 x 2 eye image: red by column (0, 1/4, 3/4, 1), green by row (1/4, 3/4), blue as given.
void FillEyeTexture(ID3D11Device* device, ID3D11Texture2D* texture, uint16_t blue)
{
    // Texels are laid out row-major as R, G, B, A halves: 2 rows × 4 columns × 4 channels = 32
    // values.
    const uint16_t reds[4] = {kHalf0, kHalfQuarter, kHalfThreeQuarters, kHalfOne};
    const uint16_t greens[2] = {kHalfQuarter, kHalfThreeQuarters};
    std::vector<uint16_t> texels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            texels.insert(texels.end(), {reds[x], greens[y], blue, kHalfOne});
    ID3D11DeviceContext* context = nullptr;
    device->GetImmediateContext(&context);
    // The row pitch is 4 texels × 4 channels × 2 bytes = 32 bytes; the depth pitch is unused for a
    // 2D texture.
    context->UpdateSubresource(texture, 0, nullptr, texels.data(), 4 * 4 * sizeof(uint16_t), 0);
    // Drops the reference that GetImmediateContext added.
    context->Release();
}

// Describes one mirror format: how it stores the eye values at 8 bits, and whether red and blue
// are swapped in the packed texel.
struct MirrorCase
{
    DXGI_FORMAT format;
    uint8_t quarter, threeQuarters;   // how 0.25 and 0.75 are stored
    bool bgra;
};

TEST_F(SimulatedTexturesTest, SubmittedFramePaintsTheMirrorSideBySide)
{
    const D3D11_TEXTURE2D_DESC eyeDesc = EyeDesc(4, 2);
    ovrSwapTextureSet* sets[2] = {};
    for (int eye = 0; eye < 2; ++eye)
    {
        ASSERT_EQ(
            ovr_CreateSwapTextureSetD3D11(session, Device(), &eyeDesc, ovrSwapTextureSetD3D11_Typeless, &sets[eye]),
            ovrSuccess);
        // The application draws into the next texture of the set; here it writes the texels.
        sets[eye]->CurrentIndex = 1;
        // Texture 1 is filled because the compositor is expected to read the set's current index.
        // Blue is 1 for the left eye and 0 for the right, so the two halves of the mirror can be
        // told apart.
        FillEyeTexture(Device(), TextureOf(sets[eye]->Textures[1]), eye == 0 ? kHalfOne : kHalf0);
    }

    ovrLayerEyeFov layer{};
    layer.Header.Type = ovrLayerType_EyeFov;
    layer.ColorTexture[0] = sets[0];
    layer.ColorTexture[1] = sets[1];
    // The left eye shows only the right half of its texture; the right eye all of it, squeezed.
    layer.Viewport[0] = ovrRecti{{2, 0}, {2, 2}};
    layer.Viewport[1] = ovrRecti{{0, 0}, {4, 2}};
    layer.SensorSampleTime = 12.5;
    const ovrLayerHeader* layers[1] = {&layer.Header};

    // The UNORM and BGRA mirrors store 0.25 and 0.75 as 64 and 191, while the sRGB mirror stores
    // them with sRGB encoding as 137 and 225.
    const MirrorCase cases[] = {{DXGI_FORMAT_R8G8B8A8_UNORM, 64, 191, false},
                                {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 137, 225, false},
                                {DXGI_FORMAT_B8G8R8A8_UNORM, 64, 191, true}};
    for (const MirrorCase& c : cases)
    {
        D3D11_TEXTURE2D_DESC mirrorDesc = EyeDesc(4, 2);
        mirrorDesc.Format = c.format;
        ovrTexture* mirror = nullptr;
        ASSERT_EQ(ovr_CreateMirrorTextureD3D11(session, Device(), &mirrorDesc, 0, &mirror), ovrSuccess);
        // Read before submitting, so each case checks an increment of exactly one whatever earlier
        // cases did.
        const int framesBefore = OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount;
        ASSERT_EQ(ovr_SubmitFrame(session, 0, nullptr, layers, 1), ovrSuccess);

        // The last frame records the layer as it was submitted, including its viewport and sensor
        // sample time.
        const OVRSimulatedHeadset::SubmittedFrame frame = OVRSimulatedHeadset::GetLastSubmittedFrame();
        EXPECT_EQ(frame.frameCount, framesBefore + 1);
        EXPECT_TRUE(frame.hadEyeFovLayer);
        EXPECT_EQ(frame.layer.ColorTexture[1], sets[1]);
        EXPECT_EQ(frame.layer.Viewport[0].Pos.x, 2);
        EXPECT_EQ(frame.layer.SensorSampleTime, 12.5);

        // Packs the expected color in the mirror's channel order.
        auto texel = [&c](uint8_t r, uint8_t g, uint8_t b) { return c.bgra ? Rgba(b, g, r, 255) : Rgba(r, g, b, 255); };
        const std::vector<uint32_t> picture = ReadTexels(device.Device(), TextureOf(*mirror));
        ASSERT_EQ(picture.size(), 8u);
        for (int y = 0; y < 2; ++y)
        {
            const uint8_t green = y == 0 ? c.quarter : c.threeQuarters;
            // Each eye gets half of the 4-pixel mirror width. The left viewport's columns 2 and 3
            // map one to one. The right viewport's 4 columns squeeze into 2 pixels whose centers
            // fall at 0.25 and 0.75 of the half, landing on columns 1.0 and 3.0, so columns 1 and
            // 3 are shown.
            const uint32_t expected[4] = {
                texel(c.threeQuarters, green, 255),   // left eye, texel column 2
                texel(255, green, 255),               // left eye, texel column 3
                texel(c.quarter, green, 0),           // right eye, column 1 nearest to the half's first pixel
                texel(255, green, 0),                 // right eye, column 3
            };
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(picture[y * 4 + x], expected[x])
                    << "format " << c.format << " pixel (" << x << ", " << y << ")";
        }
        ovr_DestroyMirrorTexture(session, mirror);
    }
}

// A layer may use only swap sets made by the submitting session; a refused frame leaves the frame
// counter unchanged.
TEST_F(SimulatedTexturesTest, LayerWithAnotherSessionsSetIsRefused)
{
    ovrSession other = nullptr;
    ASSERT_EQ(ovr_Create(&other, nullptr), ovrSuccess);
    const D3D11_TEXTURE2D_DESC desc = EyeDesc(4, 4);
    ovrSwapTextureSet* foreignSet = nullptr;
    ASSERT_EQ(ovr_CreateSwapTextureSetD3D11(other, Device(), &desc, 1, &foreignSet), ovrSuccess);
    ovrLayerEyeFov layer{};
    layer.Header.Type = ovrLayerType_EyeFov;
    layer.ColorTexture[0] = foreignSet;
    const ovrLayerHeader* layers[1] = {&layer.Header};
    const int framesBefore = OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount;
    EXPECT_EQ(ovr_SubmitFrame(session, 0, nullptr, layers, 1), ovrError_InvalidParameter);
    EXPECT_EQ(OVRSimulatedHeadset::GetLastSubmittedFrame().frameCount, framesBefore);
    // A null layer array with a nonzero count is also refused.
    EXPECT_EQ(ovr_SubmitFrame(session, 0, nullptr, nullptr, 1), ovrError_InvalidParameter);
    // A frame without an eye layer is taken and leaves the mirror alone.
    EXPECT_EQ(ovr_SubmitFrame(session, 0, nullptr, nullptr, 0), ovrSuccess);
    EXPECT_FALSE(OVRSimulatedHeadset::GetLastSubmittedFrame().hadEyeFovLayer);
    // The other session's set is never destroyed on its own; destroying its session is what
    // releases it, as the session-release test shows.
    ovr_Destroy(other);
}
}   // namespace

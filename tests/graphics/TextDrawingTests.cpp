/*
 * Tests text support: TextFormat ids and defaults, TextRenderer::LayoutRect, the font-file
 * registry and DirectWrite loaders of ResourceFontContext, and drawing text through D3DClass into
 * layer render targets. The TextDrawing fixture makes a 64x64 device and a 256x64 texture, clears
 * the texture to zero and registers it as layer kLayer. Drawing tests wrap each DrawText in
 * BeginLayerDraw and EndLayerDraw, then read the texture back and inspect its nonzero texels. Font
 * files are added with AddFontFile or given to a TextFormat. GetTextFormat builds the DirectWrite
 * format from the added files or from the system collection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>

#include "core/Configuration.h"
#include "core/Debug.h"
#include "external/FontLoader/Source/ResourceFontCollectionLoader.h"
#include "external/FontLoader/Source/ResourceFontContext.h"
#include "external/FontLoader/Source/ResourceFontFileLoader.h"
#include "external/FontLoader/Source/ResourceFontFileStream.h"
#include "graphics/D3DClass.h"
#include "graphics/TextFormat.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/GpuReadback.h"

namespace
{
std::wstring FontPath()
{
    // ENGINE_SOURCE_DIR comes from the build, so the font is read from the source tree whatever
    // the working directory is.
    return StringToWString(std::string(ENGINE_SOURCE_DIR) + "/Data/Font/shanghai.ttf");
}

// Layer keys: the fixture registers kLayer, and only the brush test registers kOtherLayer.
constexpr uint64_t kLayer = 7;
constexpr uint64_t kOtherLayer = 8;

class TextDrawing : public ::testing::Test
{
protected:
    TestDevice test{64, 64};
    D3DClass& device = test.Device();
    // 256x64 and cleared to zero, so every nonzero texel after a draw is ink; tests index it as y
    // * 256 + x.
    Texture layer;

    void SetUp() override
    {
        ASSERT_TRUE(test.Ready());
        layer = MakeTexture(device, 256, 64, DXGI_FORMAT_R8G8B8A8_UNORM,
                            D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device.ClearRenderTarget(layer, clear);
        device.CreateLayerRenderTarget(kLayer, layer);
        // Checked here so that a missing target fails in SetUp rather than showing up later as an
        // empty picture.
        ASSERT_NE(device.GetTextRenderer().GetLayerRenderTarget(kLayer), nullptr);
    }
};
}   // namespace

TEST(TextFormatIds, RunOneTwoThreeFromTheProcessCounter)
{
    TextFormat first(L"Shanghai", 12.0f);
    TextFormat second(L"Shanghai", 14.0f);
    // The expected ids assume these are the first TextFormat objects made in the process, since
    // nothing here resets the counter; after two formats, NextId reports 3.
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(second.id, 2u);
    EXPECT_EQ(TextFormat::NextId(), 3u);
    // Defaults of a format built from a name and a size only; the alignment 3 is checked as
    // DWRITE_TEXT_ALIGNMENT_JUSTIFIED in WithoutFontFilesFormatsUseTheSystemCollection.
    EXPECT_EQ(second.weight, 400);
    EXPECT_EQ(second.style, 0);
    EXPECT_EQ(second.stretch, 5);
    EXPECT_EQ(second.textAlignment, 3);
}

TEST(TextLayout, RectangleFollowsPlacementModeAndAlignment)
{
    struct Case
    {
        TextPlacement placement;
        int alignment;
        D2D1_RECT_F expected;
    };
    const D2D1_SIZE_F target{1280.0f, 720.0f};
    // Placement fields read as mode, x, y, width, height. Mode 0 takes pixels; mode 1 takes
    // fractions of the target, so 0.5 and 0.25 of 1280x720 give 640 and 180. A zero width or
    // height runs to the target's right or bottom edge. Alignment 2 with a width centres the box
    // on x: 400 - 200/2 gives 300 to 500, and 640 - 100/2 gives 590 to 690. With zero width the
    // box does not move.
    const Case cases[] = {
        {{0, 100.0f, 50.0f, 0.0f, 0.0f}, 0, {100.0f, 50.0f, 1280.0f, 720.0f}},
        {{0, 400.0f, 10.0f, 200.0f, 0.0f}, 2, {300.0f, 10.0f, 500.0f, 720.0f}},
        {{0, 400.0f, 10.0f, 200.0f, 30.0f}, 0, {400.0f, 10.0f, 600.0f, 40.0f}},
        {{1, 0.5f, 0.25f, 0.0f, 20.0f}, 0, {640.0f, 180.0f, 1280.0f, 200.0f}},
        {{1, 0.5f, 0.25f, 100.0f, 20.0f}, 2, {590.0f, 180.0f, 690.0f, 200.0f}},
        {{1, 0.5f, 0.25f, 0.0f, 0.0f}, 2, {640.0f, 180.0f, 1280.0f, 720.0f}},
    };
    for (const Case& c : cases)
    {
        const D2D1_RECT_F rect = TextRenderer::LayoutRect(target, c.placement, c.alignment);
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
    }
}

TEST(FontFiles, PathsGetIdsFrom110InFirstSeenOrder)
{
    ResourceFontContext context;
    // Adding the same path a second time changes nothing: it keeps id 110 and the count stays 1.
    context.AddFontFile(L"Data\\Font\\shanghai.ttf");
    context.AddFontFile(L"Data\\Font\\shanghai.ttf");
    // FindFontFile is static, so the path-to-id registry it searches is not held by this context
    // object.
    EXPECT_EQ(ResourceFontContext::FindFontFile(L"Data\\Font\\shanghai.ttf"), 110);
    EXPECT_EQ(context.GetFontIds().size(), 1u);
    // In a list, a new path takes the next id, 111, while the known path keeps 110.
    context.AddFontFiles({L"Data\\Font\\other.ttf", L"Data\\Font\\shanghai.ttf"});
    EXPECT_EQ(ResourceFontContext::FindFontFile(L"Data\\Font\\other.ttf"), 111);
    EXPECT_EQ(context.GetFontIdCount(), 2u);
    // Exact comparison: another letter case or a prefix is another path.
    EXPECT_EQ(ResourceFontContext::FindFontFile(L"data\\font\\shanghai.ttf"), -1);
    EXPECT_EQ(ResourceFontContext::FindFontFile(L"Data\\Font\\shanghai.tt"), -1);
    // Without a factory nothing is built.
    EXPECT_EQ(context.GetRegistrationResult(), ResourceFontContext::kNotRegistered);
}

TEST(FontFiles, StreamReadsOnlyInsideItsData)
{
    const uint8_t data[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The stream starts with a reference count of zero. After this AddRef, plus the QueryInterface
    // reference and its Release, the final Release returns 0.
    auto* stream = new ResourceFontFileStream(data, sizeof(data));
    stream->AddRef();
    const void* start = data;
    void* context = reinterpret_cast<void*>(1);
    // A read must end at or before byte 12. Offset 10 plus 4 is 14, so it fails, and a failed read
    // sets both outputs to null.
    EXPECT_EQ(stream->ReadFileFragment(&start, 10, 4, &context), E_FAIL);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(context, nullptr);
    // Offset 13 lies past the end, so even a zero-length read fails.
    EXPECT_EQ(stream->ReadFileFragment(&start, 13, 0, &context), E_FAIL);
    // Offset 8 plus 4 ends exactly at 12, so the read succeeds and points into the caller's array
    // at data + 8.
    EXPECT_EQ(stream->ReadFileFragment(&start, 8, 4, &context), S_OK);
    EXPECT_EQ(start, data + 8);
    // A size of ~0 would wrap offset + size around past zero; the read is still refused.
    EXPECT_EQ(stream->ReadFileFragment(&start, 0, ~0ull, &context), E_FAIL);
    UINT64 value = 99;
    EXPECT_EQ(stream->GetFileSize(&value), S_OK);
    EXPECT_EQ(value, 12u);
    // No write time is kept: the call reports E_NOTIMPL and zeroes the output.
    EXPECT_EQ(stream->GetLastWriteTime(&value), E_NOTIMPL);
    EXPECT_EQ(value, 0u);

    IUnknown* unknown = nullptr;
    EXPECT_EQ(stream->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(stream));
    unknown->Release();
    IDWriteFontFileLoader* wrong = reinterpret_cast<IDWriteFontFileLoader*>(1);
    // Preset to 1 so the test can see that the refused query writes null.
    EXPECT_EQ(stream->QueryInterface(__uuidof(IDWriteFontFileLoader), reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(stream->Release(), 0u);
}

TEST(FontFiles, LoadersRejectMalformedKeys)
{
    // Both loaders are reached through static getters of ResourceFontContext and must exist before
    // any keys are tried.
    ResourceFontCollectionLoader* collections = ResourceFontContext::GetCollectionLoader();
    ResourceFontFileLoader* files = ResourceFontContext::GetFileLoader();
    ASSERT_TRUE(ResourceFontContext::HasCollectionLoader());
    ASSERT_TRUE(ResourceFontContext::HasFileLoader());

    const int ids[2] = {110, 111};
    IDWriteFontFileEnumerator* enumerator = nullptr;
    // A 5-byte key is refused and no enumerator is made; the 8 bytes of both int ids are accepted.
    EXPECT_EQ(collections->CreateEnumeratorFromKey(nullptr, ids, 5, &enumerator), E_INVALIDARG);
    EXPECT_EQ(enumerator, nullptr);
    ASSERT_EQ(collections->CreateEnumeratorFromKey(nullptr, ids, 8, &enumerator), S_OK);
    IDWriteFontFile* file = reinterpret_cast<IDWriteFontFile*>(1);
    // Before any MoveNext there is no current file, so the call returns E_FAIL with a null output.
    EXPECT_EQ(enumerator->GetCurrentFontFile(&file), E_FAIL);
    EXPECT_EQ(file, nullptr);
    // Release returning 0 shows that the test held the only reference.
    EXPECT_EQ(enumerator->Release(), 0u);

    IDWriteFontFileStream* stream = nullptr;
    const uint32_t resource = 4711;
    // The file loader's key is a 4-byte resource number. A 3-byte key is refused as invalid, while
    // a 4-byte key passes the size check and then fails the lookup.
    EXPECT_EQ(files->CreateStreamFromKey(&resource, 3, &stream), E_INVALIDARG);
    // The module carries no font resources.
    EXPECT_EQ(files->CreateStreamFromKey(&resource, 4, &stream), E_FAIL);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(TextDrawing, CustomCollectionNamesTheShanghaiFamily)
{
    // Adding the file makes the context build a custom collection, which holds just this one
    // family.
    device.AddFontFile(FontPath());
    IDWriteFontCollection* collection = device.GetTextRenderer().GetFontContext()->GetFontCollection();
    ASSERT_NE(collection, nullptr);
    UINT32 index = 0;
    BOOL exists = FALSE;
    ASSERT_EQ(collection->FindFamilyName(L"Shanghai", &index, &exists), S_OK);
    EXPECT_TRUE(exists);
    EXPECT_EQ(collection->GetFontFamilyCount(), 1u);
}

TEST_F(TextDrawing, ShanghaiTextLightsPixelsOfItsColourInsideTheLabel)
{
    // Built from a family, a file path and a 32-pixel size; GetTextFormat must create it before
    // DrawText can use it.
    TextFormat format(L"Shanghai", FontPath(), 32.0f, 0);
    ASSERT_NE(device.GetTextFormat(format), nullptr);
    // The label sits at (20, 10) and is 200 wide by 44 high, so ink must stay within x 20 to 219
    // and y 10 to 53.
    const TextPlacement label{0, 20.0f, 10.0f, 200.0f, 44.0f};
    device.BeginLayerDraw(kLayer);
    device.DrawText(kLayer, std::wstring(L"Zorvat 42"), D2D1_COLOR_F{1.0f, 0.0f, 0.0f, 1.0f}, format, label);
    ASSERT_EQ(device.EndLayerDraw(kLayer), S_OK);

    const std::vector<uint32_t> texels = ReadTexels(device, *layer.resource);
    ASSERT_EQ(texels.size(), 256u * 64u);
    int inside = 0, outside = 0, wrongColour = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const uint32_t texel = texels[y * 256 + x];
            if (texel == 0)
                continue;
            const bool inLabel = x >= 20 && x < 220 && y >= 10 && y < 54;
            (inLabel ? inside : outside) += 1;
            // Premultiplied red: green and blue stay zero, red follows alpha.
            if (((texel >> 8) & 0xFF) != 0 || ((texel >> 16) & 0xFF) != 0 || (texel & 0xFF) != (texel >> 24))
                ++wrongColour;
        }
    // More than 200 lit texels inside the label, and none outside it.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(wrongColour, 0);
}

namespace
{
// Box of the texels that are not zero, right and bottom exclusive.
struct TexelBox
{
    // Starts inverted, at the layer's far edges and at zero, so the first ink texel sets every
    // edge; a picture with no ink keeps left greater than right.
    int left = 256, top = 64, right = 0, bottom = 0;
};

TexelBox InkBox(const std::vector<uint32_t>& texels, int width)
{
    TexelBox box;
    for (size_t i = 0; i < texels.size(); ++i)
    {
        if (texels[i] == 0)
            continue;
        // Turns an index into the column and row of a picture width texels wide: with width 256,
        // index 300 is x 44, y 1.
        const int x = static_cast<int>(i) % width;
        const int y = static_cast<int>(i) / width;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
    }
    return box;
}
}   // namespace

// A drawing begun with a scale takes positions, box sizes and type sizes in layout units (target
// pixels divided by the scale); fractions of the target stay fractions of it. Each case describes
// the same label as 32-pixel type in the box (20, 10) to (220, 54), so each draws the same ink.
TEST_F(TextDrawing, AScaledDrawingTakesLayoutUnits)
{
    struct Case
    {
        float scale;
        TextPlacement label;
        float typeSize;
    };
    // Scale 2 takes half the positions, sizes and type size; scale 0.5 takes double. The last case
    // uses mode 1, where 20/256 and 10/64 of the 256x64 layer are again 20 and 10, while 100x22 at
    // scale 2 becomes 200x44. The scale-1 case comes first because it fills unscaled, which every
    // later case is compared to.
    const Case cases[] = {
        {1.0f, {0, 20.0f, 10.0f, 200.0f, 44.0f}, 32.0f},
        {2.0f, {0, 10.0f, 5.0f, 100.0f, 22.0f}, 16.0f},
        {0.5f, {0, 40.0f, 20.0f, 400.0f, 88.0f}, 64.0f},
        {2.0f, {1, 20.0f / 256.0f, 10.0f / 64.0f, 100.0f, 22.0f}, 16.0f},
    };
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    TexelBox unscaled;
    for (const Case& c : cases)
    {
        // Made per case, because the type size differs.
        TextFormat format(L"Shanghai", FontPath(), c.typeSize, 0);
        // Cleared on every round, so the box holds only this case's ink.
        device.ClearRenderTarget(layer, clear);
        device.BeginLayerDraw(kLayer, c.scale);
        device.DrawText(kLayer, std::wstring(L"Zorvat 42"), D2D1_COLOR_F{1.0f, 0.0f, 0.0f, 1.0f}, format, c.label);
        ASSERT_EQ(device.EndLayerDraw(kLayer), S_OK);

        const TexelBox box = InkBox(ReadTexels(device, *layer.resource), 256);
        if (c.scale == 1.0f)
            unscaled = box;
        // The ink stays inside the label's box.
        EXPECT_GE(box.left, 20) << "scale " << c.scale;
        EXPECT_GE(box.top, 10) << "scale " << c.scale;
        EXPECT_LE(box.right, 220) << "scale " << c.scale;
        EXPECT_LE(box.bottom, 54) << "scale " << c.scale;
        // Outlines scaled by the transform cover the same pixels, give or take the smoothed edge.
        EXPECT_NEAR(box.left, unscaled.left, 1) << "scale " << c.scale;
        EXPECT_NEAR(box.top, unscaled.top, 1) << "scale " << c.scale;
        EXPECT_NEAR(box.right, unscaled.right, 1) << "scale " << c.scale;
        EXPECT_NEAR(box.bottom, unscaled.bottom, 1) << "scale " << c.scale;
    }
    // 32-pixel type: well over half of that tall, and several glyphs wide.
    EXPECT_GT(unscaled.bottom - unscaled.top, 16);
    EXPECT_GT(unscaled.right - unscaled.left, 100);
}

TEST_F(TextDrawing, NarrowTextIsDrawnLikeWideText)
{
    // Zero placement: the box starts at (0, 0) and runs to the layer's edges, as LayoutRect gives
    // for zero width and height.
    TextFormat format(L"Shanghai", FontPath(), 24.0f, 0);
    const TextPlacement label{0, 0.0f, 0.0f, 0.0f, 0.0f};
    device.BeginLayerDraw(kLayer);
    // The narrow std::string overload of DrawText, expected to draw just as the wide one does.
    device.DrawText(kLayer, std::string("Hi"), D2D1_COLOR_F{0.0f, 0.0f, 1.0f, 1.0f}, format, label);
    ASSERT_EQ(device.EndLayerDraw(kLayer), S_OK);
    int blue = 0;
    // The byte at shift 16 is blue, just as the red test reads the low byte as red.
    for (uint32_t texel : ReadTexels(device, *layer.resource))
        blue += ((texel >> 16) & 0xFF) > 128 ? 1 : 0;
    EXPECT_GT(blue, 20);
}

TEST_F(TextDrawing, BrushesAreCachedPerLayerAndColour)
{
    Texture other = MakeTexture(device, 32, 32, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_RENDER_TARGET);
    device.CreateLayerRenderTarget(kOtherLayer, other);
    const D2D1_COLOR_F red{1.0f, 0.0f, 0.0f, 1.0f}, green{0.0f, 1.0f, 0.0f, 1.0f};
    TextRenderer& text = device.GetTextRenderer();
    // Brushes are keyed by layer and colour. The same pair returns the same brush; another layer
    // or another colour returns a new one.
    ID2D1SolidColorBrush* first = device.GetSolidBrush(kLayer, red);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(device.GetSolidBrush(kLayer, red), first);
    // -0.0f compares equal to 0.0f as a float, and the test expects this colour to find the red
    // brush.
    EXPECT_EQ(device.GetSolidBrush(kLayer, D2D1_COLOR_F{1.0f, -0.0f, 0.0f, 1.0f}), first);
    EXPECT_NE(device.GetSolidBrush(kOtherLayer, red), first);
    EXPECT_NE(device.GetSolidBrush(kLayer, green), first);
    EXPECT_EQ(text.GetBrushCount(kLayer), 2u);
    EXPECT_EQ(text.GetBrushCount(kOtherLayer), 1u);

    // Drawing reuses the cached brush.
    TextFormat format(L"Shanghai", FontPath(), 16.0f, 0);
    device.BeginLayerDraw(kLayer);
    // Each of the three red draws looks the brush up, and the count staying at 2 shows that no new
    // brush is made per draw.
    for (int i = 0; i < 3; ++i)
        device.DrawText(kLayer, std::wstring(L"a"), red, format, TextPlacement{});
    device.EndLayerDraw(kLayer);
    EXPECT_EQ(text.GetBrushCount(kLayer), 2u);

    // A remade target drops the brushes of the old one.
    device.RecreateLayerRenderTarget(kLayer, layer);
    EXPECT_EQ(text.GetBrushCount(kLayer), 0u);
    EXPECT_NE(text.GetLayerRenderTarget(kLayer), nullptr);
    EXPECT_NE(device.GetSolidBrush(kLayer, red), nullptr);
}

TEST_F(TextDrawing, FormatThatFailedToBuildIsSkipped)
{
    // Captures the log so that the error text can be searched below.
    LogCapture log("text_failed_format");
    const int warnings = Debug::GetWarningCount();
    // A negative size makes the format fail to build; this is logged as an error and not counted
    // as a warning.
    TextFormat broken(L"Shanghai", FontPath(), -4.0f, 0);
    EXPECT_EQ(device.GetTextFormat(broken), nullptr);
    EXPECT_EQ(Debug::GetWarningCount(), warnings);
    EXPECT_NE(log.Read("errors").find("Failed to create Text Format"), std::string::npos);

    device.BeginLayerDraw(kLayer);
    device.DrawText(kLayer, std::wstring(L"nothing"), D2D1_COLOR_F{1.0f, 1.0f, 1.0f, 1.0f}, broken, TextPlacement{});
    EXPECT_EQ(device.EndLayerDraw(kLayer), S_OK);
    // Every texel is still zero, because the broken format draws nothing.
    for (uint32_t texel : ReadTexels(device, *layer.resource))
        ASSERT_EQ(texel, 0u);
    // Drawing on a layer without target does nothing either.
    device.DrawText(99, std::wstring(L"x"), D2D1_COLOR_F{1.0f, 1.0f, 1.0f, 1.0f}, broken, TextPlacement{});
    // EndLayerDraw on a layer that has no target still reports S_OK.
    EXPECT_EQ(device.EndLayerDraw(99), S_OK);
}

TEST_F(TextDrawing, WithoutFontFilesFormatsUseTheSystemCollection)
{
    // No font file has been added in this fixture, so the context has no custom collection.
    EXPECT_EQ(device.GetTextRenderer().GetFontContext()->GetFontCollection(), nullptr);
    TextFormat format(L"DejaVu Sans", 12.0f);
    IDWriteTextFormat* created = device.GetTextFormat(format);
    ASSERT_NE(created, nullptr);
    IDWriteFontCollection* collection = nullptr;
    // GetFontCollection and GetSystemFontCollection each add a reference, released at the end.
    // Equal pointers show the format was built on the system collection.
    ASSERT_EQ(created->GetFontCollection(&collection), S_OK);
    IDWriteFontCollection* system = nullptr;
    ASSERT_EQ(device.GetTextRenderer().GetWriteFactory()->GetSystemFontCollection(&system, FALSE), S_OK);
    EXPECT_EQ(collection, system);
    EXPECT_EQ(created->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_JUSTIFIED);
    collection->Release();
    system->Release();
}

TEST(TextDevices, ASecondDeviceWrapperStillLoadsTheFont)
{
    // Two rounds, each making and destroying a TestDevice, check that the font loads again for a
    // second device wrapper.
    for (int round = 0; round < 2; ++round)
    {
        TestDevice test(32, 32);
        ASSERT_TRUE(test.Ready());
        test.Device().AddFontFile(FontPath());
        IDWriteFontCollection* collection = test.Device().GetTextRenderer().GetFontContext()->GetFontCollection();
        ASSERT_NE(collection, nullptr) << "round " << round;
        UINT32 index = 0;
        BOOL exists = FALSE;
        // The result is not checked, but exists starts as FALSE, so a failed lookup still fails
        // the expectation.
        collection->FindFamilyName(L"Shanghai", &index, &exists);
        EXPECT_TRUE(exists) << "round " << round;
    }
}

namespace
{
struct BrokenFontFile
{
    const char* name;
    const wchar_t* file;   // made in the test's folder; null: a path that names no file
};

// Lets gtest print a parameter by its name in failure messages.
void PrintTo(const BrokenFontFile& c, std::ostream* out)
{
    *out << c.name;
}

// The names must differ and be valid test-name parts, because the instantiation below uses them as
// suffixes.
const BrokenFontFile kBrokenFontFiles[] = {
    {"Missing", nullptr},
    {"RandomBytes", L"broken-font-random.ttf"},
};

class TextWithBrokenFontFile : public TextDrawing, public ::testing::WithParamInterface<BrokenFontFile>
{
};
}   // namespace

// The game's own font file missing or damaged: one warning names the file, and text asked for in
// its family is still drawn, in an installed family.
TEST_P(TextWithBrokenFontFile, IsReportedAndTheTextDrawnInAnInstalledFamily)
{
    // The default path names no file; the Missing case keeps it.
    std::wstring path = StringToWString(std::string(ENGINE_SOURCE_DIR) + "/Data/Font/no-such-font.ttf");
    if (const wchar_t* name = GetParam().file)
    {
        path = std::filesystem::absolute(name).wstring();
        // A fixed seed of 36 means the file holds the same 4096 bytes on every run.
        std::mt19937 generator(36);
        std::string bytes(4096, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(generator() & 0xFF);
        // The temporary stream is flushed and closed at the end of this statement, before
        // TextFormat reads the file.
        std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc) << bytes;
    }
    LogCapture log(std::string("text_broken_font_") + GetParam().name);
    const int errors = Debug::GetErrorCount();
    const int warnings = Debug::GetWarningCount();
    TextFormat format(L"Shanghai", path, 32.0f, 0);
    // Construction alone reports the problem: no error is counted, exactly one warning is, and
    // both messages are checked before GetTextFormat is called.
    EXPECT_EQ(Debug::GetErrorCount(), errors);
    EXPECT_EQ(Debug::GetWarningCount(), warnings + 1);
    EXPECT_NE(log.Read("errors").find(WStringToString(L"Font file " + path + L" is missing")), std::string::npos)
        << log.Read("errors");
    EXPECT_NE(log.Read("console").find("Font family Shanghai is in none of the font files and not installed"),
              std::string::npos)
        << log.Read("console");

    IDWriteTextFormat* created = device.GetTextFormat(format);
    ASSERT_NE(created, nullptr);
    // The fallback family must have a name, and that name must differ from Shanghai.
    wchar_t family[64] = {};
    ASSERT_EQ(created->GetFontFamilyName(family, 64), S_OK);
    EXPECT_NE(std::wstring(family), L"Shanghai");
    EXPECT_FALSE(std::wstring(family).empty());

    const TextPlacement label{0, 20.0f, 10.0f, 200.0f, 44.0f};
    device.BeginLayerDraw(kLayer);
    device.DrawText(kLayer, std::wstring(L"Zorvat 42"), D2D1_COLOR_F{1.0f, 0.0f, 0.0f, 1.0f}, format, label);
    ASSERT_EQ(device.EndLayerDraw(kLayer), S_OK);
    int inside = 0;
    const std::vector<uint32_t> texels = ReadTexels(device, *layer.resource);
    // Only the label's box is scanned: x 20 to 219, y 10 to 53.
    for (int y = 10; y < 54; ++y)
        for (int x = 20; x < 220; ++x)
            inside += texels[y * 256 + x] != 0 ? 1 : 0;
    EXPECT_GT(inside, 200);
}

// The last argument names each instance after its parameter, as in
// Text/TextWithBrokenFontFile.IsReportedAndTheTextDrawnInAnInstalledFamily/Missing.
INSTANTIATE_TEST_SUITE_P(Text, TextWithBrokenFontFile, ::testing::ValuesIn(kBrokenFontFiles),
                         [](const ::testing::TestParamInfo<BrokenFontFile>& info) { return info.param.name; });

// The debug layer: a title label in the top-left corner and the debug label three quarters down,
// whose text is the header and the watch values; a watch value shows up on the camera's picture.

#include "GUITestEnvironment.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "graphics/D3DClass.h"
#include "scene/Camera.h"
#include "scene/GUICompositor.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"

#include <gtest/gtest.h>

namespace
{
// Fixture for the debug layer tests. SetUp sets the title and version that ShowLayer reads for the
// title label, then makes the camera. TearDown checks that destroying the camera also clears both
// of Debug's pointers.
class DebugLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartGUITestApplication());
        // These must be set before ShowLayer runs, because the title label is built from them as
        // title, a space, then version: "Zorvat 0.1.0".
        Configuration::SetString("Global.Title", "Zorvat");
        Configuration::SetString("Global.Version", "0.1.0");
        camera = MakeTestCamera();
    }

    void TearDown() override
    {
        // Destroying the camera destroys its GUILayer, so Debug must no longer point at the layer
        // or its label afterwards.
        camera.reset();
        EXPECT_EQ(Debug::GetLayer(), nullptr) << "the deleted camera took the debug layer along";
        EXPECT_EQ(Debug::GetLayerLabel(), nullptr);
    }

    std::unique_ptr<Camera> camera;
};

// Requires the newline right after the text. "FPS: 6" therefore does not match a line "FPS: 61",
// since "FPS: 6\n" is not in the text.
bool HasLine(const std::wstring& text, const std::wstring& line)
{
    return text.find(line + L"\n") != std::wstring::npos;
}
}   // namespace

TEST_F(DebugLayer, ShowLayerPutsTheTitleAndTheDebugLabelOnTheCamera)
{
    Debug::ShowLayer(camera.get());
    GUILayer* layer = camera->GetComponent<GUILayer>();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Debug::GetLayer(), layer);
    // The debug label is element 0 and the title is element 1. The unchecked static_casts below
    // rely on this order.
    ASSERT_EQ(layer->GetElements().size(), 2u);

    auto* label = static_cast<GUILabel*>(layer->GetElements()[0]);
    EXPECT_EQ(Debug::GetLayerLabel(), label);
    // Relative placement takes the position as fractions of the target: (0, 0.75) is the left
    // edge, three quarters down.
    EXPECT_EQ(label->placement, GUIElement::kRelative);
    EXPECT_EQ(label->position.x, 0.0f);
    EXPECT_EQ(label->position.y, 0.75f);
    // The label stays empty until UpdateLayer writes into it.
    EXPECT_TRUE(label->text.empty());

    auto* title = static_cast<GUILabel*>(layer->GetElements()[1]);
    EXPECT_EQ(title->placement, GUIElement::kPixels);
    EXPECT_EQ(title->position.x, 0.0f);
    EXPECT_EQ(title->position.y, 0.0f);
    EXPECT_EQ(title->text, L"Zorvat 0.1.0");
}

TEST_F(DebugLayer, UpdateLayerWritesTheHeaderAndEveryWatch)
{
    // Nothing to write to yet.
    Debug::UpdateLayer();
    Debug::ShowLayer(camera.get());
    Debug::InitConsoleLog();
    Debug::SetWatch("fps", "FPS: 60");
    Debug::SetWatch("window", "Window: (128, 64)");
    // Setting a key again replaces its value, so only "FPS: 61" may appear and "FPS: 60" must be
    // gone.
    Debug::SetWatch("fps", "FPS: 61");
    // SetWatch marks the layer dirty. UpdateLayer below still writes the text after the flag is
    // cleared.
    EXPECT_TRUE(Debug::IsLayerDirty());
    Debug::ClearLayerDirty();
    Debug::UpdateLayer();

    const std::wstring text = Debug::GetLayerLabel()->text;
    // rfind with position 0 acts as a starts-with check. The header begins with the project line
    // padded by 39 spaces, then the current-time line.
    EXPECT_EQ(text.rfind(L"Project: Zorvat" + std::wstring(39, L' ') + L"\nCurrent time: ", 0), 0u) << text.c_str();
    EXPECT_NE(text.find(L"\t|\tTime passed: "), std::wstring::npos);
    EXPECT_TRUE(HasLine(text, L"FPS: 61"));
    EXPECT_TRUE(HasLine(text, L"Window: (128, 64)"));
    EXPECT_FALSE(HasLine(text, L"FPS: 60"));
    // The label holds exactly what BuildLayerText produces, not a changed copy.
    EXPECT_EQ(text, Debug::BuildLayerText());
}

TEST_F(DebugLayer, AWatchValueShowsOnTheCameraPicture)
{
    Debug::ShowLayer(camera.get());
    GUILabel* label = Debug::GetLayerLabel();
    ASSERT_NE(label, nullptr);
    Debug::SetWatch("gui-test", "AAAA");
    Debug::UpdateLayer();
    ASSERT_TRUE(HasLine(label->text, L"AAAA"));
    // Only the watch line: the label's box is its own three quarters down.
    label->text = L"AAAA";

    const Colour scene{0.0f, 0.0f, 0.0f, 1.0f};
    D3DClass* device = Application::GetD3DClass();
    // Clearing to opaque black means any pixel that differs was drawn by the GUI.
    ClearTexture(*device, *camera->GetCurrentRenderTarget(), scene);
    auto* title = static_cast<GUILabel*>(Debug::GetLayer()->GetElements()[1]);
    // Without its text, the top-left title draws nothing, so every changed pixel must come from
    // the watch line. This is what allows changedOutside to be 0.
    title->text.clear();
    Application::GetGUICompositor()->Render(camera.get());
    const std::vector<Colour> pixels = ReadColours(*device, *camera->GetCurrentRenderTarget());
    // Three quarters down the 64-pixel target: rows 48 and below.
    const Colour green{label->color.x, label->color.y, label->color.z, 1.0f};
    const Coverage coverage =
        MeasureCoverage(pixels, kTargetWidth, scene, PixelRect{0, 48, kTargetWidth, kTargetHeight}, green);
    EXPECT_GT(coverage.changedInside, 10) << "the watch text is drawn";
    EXPECT_EQ(coverage.changedOutside, 0);
}

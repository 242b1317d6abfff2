// The name prompt, the end screens and the round HUD at several window sizes, read back from the
// picture: the game window is resized through the engine's own path (window, cameras, layers), the
// GUI compositor draws the layers onto the camera's eye target, and each text or image is found by
// its ink, drawn alone. Every text must show whole inside the window and lie on no other.
#include "GameTestEnvironment.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Window.h"
#include "game/BarGUI.h"
#include "game/GUISkill.h"
#include "game/GameScene.h"
#include "game/Minimap.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/ScoringSystem.h"
#include "graphics/D3DClass.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/GUICompositor.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"
#include "scene/GameObject.h"
#include "tests/support/GpuReadback.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace DirectX;

namespace
{
constexpr int kTestWindowWidth = 1600;
constexpr int kTestWindowHeight = 900;
const std::string kLayoutSecret = "89ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF01234567";

// Rows of a full table whose names reach below the line and above it, so that rows set too close
// show it in their ink.
const char* const kTableNames[PlayerInterface::kTableRows] = {
    "Gwyneth Pryce", "Jaqueline", "Yggdrasil", "Peggy Quill", "Quincy Jay",
    "Philippa", "Jorgy Pyke", "Agatha Gray", "Olga Pyjq", "Tybalt Gipsy"};

// Pixel box of ink; right and bottom exclusive; empty when nothing was drawn.
struct InkBox
{
    int left = 0, top = 0, right = 0, bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    bool Overlaps(const InkBox& other) const
    {
        return !Empty() && !other.Empty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
    // Clear of the window's edges by a pixel all round: text cut by an edge touches it.
    bool InsideWindow(int width, int height) const
    {
        return !Empty() && left >= 1 && top >= 1 && right <= width - 1 && bottom <= height - 1;
    }
};

std::ostream& operator<<(std::ostream& os, const InkBox& box)
{
    if (box.Empty())
        return os << "(no ink)";
    return os << "(" << box.left << ", " << box.top << ") - (" << box.right << ", " << box.bottom << ")";
}

struct WindowSize
{
    const char* name;
    int width;
    int height;
};

void PrintTo(const WindowSize& size, std::ostream* os)
{
    *os << size.name;
}

// A named ink box, for the messages.
struct Ink
{
    std::string what;
    InkBox box;
};

class ScaledLayoutTest : public ::testing::TestWithParam<WindowSize>
{
protected:
    void SetUp() override
    {
        scene = StartGameScene();
        ASSERT_NE(scene, nullptr);
        hud = scene->GetPlayer()->GetInterface();
        ASSERT_NE(hud, nullptr);
        camera = scene->GetCamera();
        device = Application::GetD3DClass();
        compositor = Application::GetGUICompositor();
        ASSERT_TRUE(device && compositor && camera);
        ASSERT_TRUE(server.Start());
        ResizeWindow(GetParam().width, GetParam().height);
    }

    void TearDown() override
    {
        server.Stop();
        ResizeWindow(kTestWindowWidth, kTestWindowHeight);
    }

    // Through the window, as a drag of its frame or a change of mode does: the window's resize
    // callbacks resize the cameras and their layers; then one frame's update, as the game runs one
    // before it draws again.
    void ResizeWindow(int width, int height)
    {
        Window* window = Application::GetWindow();
        ASSERT_NE(window, nullptr);
        window->Resize(XMINT2(width, height));
        window->PumpMessages();
        window->OnSizeChanged();
        ASSERT_EQ(camera->GetWidth(), static_cast<float>(width));
        ASSERT_EQ(camera->GetHeight(), static_cast<float>(height));
        Step(0.0);
    }

    // Draws the shown layers as the frame does, with only the given elements' text and images, onto
    // the eye target cleared to transparent, and returns where their ink landed.
    InkBox InkOf(const std::vector<const GUIElement*>& drawn)
    {
        struct Saved
        {
            GUIElement* element;
            bool visible;
            std::wstring text;
        };
        std::vector<Saved> saved;
        for (GUILayer* layer : {hud->GetHUDLayer(), hud->GetMenuLayer()})
        {
            for (GUIElement* element : layer->GetElements())
            {
                const bool visible = element->IsVisible();
                const bool keep = std::find(drawn.begin(), drawn.end(), element) != drawn.end();
                auto* label = dynamic_cast<GUILabel*>(element);
                saved.push_back(Saved{element, visible, label ? label->text : std::wstring()});
                if (keep)
                    continue;
                element->SetVisible(false);
                if (label)
                    label->text.clear();
            }
        }

        Texture* target = camera->GetCurrentRenderTarget();
        const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device->ClearRenderTarget(*target, transparent);
        compositor->Render(camera);
        // RGBA16F texels: only the alpha half (the last two bytes) is looked at.
        constexpr size_t kTexelBytes = 8;
        const std::vector<uint8_t> bytes = ReadTextureBytes(*device, *target->GetResource(), kTexelBytes);

        for (const Saved& entry : saved)
        {
            entry.element->SetVisible(entry.visible);
            if (auto* label = dynamic_cast<GUILabel*>(entry.element))
                label->text = entry.text;
        }

        EXPECT_EQ(target->GetDesc().Format, DXGI_FORMAT_R16G16B16A16_FLOAT);
        const size_t width = target->description.Width;
        const size_t height = target->description.Height;
        EXPECT_EQ(bytes.size(), width * height * kTexelBytes);
        // Coverage above about 1/50 (the half float 0x251F; positive halves order as integers):
        // below it lies only the faintest fringe of the edge smoothing.
        constexpr uint16_t kInkAlphaBits = 0x251F;
        InkBox box{static_cast<int>(width), static_cast<int>(height), 0, 0};
        for (size_t i = 0; i < bytes.size() / kTexelBytes; ++i)
        {
            uint16_t alpha = 0;
            std::memcpy(&alpha, &bytes[i * kTexelBytes + 6], sizeof(alpha));
            if (alpha <= kInkAlphaBits || alpha >= 0x7C00)
                continue;
            const int x = static_cast<int>(i % width);
            const int y = static_cast<int>(i / width);
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
        return box;
    }

    InkBox InkOf(const GUIElement* element) { return InkOf(std::vector<const GUIElement*>{element}); }

    // Every box shows whole inside the window, and no two lie on each other.
    void ExpectWholeAndApart(const std::vector<Ink>& inks)
    {
        const WindowSize& size = GetParam();
        for (size_t i = 0; i < inks.size(); ++i)
        {
            EXPECT_TRUE(inks[i].box.InsideWindow(size.width, size.height))
                << inks[i].what << " at " << inks[i].box << " in " << size.width << " x " << size.height;
            for (size_t j = i + 1; j < inks.size(); ++j)
                EXPECT_FALSE(inks[i].box.Overlaps(inks[j].box))
                    << inks[i].what << " at " << inks[i].box << " lies on " << inks[j].what << " at " << inks[j].box;
        }
    }

    // A scoring of its own that talks to the test's server, or to the given address.
    ScoringSystem* MakeScoring(const std::wstring& url = std::wstring())
    {
        Configuration::SetWString("HighscoreServer.URL", url.empty() ? server.WideUrl("/") : url);
        Configuration::SetString("HighscoreServer.Secret", kLayoutSecret);
        GameObject* owner = new GameObject();
        return owner->AddComponent<ScoringSystem>(100.0f);
    }

    // A list of ten rows, the shortest time 10.50.
    void ServeFullTable()
    {
        std::string list = "[";
        for (size_t i = 0; i < PlayerInterface::kTableRows; ++i)
            list += std::string(i ? "," : "") + "{\"name\":\"" + kTableNames[i] + "\",\"score\":\"" +
                    std::to_string(10 + i) + ".50\"}";
        server.SetDefaultReply({200, list + "]"});
    }

    // The end screens once the scoring has heard back: the win screen of a round won in no time
    // after its post, the game-over screen after the list's request.
    void ShowWonRound(ScoringSystem* scoring)
    {
        EnterState(GameScene::kStateWon);
        hud->ShowWin(scoring);
        scoring->SubmitScore(L"Zed");
        StepUntilScoringIdle(scoring);
    }
    void ShowLostRound(ScoringSystem* scoring)
    {
        EnterState(GameScene::kStateGameOver);
        hud->ShowGameOver(scoring);
        scoring->RequestHighscores();
        StepUntilScoringIdle(scoring);
    }

    // The win screen of a round whose time is outside the full table: the subtitle says so.
    void ShowWinWithFullTable()
    {
        ScoringSystem* scoring = MakeScoring();
        ServeFullTable();
        ShowWonRound(scoring);
        ASSERT_EQ(hud->GetSubtitle()->text, L"Your time is: 0.00. Almost! Good luck next time :)");
        ASSERT_EQ(hud->GetRankLabel(PlayerInterface::kTableRows - 1)->text, L"10.         Tybalt Gipsy");
    }

    std::vector<Ink> TableInks()
    {
        std::vector<Ink> inks;
        for (size_t row = 0; row < PlayerInterface::kTableRows; ++row)
        {
            inks.push_back({"rank " + std::to_string(row + 1), InkOf(hud->GetRankLabel(row))});
            inks.push_back({"time " + std::to_string(row + 1), InkOf(hud->GetTimeLabelOfRow(row))});
        }
        return inks;
    }

    GameScene* scene = nullptr;
    PlayerInterface* hud = nullptr;
    Camera* camera = nullptr;
    D3DClass* device = nullptr;
    GUICompositor* compositor = nullptr;
    LoopbackHttpServer server;
};

// The window sizes: the game's own, the game tests', a large one, the 5:4 desktop that full screen
// and borderless take here, and a wide one.
const WindowSize kWindowSizes[] = {
    {"Shipped1280x720", 1280, 720},   {"Tests1600x900", 1600, 900},    {"Large2560x1440", 2560, 1440},
    {"Desktop1280x1024", 1280, 1024}, {"Wide2560x1080", 2560, 1080},
};

std::string SizeName(const ::testing::TestParamInfo<WindowSize>& info)
{
    return info.param.name;
}
}   // namespace

// After a name too short, as the prompt shows it from then on: the red message as well.
TEST_P(ScaledLayoutTest, NamePromptShowsEveryTextWholeAndApart)
{
    EnterState(GameScene::kStateNameEntry);
    hud->ShowNamePrompt(L"Valiant Quillbarrow");
    hud->SetNameTooShort();
    Step(0.01);
    ASSERT_FALSE(hud->GetMenuLayer()->IsHidden());
    ASSERT_EQ(hud->GetMessage()->text, L"Please input at least 3 characters!");
    ExpectWholeAndApart({{"title", InkOf(hud->GetTitle())},
                         {"name", InkOf(hud->GetNameLabel())},
                         {"key list", InkOf(hud->GetKeyList())},
                         {"instructions", InkOf(hud->GetInstructions())},
                         {"message", InkOf(hud->GetMessage())},
                         {"version", InkOf(hud->GetVersionLabel())},
                         {"footer", InkOf(hud->GetFooter())}});

    // The background covers the whole window.
    const GUIElement* background = hud->GetMenuLayer()->GetElements().back();
    const InkBox cover = InkOf(background);
    EXPECT_EQ(cover.left, 0);
    EXPECT_EQ(cover.top, 0);
    EXPECT_EQ(cover.right, GetParam().width);
    EXPECT_EQ(cover.bottom, GetParam().height);
}

TEST_P(ScaledLayoutTest, WinScreenWithAFullTableShowsEveryTextWholeAndApart)
{
    ShowWinWithFullTable();
    std::vector<Ink> inks = TableInks();
    inks.push_back({"title", InkOf(hud->GetTitle())});
    inks.push_back({"subtitle", InkOf(hud->GetSubtitle())});
    inks.push_back({"footer", InkOf(hud->GetFooter())});
    ExpectWholeAndApart(inks);
}

TEST_P(ScaledLayoutTest, GameOverScreenShowsEveryTextWholeAndApart)
{
    ScoringSystem* scoring = MakeScoring();
    ServeFullTable();
    ShowLostRound(scoring);
    ASSERT_EQ(hud->GetFooter()->text, L"Press ENTER to try again...");
    std::vector<Ink> inks = TableInks();
    inks.push_back({"title", InkOf(hud->GetTitle())});
    inks.push_back({"footer", InkOf(hud->GetFooter())});
    ExpectWholeAndApart(inks);
}

// With the service out of reach both end screens show the red error, the win screen with the
// round's time above it.
TEST_P(ScaledLayoutTest, EndScreensWithTheServerErrorShowEveryTextWholeAndApart)
{
    const std::wstring closed = L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::FindClosedPort()) + L"/";
    ShowLostRound(MakeScoring(closed));
    ASSERT_EQ(hud->GetMessage()->text, L"ERROR: Could not connect to highscore server!");
    ExpectWholeAndApart({{"title", InkOf(hud->GetTitle())},
                         {"message", InkOf(hud->GetMessage())},
                         {"footer", InkOf(hud->GetFooter())}});

    ShowWonRound(MakeScoring(closed));
    ASSERT_EQ(hud->GetSubtitle()->text, L"Your time is: 0.00");
    ASSERT_EQ(hud->GetMessage()->text, L"ERROR: Could not connect to highscore server!");
    ExpectWholeAndApart({{"title", InkOf(hud->GetTitle())},
                         {"subtitle", InkOf(hud->GetSubtitle())},
                         {"message", InkOf(hud->GetMessage())},
                         {"footer", InkOf(hud->GetFooter())}});
}

TEST_P(ScaledLayoutTest, RoundHudKeepsIconsCaptionsAndLabelsOffTheMeterBar)
{
    EnterState(GameScene::kStatePlaying);
    SetMeter(scene->GetPlayer(), 60.0f);
    Step(0.0);
    ASSERT_TRUE(hud->GetMenuLayer()->IsHidden());
    ASSERT_FALSE(hud->GetHUDLayer()->IsHidden());

    // The bar: its background (made just before the fill), the fill and the border.
    const BarGUI* bar = hud->GetMeterBar();
    const std::vector<GUIElement*>& elements = hud->GetHUDLayer()->GetElements();
    const auto fill = std::find(elements.begin(), elements.end(), bar->GetFill());
    ASSERT_TRUE(fill != elements.end() && fill != elements.begin());
    std::vector<Ink> inks = {{"meter bar", InkOf({*(fill - 1), bar->GetFill(), bar->GetBorder()})},
                             {"meter label", InkOf(hud->GetMeterLabel())},
                             {"time label", InkOf(hud->GetTimeLabel())},
                             {"crosshair", InkOf(hud->GetCrosshair())},
                             {"minimap", InkOf(scene->GetMinimap()->GetMapImage())}};
    const std::vector<GUISkill*>& skills = hud->GetSkillIcons();
    ASSERT_EQ(skills.size(), 3u);
    for (size_t i = 0; i < skills.size(); ++i)
    {
        const InkBox icon = InkOf({skills[i]->GetIcon(), skills[i]->GetOverlay()});
        const InkBox caption = InkOf(skills[i]->GetCaption());
        // The caption stands under its own icon.
        const int captionCentre = (caption.left + caption.right) / 2;
        EXPECT_TRUE(captionCentre >= icon.left && captionCentre < icon.right)
            << "caption " << caption << " of icon " << icon;
        inks.push_back({"skill icon " + std::to_string(i), icon});
        inks.push_back({"skill caption " + std::to_string(i), caption});
    }
    ExpectWholeAndApart(inks);
}

INSTANTIATE_TEST_SUITE_P(Table, ScaledLayoutTest, ::testing::ValuesIn(kWindowSizes), SizeName);

namespace
{
class ScaledDesignTest : public ScaledLayoutTest
{
};

// Sizes of the design's own shape, 16:9.
const WindowSize kSixteenByNine[] = {
    {"Shipped1280x720", 1280, 720}, {"Tests1600x900", 1600, 900}, {"Large2560x1440", 2560, 1440}};
}   // namespace

// At 16:9 the win screen is the 1920 x 1080 design scaled: every text's ink lands where the
// design's does, times the window's height over 1080, within the smoothing of its edges.
TEST_P(ScaledDesignTest, WinScreenIsTheDesignScaledToTheWindow)
{
    ShowWinWithFullTable();
    std::vector<std::pair<std::string, const GUIElement*>> texts = {
        {"title", hud->GetTitle()}, {"subtitle", hud->GetSubtitle()}, {"footer", hud->GetFooter()}};
    for (size_t row = 0; row < PlayerInterface::kTableRows; ++row)
    {
        texts.push_back({"rank " + std::to_string(row + 1), hud->GetRankLabel(row)});
        texts.push_back({"time " + std::to_string(row + 1), hud->GetTimeLabelOfRow(row)});
    }
    std::vector<InkBox> measured;
    for (const auto& text : texts)
        measured.push_back(InkOf(text.second));

    ResizeWindow(1920, 1080);
    const float factor = static_cast<float>(GetParam().height) / 1080.0f;
    // A pixel of smoothing at either size, and the rounding of the scaled design's pixels.
    const float tolerance = 2.0f + factor;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const InkBox design = InkOf(texts[i].second);
        ASSERT_FALSE(design.Empty()) << texts[i].first;
        const InkBox& ink = measured[i];
        EXPECT_NEAR(ink.left, design.left * factor, tolerance) << texts[i].first << " " << ink << " " << design;
        EXPECT_NEAR(ink.top, design.top * factor, tolerance) << texts[i].first << " " << ink << " " << design;
        EXPECT_NEAR(ink.right, design.right * factor, tolerance) << texts[i].first << " " << ink << " " << design;
        EXPECT_NEAR(ink.bottom, design.bottom * factor, tolerance) << texts[i].first << " " << ink << " " << design;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScaledDesignTest, ::testing::ValuesIn(kSixteenByNine), SizeName);

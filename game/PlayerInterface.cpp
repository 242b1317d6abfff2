/*
 * Builds and drives the player's two GUI layers: the HUD it is given and a menu layer it adds to
 * the same camera. The constructor creates every label and image once. Each frame, Update
 * re-places the size-dependent elements, picks the layer to show from the scene's state and
 * refreshes that layer: typed name keys, meter, time and countdown, or high-score rows polled from
 * the scoring system until it is idle or has failed. The Show* calls set each screen's fixed texts
 * beforehand. The meter bar and skill icons are owned here; the labels and images belong to their
 * layers.
 */
#include "game/PlayerInterface.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "game/BarGUI.h"
#include "game/GUISkill.h"
#include "game/GameScene.h"
#include "game/GameSettings.h"
#include "game/Minimap.h"
#include "game/Player.h"
#include "game/ScoringSystem.h"
#include "graphics/TextFormat.h"
#include "graphics/TextureManager.h"
#include "scene/Camera.h"
#include "scene/GUILabel.h"
#include "scene/GUILayer.h"
#include "scene/GUITexture.h"

#include <cmath>
#include <cstdio>

using namespace DirectX;

namespace
{
const wchar_t* const kFontFamily = L"Shanghai";
const wchar_t* const kFontFile = L"Data\\Font\\shanghai.ttf";
constexpr int kCentred = 2;
constexpr int kLeading = 0;

const XMFLOAT4 kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const XMFLOAT4 kRed(0.8f, 0.0f, 0.0f, 1.0f);
const XMFLOAT4 kGrey(0.3f, 0.3f, 0.3f, 1.0f);
const XMFLOAT4 kVersionRed(0.6f, 0.0f, 0.0f, 1.0f);

const wchar_t* const kTimePrefix = L"Time: ";
const wchar_t* const kPromptTitle = L"What is your Name Hero?";
const wchar_t* const kPromptFooter = L"Input your name, Press Enter once you are finished...";
const wchar_t* const kKeyList = L"Instructions:\n\n\nW,A,S,D:\nLMB:\nRMB:\nShift:\nE:";
const wchar_t* const kInstructions = L"Fill the zorvat bar as fast as possible!\nThe faster you are, the higher you "
                                     L"score!\n\nMove\nMelee Attack\nShuriken\nDash\nWhirl";
const wchar_t* const kNameTooShort = L"Please input at least 3 characters!";
const wchar_t* const kGameOver = L"Game Over";
const wchar_t* const kYouWin = L"You Win!";
const wchar_t* const kLoading = L"Loading Highscores from server!";
const wchar_t* const kTryAgain = L"Press ENTER to try again...";
const wchar_t* const kYourTime = L"Your time is: ";
const wchar_t* const kAlmost = L". Almost! Good luck next time :)";
const wchar_t* const kNewHighscore = L"     NEW HIGHSCORE!";
const wchar_t* const kServerError = L"ERROR: Could not connect to highscore server!";

// Pi over 180, the factor AddSkillIcon uses to turn the configured centre angle from degrees into
// radians.
constexpr float kDegreesToRadians = 0.017453292f;

// The red message's row of the 1080-row design: below the key list and the instructions (eight
// 24-point lines from row 500, to about row 720) and above the footer (row 930), so that on the name
// prompt it covers neither. At row 600 it lay across the list's middle lines at every size; on the
// end screens the table it would meet is empty whenever the message shows.
constexpr float kMessageRow = 800.0f;

// A row of the 1080-row design as a fraction of the layer's height, as the table's rows are placed:
// a layer taller than the design (a window narrower than 16:9) spreads every row of a screen alike.
float DesignRow(float pixels)
{
    return pixels / GUILayer::kLayoutHeightPixels;
}

// Every label is shown as soon as it is made, so screens hide a label by clearing its text rather
// than hiding it.
GUILabel* AddLabel(GUILayer* layer, const TextFormat& format, const XMFLOAT4& colour, int32_t placement,
                   const XMFLOAT2& position, const XMFLOAT2& size = XMFLOAT2(0.0f, 0.0f))
{
    GUILabel* label = layer->AddElement<GUILabel>();
    label->textFormat = format;
    label->color = colour;
    label->placement = placement;
    label->position = position;
    label->size = size;
    label->Show();
    return label;
}

// Unlike AddLabel this does not call Show: the overlays stay hidden until a skill shows them,
// while the crosshair and background are shown by SetTextureAndShow.
GUITexture* AddImage(GUILayer* layer)
{
    GUITexture* image = layer->AddElement<GUITexture>();
    image->placement = GUIElement::kRelative;
    return image;
}

// Centres the overlay on the layer and sets its lifetime and its fade-in and fade-out times and
// curves; showing it is left to the Show*Overlay calls.
void SetOverlay(GUITexture* overlay, const wchar_t* texture, const XMFLOAT2& size, float lifetime, float fadeIn,
                int32_t fadeInCurve, float fadeOut, int32_t fadeOutCurve)
{
    overlay->SetTexture(TextureManager::Instance()->Get(texture));
    overlay->placement = GUIElement::kRelative;
    overlay->position = XMFLOAT2(0.5f, 0.5f);
    overlay->size = size;
    overlay->lifetime = lifetime;
    overlay->fadeInTime = fadeIn;
    overlay->fadeInCurve = fadeInCurve;
    overlay->fadeOutTime = fadeOut;
    overlay->fadeOutCurve = fadeOutCurve;
}
}   // namespace

PlayerInterface::PlayerInterface(ComponentOwner<GameObject>* owner, Player* player, GUILayer* hudLayer,
                                 Minimap* minimap)
    : Component<GameObject>(owner), player(player), hudLayer(hudLayer), minimap(minimap)
{
    // Without a HUD layer owned by a camera nothing is built and menuLayer stays null, which
    // Update, ShowNamePrompt and ShowEndScreen check before touching any label.
    Camera* camera = hudLayer ? hudLayer->GetOwner() : nullptr;
    if (!camera)
    {
        Debug::LogError("PlayerInterface needs the HUD layer of a camera", LogLevel::Error);
        return;
    }
    // The menu layer is built with the HUD layer's layout, so relative positions mean the same on
    // both.
    menuLayer = camera->AddComponent<GUILayer>(hudLayer->GetLayout());
    dashOverlay = AddImage(hudLayer);
    whirlOverlay = AddImage(hudLayer);
    swordOverlay = AddImage(hudLayer);
    barThreshold = 100.0f;

    const TextFormat format256(kFontFamily, kFontFile, 256.0f, kCentred);
    const TextFormat format64(kFontFamily, kFontFile, 64.0f, kCentred);
    const TextFormat format48(kFontFamily, kFontFile, 48.0f, kCentred);
    const TextFormat format32(kFontFamily, kFontFile, 32.0f, kCentred);
    const TextFormat format32Leading(kFontFamily, kFontFile, 32.0f, kLeading);
    const TextFormat format24(kFontFamily, kFontFile, 24.0f, kCentred);
    const TextFormat format24Leading(kFontFamily, kFontFile, 24.0f, kLeading);
    (void)format24;   // made with the others; no element uses it

    countdownLabel = AddLabel(hudLayer, format256, kBlack, GUIElement::kPixels, XMFLOAT2(0.0f, 360.0f));
    meterLabel = AddLabel(hudLayer, format48, kBlack, GUIElement::kPixels, XMFLOAT2(0.0f, 0.0f),
                          XMFLOAT2(200.0f, 0.0f));

    const XMFLOAT2 barPosition = Configuration::GetFloat2("ZorvatBar.Position", XMFLOAT2(0.5f, 0.05f));
    const int barWidth = Configuration::GetInt("ZorvatBar.Width", 400);
    const int barHeight = Configuration::GetInt("ZorvatBar.Height", 30);
    const int borderWidth = Configuration::GetInt("ZorvatBar.BorderWidth", 5);
    // Replaces the 100 set above; a threshold of 0 leaves the bar's value unset, here and in
    // UpdateHUD, instead of dividing by zero.
    barThreshold = GameSettings::Number("Zorvat.WinZorvat", 100.0f);
    const int32_t orientation = Configuration::GetEnum<int32_t>("ZorvatBar.Orientation", 0);
    meterBar = new BarGUI(hudLayer, barPosition, barWidth, barHeight, borderWidth, orientation);
    // Next to the bar: a share of the layer's size plus pixels (FitToLayer).
    meterLabelShare = XMFLOAT2(barPosition.x, orientation == 0 ? 1.0f - barPosition.y : barPosition.y);
    // With the defaults (bar at 0.5, 0.05, 400 by 30, orientation 0) the share is (0.5, 0.95) and
    // the offset (250, -30), so on a 1920 by 1080 layer FitToLayer puts the label at (1210, 996);
    // other orientations sit 30/2 + 10 = 25 below the bar's share.
    meterLabelOffset = orientation == 0
                           ? XMFLOAT2(static_cast<float>(barWidth / 2 + 50), -static_cast<float>(barHeight))
                           : XMFLOAT2(0.0f, static_cast<float>(barHeight / 2 + 10));
    if (player && barThreshold != 0.0f)
        meterBar->SetValue(player->GetPoints() / barThreshold);

    crosshair = AddImage(hudLayer);
    crosshair->position = XMFLOAT2(0.5f, 0.5f);
    crosshair->size = XMFLOAT2(100.0f, 100.0f);
    crosshair->SetTextureAndShow(TextureManager::Instance()->Get(L"crosshair.png"));
    timeLabel = AddLabel(hudLayer, format32, kBlack, GUIElement::kPixels, XMFLOAT2(0.0f, 0.0f));

    title = AddLabel(menuLayer, format64, kBlack, GUIElement::kRelative, XMFLOAT2(0.0f, 0.21296297f));
    subtitle = AddLabel(menuLayer, format32, kBlack, GUIElement::kRelative, XMFLOAT2(0.0f, DesignRow(300.0f)));
    // Row i sits at (40 i + 380) / 1080 of the layer's height: row 0 at about 0.352, row 9 at
    // 740/1080, about 0.685.
    for (size_t i = 0; i < kTableRows; ++i)
        rankLabels[i] = AddLabel(menuLayer, format32Leading, kBlack, GUIElement::kRelative,
                                 XMFLOAT2(0.2734375f, (40.0f * static_cast<float>(i) + 380.0f) / 1080.0f));
    for (size_t i = 0; i < kTableRows; ++i)
        timeLabels[i] = AddLabel(menuLayer, format32Leading, kBlack, GUIElement::kRelative,
                                 XMFLOAT2(0.625f, (40.0f * static_cast<float>(i) + 380.0f) / 1080.0f));
    footer = AddLabel(menuLayer, format32, kBlack, GUIElement::kRelative, XMFLOAT2(0.0f, DesignRow(930.0f)));
    nameLabel = AddLabel(menuLayer, format64, kBlack, GUIElement::kRelative, XMFLOAT2(0.0f, 0.32407406f));
    message = AddLabel(menuLayer, format48, kRed, GUIElement::kRelative, XMFLOAT2(0.0f, DesignRow(kMessageRow)));
    versionLabel = AddLabel(menuLayer, format24Leading, kVersionRed, GUIElement::kRelative,
                            XMFLOAT2(0.015625f, 0.9444444f));
    versionLabel->text = L"ver. " + StringToWString(Configuration::GetString("Global.Version", "")) + L" " +
                         Configuration::GetWString("Global.Difficulty", L"");
    keyList = AddLabel(menuLayer, format24Leading, kBlack, GUIElement::kRelative, XMFLOAT2(0.26041666f, 0.46296296f));
    instructions =
        AddLabel(menuLayer, format24Leading, kBlack, GUIElement::kRelative, XMFLOAT2(0.45833334f, 0.46296296f));
    background = AddImage(menuLayer);
    background->position = XMFLOAT2(0.5f, 0.5f);
    background->SetTextureAndShow(TextureManager::Instance()->Get(L"GameOverBackground.png"));

    // FitToLayer needs meterLabel and background, so it runs only after both exist; the menu shows
    // first until Update follows the scene's state.
    FitToLayer();
    hudLayer->Hide();
    menuLayer->Show();

    // The overlays get their textures and timings now but stay hidden until a skill calls its
    // Show*Overlay; the sword's lasts 1.5 s, twice the other two.
    SetOverlay(dashOverlay, L"dash_overlay.tga", XMFLOAT2(1331.2f, 665.6f), 0.75f, 0.5625f, 2, 0.1875f, 1);
    SetOverlay(whirlOverlay, L"whirl_overlay.tga", XMFLOAT2(1331.2f, 665.6f), 0.75f, 0.375f, 4, 0.375f, 4);
    SetOverlay(swordOverlay, L"sword_overlay.tga", XMFLOAT2(921.6f, 921.6f), 1.5f, 0.75f, 4, 0.45f, 1);
}

PlayerInterface::~PlayerInterface()
{
    // When the constructor left early, meterBar is null and the icon list empty, so both deletions
    // do nothing.
    delete meterBar;
    for (GUISkill* icon : skillIcons)
        delete icon;
}

void PlayerInterface::ShowMenu()
{
    if (menuLayer)
        menuLayer->Show();
    if (hudLayer)
        hudLayer->Hide();
}

void PlayerInterface::ShowHUD()
{
    if (hudLayer)
        hudLayer->Show();
    if (menuLayer)
        menuLayer->Hide();
}

void PlayerInterface::FitToLayer()
{
    const XMFLOAT2 layerSize = hudLayer->GetSize();
    meterLabel->position = XMFLOAT2(layerSize.x * meterLabelShare.x + meterLabelOffset.x,
                                    layerSize.y * meterLabelShare.y + meterLabelOffset.y);
    background->size = layerSize;
}

void PlayerInterface::Update()
{
    GameScene* scene = GameScene::GetCurrent();
    if (!scene || !menuLayer)
        return;
    // Done every frame so a resize of the layer is followed; states not listed below switch
    // neither layer and update nothing.
    FitToLayer();
    switch (scene->GetState())
    {
    case GameScene::kStateNameEntry:
        ShowMenu();
        UpdateNameEntry();
        break;
    case GameScene::kStateWon:
        ShowMenu();
        UpdateWinTable();
        break;
    case GameScene::kStateGameOver:
        ShowMenu();
        UpdateGameOverTable();
        break;
    case GameScene::kStatePlaying:
    case GameScene::kStateCountdown:
        ShowHUD();
        UpdateHUD(scene->GetState());
        break;
    default:
        break;
    }
}

void PlayerInterface::UpdateHUD(int32_t state)
{
    if (minimap)
        minimap->Update();
    // Points are cut to a whole number before the bar sees them: 57.8 points with a threshold of
    // 150 gives 57 / 150 = 0.38 and the label "57".
    const int points = player ? static_cast<int>(player->GetPoints()) : 0;
    if (barThreshold != 0.0f)
        meterBar->SetValue(static_cast<float>(points) / barThreshold);
    meterLabel->text = std::to_wstring(points);
    for (GUISkill* icon : skillIcons)
        icon->Update();
    // Once frozen, the label keeps the last time shown, which is what GetTimeText then returns.
    if (!timeFrozen)
        timeLabel->text = kTimePrefix + FormatTime(MyTime::Instance()->GetTotalScaledTime());
    if (state == GameScene::kStateCountdown)
    {
        const float countdown = player ? player->GetCountdown() : 0.0f;
        // Rounding up shows 2.3 s left as "3" and 0.2 s as "1"; only a countdown of exactly 0 or
        // less reads "0".
        countdownLabel->text = std::to_wstring(static_cast<int>(std::ceil(countdown)));
        crosshair->Hide();
    }
    else
    {
        countdownLabel->text.clear();
        crosshair->Show();
    }
}

void PlayerInterface::Reset()
{
    if (minimap)
        minimap->Clear();
    // Any overlay may be null when the constructor left early.
    for (GUITexture* overlay : {dashOverlay, whirlOverlay, swordOverlay})
        if (overlay)
            overlay->Hide();
    timeFrozen = false;
}

void PlayerInterface::ShowNamePrompt(const std::wstring& name)
{
    if (!menuLayer)
        return;
    title->text = kPromptTitle;
    subtitle->text.clear();
    footer->text = kPromptFooter;
    message->text.clear();
    nameTooShort = false;
    nameLabel->color = kGrey;
    nameLabel->text = name;
    keyList->text = kKeyList;
    instructions->text = kInstructions;
    firstInput = true;
    // Only what is typed from now on goes into the name.
    if (InputManager* input = Application::GetInputManager())
        typedPosition = input->GetKeyCount();
    // Rows from a previous end screen would otherwise still show under the prompt.
    ClearTable();
}

void PlayerInterface::ShowWin(ScoringSystem* scores)
{
    ShowEndScreen(scores, kYouWin);
}

void PlayerInterface::ShowGameOver(ScoringSystem* scores)
{
    ShowEndScreen(scores, kGameOver);
}

void PlayerInterface::ShowEndScreen(ScoringSystem* scores, const wchar_t* titleText)
{
    // Stored even without a menu layer, and the log flag is cleared so each end screen logs once;
    // the loading subtitle stays until the per-frame table update sees the request idle or failed.
    scoring = scores;
    endScreenLogged = false;
    if (!menuLayer)
        return;
    title->text = titleText;
    subtitle->text = kLoading;
    nameLabel->text.clear();
    message->text.clear();
    keyList->text.clear();
    instructions->text.clear();
    footer->text = kTryAgain;
    ClearTable();
}

void PlayerInterface::ClearTable()
{
    for (size_t i = 0; i < kTableRows; ++i)
    {
        // The colours are reset too, because FillTable turns the own row red.
        rankLabels[i]->color = kBlack;
        rankLabels[i]->text.clear();
        timeLabels[i]->color = kBlack;
        timeLabels[i]->text.clear();
    }
}

std::wstring PlayerInterface::GetTimeText() const
{
    return timeLabel ? timeLabel->text : std::wstring();
}

std::wstring PlayerInterface::GetEnteredName() const
{
    return nameLabel ? nameLabel->text : std::wstring();
}

void PlayerInterface::UpdateNameEntry()
{
    TakeTypedText();
    // Comparing the text first makes the message set and logged once per refusal instead of every
    // frame.
    if (nameTooShort && message->text != kNameTooShort)
    {
        message->text = kNameTooShort;
        Debug::Log(L"Name prompt: \"" + nameLabel->text + L"\" " + kNameTooShort);
    }
}

void PlayerInterface::TakeTypedText()
{
    if (InputManager* input = Application::GetInputManager())
        ApplyTypedText(input->TakeTypedText(typedPosition));
}

void PlayerInterface::ApplyTypedText(const std::wstring& typed)
{
    if (typed.empty() || !nameLabel)
        return;
    // Only the run of "!" at the start counts as Backspaces: label "Bob" with typed "!!x" becomes
    // "B" + "x" = "Bx", while on the first input the same keys give just "x".
    size_t erase = 0;
    while (erase < typed.size() && typed[erase] == L'!')
        ++erase;
    std::wstring name;
    if (firstInput)
    {
        // The first key replaces the name shown in grey; a first Backspace empties it.
        name = typed.substr(erase);
        nameLabel->color = kBlack;
        firstInput = false;
    }
    else
    {
        name = nameLabel->text;
        for (size_t i = 0; i < erase && !name.empty(); ++i)
            name.pop_back();
        name += typed.substr(erase);
    }
    // Names stop at kMaximumNameLength (25) characters; the extra keys of the frame are dropped.
    if (name.size() > kMaximumNameLength)
        name.resize(kMaximumNameLength);
    nameLabel->text = name;
    // A name long enough to start a round takes the refusal back at once.
    if (nameTooShort && name.size() > GameScene::kShortestRejectedNameLength)
    {
        nameTooShort = false;
        message->text.clear();
    }
}

bool PlayerInterface::FillTable(const std::vector<HighscoreEntry>& entries, const HighscoreEntry* own)
{
    bool found = false;
    // Rows past the end of the list keep what ClearTable left in them: empty and black.
    for (size_t i = 0; i < kTableRows && i < entries.size(); ++i)
    {
        const HighscoreEntry& entry = entries[i];
        rankLabels[i]->color = kBlack;
        timeLabels[i]->color = kBlack;
        rankLabels[i]->text = RankText(i, entry.name);
        timeLabels[i]->text = FormatTime(entry.score);
        // The service may round the time it stores; the row is the own one when it reads the same
        // at the two decimals the list shows.
        if (own && entry.name == own->name && timeLabels[i]->text == FormatTime(own->score))
        {
            rankLabels[i]->color = kRed;
            timeLabels[i]->color = kRed;
            timeLabels[i]->text += kNewHighscore;
            found = true;
        }
    }
    return found;
}

void PlayerInterface::UpdateWinTable()
{
    if (!scoring || !menuLayer)
        return;
    // On a failed request the player still sees the own time, from the own entry, with the error
    // in place of the table.
    if (scoring->HasRequestFailed())
    {
        subtitle->text = kYourTime + FormatTime(scoring->GetOwnEntry().score);
        message->text = kServerError;
        LogEndScreenOnce();
        return;
    }
    // While the request runs, the loading subtitle set by ShowEndScreen stays and nothing is
    // logged.
    if (!scoring->IsIdle())
        return;
    // Once idle, the rows are rewritten from fresh copies every frame this screen shows; only the
    // log is limited to once.
    const std::vector<HighscoreEntry> entries = scoring->GetEntries();
    const HighscoreEntry own = scoring->GetOwnEntry();
    subtitle->text.clear();
    if (!FillTable(entries, &own))
        subtitle->text = kYourTime + FormatTime(own.score) + kAlmost;
    LogEndScreenOnce();
}

void PlayerInterface::UpdateGameOverTable()
{
    if (!scoring || !menuLayer)
        return;
    if (scoring->HasRequestFailed())
    {
        subtitle->text.clear();
        message->text = kServerError;
        LogEndScreenOnce();
        return;
    }
    if (!scoring->IsIdle())
        return;
    subtitle->text.clear();
    // The game-over table marks no row, as it is filled without the own entry.
    FillTable(scoring->GetEntries(), nullptr);
    LogEndScreenOnce();
}

void PlayerInterface::LogEndScreenOnce()
{
    if (endScreenLogged)
        return;
    endScreenLogged = true;
    // Runs after the table is filled, so the line holds the settled texts; empty rows are left
    // out.
    std::wstring line = L"End screen: " + title->text + L" | " + subtitle->text + L" | " + message->text;
    for (size_t i = 0; i < kTableRows; ++i)
        if (!rankLabels[i]->text.empty())
            line += L" | " + rankLabels[i]->text + L" " + timeLabels[i]->text;
    Debug::Log(line);
}

void PlayerInterface::AddSkillIcon(const std::wstring& skill, const float* timer, float cooldown)
{
    if (!hudLayer)
        return;
    // A skill of L"Dash" reads its settings under "GUI.Dash.", such as "GUI.Dash.Pos" and
    // "GUI.Dash.Size".
    const std::string prefix = "GUI." + WStringToString(skill) + ".";
    const XMFLOAT2 position = Configuration::GetFloat2(prefix + "Pos", XMFLOAT2(0.1f, 0.1f));
    const XMFLOAT2 size = Configuration::GetFloat2(prefix + "Size", XMFLOAT2(100.0f, 100.0f));
    const std::wstring hotkey = Configuration::GetWString(prefix + "Hotkey", L"");
    const std::wstring texture = Configuration::GetWString(prefix + "Texture", L"RedRectangle");
    const bool relative = Configuration::GetBool(prefix + "UseRelativePos", true);
    const bool centerIndicator = Configuration::GetBool(prefix + "UseCenterIndicator", false);
    const float distance = GameSettings::Number(prefix + "DeltaCenter", 60.0f);
    const float angle = GameSettings::Number(prefix + "CenterAngle", 0.0f);
    const std::wstring centerTexture = Configuration::GetWString(prefix + "CenterTexture", L"WhiteCircle.png");

    // The icon is owned here and deleted in the destructor; UpdateHUD updates it each HUD frame
    // through the timer pointer.
    GUISkill* icon = new GUISkill(hudLayer, position, size, hotkey, texture, timer, cooldown, relative ? 1 : 0);
    skillIcons.push_back(icon);
    if (centerIndicator)
    {
        // Sine gives x and cosine gives y, so the angle turns from the y axis: 0 degrees puts the
        // indicator at (0, 60) with the default distance, 90 degrees at about (60, 0).
        const float radians = angle * kDegreesToRadians;
        icon->SetCenterIndicator(XMFLOAT2(std::sin(radians) * distance, std::cos(radians) * distance), centerTexture);
    }
}

void PlayerInterface::ShowDashOverlay()
{
    if (dashOverlay)
        dashOverlay->Show();
}

void PlayerInterface::ShowWhirlOverlay()
{
    if (whirlOverlay)
        whirlOverlay->Show();
}

void PlayerInterface::ShowSwordOverlay()
{
    if (swordOverlay)
        swordOverlay->Show();
}

std::wstring PlayerInterface::FormatTime(float seconds)
{
    wchar_t text[48];
    // Rounds to two decimals, so 9.999 becomes "10.00"; FillTable relies on this rounding to match
    // the own time to a stored one.
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%.2f", static_cast<double>(seconds));
    return text;
}

std::wstring PlayerInterface::RankText(size_t row, const std::wstring& name)
{
    // The names line up: one digit more on the tenth row, three spaces fewer.
    const size_t spaces = row + 1 < 10 ? 12 : 9;
    // Row index 0 gives "1." followed by 12 spaces and the name; index 9 gives "10." followed by 9
    // spaces.
    return std::to_wstring(row + 1) + L"." + std::wstring(spaces, L' ') + name;
}

#pragma once
// Everything the player reads, as a component of the player. During the countdown and the round
// the HUD layer shows the meter bar with its value, the skill icons, the crosshair, the game time,
// the countdown digits, the minimap and the skill overlays; before a round a menu layer of its own
// shows the name prompt, after a round the win or game-over screen with up to ten high-score rows.
// Exactly one of the two layers is shown at a time. Main thread only.

#include "scene/Component.h"

#include "platform/math/XMath.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class BarGUI;
class GameObject;
class GUILabel;
class GUILayer;
class GUISkill;
class GUITexture;
class Minimap;
class Player;
class ScoringSystem;
struct HighscoreEntry;

class PlayerInterface : public Component<GameObject>
{
public:
    static constexpr size_t kMaximumNameLength = 25;
    static constexpr size_t kTableRows = 10;

    // Adds the menu layer to the HUD layer's camera and builds every element (texts empty, HUD
    // hidden, menu shown).
    PlayerInterface(ComponentOwner<GameObject>* owner, Player* player, GUILayer* hudLayer, Minimap* minimap);
    // Deletes the meter bar and the skill icons; the labels and images stay with their layers.
    ~PlayerInterface() override;

    // Follows the scene's round state: name entry, end-screen tables, or the HUD.
    void Update() override;
    // Clears the minimap, hides the overlays and lets the time run again.
    void Reset() override;

    void ShowNamePrompt(const std::wstring& name);
    void ShowWin(ScoringSystem* scores);
    void ShowGameOver(ScoringSystem* scores);
    std::wstring GetEnteredName() const;

    // Adds an icon for the skill, configured by the "GUI.<skill>." keys; timer points at the
    // skill's cooldown timer (ready at 0 or less).
    void AddSkillIcon(const std::wstring& skill, const float* timer, float cooldown);

    // The name-too-short message shows until the name is valid or the prompt opens again.
    void SetNameTooShort() { nameTooShort = true; }
    bool IsNameTooShort() const { return nameTooShort; }
    void FreezeTime() { timeFrozen = true; }
    bool IsTimeFrozen() const { return timeFrozen; }
    // The time label's text: "Time: " and the round's game time, as last shown.
    std::wstring GetTimeText() const;

    void ShowDashOverlay();
    void ShowWhirlOverlay();
    void ShowSwordOverlay();

    // One frame of typed text ("!" is a Backspace) applied to the name label.
    void ApplyTypedText(const std::wstring& typed);
    // Applies the keys typed since the name label last took them, this frame's so far included:
    // called from a key's callback (Enter), it gives the name as typed up to that key.
    void TakeTypedText();

    // Fixed notation with two decimals: 63.5 -> "63.50".
    static std::wstring FormatTime(float seconds);
    // "1." + 12 spaces + name for rows 1 to 9, "10." + 9 spaces + name for row 10.
    static std::wstring RankText(size_t row, const std::wstring& name);

    GUILayer* GetHUDLayer() const { return hudLayer; }
    GUILayer* GetMenuLayer() const { return menuLayer; }
    BarGUI* GetMeterBar() const { return meterBar; }
    const std::vector<GUISkill*>& GetSkillIcons() const { return skillIcons; }
    GUILabel* GetMeterLabel() const { return meterLabel; }
    GUILabel* GetCountdownLabel() const { return countdownLabel; }
    GUILabel* GetTimeLabel() const { return timeLabel; }
    GUITexture* GetCrosshair() const { return crosshair; }
    GUITexture* GetDashOverlay() const { return dashOverlay; }
    GUITexture* GetWhirlOverlay() const { return whirlOverlay; }
    GUITexture* GetSwordOverlay() const { return swordOverlay; }
    GUILabel* GetTitle() const { return title; }
    GUILabel* GetSubtitle() const { return subtitle; }
    GUILabel* GetFooter() const { return footer; }
    GUILabel* GetNameLabel() const { return nameLabel; }
    GUILabel* GetMessage() const { return message; }
    GUILabel* GetVersionLabel() const { return versionLabel; }
    GUILabel* GetKeyList() const { return keyList; }
    GUILabel* GetInstructions() const { return instructions; }
    GUILabel* GetRankLabel(size_t row) const { return rankLabels[row]; }
    GUILabel* GetTimeLabelOfRow(size_t row) const { return timeLabels[row]; }
    float GetBarThreshold() const { return barThreshold; }

private:
    void UpdateNameEntry();
    void UpdateHUD(int32_t state);
    void UpdateWinTable();
    void UpdateGameOverTable();
    void ShowEndScreen(ScoringSystem* scores, const wchar_t* titleText);
    // Fills rows from the list; with the own entry, rows of its name whose time reads the same at
    // two decimals turn red. True when a row was marked.
    bool FillTable(const std::vector<HighscoreEntry>& entries, const HighscoreEntry* own);
    void ClearTable();
    // Once per end screen, when its content is settled: the title, subtitle, message and rows as
    // one console line.
    void LogEndScreenOnce();
    void ShowMenu();
    void ShowHUD();
    // Places what depends on the layers' size (the meter label beside the bar, the menu's
    // background over the whole layer) for their present size, which a resize may change.
    void FitToLayer();

    bool timeFrozen = false;
    ScoringSystem* scoring = nullptr;
    Player* player = nullptr;
    GUILayer* hudLayer = nullptr;
    GUILayer* menuLayer = nullptr;
    Minimap* minimap = nullptr;
    BarGUI* meterBar = nullptr;

    GUILabel* meterLabel = nullptr;
    GUILabel* countdownLabel = nullptr;
    GUILabel* timeLabel = nullptr;
    GUITexture* crosshair = nullptr;
    GUITexture* dashOverlay = nullptr;
    GUITexture* whirlOverlay = nullptr;
    GUITexture* swordOverlay = nullptr;
    GUILabel* title = nullptr;
    GUILabel* subtitle = nullptr;
    GUILabel* footer = nullptr;
    GUILabel* nameLabel = nullptr;
    GUILabel* message = nullptr;
    GUILabel* versionLabel = nullptr;
    GUILabel* keyList = nullptr;
    GUILabel* instructions = nullptr;
    GUITexture* background = nullptr;

    bool firstInput = false;
    // Where the name label stands in the input manager's stream of typed keys.
    uint64_t typedPosition = 0;
    bool nameTooShort = false;
    bool endScreenLogged = false;
    std::array<GUILabel*, kTableRows> rankLabels{};
    std::array<GUILabel*, kTableRows> timeLabels{};
    float barThreshold = 100.0f;
    std::vector<GUISkill*> skillIcons;
    // The meter label's position: this share of the layer's size plus this offset in layout units.
    DirectX::XMFLOAT2 meterLabelShare{0.0f, 0.0f};
    DirectX::XMFLOAT2 meterLabelOffset{0.0f, 0.0f};
};

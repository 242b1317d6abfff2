#pragma once
// The player's HUD and menus. For now it keeps what the round rules need: the name typed at the
// name prompt, the round's time text (frozen when the round ends) and the too-short flag. The
// labels, meter bar, skill icons and end screens join it with the HUD itself.

#include "scene/Component.h"

#include <string>

class GameObject;
class GUILayer;
class Minimap;
class Player;
class ScoringSystem;

class PlayerInterface : public Component<GameObject>
{
public:
    // Longest name the prompt takes.
    static constexpr size_t kMaximumNameLength = 25;

    PlayerInterface(ComponentOwner<GameObject>* owner, Player* player, GUILayer* hudLayer, Minimap* minimap);

    // Name entry collects typed text; during the countdown and the round the time text follows
    // the round's game time until it is frozen.
    void Update() override;
    // The time runs again.
    void Reset() override;

    // The prompt starts from the name; the first typed text replaces it.
    void ShowNamePrompt(const std::wstring& name);
    void ShowWin(ScoringSystem* scoring);
    void ShowGameOver(ScoringSystem* scoring);
    std::wstring GetEnteredName() const { return enteredName; }
    void SetNameTooShort() { nameTooShort = true; }
    bool IsNameTooShort() const { return nameTooShort; }
    void FreezeTime() { timeFrozen = true; }
    bool IsTimeFrozen() const { return timeFrozen; }
    // "Time: " and the round's game time with two decimals, as last shown.
    const std::wstring& GetTimeText() const { return timeText; }

    // One frame of typed text applied to the entered name ("!" erases one character).
    void ApplyTypedText(const std::wstring& typed);
    static std::wstring FormatTime(float seconds);

private:
    bool timeFrozen = false;
    ScoringSystem* scoring = nullptr;
    Player* player = nullptr;
    GUILayer* hudLayer = nullptr;
    Minimap* minimap = nullptr;
    bool firstInput = false;
    bool nameTooShort = false;
    std::wstring enteredName;
    std::wstring timeText;
};

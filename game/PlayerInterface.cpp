#include "game/PlayerInterface.h"

#include "core/Application.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "game/GameScene.h"

#include <cstdio>

PlayerInterface::PlayerInterface(ComponentOwner<GameObject>* owner, Player* player, GUILayer* hudLayer,
                                 Minimap* minimap)
    : Component<GameObject>(owner), player(player), hudLayer(hudLayer), minimap(minimap)
{
}

void PlayerInterface::Update()
{
    GameScene* scene = GameScene::GetCurrent();
    if (!scene)
        return;
    const int32_t state = scene->GetState();
    if (state == GameScene::kStateNameEntry)
    {
        if (InputManager* input = Application::GetInputManager())
            ApplyTypedText(input->GetTypedText());
        return;
    }
    if ((state == GameScene::kStatePlaying || state == GameScene::kStateCountdown) && !timeFrozen)
        timeText = L"Time: " + FormatTime(MyTime::Instance()->GetTotalScaledTime());
}

void PlayerInterface::Reset()
{
    timeFrozen = false;
}

void PlayerInterface::ShowNamePrompt(const std::wstring& name)
{
    enteredName = name;
    firstInput = true;
}

void PlayerInterface::ShowWin(ScoringSystem* scores)
{
    scoring = scores;
}

void PlayerInterface::ShowGameOver(ScoringSystem* scores)
{
    scoring = scores;
}

void PlayerInterface::ApplyTypedText(const std::wstring& typed)
{
    if (typed.empty())
        return;
    size_t erase = 0;
    while (erase < typed.size() && typed[erase] == L'!')
        ++erase;
    if (firstInput)
    {
        // The first key replaces the shown name (a Backspace empties it).
        enteredName = typed.substr(erase);
        firstInput = false;
    }
    else
    {
        for (size_t i = 0; i < erase && !enteredName.empty(); ++i)
            enteredName.pop_back();
        enteredName += typed.substr(erase);
    }
    if (enteredName.size() > kMaximumNameLength)
        enteredName.resize(kMaximumNameLength);
}

std::wstring PlayerInterface::FormatTime(float seconds)
{
    wchar_t text[32];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%.2f", seconds);
    return text;
}

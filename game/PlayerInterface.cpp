#include "game/PlayerInterface.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "game/GUISkill.h"
#include "game/GameScene.h"

#include <cmath>
#include <cstdio>

PlayerInterface::PlayerInterface(ComponentOwner<GameObject>* owner, Player* player, GUILayer* hudLayer,
                                 Minimap* minimap)
    : Component<GameObject>(owner), player(player), hudLayer(hudLayer), minimap(minimap)
{
}

PlayerInterface::~PlayerInterface()
{
    for (GUISkill* icon : skillIcons)
        delete icon;
}

void PlayerInterface::AddSkillIcon(const std::wstring& skill, const float* timer, float cooldown)
{
    if (!hudLayer)
        return;
    const std::string prefix = "GUI." + WStringToString(skill) + ".";
    const DirectX::XMFLOAT2 position = Configuration::GetFloat2(prefix + "Pos", DirectX::XMFLOAT2(0.1f, 0.1f));
    const DirectX::XMFLOAT2 size = Configuration::GetFloat2(prefix + "Size", DirectX::XMFLOAT2(100.0f, 100.0f));
    const std::wstring hotkey = Configuration::GetWString(prefix + "Hotkey", L"");
    const std::wstring texture = Configuration::GetWString(prefix + "Texture", L"RedRectangle");
    const bool relative = Configuration::GetBool(prefix + "UseRelativePos", true);
    GUISkill* icon = new GUISkill(hudLayer, position, size, hotkey, texture, timer, cooldown, relative ? 1 : 0);
    skillIcons.push_back(icon);
    if (Configuration::GetBool(prefix + "UseCenterIndicator", false))
    {
        const float distance = Configuration::GetFloat(prefix + "DeltaCenter", 60.0f);
        const float radians = Configuration::GetFloat(prefix + "CenterAngle", 0.0f) * 0.017453292f;
        icon->SetCenterIndicator(DirectX::XMFLOAT2(std::sin(radians) * distance, std::cos(radians) * distance),
                                 Configuration::GetWString(prefix + "CenterTexture", L"WhiteCircle.png"));
    }
}

void PlayerInterface::Update()
{
    for (GUISkill* icon : skillIcons)
        icon->Update();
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

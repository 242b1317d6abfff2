/*
 * Runs the player's dash as a child game object carrying a query sphere. StartDash picks a
 * horizontal world direction from the input and the player's rotation, then sets the dash action,
 * the whirl particles and the sound. Each Update moves the player by speed times the frame time
 * until the travelled distance is reached, then returns the player to idle. FixedUpdate queries
 * the sphere once the harmless share is passed, and OnCollision kills the enemies it reports.
 */
#include "game/Dash.h"

#include "core/Application.h"
#include "core/Configuration.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "core/SoundManager.h"
#include "core/XBoxController.h"
#include "game/EnemyBase.h"
#include "game/GameSettings.h"
#include "game/Player.h"
#include "physics/CollisionSystem.h"
#include "physics/SphereCollider.h"

#include <cmath>

using namespace DirectX;

namespace
{
// The animation id played on the player on every active frame.
constexpr int32_t kDashAnimation = 9;
// Axis values within this of 0 count as no input.
constexpr float kAxisDeadZone = 0.01f;
}   // namespace

Dash::Dash(Player* player, float distance, float speed) : player(player), distance(distance), speed(speed)
{
    collider = AddComponent<SphereCollider>(kQueryRadius, false);
    explosionStrength = GameSettings::Number("Player.DashExplosionStrength", 25.0f);
    if (player)
        player->AddChild(this);
}

Dash::~Dash()
{
    ReleaseComponents();
}

XMFLOAT3 Dash::LocalDirection(float horizontal, float vertical)
{
    // Forward and backward beat sideways. For example, (0.5, 0.3) gives (0, 0, 1), (0.5, 0.005)
    // gives (1, 0, 0), and (0, 0) gives forward. A value of exactly 0.01 counts as none.
    if (std::fabs(vertical) > kAxisDeadZone)
        return XMFLOAT3(0.0f, 0.0f, vertical > 0.0f ? 1.0f : -1.0f);
    if (std::fabs(horizontal) <= kAxisDeadZone)
        return XMFLOAT3(0.0f, 0.0f, 1.0f);
    return XMFLOAT3(horizontal > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
}

void Dash::StartDash()
{
    if (!player)
        return;
    active = true;
    // Resetting travelled lets a new dash cover its full distance even if one was still running.
    travelled = 0.0f;
    player->SetActionState(Player::kActionDash);

    float h = 0.0f;
    float v = 0.0f;
    if (InputManager* input = Application::GetInputManager())
    {
        h = input->GetAxis("Horizontal");
        v = input->GetAxis("Vertical");
        std::shared_ptr<GameIO::XBoxController> pad = input->GetXBoxController();
        if (pad && std::fabs(h) + std::fabs(v) == 0.0f)
        {
            h = pad->leftStick.x;
            v = pad->leftStick.y;
        }
    }
    const XMFLOAT3 local = LocalDirection(h, v);
    const XMFLOAT4 rotation = player->GetWorldRotation();
    XMVECTOR d = XMVector3Rotate(XMLoadFloat3(&local), XMLoadFloat4(&rotation));
    // Dropping y keeps the dash on the ground plane. If the rotated direction has no horizontal
    // length, world +Z is used instead.
    d = XMVectorSetY(d, 0.0f);
    d = XMVectorGetX(XMVector3LengthSq(d)) > 0.0f ? XMVector3Normalize(d) : XMVectorSet(0.0f, 0.0f, 1.0f, 0.0f);
    XMStoreFloat3(&direction, d);

    player->RestartWhirlParticles();
    SoundManager::Instance()->PlaySound(Configuration::GetString("Sounds.Dash", "./Data/Sounds/woosh1.mp3"));
}

void Dash::Update()
{
    // Components update every frame, whether or not a dash runs.
    GameObject::Update();
    if (!active || !player)
        return;
    const float dt = static_cast<float>(MyTime::Instance()->deltaTime);
    // With distance 10, speed 30 and dt 1/60, each frame adds 0.5, so the dash ends on its 20th
    // frame, about a third of a second.
    travelled += dt * speed;
    if (travelled >= distance)
    {
        active = false;
        player->SetActionState(Player::kActionIdle);
        player->StopWhirlParticles();
    }
    // The last frame moves the full step too, so a dash covers its distance or a little more.
    player->Translate(XMFLOAT3(direction.x * dt * speed, direction.y * dt * speed, direction.z * dt * speed));
    player->MarkMatricesDirty();
    player->Play(kDashAnimation);
}

void Dash::FixedUpdate()
{
    GameObject::FixedUpdate();
    // With the default distance of 10, the dash begins killing after 2.5 units.
    if (active && travelled >= kHarmlessShare * distance)
        CollisionSystem::QueryAndNotify(collider, 0);
}

bool Dash::OnCollision(ICollideable*, ICollideable* otherCollider, const CollisionInfo&)
{
    if (!otherCollider || !player)
        return false;
    auto* enemy = dynamic_cast<EnemyBase*>(otherCollider->GetOwner());
    // Kill does not check for death itself, so the IsDead test keeps an enemy from being killed
    // twice.
    if (enemy && enemy->HasTag(L"enemy") && !enemy->IsDead())
        enemy->Kill(player->GetWorldPosition(), explosionStrength);
    return false;
}

void Dash::Reset()
{
    GameObject::Reset();
    // A reset drops any running dash.
    active = false;
    travelled = 0.0f;
}

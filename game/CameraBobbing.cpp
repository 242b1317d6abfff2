/*
 * Keeps a first-person camera bobbing while the player walks. Update gathers the movement input,
 * the frame time and the terrain height under the camera, then hands them to Bob. Bob writes the
 * camera's local position each frame from the base position captured at construction, adding a
 * half-sine hop to its height. The hop's pace comes from the speed pointer.
 */
#include "game/CameraBobbing.h"

#include "core/Application.h"
#include "core/Debug.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "core/XBoxController.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"
#include "world/ITerrain.h"

#include <cmath>

using namespace DirectX;

namespace
{
}

CameraBobbing::CameraBobbing(ComponentOwner<Camera>* camera, const float* speedSource, float standingHeight)
    : CameraBobbing(camera, speedSource, standingHeight, kDefaultPeriod, kDefaultAmplitude)
{
}

CameraBobbing::CameraBobbing(ComponentOwner<Camera>* camera, const float* speedSource, float standingHeight,
                             float period, float amplitude)
    : CameraComponent(camera), speedSource(speedSource), standingHeight(standingHeight), period(period),
      amplitude(amplitude)
{
    // The base is the camera's local position at construction; Bob rewrites x and z to it every
    // frame, so later moves of the camera's local position are undone.
    if (Camera* node = GetCameraNode())
        basePosition = node->GetPosition();
    // The phase is divided by the period.
    if (!(this->period > 0.0f))
    {
        // The negated comparison also catches a NaN period.
        Debug::LogError("CameraBobbing: the period must be greater than 0; using 0.5.", LogLevel::Error);
        this->period = kDefaultPeriod;
    }
}

CameraBobbing::~CameraBobbing() = default;

Camera* CameraBobbing::GetCameraNode() const
{
    return GetOwner();
}

void CameraBobbing::Update()
{
    float h = 0.0f;
    float v = 0.0f;
    std::shared_ptr<GameIO::XBoxController> pad;
    if (InputManager* input = Application::GetInputManager())
    {
        h = input->GetAxis("Horizontal");
        v = input->GetAxis("Vertical");
        // The pad of this frame, polled by the input manager (also one plugged in after the start).
        pad = input->GetXBoxController();
    }
    // The pad's left stick stands in only when both axes read exactly 0.
    if (pad && std::fabs(h) + std::fabs(v) == 0.0f)
    {
        h = pad->leftStick.x;
        v = pad->leftStick.y;
    }
    float terrainHeight = 0.0f;
    Camera* node = GetCameraNode();
    GameObjectManager* manager = Application::GetGameObjectManager();
    // Without a camera, a manager or a terrain, the terrain height stays 0.
    if (node && manager && manager->GetTerrain())
    {
        const XMFLOAT3 world = node->GetWorldPosition();
        terrainHeight = manager->GetTerrain()->GetHeight(world.x, world.z);
    }
    Bob(h, v, static_cast<float>(MyTime::Instance()->deltaTime), terrainHeight);
}

void CameraBobbing::Bob(float h, float v, float dt, float terrainHeight)
{
    Camera* node = GetCameraNode();
    if (!node)
        return;
    float y = basePosition.y;
    // The camera's height without this component's own hop: measured with the hop, every bob
    // past half the amplitude would count as a jump and cut the bob short.
    const float ownHop = node->GetPosition().y - basePosition.y;
    const float standingY = node->GetWorldPosition().y - ownHop;
    // For example, terrain 0, standingHeight 1.8 and amplitude 0.1 put the jump threshold at 1.85.
    const bool airborne = standingY > terrainHeight + standingHeight + 0.5f * amplitude;
    if (airborne || (h == 0.0f && v == 0.0f))
    {
        phase = 0.0f;
    }
    else
    {
        phase += dt * (speedSource ? *speedSource : 0.0f);
        if (phase > period)
            phase -= period;
        // The hop never dips below the base. With period 0.5, a phase of 0.25 gives sin(pi/2) = 1,
        // so the camera sits one full amplitude (0.1) above the base.
        y += std::sin(phase / period * XM_PI) * amplitude;
    }
    node->SetPosition(basePosition.x, y, basePosition.z);
    node->MarkMatricesDirty();
}

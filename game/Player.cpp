/*
 * Builds the player and runs its round. The constructor assembles scoring, hit indicators, a
 * jointed body holding a katana, the head camera, movement, HUD and weapon components, a capsule,
 * an Enter binding and three sound loops, each step after what it needs. Update runs the start
 * countdown on unscaled time. While the scene is playing, it drives animation, sound and the point
 * drain, and reaching the win threshold or zero points ends the round. A finished round slows time
 * to zero over a delay before the win or game-over screen, and Reset prepares the next countdown.
 */
#include "game/Player.h"

#include "core/Application.h"
#include "core/BaseScene.h"
#include "core/Configuration.h"
#include "core/Debug.h"
#include "core/InputManager.h"
#include "core/MyTime.h"
#include "core/SoundManager.h"
#include "core/XBoxController.h"
#include "game/GameScene.h"
#include "game/GameSettings.h"
#include "game/HitIndicator.h"
#include "game/PlayerInterface.h"
#include "game/PlayerMovement.h"
#include "game/PlayerWeapons.h"
#include "game/ScoringSystem.h"
#include "graphics/BufferContainerManager.h"
#include "graphics/TextureManager.h"
#include "graphics/WavefrontGeometryManager.h"
#include "physics/CapsuleCollider.h"
#include "physics/CollisionInfo.h"
#include "scene/AnimatedJoint.h"
#include "scene/AnimationManager.h"
#include "scene/Camera.h"
#include "scene/GameObjectManager.h"
#include "scene/PhongShading.h"
#include "world/ParticleSystem.h"

#include <cmath>

using namespace DirectX;

namespace
{
constexpr float kDefaultInitialPool = 10.0f;
constexpr float kDefaultRoundEndDelay = 2.0f;
constexpr float kPlayerCapsuleHeight = 0.7f;
constexpr float kPlayerCapsuleRadius = 0.5f;
// Local offset of the camera once it is the head's child: 0.2 along the head's z axis.
const XMFLOAT3 kCameraOnHead(0.0f, 0.0f, 0.2f);
// The hand joint is placed 0.15 below the lower left arm mesh's world position.
const XMFLOAT3 kHandOffset(0.0f, -0.15f, 0.0f);
// The torso joints sit a little behind the body's centre line.
const XMFLOAT3 kTorsoJointShift(0.0f, 0.0f, -0.1f);

// Body animations registered by the player, with their durations in seconds (the whirl's, 8, is
// "Player.WhirlDuration"; the sword's, 6 and 7, come with the sword).
constexpr int32_t kAnimFive = 5;
constexpr float kAnimFiveSeconds = 0.1f;
constexpr float kAnimWalkSeconds = 1.0f;
constexpr float kDefaultWhirlAnimationSeconds = 0.05f;
constexpr float kAnimDashSeconds = 0.34f;
constexpr int32_t kAnimZero = 0;
constexpr float kAnimZeroSeconds = 0.1f;

// The whirl's particle systems: a thin column along the blade.
const XMFLOAT3 kWhirlParticlesPosition(0.0f, -1.3f, 0.0f);
// Stretches the emitter along its y axis, 3 / 0.15 = 20 times longer than it is wide.
const XMFLOAT3 kWhirlParticlesScale(0.15f, 3.0f, 0.15f);
const XMFLOAT4 kWhirlColorFirst(0.9f, 0.1f, 0.0f, 1.0f);
const XMFLOAT4 kWhirlColorSecond(0.5f, 0.3f, 0.1f, 1.0f);
constexpr float kWhirlParticleSize = 0.015f;
constexpr float kWhirlParticleSeconds = 1.0f;
constexpr float kWhirlParticleGravity = 4.0f;

// One body part: the name used for both its mesh and its animation, the row of its parent part,
// and where its joint sits relative to the part mesh's world position.
struct PartRow
{
    const wchar_t* name;
    int parent;   // row index; -1 for the player itself
    XMFLOAT3 jointOffset;
};

// Every row must come after its parent's row, because BuildBody makes the parts in order and looks
// parents up among those already built. Both torso halves hang from the player; the head and arms
// hang from the upper torso, and the legs from the lower torso.
const PartRow kBody[] = {
    {L"TorsoUpper", -1, {0.0f, -0.14f, 0.0f}},   {L"TorsoLower", -1, {0.0f, 0.14f, 0.0f}},
    {L"Head", 0, {0.0f, -0.08f, 0.0f}},          {L"LegUpperLeft", 1, {0.0f, 0.21f, 0.0f}},
    {L"LegLowerLeft", 3, {0.0f, 0.285f, 0.0f}},  {L"LegUpperRight", 1, {0.0f, 0.21f, 0.0f}},
    {L"LegLowerRight", 5, {0.0f, 0.285f, 0.0f}}, {L"ArmUpperLeft", 0, {0.0f, 0.19f, 0.0f}},
    {L"ArmLowerLeft", 7, {0.0f, 0.19f, 0.0f}},   {L"ArmUpperRight", 0, {0.0f, 0.19f, 0.0f}},
    {L"ArmLowerRight", 9, {0.0f, 0.19f, 0.0f}},
};
// Indices into kBody, which must follow any reordering of its rows.
constexpr int kTorsoUpperRow = 0;
constexpr int kTorsoLowerRow = 1;
constexpr int kHeadRow = 2;
constexpr int kArmLowerLeftRow = 8;

// One hit indicator: the left and right ones are tall strips at either side of the centre, and the
// back one is a wide strip.
struct IndicatorRow
{
    const wchar_t* texture;
    XMFLOAT2 size;       // pixels
    XMFLOAT2 position;   // relative to the screen
};
const IndicatorRow kLeftIndicator = {L"HitIndicator_Left.tga", {125.0f, 700.0f}, {0.275f, 0.5f}};
const IndicatorRow kRightIndicator = {L"HitIndicator_Right.tga", {125.0f, 700.0f}, {0.725f, 0.5f}};
const IndicatorRow kBackIndicator = {L"HitIndicator_Back.tga", {700.0f, 125.0f}, {0.5f, 0.095f}};

// Each indicator becomes a component of the player, drawn on the HUD layer with a texture from the
// texture manager.
HitIndicator* AddIndicator(Player& player, GUILayer* layer, const IndicatorRow& row)
{
    return player.AddComponent<HitIndicator>(layer, TextureManager::Instance()->Get(row.texture), row.position,
                                             row.size);
}

std::string SoundPath(const char* key, const char* fallback)
{
    return Configuration::GetString(key, fallback);
}

XMFLOAT3 Add(const XMFLOAT3& a, const XMFLOAT3& b)
{
    return XMFLOAT3(a.x + b.x, a.y + b.y, a.z + b.z);
}
}   // namespace

Player::Player(Camera* camera, GUILayer* hudLayer, Minimap* minimap, const XMFLOAT3& startPosition)
    : GameObject(Transformation(startPosition)), startPosition(startPosition), hudLayer(hudLayer), camera(camera),
      minimap(minimap)
{
    scoring = AddComponent<ScoringSystem>(GameSettings::Number("Zorvat.InitialPool", kDefaultInitialPool));

    leftIndicator = AddIndicator(*this, hudLayer, kLeftIndicator);
    rightIndicator = AddIndicator(*this, hudLayer, kRightIndicator);
    backIndicator = AddIndicator(*this, hudLayer, kBackIndicator);

    // All body parts share this material, so it must exist before BuildBody runs.
    material = BaseScene::AddPhongMaterial(L"playerMat", TextureManager::Instance()->Get(L"defaultWhite.dds"));

    // Registers the body animations by id and duration. Each joint built next gets its keyframes
    // from the animation manager under its part name.
    AddAnimation(kAnimFive, kAnimFiveSeconds);
    AddAnimation(kAnimWalk, kAnimWalkSeconds);
    AddAnimation(kAnimWhirl, GameSettings::Positive("Player.WhirlDuration", kDefaultWhirlAnimationSeconds));
    AddAnimation(kAnimDash, kAnimDashSeconds);
    AddAnimation(kAnimZero, kAnimZeroSeconds);

    // BuildBody sets head and katana, which the camera below and the weapons component need.
    BuildBody();
    // Must run before the movement component is made, because that component takes playerHeight.
    ReadSettings();

    // Without a camera or a head the player still runs, only with no view attached.
    if (camera && head)
    {
        head->AddChild(camera);
        camera->SetPosition(kCameraOnHead);
    }

    movement = AddComponent<PlayerMovement>(
        this, GameSettings::Number("Control.Movespeed", 5.0f), GameSettings::Number("Control.Lookspeed", 1.5f),
        GameSettings::Number("Control.ForwardModifier", 1.0f), GameSettings::Number("Control.BackwardModifier", 0.5f),
        GameSettings::Number("Control.StrafeModifier", 0.8f), playerHeight);
    playerInterface = AddComponent<PlayerInterface>(this, hudLayer, minimap);
    // Takes the interface and the katana, so it is made after both of them.
    weapons = AddComponent<PlayerWeapons>(this, playerInterface, katana);

    // Contacts are reported to the player, never resolved by the collision system.
    CapsuleCollider* capsule = AddComponent<CapsuleCollider>(kPlayerCapsuleHeight, kPlayerCapsuleRadius);
    capsule->strategy = CR_None;

    AddTag(L"player");

    // The returned binding is stored so that the destructor can remove it. The callback captures
    // nothing and finds the scene through GameScene::GetCurrent when the key is released.
    if (InputManager* input = Application::GetInputManager())
        enterBinding = input->AddKeyUpCallback(EngineKey::Return,
                                               []()
                                               {
                                                   if (GameScene* scene = GameScene::GetCurrent())
                                                       scene->OnEnterPressed();
                                               });

    SoundManager* sound = SoundManager::Instance();
    // The loops start here; UpdatePlaying and PauseLoops pause and resume them, and the destructor
    // stops them.
    breathingLoop = sound->PlayLooped(SoundPath("Sounds.Breathing", "Sounds.Breathing"));
    ambientLoop = sound->PlayLooped(SoundPath("Sounds.Ambient", "Sounds.Ambient"));
    walkingLoop = sound->PlayLooped(SoundPath("Sounds.Walking", "Sounds.Walking"));
}

// Stops the loops and removes the Enter binding before the components are released.
Player::~Player()
{
    SoundManager* sound = SoundManager::Instance();
    sound->StopLooped(breathingLoop);
    sound->StopLooped(ambientLoop);
    sound->StopLooped(walkingLoop);
    if (InputManager* input = Application::GetInputManager())
        input->RemoveKeyUpCallback(EngineKey::Return, enterBinding);
    enterBinding = nullptr;
    // The components reach back to the player: let them go while it is whole.
    ReleaseComponents();
}

void Player::ReadSettings()
{
    // The movement keys are read where the movement component is made.
    playerHeight = GameScene::PlayerHeight();
    // Points lost per second of scaled time, the points that win, and whether losing is switched
    // off.
    lossPerSecond = GameSettings::Number("Zorvat.LossPerSecond", 1.0f);
    winThreshold = GameSettings::Number("Zorvat.WinZorvat", 150.0f);
    godMode = Configuration::GetBool("Player.GodMode", false);
    // A slow factor of 0 makes the round-end slow motion an instant freeze.
    slowFactor = GameSettings::NonNegative("Player.GameOverSlowFactor", 0.2f);
    // The round-end slow motion divides by the delay.
    roundEndDelay = GameSettings::Positive("Player.GameOverAfterTime", kDefaultRoundEndDelay);
}

void Player::BuildBody()
{
    GameObject* parts[sizeof(kBody) / sizeof(kBody[0])] = {};
    for (size_t i = 0; i < sizeof(kBody) / sizeof(kBody[0]); ++i)
    {
        const PartRow& row = kBody[i];
        // Parent -1 means the player itself. Otherwise the child's joint hangs from the parent
        // part's mesh object, not from the parent's joint.
        Transformation* parent = row.parent < 0 ? static_cast<Transformation*>(this) : parts[row.parent];
        parts[i] = AddBodyPart(row.name, parent, row.jointOffset);
    }
    head = parts[kHeadRow];

    // The hand joint on the lower left arm holds the katana.
    GameObject* arm = parts[kArmLowerLeftRow];
    // The hand joint is placed in world space and then attached under the arm mesh with
    // AddChildKeepWorld, like the body joints.
    AnimatedJoint* hand = CreateJoint(arm, Add(arm->GetWorldPosition(), kHandOffset), L"HandLeft");
    arm->AddChildKeepWorld(hand);

    PhongShading* katanaMaterial = static_cast<PhongShading*>(
        BaseScene::AddPhongMaterial(L"Katana", TextureManager::Instance()->Get(L"defaultWhite.dds")));
    katanaMaterial->SetDiffuseMap(TextureManager::Instance()->Get(L"t_marrowen_clothing_d.tga"));
    katanaMaterial->BindTextures();
    katanaMaterial->SetNormalMap(TextureManager::Instance()->Get(L"t_marrowen_clothing_n.tga"));
    katanaMaterial->BindTextures();
    katanaMaterial->SetShadingParameters(0.3f, 0.8f, 40.0f);
    const GeometryEntry katanaMesh = WavefrontGeometryManager::Instance()->GetGeometry(L"katana_unsheathed");
    // Pitch 25, yaw 90 and roll 265 degrees.
    const XMVECTOR katanaRotation = XMQuaternionRotationRollPitchYaw(0.43633232f, 1.5707964f, 4.6251225f);
    // Sits 0.3 along the hand's z axis at half scale; as the hand's child it follows the lower
    // left arm.
    katana = Application::GetGameObjectManager()->AddObject<GameObject>(
        Transformation(XMFLOAT3(0.0f, 0.0f, 0.3f), katanaRotation, 0.5f), katanaMaterial, katanaMesh.geometry,
        BufferContainerManager::Instance()->Get(L"GOBuf"), std::vector<std::wstring>{L"DefaultRenderPass"});
    hand->AddChild(katana);

    // Runs only after every part exists. The parent of each torso mesh is its joint, which is
    // shifted by kTorsoJointShift, and the parts hung below move with it.
    for (int row : {kTorsoUpperRow, kTorsoLowerRow})
        if (Transformation* joint = parts[row]->GetParent())
            joint->Translate(kTorsoJointShift);
}

// Each part is two nodes: a joint at the mesh's world position plus jointOffset, hung under
// parent, and the mesh below it. The joint's animation therefore turns the mesh about that point.
GameObject* Player::AddBodyPart(const std::wstring& partName, Transformation* parent, const XMFLOAT3& jointOffset)
{
    // A missing mesh comes back as a placeholder sphere: the body still builds.
    const GeometryEntry mesh = WavefrontGeometryManager::Instance()->GetGeometry(partName);
    GameObject* part = Application::GetGameObjectManager()->AddObject<GameObject>(
        Transformation(mesh.offset), material, mesh.geometry, BufferContainerManager::Instance()->Get(L"GOBuf"),
        std::vector<std::wstring>{L"DefaultRenderPass"});
    Transformation* joint = CreateJoint(part, Add(part->GetWorldPosition(), jointOffset), partName);
    // The joint is attached to the parent first and the mesh is hung under the joint after, both
    // with AddChildKeepWorld.
    parent->AddChildKeepWorld(joint);
    joint->AddChildKeepWorld(part);
    return part;
}

// Adds the joint with AddJoint and its name to jointNames in the same order; GetBodyJoint relies
// on the two lists lining up index by index.
AnimatedJoint* Player::CreateJoint(GameObject* mesh, const XMFLOAT3& worldPosition, const std::wstring& partName)
{
    // The joint is a component of the mesh object and, as a node, the mesh's parent.
    AnimatedJoint* joint = mesh->AddComponent<AnimatedJoint>(Transformation(worldPosition));
    joint->AddAnimations(AnimationManager::Instance()->GetAnimation(partName));
    AddJoint(joint);
    jointNames.push_back(partName);
    return joint;
}

AnimatedJoint* Player::GetBodyJoint(const std::wstring& partName) const
{
    const std::vector<AnimatedJoint*>& joints = GetJoints();
    // Bounded by both lists. The first matching name wins, and an unknown name gives null.
    for (size_t i = 0; i < jointNames.size() && i < joints.size(); ++i)
        if (jointNames[i] == partName)
            return joints[i];
    return nullptr;
}

// Play is used for the idle and swing animations each frame; PlayWithoutReset starts the walk
// cycle without Play's reset.
void Player::PlayBodyAnimation(int32_t id, bool resetPose)
{
    if (resetPose)
        Play(id);
    else
        PlayWithoutReset(id);
}

void Player::CreateWhirlParticles()
{
    // The previous systems destroy themselves in their own reset; a pair made by an earlier reset of
    // the same frame is still pending and missed that reset, so it goes here (twice is harmless).
    for (ParticleSystem*& system : whirlParticles)
    {
        if (system)
            system->Destroy();
        system = nullptr;
    }
    GameObjectManager* manager = Application::GetGameObjectManager();
    if (!manager || !katana)
        return;
    // Two systems, differing only in particle count and colour, both hung on the katana.
    const uint32_t counts[2] = {kWhirlParticlesFirst, kWhirlParticlesSecond};
    const XMFLOAT4 colors[2] = {kWhirlColorFirst, kWhirlColorSecond};
    for (int i = 0; i < 2; ++i)
    {
        ParticleSystem* system = manager->AddObject<ParticleSystem>(
            counts[i], Transformation(kWhirlParticlesPosition, XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f), kWhirlParticlesScale));
        system->color = colors[i];
        // Equal start and end sizes, so the particles keep their size.
        system->startSize = kWhirlParticleSize;
        system->endSize = kWhirlParticleSize;
        system->duration = kWhirlParticleSeconds;
        system->gravity = kWhirlParticleGravity;
        system->restartRequested = true;
        system->UseWorldSpaceVectors();
        system->SetTexture("WhirlSphereTex");
        katana->AddChild(system);
        // Idle and hidden until a skill restarts them.
        system->Finish();
        // Kept so that Restart, StopWhirlParticles and the next CreateWhirlParticles can reach the
        // systems.
        whirlParticles[i] = system;
    }
}

// Slots stay null when there was no manager or no katana, so both calls skip them.
void Player::RestartWhirlParticles()
{
    for (ParticleSystem* system : whirlParticles)
        if (system)
            system->Restart();
}

void Player::StopWhirlParticles()
{
    for (ParticleSystem* system : whirlParticles)
        if (system)
            system->StopEmission();
}

// Runs every frame in any state; the pad's Start button acts like Enter.
void Player::Update()
{
    GameObject::Update();

    GameScene* scene = GameScene::GetCurrent();
    if (!scene)
        return;
    if (InputManager* input = Application::GetInputManager())
        if (std::shared_ptr<GameIO::XBoxController> pad = input->GetXBoxController())
            if (pad->WasStartReleased())
                scene->OnEnterPressed();

    MyTime* time = MyTime::Instance();
    if (scene->GetState() == GameScene::kStateCountdown)
    {
        // Counts on unscaled time, so it still runs after EndRoundScreen has set the time scale to
        // zero.
        countdown -= static_cast<float>(time->unscaledDeltaTime);
        if (countdown <= 0.0f)
        {
            scene->ChangeState(GameScene::kStatePlaying);
            Application::RestartInstance();
        }
        return;
    }
    if (scene->GetState() != GameScene::kStatePlaying)
        return;
    // Scaled delta, so a time scale of zero also stops the point drain.
    UpdatePlaying(static_cast<float>(time->deltaTime));
}

void Player::UpdatePlaying(float scaledDelta)
{
    SoundManager* sound = SoundManager::Instance();
    // Standing still pauses breathing and walking. Any action other than a swing or idle keeps
    // whatever animation it started.
    if (!moving)
    {
        sound->SetLoopPaused(breathingLoop, true);
        sound->SetLoopPaused(walkingLoop, true);
        if (actionState == kActionSwordSwing)
            PlayBodyAnimation(kAnimSwingStanding, true);
        else if (actionState == kActionIdle)
            PlayBodyAnimation(kAnimIdle, true);
    }
    else
    {
        sound->SetLoopPaused(breathingLoop, false);
        sound->SetLoopPaused(walkingLoop, false);
        if (actionState == kActionSwordSwing)
            PlayBodyAnimation(kAnimSwingWalking, true);
        else if (actionState == kActionIdle)
            PlayBodyAnimation(kAnimWalk, false);
    }

    XMFLOAT3 facing;
    // Facing is the player's local +z turned by its world rotation; the sound listener follows
    // that facing and the player's position.
    XMStoreFloat3(&facing, XMVector3Rotate(XMVectorSet(0, 0, 1, 0), XMLoadFloat4(&GetWorldRotation())));
    sound->SetListener(GetWorldPosition(), facing);

    // After a win or a loss, the time scale falls from slowFactor toward 0 over roundEndDelay
    // seconds of elapsed time, and then the end screen shows.
    if (roundOver)
    {
        const float t = MyTime::Instance()->GetElapsedTime() - roundEndTime;
        if (t > roundEndDelay)
            EndRoundScreen();
        else
            MyTime::Instance()->SetTimeScale(RoundEndTimeScale(t, roundEndDelay, slowFactor));
        return;
    }

    // Resumes the ambient loop in each playing frame, undoing the PauseLoops of the previous
    // round's end screen.
    sound->SetLoopPaused(ambientLoop, false);
    if (scoring && scoring->GetPoints() >= winThreshold)
        Win();
    // The drain runs in the frame of a win too; it can no longer lose that round.
    SpendPoints(scaledDelta * lossPerSecond);
}

// Freezes time, switches the scene to won or game over, shows the matching HUD panel with the
// score, plays the matching sound and pauses all loops.
void Player::EndRoundScreen()
{
    GameScene* scene = GameScene::GetCurrent();
    SoundManager* sound = SoundManager::Instance();
    MyTime::Instance()->SetTimeScale(0.0f);
    if (won)
    {
        scene->ChangeState(GameScene::kStateWon);
        Application::RestartInstance();
        if (playerInterface)
            playerInterface->ShowWin(scoring);
        sound->PlaySound(SoundPath("Sounds.Win", "./Data/Sounds/boxingbell.mp3"));
    }
    else
    {
        scene->ChangeState(GameScene::kStateGameOver);
        Application::RestartInstance();
        if (playerInterface)
            playerInterface->ShowGameOver(scoring);
        sound->PlaySound(SoundPath("Sounds.GameOver", "./Data/Sounds/boxingbell.mp3"));
    }
    PauseLoops(true);
}

void Player::PauseLoops(bool paused)
{
    SoundManager* sound = SoundManager::Instance();
    sound->SetLoopPaused(ambientLoop, paused);
    sound->SetLoopPaused(breathingLoop, paused);
    sound->SetLoopPaused(walkingLoop, paused);
}

// Falls linearly from slow at t = 0 to 0 at t = delay and is clamped at 0 after that. Example: t
// 0.5, delay 2 and slow 0.2 give 0.75 × 0.2 = 0.15. A non-positive or NaN delay gives 0 at once.
float Player::RoundEndTimeScale(float t, float delay, float slow)
{
    if (!(delay > 0.0f))
        return 0.0f;
    return std::max(0.0f, (1.0f - t / delay) * slow);
}

// Returns the player and head to the start pose and rearms the countdown for the next round.
void Player::Reset()
{
    SetPosition(startPosition);
    SetRotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (head)
        head->SetRotation(0.0f, 0.0f, 0.0f, 1.0f);
    UpdateWorldMatrix();
    roundOver = false;
    won = false;
    countdown = kCountdownSeconds;
    GameObject::Reset();
    actionState = kActionIdle;
    // Rebuilt on every reset; the old pair is destroyed first.
    CreateWhirlParticles();
}

// Also true when there is no current scene.
bool Player::IsNotPlaying() const
{
    GameScene* scene = GameScene::GetCurrent();
    return !scene || scene->GetState() != GameScene::kStatePlaying;
}

// Points are dropped only when the round is over and the scene has left the playing state. During
// the slow-motion end the scene is still playing, so points still count.
void Player::AddPoints(float x)
{
    if (roundOver && IsNotPlaying())
        return;
    if (scoring)
        scoring->AddPoints(x);
}

// Spending always reaches the scoring system; only the loss is gated. Zero or fewer points lose
// unless god mode is on, the round is already over or the scene is not playing.
void Player::SpendPoints(float x)
{
    if (!scoring)
        return;
    scoring->SpendPoints(x);
    if (scoring->GetPoints() <= 0.0f && !godMode && !roundOver && !IsNotPlaying())
        Lose();
}

float Player::GetPoints() const
{
    return scoring ? scoring->GetPoints() : 0.0f;
}

// Stamping the end time starts the slow-motion end in UpdatePlaying. The score is submitted under
// the name committed so far.
void Player::Win()
{
    roundOver = true;
    won = true;
    roundEndTime = MyTime::Instance()->GetElapsedTime();
    if (scoring)
        scoring->SubmitScore(name);
    if (playerInterface)
        playerInterface->FreezeTime();
}

// Like Win, but won stays false so the end screen shows game over, and high scores are requested
// instead of a score being submitted.
void Player::Lose()
{
    roundOver = true;
    roundEndTime = MyTime::Instance()->GetElapsedTime();
    if (scoring)
        scoring->RequestHighscores();
    if (playerInterface)
        playerInterface->FreezeTime();
}

// A whirl or a dash makes the player immune: no sound, no cost and no indicator.
void Player::TakeHit(const XMFLOAT3& attackerPosition)
{
    if (actionState == kActionWhirl || actionState == kActionDash)
        return;
    SoundManager::Instance()->PlaySound3D(SoundPath("Sounds.Hit", "./Data/Sounds/wood2.mp3"), attackerPosition,
                                          XMFLOAT3(0.0f, 0.0f, 0.0f));
    SpendPoints(kHitCost);

    const XMFLOAT3 position = GetWorldPosition();
    // Only the ground-plane direction counts; y is dropped.
    XMVECTOR toAttacker = XMVectorSet(attackerPosition.x - position.x, 0.0f, attackerPosition.z - position.z, 0.0f);
    // An attacker at the player's own spot has no direction: the zero vector stays zero.
    const float length = XMVectorGetX(XMVector3Length(toAttacker));
    toAttacker = length > 0.0f ? XMVectorScale(toAttacker, 1.0f / length) : XMVectorZero();
    const XMVECTOR rotation = XMLoadFloat4(&GetWorldRotation());
    const XMVECTOR forward = XMVector3Rotate(XMVectorSet(0, 0, 1, 0), rotation);
    const XMVECTOR right = XMVector3Rotate(XMVectorSet(1, 0, 0, 0), rotation);
    // Sides are told apart by the sign of the dot products, never by an angle.
    if (XMVectorGetX(XMVector3Dot(right, toAttacker)) > 0.0f)
        rightIndicator->Flash(kSideFlashSeconds);
    else
        leftIndicator->Flash(kSideFlashSeconds);
    // A zero right-dot flashes the left indicator and a zero forward-dot counts as behind. An
    // attacker at the player's own spot therefore flashes both left and back.
    if (XMVectorGetX(XMVector3Dot(forward, toAttacker)) <= 0.0f)
        backIndicator->Flash(kBackFlashSeconds);
}

// Returns false in every case. An enemy contact pushes the player along the normal flattened to
// the ground, by the full depth. Example: normal (0.6, 0.8, 0) with depth 0.1 gives a push of
// (0.1, 0, 0).
bool Player::OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info)
{
    GameObject* other = otherCollider ? otherCollider->GetOwner() : nullptr;
    if (!other)
        return false;
    if (other->HasTag(L"enemyprojectile"))
    {
        TakeHit(info.pointB);
        other->Destroy();
        return false;
    }
    if (other->HasTag(L"enemy"))
    {
        XMVECTOR push = XMVectorSet(info.normal.x, 0.0f, info.normal.z, 0.0f);
        const float length = XMVectorGetX(XMVector3Length(push));
        if (length > 0.0f)
        {
            Translate(XMVectorScale(push, info.depth / length));
            UpdateWorldMatrix();
        }
    }
    return false;
}

void Player::CommitName()
{
    if (!playerInterface)
        return;
    // Enter may arrive in the same frame as the last letters: they go into the name first.
    playerInterface->TakeTypedText();
    name = playerInterface->GetEnteredName();
}

// Passes the current name to the interface's prompt.
void Player::ShowNamePrompt()
{
    if (playerInterface)
        playerInterface->ShowNamePrompt(name);
}

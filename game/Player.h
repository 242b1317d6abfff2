#pragma once
// The player: a stick figure whose head carries the first-person camera, with a katana in its left
// hand. It keeps the round rules that are not the scene's (countdown, win check, meter drain, loss,
// the slow-motion round end and the switch to the end screens), takes the enemies' hits and owns
// the components that make up the rest of the player: meter, hit indicators, movement, HUD,
// weapons and a capsule collider (the scene adds the enemy spawner).

#include "scene/Animatable.h"
#include "scene/GameObject.h"

#include "platform/math/XMath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AnimatedJoint;
class Camera;
class GUILayer;
class HitIndicator;
class Material;
class Minimap;
class ParticleSystem;
class PlayerInterface;
class PlayerMovement;
class PlayerWeapons;
class ScoringSystem;

class Player : public GameObject, public Animatable
{
public:
    // Action states (2 is never used).
    static constexpr int32_t kActionIdle = 0;
    static constexpr int32_t kActionSwordSwing = 1;
    static constexpr int32_t kActionWhirl = 3;
    static constexpr int32_t kActionDash = 4;

    static constexpr float kCountdownSeconds = 3.0f;
    static constexpr float kHitCost = 3.0f;
    static constexpr float kSideFlashSeconds = 1.5f;
    static constexpr float kBackFlashSeconds = 2.5f;

    // Body animations.
    static constexpr int32_t kAnimIdle = 1;   // never registered: playing it changes nothing
    static constexpr int32_t kAnimWalk = 2;
    static constexpr int32_t kAnimSwingStanding = 6;
    static constexpr int32_t kAnimSwingWalking = 7;
    static constexpr int32_t kAnimWhirl = 8;
    static constexpr int32_t kAnimDash = 9;

    // The whirl's particle systems on the katana.
    static constexpr uint32_t kWhirlParticlesFirst = 4000;
    static constexpr uint32_t kWhirlParticlesSecond = 1000;

    // Builds the body, the components and the bindings; reads the player's settings. The camera
    // becomes a child of the head.
    Player(Camera* camera, GUILayer* hudLayer, Minimap* minimap, const DirectX::XMFLOAT3& startPosition);
    // Stops the looped sounds and unbinds Enter; the components go with the game object.
    ~Player() override;

    // Every frame in every state: components first, then the pad's Start, the countdown and, while
    // playing, sounds, animation and the round rules.
    void Update() override;
    // Every restart: back to the start, round flags cleared, countdown 3 s, components reset.
    void Reset() override;
    // Enemy shurikens hit the player; enemies push it out. Always false.
    bool OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info) override;

    // Builds the eleven body parts, the hand and the katana; called once by the constructor.
    virtual void BuildBody();

    // Meter gain (kills); ignored once the round is over and the scene has left the round.
    void AddPoints(float x);
    // Meter cost (drain, hits, skills); an empty meter loses a running round unless in god mode.
    void SpendPoints(float x);
    // An enemy's hit from the attacker's position: costs kHitCost and flashes the indicators.
    void TakeHit(const DirectX::XMFLOAT3& attackerPosition);
    void Win();
    void Lose();

    std::wstring GetName() const { return name; }
    // Takes the text of the HUD's name-entry label as the name, with every key typed up to now.
    void CommitName();
    void ShowNamePrompt();
    float GetPoints() const;

    int32_t GetActionState() const { return actionState; }
    void SetActionState(int32_t value) { actionState = value; }
    void SetMoving(bool value) { moving = value; }
    bool IsMoving() const { return moving; }
    GameObject* GetHead() const { return head; }
    GameObject* GetKatana() const { return katana; }
    Camera* GetCamera() const { return camera; }
    float GetCountdown() const { return countdown; }
    float GetPlayerHeight() const { return playerHeight; }
    bool IsRoundOver() const { return roundOver; }
    bool HasWon() const { return won; }
    float GetWinThreshold() const { return winThreshold; }
    float GetRoundEndDelay() const { return roundEndDelay; }
    float GetSlowFactor() const { return slowFactor; }
    // True when the scene is not in the playing state.
    bool IsNotPlaying() const;

    // Both whirl particle systems emit again from the start and show; Stop lets them fade out.
    void RestartWhirlParticles();
    void StopWhirlParticles();
    ParticleSystem* GetWhirlParticles(int index) const { return whirlParticles[index]; }
    // The joint of a body part ("HandLeft" for the hand), or null.
    AnimatedJoint* GetBodyJoint(const std::wstring& partName) const;

    ScoringSystem* GetScoring() const { return scoring; }
    PlayerInterface* GetInterface() const { return playerInterface; }
    PlayerMovement* GetMovement() const { return movement; }
    PlayerWeapons* GetWeapons() const { return weapons; }
    HitIndicator* GetLeftIndicator() const { return leftIndicator; }
    HitIndicator* GetRightIndicator() const { return rightIndicator; }
    HitIndicator* GetBackIndicator() const { return backIndicator; }

    // The time scale of the round end t seconds after the round was decided: falls linearly from
    // the slow factor to 0 over the delay.
    static float RoundEndTimeScale(float t, float delay, float slowFactor);

private:
    struct BodyPartDesc
    {
        const wchar_t* name;
        int parent;   // index into the table; -1 for the player itself
        DirectX::XMFLOAT3 jointOffset;
    };

    void ReadSettings();
    // One mesh object with its joint, hung under the parent; returns the mesh object.
    GameObject* AddBodyPart(const std::wstring& partName, Transformation* parent, const DirectX::XMFLOAT3& jointOffset);
    // A joint at the world position, animated by the keyframes of the part's name.
    AnimatedJoint* CreateJoint(GameObject* mesh, const DirectX::XMFLOAT3& worldPosition, const std::wstring& partName);
    void PlayBodyAnimation(int32_t id, bool resetPose);
    void CreateWhirlParticles();
    void UpdatePlaying(float scaledDelta);
    void EndRoundScreen();
    void PauseLoops(bool paused);

    bool godMode = false;
    float playerHeight = 2.0f;
    bool roundOver = false;
    bool won = false;
    float lossPerSecond = 1.0f;
    float countdown = kCountdownSeconds;
    std::wstring name = L"Valiant Quillbarrow";
    DirectX::XMFLOAT3 startPosition;
    ScoringSystem* scoring = nullptr;
    float winThreshold = 150.0f;
    GUILayer* hudLayer = nullptr;
    int32_t actionState = kActionIdle;
    GameObject* katana = nullptr;
    ParticleSystem* whirlParticles[2] = {nullptr, nullptr};
    PlayerInterface* playerInterface = nullptr;
    GameObject* head = nullptr;
    Camera* camera = nullptr;
    HitIndicator* leftIndicator = nullptr;
    HitIndicator* rightIndicator = nullptr;
    HitIndicator* backIndicator = nullptr;
    bool moving = false;
    float roundEndTime = 0.0f;
    float slowFactor = 0.2f;
    float roundEndDelay = 2.0f;
    Material* material = nullptr;
    int breathingLoop = 0;
    int ambientLoop = 0;
    int walkingLoop = 0;

    PlayerMovement* movement = nullptr;
    PlayerWeapons* weapons = nullptr;
    Minimap* minimap = nullptr;
    std::function<void()>* enterBinding = nullptr;
    // The part name of each joint, in the order of the animated joints.
    std::vector<std::wstring> jointNames;
};

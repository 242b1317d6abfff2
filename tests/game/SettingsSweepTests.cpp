// Every numeric setting the game reads, set to 0, to a negative number and (for a float) to NaN,
// one at a time, each in a scripted round of the loaded game scene: the player is made anew (so
// the settings read when it is made are read with the value), a countdown starts the round, the
// player walks, jumps, swings the sword, throws shurikens, dashes and whirls among enemies of both
// kinds, then the meter is emptied and the round ends on its end screen. No transform may hold a
// NaN (nor a rotation of other than unit length), the round and every skill must end within their
// frame budgets, and the value must be refused with a warning that names the key exactly where the
// key's rule says so.
//
// The keys are found by reading the game's sources: every literal key of a GameSettings or a
// Configuration::GetFloat / GetInt call under game/, and the keys a skill icon builds from its
// prefix "GUI.<skill>." for every skill given an icon.
#include "GameTestEnvironment.h"

#include "core/InputManager.h"
#include "core/Random.h"
#include "game/Dash.h"
#include "game/EnemyBase.h"
#include "game/GameScene.h"
#include "game/MeleeEnemy.h"
#include "game/Player.h"
#include "game/PlayerInterface.h"
#include "game/PlayerMovement.h"
#include "game/PlayerWeapons.h"
#include "game/Projectile.h"
#include "game/RangeEnemy.h"
#include "game/WhirlAttack.h"
#include "scene/Camera.h"
#include "scene/GUILayer.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "tests/support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace DirectX;

namespace
{
// 1/16 s of game time a frame while playing, a quarter of a second in the countdown and an eighth
// from the emptied meter to the end screen: few frames, as every particle system of the round
// runs its compute pass in every frame.
constexpr double kPlayFrame = 0.0625;
constexpr double kCountdownFrame = 0.25;
constexpr double kEndFrame = 0.125;
constexpr int kCountdownBudget = 48;   // frames; the countdown needs 12
constexpr int kScriptFrames = 80;      // 5 s of scripted play
constexpr int kEndBudget = 160;        // 20 s; the shipped round end takes 2 s
constexpr int kSkillBudget = 48;       // frames any one skill may take (3 s)
constexpr uint32_t kSweepSeed = 31;

struct GameKey
{
    std::string key;
    bool isInt = false;
};

// The keys of the game's numeric settings, from its sources, each once.
std::vector<GameKey> ReadGameKeys()
{
    const std::regex call(R"re((GameSettings::(\w+)|Configuration::Get(Float|Int))\(\s*"([A-Za-z0-9_.]+)")re");
    // A skill icon's settings: GameSettings::Number(prefix + "DeltaCenter", ...) in AddSkillIcon,
    // whose prefix is "GUI." + the skill's name + ".".
    const std::regex iconCall(R"re(GameSettings::(\w+)\(\s*prefix \+ "(\w+)")re");
    const std::regex iconSkill(R"re(AddSkillIcon\(\s*L"(\w+)")re");
    std::map<std::string, bool> keys;
    std::map<std::string, bool> iconKeys;
    std::set<std::string> skills;
    const std::filesystem::path folder = std::filesystem::path(ENGINE_SOURCE_DIR) / "game";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".cpp")
            continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string source = text.str();
        for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it)
        {
            const std::smatch& m = *it;
            const bool isInt = m[3].str() == "Int" || m[2].str() == "PositiveInt";
            keys[m[4].str()] = isInt;
        }
        for (auto it = std::sregex_iterator(source.begin(), source.end(), iconCall); it != std::sregex_iterator(); ++it)
            iconKeys[(*it)[2].str()] = (*it)[1].str() == "PositiveInt";
        for (auto it = std::sregex_iterator(source.begin(), source.end(), iconSkill); it != std::sregex_iterator();
             ++it)
            skills.insert((*it)[1].str());
    }
    for (const std::string& skill : skills)
        for (const auto& iconKey : iconKeys)
            keys["GUI." + skill + "." + iconKey.first] = iconKey.second;
    std::vector<GameKey> list;
    for (const auto& key : keys)
        list.push_back({key.first, key.second});
    return list;
}

// Read once, when the application or the scene is built, and never again in a process: the sky's
// phase function, the moon's latitude, the star density, the minimap's sizes and range and the
// high-score client's timeout. They place GUI elements and colour the sky; none moves an object.
// The game started with each of them at 0 and at a negative number plays a round in the
// application tests (SettingsRefusal); a configuration file cannot give a NaN.
const std::set<std::string> kReadOnlyAtSceneBuild = {
    "ALS.PhaseFunction", "World.Latitude",        "Sky.Night.StarsIntensity",
    "Map.RelativeSize",  "Map.RelativeEnemySize", "Map.PixelDistanceToBoarder",
    "Map.MaxDistance",   "HTTP.DefaultTimeoutMS",
};

enum class Value
{
    Zero,
    Negative,
    NaN,
};

// The values a setting must refuse besides NaN (every float refuses NaN), by what the setting
// means: a duration or speed that must run out, a size something is divided by, an interval that
// must pass. Every other key takes 0 and negative values.
const std::map<std::string, std::set<Value>> kRefused = {
    // A whirl turns by its frame time over its duration; the sword's and the melee enemy's swings
    // and animations last their duration.
    {"Player.WhirlDuration", {Value::Zero, Value::Negative}},
    {"Player.MeleeAttackExecutionSpeed", {Value::Zero, Value::Negative}},
    {"Enemy.MeleeEnemyAttackSpeed", {Value::Zero, Value::Negative}},
    // A dash without speed never covers its distance; a whirl at time scale 0 never ends.
    {"Player.DashSpeed", {Value::Zero, Value::Negative}},
    {"Player.WhirlSlowFactor", {Value::Zero, Value::Negative}},
    // The round-end slow motion divides by its delay and cannot run backwards.
    {"Player.GameOverAfterTime", {Value::Zero, Value::Negative}},
    {"Player.GameOverSlowFactor", {Value::Negative}},
    // Shapes: the player's height, the whirl's query sphere, the shuriken's box.
    {"Camera.PlayerHeight", {Value::Zero, Value::Negative}},
    {"Player.WhirlRadius", {Value::Zero, Value::Negative}},
    {"Player.ProjectileExplosionStrengthMulti", {Value::Zero, Value::Negative}},
    // A spawn interval of 0 or less, or cut by a share outside [0, 1), brings a wave every step.
    {"Enemy.InitialSpawnInterval", {Value::Zero, Value::Negative}},
    {"Enemy.SpawnIntervalDecrease", {Value::Negative}},
};

struct SweepCase
{
    GameKey key;
    Value value;
};

const char* ValueName(Value value)
{
    return value == Value::Zero ? "Zero" : value == Value::Negative ? "Negative" : "NaN";
}

std::string CaseName(const SweepCase& c)
{
    std::string name = c.key.key;
    for (char& ch : name)
        if (ch == '.')
            ch = '_';
    return name + "_" + ValueName(c.value);
}

void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << c.key.key << " = " << ValueName(c.value);
}

std::vector<SweepCase> SweepCases()
{
    std::vector<SweepCase> cases;
    for (const GameKey& key : ReadGameKeys())
    {
        if (kReadOnlyAtSceneBuild.count(key.key))
            continue;
        cases.push_back({key, Value::Zero});
        cases.push_back({key, Value::Negative});
        if (!key.isInt)
            cases.push_back({key, Value::NaN});
    }
    return cases;
}

bool HasNaN(const XMFLOAT3& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

bool HasNaN(const XMFLOAT4& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z) || std::isnan(v.w);
}

// A rotation is a unit quaternion; a division by 0 in a turn leaves the zero quaternion (or a NaN).
bool IsNoRotation(const XMFLOAT4& q)
{
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return !(std::fabs(lengthSquared - 1.0f) <= 1e-3f);
}

// The first node with a NaN in its local or world placement, or with a rotation that is none,
// described; empty when there is none.
std::string BrokenNode(Transformation* node, const char* what)
{
    if (HasNaN(node->GetPosition()) || HasNaN(node->GetRotation()) || HasNaN(node->GetScale()) ||
        HasNaN(node->GetWorldPosition()) || HasNaN(node->GetWorldRotation()))
        return std::string(what) + " " + typeid(*node).name();
    if (IsNoRotation(node->GetRotation()) || IsNoRotation(node->GetWorldRotation()))
        return std::string(what) + " " + typeid(*node).name() + " (a rotation of other than unit length)";
    return std::string();
}

std::string FindBrokenNode(GameObjectManager* manager, Camera* camera)
{
    if (camera)
    {
        const std::string found = BrokenNode(camera, "camera");
        if (!found.empty())
            return found;
    }
    for (const std::vector<GameObject*>* list : {&manager->GetObjects(), &manager->GetPendingObjects()})
        for (GameObject* object : *list)
        {
            if (object->IsDestroyed())
                continue;
            std::string found = BrokenNode(object, "object");
            for (Component<GameObject>* component : object->GetComponents())
                if (auto* node = dynamic_cast<Transformation*>(component); node && found.empty())
                    found = BrokenNode(node, "component");
            if (!found.empty())
                return found;
        }
    return std::string();
}

// What one round did.
struct RoundRecord
{
    bool playing = false;
    bool ended = false;
    std::string broken;     // the first node found with a NaN or a broken rotation
    int longestSkill = 0;   // frames in a row with a skill going: an action state not idle, a dash or a whirl
    int dashes = 0;
    int whirls = 0;
    int swings = 0;
    int shots = 0;
    int jumps = 0;
    int meleeSpawned = 0;
    int rangeSpawned = 0;
};

class SettingsSweepTest : public GameSceneTest
{
protected:
    void TearDown() override
    {
        if (input)
        {
            ReleaseKeys();
            RestoreSettingsAndEndRound();
        }
        GameSceneTest::TearDown();
    }

    // The shipped values of every key set since the last call, and back to the name prompt, so
    // that the next round starts from the scene as it was.
    void RestoreSettingsAndEndRound()
    {
        RestoreSettings();
        EnterState(GameScene::kStateNameEntry);
        FlushFrameEnd();
        FlushFrameEnd();
    }

    // A lively round unless the key is the one swept: enemies of both kinds close by from the
    // start, one wave a second, none called by a death, and a meter that lasts the script.
    void SetRoundSettings(const std::string& swept)
    {
        const std::map<std::string, float> floats = {
            {"Enemy.InitialSpawnInterval", 1.0f}, {"Enemy.MinSpawnRadius", 4.0f},       {"Enemy.MaxSpawnRadius", 6.0f},
            {"Enemy.RangePercentage", 0.5f},      {"Enemy.InstantRespawnChance", 0.0f}, {"Zorvat.InitialPool", 100.0f}};
        const std::map<std::string, int> ints = {
            {"Enemy.StartEnemies", 2}, {"Enemy.NumEnemiesPerSpawn", 2}, {"Enemy.MaxEnemies", 6}};
        for (const auto& entry : floats)
        {
            if (entry.first != swept)
            {
                ASSERT_TRUE(SetFloat(entry.first, entry.second)) << entry.first;
            }
        }
        for (const auto& entry : ints)
        {
            if (entry.first != swept)
            {
                ASSERT_TRUE(SetInt(entry.first, entry.second)) << entry.first;
            }
        }
    }

    void ReleaseKeys()
    {
        for (int32_t key : {EngineKey::W, EngineKey::D, EngineKey::MouseLeft, EngineKey::MouseRight})
            input->OnKeyUp(key);
    }

    void Press(int32_t key)
    {
        input->OnKeyDown(key);
        input->OnKeyUp(key);
    }

    // The script's input before the frame with this number.
    void Script(int frame)
    {
        switch (frame)
        {
        case 0:
            input->OnKeyDown(EngineKey::W);
            input->OnKeyDown(EngineKey::D);
            break;
        case 5:
            Press(EngineKey::Space);
            break;
        case 10:
        case 45:
            input->OnKeyDown(EngineKey::MouseLeft);
            break;
        case 11:
        case 46:
            input->OnKeyUp(EngineKey::MouseLeft);
            break;
        case 15:
            input->OnKeyDown(EngineKey::MouseRight);
            break;
        case 24:
            input->OnKeyUp(EngineKey::MouseRight);
            input->OnKeyUp(EngineKey::D);
            break;
        case 28:
            Press(EngineKey::Shift);
            break;
        case 55:
            input->OnKeyUp(EngineKey::W);
            Press(EngineKey::E);
            break;
        default:
            break;
        }
    }

    // One frame, then what it did to the record; false once a broken node was found.
    bool Frame(double dt, RoundRecord& record)
    {
        // Skills and jumps start in key callbacks between frames: each frame's end is compared
        // with the end of the frame before.
        PlayGameFrames(1, dt);
        const int32_t action = player->GetActionState();
        if (action != lastAction)
        {
            record.dashes += action == Player::kActionDash ? 1 : 0;
            record.whirls += action == Player::kActionWhirl ? 1 : 0;
            record.swings += action == Player::kActionSwordSwing ? 1 : 0;
        }
        lastAction = action;
        // A dash or a whirl that never ends keeps going after a sword swing has taken the state.
        PlayerWeapons* weapons = player->GetWeapons();
        const bool skillGoing =
            action != Player::kActionIdle || weapons->GetDash()->IsActive() || weapons->GetWhirl()->IsActive();
        skillFrames = skillGoing ? skillFrames + 1 : 0;
        record.longestSkill = std::max(record.longestSkill, skillFrames);
        const bool jumping = player->GetMovement()->IsJumping();
        record.jumps += jumping && !lastJumping ? 1 : 0;
        lastJumping = jumping;
        for (const std::vector<GameObject*>* list : {&manager->GetObjects(), &manager->GetPendingObjects()})
            for (GameObject* object : *list)
                if (seen.insert(object).second)
                {
                    record.meleeSpawned += dynamic_cast<MeleeEnemy*>(object) ? 1 : 0;
                    record.rangeSpawned += dynamic_cast<RangeEnemy*>(object) ? 1 : 0;
                    record.shots += dynamic_cast<Projectile*>(object) && object->HasTag(L"playerprojectile") ? 1 : 0;
                }
        record.broken = FindBrokenNode(manager, scene->GetCamera());
        return record.broken.empty();
    }

    // From a new player through the countdown, the script and the emptied meter to the end screen.
    RoundRecord PlayRound()
    {
        RoundRecord record;
        seen.clear();
        skillFrames = 0;
        lastAction = Player::kActionIdle;
        lastJumping = false;
        for (const std::vector<GameObject*>* list : {&manager->GetObjects(), &manager->GetPendingObjects()})
            seen.insert(list->begin(), list->end());
        player = RebuildPlayer();
        if (!player)
            return record;
        record.broken = FindBrokenNode(manager, scene->GetCamera());
        if (!record.broken.empty())
            return record;
        EnterState(GameScene::kStateCountdown);
        for (int i = 0; i < kCountdownBudget && scene->GetState() == GameScene::kStateCountdown; ++i)
            if (!Frame(kCountdownFrame, record))
                return record;
        record.playing = scene->GetState() == GameScene::kStatePlaying;
        if (!record.playing)
            return record;
        // The spawner draws its places and kinds from the first fixed step of the round on.
        Random::SeedWith("General", kSweepSeed);
        for (int frame = 0; frame < kScriptFrames; ++frame)
        {
            Script(frame);
            if (!Frame(kPlayFrame, record))
                return record;
        }
        ReleaseKeys();
        if (scene->GetState() == GameScene::kStatePlaying && !player->IsRoundOver())
            player->SpendPoints(player->GetPoints());
        for (int i = 0; i < kEndBudget && scene->GetState() == GameScene::kStatePlaying; ++i)
            if (!Frame(kEndFrame, record))
                return record;
        record.ended = scene->GetState() == GameScene::kStateWon || scene->GetState() == GameScene::kStateGameOver;
        return record;
    }

    std::set<GameObject*> seen;
    int skillFrames = 0;
    int32_t lastAction = Player::kActionIdle;
    bool lastJumping = false;
};

class SettingsSweep : public SettingsSweepTest, public ::testing::WithParamInterface<SweepCase>
{
};
}   // namespace

// The shipped settings: the script reaches every rule the sweep stands on, and refuses nothing.
TEST_F(SettingsSweepTest, TheScriptedRoundUsesEverySkillAndBothEnemyKinds)
{
    LogCapture log("settings_sweep_baseline");
    SetRoundSettings("");
    const RoundRecord record = PlayRound();
    EXPECT_TRUE(record.playing);
    EXPECT_TRUE(record.ended);
    EXPECT_EQ(record.broken, "");
    EXPECT_EQ(record.dashes, 1);
    EXPECT_EQ(record.whirls, 1);
    EXPECT_GE(record.swings, 2);
    EXPECT_GE(record.shots, 2);
    EXPECT_EQ(record.jumps, 1);
    EXPECT_GE(record.meleeSpawned, 1);
    EXPECT_GE(record.rangeSpawned, 1);
    EXPECT_LE(record.longestSkill, kSkillBudget);
    EXPECT_EQ(log.Read("errors").find(" must be "), std::string::npos) << log.Read("errors");
}

// Every case makes a new player: the old one leaves nothing behind that would pile up over the
// table's rounds, neither objects nor layers on the camera nor elements on the HUD layer, and its
// last view does not turn the next round's camera: the camera sits unturned on the new head, as the
// scene's load puts it there.
TEST_F(SettingsSweepTest, ARebuiltPlayerLeavesNothingOfTheOldOneBehind)
{
    player = RebuildPlayer();
    ASSERT_NE(player, nullptr);
    Camera* camera = scene->GetCamera();
    GUILayer* hud = scene->GetHUDLayer();
    ASSERT_NE(hud, nullptr);
    const size_t objects = manager->GetObjects().size() + manager->GetPendingObjects().size();
    const size_t cameraComponents = camera->GetComponents().size();
    const size_t hudElements = hud->GetElements().size();
    for (int rebuild = 1; rebuild <= 3; ++rebuild)
    {
        // The old player turned a quarter to the right and looking down.
        player->SetRotation(XMQuaternionRotationRollPitchYaw(0.0f, 0.5f * XM_PI, 0.0f));
        player->GetHead()->SetRotation(XMQuaternionRotationRollPitchYaw(0.3f, 0.0f, 0.0f));
        player->UpdateWorldMatrix();
        player = RebuildPlayer();
        ASSERT_NE(player, nullptr);
        const XMFLOAT4 head = player->GetHead()->GetWorldRotation();
        const XMFLOAT4 view = camera->GetWorldRotation();
        EXPECT_NEAR(std::fabs(head.x * view.x + head.y * view.y + head.z * view.z + head.w * view.w), 1.0f, 1e-5f)
            << "rebuild " << rebuild;
        EXPECT_NEAR(camera->GetWorldScale().x, 1.0f, 1e-6f) << "rebuild " << rebuild;
        EXPECT_EQ(manager->GetObjects().size() + manager->GetPendingObjects().size(), objects) << "rebuild " << rebuild;
        EXPECT_EQ(camera->GetComponents().size(), cameraComponents) << "rebuild " << rebuild;
        EXPECT_EQ(hud->GetElements().size(), hudElements) << "rebuild " << rebuild;
        // The new player's interface works on the scene's HUD layer and a menu layer on the camera.
        ASSERT_NE(player->GetInterface(), nullptr);
        const std::vector<Component<Camera>*>& layers = camera->GetComponents();
        EXPECT_NE(std::find(layers.begin(), layers.end(), player->GetInterface()->GetMenuLayer()), layers.end());
    }
}

// The sources name the keys this test stands on, and every key it leaves out is still read.
TEST_F(SettingsSweepTest, TheGameSourcesNameTheSweptKeys)
{
    std::set<std::string> keys;
    for (const GameKey& key : ReadGameKeys())
        keys.insert(key.key);
    for (const char* key :
         {"Player.DashSpeed", "Player.WhirlDuration", "Enemy.SpawnIntervalDecrease", "Enemy.NumEnemiesPerSpawn",
          "Zorvat.InitialPool", "GUI.Whirl.CenterAngle", "GUI.Dash.DeltaCenter", "GUI.Range.CenterAngle"})
        EXPECT_EQ(keys.count(key), 1u) << key;
    for (const std::string& key : kReadOnlyAtSceneBuild)
        EXPECT_EQ(keys.count(key), 1u) << key << " is no longer read under game/";
    for (const auto& rule : kRefused)
        EXPECT_EQ(keys.count(rule.first), 1u) << rule.first << " is no longer read under game/";
    // The cases of the whole sweep: three values a float key, two an int key, each named once.
    std::set<std::string> names;
    for (const SweepCase& c : SweepCases())
        EXPECT_TRUE(names.insert(CaseName(c)).second) << CaseName(c);
    EXPECT_GT(names.size(), 100u);
}

// The three settings that stopped the game, each with 0, a negative number and NaN (and the cut of
// the spawn interval also with 1.5), one round after the other: the refused values' defaults still
// give a dash and a whirl that end.
TEST_F(SettingsSweepTest, TheSettingsThatStoppedTheGameAreRefusedAndTheRoundEnds)
{
    const std::vector<std::pair<std::string, float>> cases = {
        {"Player.DashSpeed", 0.0f},
        {"Player.DashSpeed", -3.0f},
        {"Player.DashSpeed", std::numeric_limits<float>::quiet_NaN()},
        {"Player.WhirlDuration", 0.0f},
        {"Player.WhirlDuration", -3.0f},
        {"Player.WhirlDuration", std::numeric_limits<float>::quiet_NaN()},
        {"Enemy.SpawnIntervalDecrease", 1.5f},
        {"Enemy.SpawnIntervalDecrease", -3.0f},
        {"Enemy.SpawnIntervalDecrease", std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& c : cases)
    {
        const std::string name = c.first + " = " + std::to_string(c.second);
        LogCapture log("settings_stopping_" + std::to_string(&c - cases.data()));
        SetRoundSettings(c.first);
        ASSERT_TRUE(SetFloat(c.first, c.second)) << name;
        const RoundRecord record = PlayRound();
        EXPECT_EQ(record.broken, "") << name << ": a transform holds a NaN or a broken rotation";
        EXPECT_TRUE(record.playing) << name;
        EXPECT_TRUE(record.ended) << name << ": the round did not end";
        EXPECT_LE(record.longestSkill, kSkillBudget) << name << ": a skill did not end";
        EXPECT_GE(record.dashes + record.whirls, 2) << name;
        const std::string errors = log.Read("errors");
        EXPECT_NE(errors.find("\"" + c.first + "\" must be "), std::string::npos) << name << "\n" << errors;
        RestoreSettingsAndEndRound();
    }
}

// Every key with 0, a negative number and (a float) NaN, each in a round of its own.
TEST_P(SettingsSweep, NoNaNNoHangAndRefusalsNameTheKey)
{
    const SweepCase& c = GetParam();
    LogCapture log("settings_" + CaseName(c));
    SetRoundSettings(c.key.key);
    const float value = c.value == Value::Zero       ? 0.0f
                        : c.value == Value::Negative ? -3.0f
                                                     : std::numeric_limits<float>::quiet_NaN();
    const bool set = c.key.isInt ? SetInt(c.key.key, static_cast<int>(value)) : SetFloat(c.key.key, value);
    ASSERT_TRUE(set) << "not in the configuration";

    const RoundRecord record = PlayRound();
    EXPECT_EQ(record.broken, "") << "a transform holds a NaN or a broken rotation";
    EXPECT_TRUE(record.playing) << "the countdown did not end within " << kCountdownBudget << " frames";
    if (record.playing && record.broken.empty())
    {
        EXPECT_TRUE(record.ended) << "the round did not end within " << kEndBudget << " frames of an empty meter";
    }
    EXPECT_LE(record.longestSkill, kSkillBudget) << "a skill did not end";

    const std::string errors = log.Read("errors");
    const bool named = errors.find("\"" + c.key.key + "\" must be ") != std::string::npos;
    const auto rule = kRefused.find(c.key.key);
    const bool refused = c.value == Value::NaN || (rule != kRefused.end() && rule->second.count(c.value));
    EXPECT_EQ(named, refused) << (refused ? "no warning names the key" : "refused a value it should take") << "\n"
                              << errors;
}

INSTANTIATE_TEST_SUITE_P(EveryKey, SettingsSweep, ::testing::ValuesIn(SweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return CaseName(info.param); });

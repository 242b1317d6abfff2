// Collision benchmark: N colliders (thirds of spheres of radius 0.5, 1 x 1 x 1 boxes and capsules of
// height 0.7 and radius 0.5) placed at random (fixed seed) in [-20, 20] x [0, 4] x [-20, 20] with
// random orientations, all pushed apart by separation, standing over the floor slab. For each N it
// prints the median time of one collision step over 200 steps and the contacts found; then once more
// for N = 1000 in a level widened to keep the density of N = 200.
//
// Pushed apart, the scene relaxes to few contacts within some steps. So the same scenes run once more
// with every collider reporting its contacts without resolving them (CR_None): nothing moves, and each
// step finds the same contacts. For those it prints the median step, the contacts per step and a
// digest of the last step's contacts (which colliders met, with every figure of the contact), by
// which two builds of the step can be checked to report the very same contacts.
#include "core/Application.h"
#include "core/Configuration.h"
#include "core/MyTime.h"
#include "core/Random.h"
#include "physics/BinaryCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/CollisionSystem.h"
#include "physics/OBBCollider.h"
#include "physics/SphereCollider.h"
#include "scene/Component.h"
#include "scene/Transformation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

using namespace DirectX;

class GameObject;

namespace
{
constexpr int kSteps = 200;
constexpr float kFixedStepSeconds = 0.01f;
// The level spans [-20, 20] along x and z.
constexpr float kHalfWidth = 20.0f;
const char* kStream = "CollisionBenchmark";

long long notifications = 0;
// While set, every notification adds its own digest to contactDigest.
bool digesting = false;
uint64_t contactDigest = 0;

// FNV-1a over the bytes.
uint64_t Fnv(const void* data, size_t size, uint64_t hash)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// A scene node owning components, as a game object does, that counts the contacts it hears of.
class BenchmarkObject : public Transformation, public ComponentOwner<GameObject>
{
public:
    BenchmarkObject(const XMFLOAT3& position, const XMFLOAT4& rotation, int id)
        : Transformation(position, rotation), id(id)
    {
    }

    template <class C, class... Args> C* Add(Args&&... args)
    {
        C* component = new C(this, std::forward<Args>(args)...);
        components.push_back(component);
        return component;
    }

    bool OnCollision(ICollideable* own, ICollideable* other, const CollisionInfo& info) override
    {
        ++notifications;
        if (digesting)
        {
            // A sum, so the digest does not depend on the order in which the contacts are told.
            const int otherId = static_cast<BenchmarkObject*>(other->GetComponentOwner())->id;
            uint64_t hash = Fnv(&id, sizeof(id), 14695981039346656037ull);
            hash = Fnv(&otherId, sizeof(otherId), hash);
            contactDigest += Fnv(&info, sizeof(info), hash);
        }
        return ComponentOwner<GameObject>::OnCollision(own, other, info);
    }

    // The place in the scene's list; -1 for the floor.
    int id;
};

float Uniform(float low, float high)
{
    return low + (high - low) * Random::NextFloat(kStream);
}

// A uniformly distributed rotation from three uniform numbers.
XMFLOAT4 RandomRotation()
{
    const float u1 = Random::NextFloat(kStream);
    const float u2 = Random::NextFloat(kStream) * XM_2PI;
    const float u3 = Random::NextFloat(kStream) * XM_2PI;
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return XMFLOAT4(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3));
}

struct Result
{
    double medianMilliseconds;
    long long firstStepContacts;
    long long lastStepContacts;
    double contactsPerStep;
    size_t lastStepPairs;
    // Unresolved runs: of one more step after the timed ones.
    uint64_t digest;
};

// halfWidth: the level spans [-halfWidth, halfWidth] along x and z; strategy: every collider's but the
// floor's.
Result Run(int count, float halfWidth, int strategy)
{
    Random::SeedWith("General", 12345);
    Random::SeedWith(kStream, 67890);

    BenchmarkObject floorOwner(XMFLOAT3(0.0f, 0.0f, 0.0f), XMFLOAT4(0.0f, 0.0f, 0.0f, 1.0f), -1);
    BinaryCollider* floor = floorOwner.Add<BinaryCollider>(XMFLOAT3(0.0f, 1.0f, 0.0f), 0.0f);
    floor->strategy = CR_Static;

    std::vector<std::unique_ptr<BenchmarkObject>> objects;
    objects.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        const XMFLOAT3 position(Uniform(-halfWidth, halfWidth), Uniform(0.0f, 4.0f), Uniform(-halfWidth, halfWidth));
        const XMFLOAT4 rotation = RandomRotation();
        objects.push_back(std::make_unique<BenchmarkObject>(position, rotation, i));
        BenchmarkObject& owner = *objects.back();
        ICollideable* collider = nullptr;
        switch (i % 3)
        {
        case 0:
            collider = owner.Add<SphereCollider>(0.5f, true);
            break;
        case 1:
            collider = owner.Add<OBBCollider>(XMFLOAT3(0.5f, 0.5f, 0.5f), true);
            break;
        default:
            collider = owner.Add<CapsuleCollider>(0.7f, 0.5f);
            break;
        }
        collider->strategy = strategy;
    }
    CollisionSystem::MergePending();

    std::vector<double> milliseconds;
    milliseconds.reserve(kSteps);
    notifications = 0;
    long long firstStep = 0;
    long long beforeLast = 0;
    for (int step = 0; step < kSteps; ++step)
    {
        for (auto& object : objects)
            object->FixedUpdate();
        beforeLast = notifications;
        const auto start = std::chrono::steady_clock::now();
        CollisionSystem::Step(floor);
        const auto end = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (step == 0)
            firstStep = notifications / 2;
    }
    const long long timedNotifications = notifications;
    contactDigest = 0;
    if (strategy == CR_None)
    {
        for (auto& object : objects)
            object->FixedUpdate();
        digesting = true;
        CollisionSystem::Step(floor);
        digesting = false;
    }

    std::sort(milliseconds.begin(), milliseconds.end());
    const double median = 0.5 * (milliseconds[kSteps / 2 - 1] + milliseconds[kSteps / 2]);
    const size_t pairs = CollisionSystem::BroadPhase().size();
    return Result{median,
                  firstStep,
                  (timedNotifications - beforeLast) / 2,
                  static_cast<double>(timedNotifications / 2) / kSteps,
                  pairs,
                  contactDigest};
}
}   // namespace

int main()
{
    // Colliders build their appearances and bind their key through the application; made first,
    // so that its seeding of the "General" stream comes before the benchmark's own.
    Application::Instance();
    Configuration::SetEnum("Collider.ShowHideKey", 20);
    MyTime::Instance()->fixedDeltaTime = kFixedStepSeconds;
    MyTime::Instance()->configuredFixedDeltaTime = kFixedStepSeconds;

    const int counts[] = {50, 200, 1000};
    double medians[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        const Result result = Run(counts[i], kHalfWidth, CR_Separation);
        medians[i] = result.medianMilliseconds;
        std::printf("N = %4d: median CollisionSystem::Step %.4f ms over %d steps; contacts %lld in the first step, "
                    "%lld in the last, %.1f per step on average; %zu broad-phase pairs after the last step\n",
                    counts[i], result.medianMilliseconds, kSteps, result.firstStepContacts, result.lastStepContacts,
                    result.contactsPerStep, result.lastStepPairs);
    }
    const double nLogN = (1000.0 * std::log(1000.0)) / (200.0 * std::log(200.0));
    std::printf("Step time 1000 / 200: %.2f (N log N would give %.2f, N^2 %.2f)\n", medians[2] / medians[1], nLogN,
                25.0);

    // In the fixed level every collider has five times the neighbours at N = 1000 that it has at
    // N = 200, so the overlapping pairs grow with N^2. Widened so that the density stays that of
    // N = 200, the level shows how the step grows with the colliders alone.
    const float wideHalfWidth = kHalfWidth * std::sqrt(1000.0f / 200.0f);
    const Result wide = Run(1000, wideHalfWidth, CR_Separation);
    std::printf("N = 1000 at the density of N = 200 (level %.1f units wide): median CollisionSystem::Step %.4f ms; "
                "contacts %lld in the first step, %lld in the last; %zu broad-phase pairs after the last step\n",
                2.0f * wideHalfWidth, wide.medianMilliseconds, wide.firstStepContacts, wide.lastStepContacts,
                wide.lastStepPairs);
    std::printf("Step time 1000 / 200 at one density: %.2f\n", wide.medianMilliseconds / medians[1]);

    // Unresolved: the same contacts in every step.
    std::printf("Unresolved (CR_None), the same scenes:\n");
    for (int i = 0; i < 3; ++i)
    {
        const Result result = Run(counts[i], kHalfWidth, CR_None);
        std::printf(
            "N = %4d unresolved: median CollisionSystem::Step %.4f ms over %d steps; contacts %lld in the first "
            "step, %lld in the last, %.1f per step on average; contact digest %016llx\n",
            counts[i], result.medianMilliseconds, kSteps, result.firstStepContacts, result.lastStepContacts,
            result.contactsPerStep, static_cast<unsigned long long>(result.digest));
    }
    return 0;
}

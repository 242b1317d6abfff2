#include "AppTestEnvironment.h"

#include "core/Application.h"
#include "core/Debug.h"
#include "core/FrameWorker.h"
#include "graphics/RenderPass.h"
#include "graphics/RenderPassManager.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "scene/Renderable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace
{
std::vector<std::string> g_workerEvents;

// A game object that writes its Start, Update and deletion into the event list.
class RecordingObject : public GameObject
{
public:
    explicit RecordingObject(std::string name) : name(std::move(name)) {}
    ~RecordingObject() override { g_workerEvents.push_back("delete " + name); }
    void Start() override
    {
        g_workerEvents.push_back("start " + name);
        if (onStart)
            onStart();
    }
    void Update() override { g_workerEvents.push_back("update " + name); }

    std::string name;
    std::function<void()> onStart;
};

// A plain renderable that notes its deletion.
class RecordingRenderable : public Renderable
{
public:
    explicit RecordingRenderable(std::string name) : name(std::move(name)) {}
    ~RecordingRenderable() override { g_workerEvents.push_back("delete " + name); }
    std::string name;
};

// A renderable holding others it does not delete (as a camera component holds its quads): its
// destructor notes which of them the frame worker still lists.
class HoldingRenderable : public RecordingRenderable
{
public:
    HoldingRenderable() : RecordingRenderable("holder") {}
    ~HoldingRenderable() override
    {
        for (RecordingRenderable* other : held)
            g_workerEvents.push_back(other->name + (FrameWorker::IsListed(other) ? " listed" : " gone"));
    }
    std::vector<RecordingRenderable*> held;
};

bool Contains(const std::vector<std::string>& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

int CountOf(const std::vector<std::string>& events, const std::string& event)
{
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

template <class T> bool Listed(const std::vector<T*>& list, const void* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

class FrameWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartAppTestApplication());
        g_workerEvents.clear();
        manager = new GameObjectManager(nullptr);
    }

    void TearDown() override
    {
        FrameWorker::SetThreadStarter(nullptr);
        // Nothing to clear when the application did not come up (the set-up stopped before the manager).
        if (!manager)
            return;
        // Everything the test made dies with a worker of its own.
        for (GameObject* object : manager->GetObjects())
            object->Destroy();
        for (GameObject* object : manager->GetPendingObjects())
            object->Destroy();
        RunFrame();
        RunFrame();
        delete manager;
    }

    // One frame's worth of worker calls; `update` runs where the game's update does, `render`
    // where the rendering does.
    void RunFrame(const std::function<void()>& update = {}, const std::function<void()>& render = {})
    {
        worker.BeginFrame(Application::GetRenderPassManager());
        if (update)
            update();
        worker.BeginCleanup(manager);
        if (render)
            render();
        worker.EndFrame(manager);
    }

    FrameWorker worker;
    GameObjectManager* manager = nullptr;
};
}   // namespace

TEST_F(FrameWorkerTest, ObjectsFromTheLoadStartAtTheEndOfTheFirstFrameAndUpdateFromTheSecond)
{
    RecordingObject* loaded = manager->AddObject<RecordingObject>("loaded");
    manager->Start();   // the loop starts the manager once loading is done
    EXPECT_TRUE(g_workerEvents.empty());

    RunFrame([&] { manager->Update(); });
    EXPECT_EQ(g_workerEvents, std::vector<std::string>{"start loaded"});
    EXPECT_TRUE(Listed(manager->GetObjects(), loaded));
    EXPECT_TRUE(manager->GetPendingObjects().empty());

    RunFrame([&] { manager->Update(); });
    EXPECT_EQ(g_workerEvents, (std::vector<std::string>{"start loaded", "update loaded"}));
}

TEST_F(FrameWorkerTest, BeforeTheManagerStartsPendingObjectsJoinWithoutStart)
{
    RecordingObject* early = manager->AddObject<RecordingObject>("early");
    RunFrame();
    EXPECT_TRUE(Listed(manager->GetObjects(), early));
    EXPECT_FALSE(Contains(g_workerEvents, "start early"));

    // Start of the manager reaches it once; the end of the next frame does not start it again.
    manager->Start();
    RunFrame();
    EXPECT_EQ(CountOf(g_workerEvents, "start early"), 1);
}

TEST_F(FrameWorkerTest, ObjectCreatedDuringUpdateStartsAtFrameEndAndIsUpdatedNextFrame)
{
    manager->Start();
    RecordingObject* spawned = nullptr;
    RunFrame(
        [&]
        {
            spawned = manager->AddObject<RecordingObject>("spawned");
            manager->Update();
        });
    EXPECT_EQ(g_workerEvents, std::vector<std::string>{"start spawned"});
    EXPECT_TRUE(Listed(manager->GetObjects(), spawned));

    RunFrame([&] { manager->Update(); });
    EXPECT_EQ(g_workerEvents.back(), "update spawned");
}

TEST_F(FrameWorkerTest, ObjectCreatedByAnotherStartIsStartedInTheSamePass)
{
    manager->Start();
    RunFrame(
        [&]
        {
            RecordingObject* parent = manager->AddObject<RecordingObject>("parent");
            parent->onStart = [this] { manager->AddObject<RecordingObject>("child"); };
        });
    EXPECT_EQ(g_workerEvents, (std::vector<std::string>{"start parent", "start child"}));
    EXPECT_EQ(manager->GetObjects().size(), 2u);
    EXPECT_TRUE(manager->GetPendingObjects().empty());
}

TEST_F(FrameWorkerTest, ObjectDestroyedDuringUpdateIsGoneAtTheEndOfTheSameFrame)
{
    RecordingObject* victim = manager->AddObject<RecordingObject>("victim");
    RecordingObject* survivor = manager->AddObject<RecordingObject>("survivor");
    manager->Start();
    RunFrame();
    g_workerEvents.clear();

    RunFrame([&] { victim->Destroy(); });
    EXPECT_EQ(g_workerEvents, std::vector<std::string>{"delete victim"});
    EXPECT_FALSE(Listed(manager->GetObjects(), victim));
    EXPECT_FALSE(Listed(Renderable::GetRegistry(), victim));
    EXPECT_TRUE(Listed(manager->GetObjects(), survivor));
}

TEST_F(FrameWorkerTest, ObjectDestroyedDuringRenderingIsGoneByTheEndOfTheNextFrame)
{
    RecordingObject* late = manager->AddObject<RecordingObject>("late");
    manager->Start();
    RunFrame();
    g_workerEvents.clear();

    // Whether the sorting job has already read the flag is a race: this frame or the next.
    RunFrame({}, [&] { late->Destroy(); });
    RunFrame();
    EXPECT_EQ(CountOf(g_workerEvents, "delete late"), 1);
    EXPECT_TRUE(manager->GetObjects().empty());
}

TEST_F(FrameWorkerTest, RenderableJoinsTheRegistryAtFrameEndAndDestroyedInItsFirstFrameDiesAFrameLater)
{
    RecordingRenderable* quick = nullptr;
    RunFrame(
        [&]
        {
            quick = new RecordingRenderable("quick");
            quick->Destroy();
        });
    // Not yet sorted: it was still new when the sorting job ran.
    EXPECT_TRUE(Listed(Renderable::GetRegistry(), quick));
    EXPECT_FALSE(Contains(g_workerEvents, "delete quick"));
    RunFrame();
    EXPECT_EQ(CountOf(g_workerEvents, "delete quick"), 1);
    EXPECT_FALSE(Listed(Renderable::GetRegistry(), quick));
}

TEST_F(FrameWorkerTest, FinalSweepDeletesInRegistryOrderAndListsOnlyThoseNotYetDeleted)
{
    auto* before = new RecordingRenderable("before");
    auto* holder = new HoldingRenderable();
    auto* after = new RecordingRenderable("after");
    RunFrame();   // the three join the registry in creation order
    auto* fresh = new RecordingRenderable("fresh");
    holder->held = {before, after, fresh};
    EXPECT_TRUE(FrameWorker::IsListed(before));
    EXPECT_TRUE(FrameWorker::IsListed(fresh));
    EXPECT_FALSE(FrameWorker::IsListed(nullptr));

    {
        FrameWorker sweeper;   // its destructor deletes the whole registry
    }
    // "fresh" had not joined the registry yet: it is left for a later frame.
    EXPECT_EQ(g_workerEvents, (std::vector<std::string>{"delete before", "before gone", "after listed", "fresh listed",
                                                        "delete holder", "delete after"}));
    EXPECT_TRUE(Renderable::GetRegistry().empty());
    EXPECT_FALSE(FrameWorker::IsListed(after));
    EXPECT_TRUE(FrameWorker::IsListed(fresh));
}

TEST_F(FrameWorkerTest, DrawListJobFeedsAutomaticPassesFromTheRegistry)
{
    RenderPass* pass = Application::GetRenderPassManager()->GetRenderPass(L"DefaultRenderPass");
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->IsAutoAssign());
    RecordingObject* drawn = manager->AddObject<RecordingObject>("drawn");
    RunFrame();
    // Registered at the end of the frame it was made in: drawn from the next frame on.
    EXPECT_FALSE(Listed(pass->GetRenderables(), drawn));
    RunFrame();
    EXPECT_TRUE(Listed(pass->GetRenderables(), drawn));

    drawn->SetVisible(false);
    RunFrame();
    EXPECT_FALSE(Listed(pass->GetRenderables(), drawn));
}

namespace
{
std::thread RefuseThread(FrameWorker*, void (FrameWorker::*)())
{
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}
}   // namespace

TEST_F(FrameWorkerTest, RefusedThreadRunsTheJobOnTheCallerWithALoggedError)
{
    FrameWorker::SetThreadStarter(&RefuseThread);
    RecordingObject* victim = manager->AddObject<RecordingObject>("victim");
    manager->Start();
    RunFrame();
    g_workerEvents.clear();

    // Every job tries the thread again and runs on the caller when it is refused.
    const int errors = Debug::GetErrorCount();
    RunFrame([&] { victim->Destroy(); });
    EXPECT_EQ(Debug::GetErrorCount(), errors + 2);   // both jobs of the frame
    EXPECT_EQ(g_workerEvents, std::vector<std::string>{"delete victim"});
    EXPECT_TRUE(manager->GetObjects().empty());
}

namespace
{
int g_threadsStarted = 0;

std::thread CountingStarter(FrameWorker* worker, void (FrameWorker::*loop)())
{
    ++g_threadsStarted;
    return FrameWorker::StartThread(worker, loop);
}
}   // namespace

// One thread serves every job of a worker's life: the jobs still do their work and hand it back at
// the joins, frame after frame.
TEST_F(FrameWorkerTest, OneThreadServesEveryFrameAndTheJobsStillFinishBeforeTheirJoins)
{
    g_threadsStarted = 0;
    FrameWorker::SetThreadStarter(&CountingStarter);
    manager->Start();
    RenderPass* pass = Application::GetRenderPassManager()->GetRenderPass(L"DefaultRenderPass");
    ASSERT_NE(pass, nullptr);
    std::vector<RecordingObject*> objects;
    for (int frame = 0; frame < 50; ++frame)
    {
        RecordingObject* object = manager->AddObject<RecordingObject>("o" + std::to_string(frame));
        objects.push_back(object);
        RunFrame([&] {
            if (frame >= 10)
                objects[size_t(frame - 10)]->Destroy();
        });
        // Joined in EndFrame: the sorting job has run, so the destroyed object is gone and the
        // started ones are listed.
        EXPECT_TRUE(Contains(g_workerEvents, "delete o" + std::to_string(frame - 10)) || frame < 10) << frame;
        EXPECT_EQ(manager->GetObjects().size(), size_t(std::min(frame + 1, 10))) << frame;
    }
    // The draw-list job of a later frame has listed every live object in the pass.
    RunFrame();
    for (size_t i = objects.size() - 10; i < objects.size(); ++i)
        EXPECT_TRUE(Listed(pass->GetRenderables(), objects[i])) << i;
    EXPECT_EQ(g_threadsStarted, 1);
}

// Objects across frames with the real frame worker: created objects start at the end of their frame
// and are first updated in the next; destroyed objects get the rest of their frame and are deleted
// at its end, their renderable components with them.
#include "core/FrameWorker.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"

#include "SceneTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using CallLog = std::vector<std::string>;

// Logs each lifecycle call under its name. onUpdate lets a test run code from inside this object's
// own Update.
class Recorder : public Component<GameObject>
{
public:
    Recorder(ComponentOwner<GameObject>* owner, CallLog* log, std::string name)
        : Component<GameObject>(owner), log(log), name(std::move(name))
    {
    }
    ~Recorder() override { log->push_back(name + ".deleted"); }
    void Start() override { log->push_back(name + ".Start"); }
    void Update() override
    {
        log->push_back(name + ".Update");
        if (onUpdate)
            onUpdate();
    }
    void PreRender() override { log->push_back(name + ".PreRender"); }
    void PostRender() override { log->push_back(name + ".PostRender"); }

    std::function<void()> onUpdate;

private:
    CallLog* log;
    std::string name;
};

// Logs only its deletion. Being a Renderable, it goes through the frame-end deletion rather than
// dying with its owner.
class DrawableRecorder : public Component<GameObject>, public Renderable
{
public:
    DrawableRecorder(ComponentOwner<GameObject>* owner, CallLog* log) : Component<GameObject>(owner), log(log) {}
    ~DrawableRecorder() override { log->push_back("drawable.deleted"); }

private:
    CallLog* log;
};

class DeferredLifecycle : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(StartSceneTestApplication(64, 48)); }

    // One frame in the main loop's order, as far as objects are concerned.
    CallLog Frame(const std::function<void()>& duringUpdate = nullptr)
    {
        log.clear();
        worker.BeginFrame(nullptr);
        manager.Update();
        if (duringUpdate)
            duringUpdate();
        worker.BeginCleanup(&manager);
        manager.PreRender();
        manager.PostRender();
        log.push_back("-- frame end");
        worker.EndFrame(&manager);
        return log;
    }

    Recorder* Add(const std::string& name)
    {
        // The manager creates the object, and the map keeps it under the given name so tests can
        // reach it later.
        GameObject* object = manager.AddObject<GameObject>();
        objects[name] = object;
        return object->AddComponent<Recorder>(&log, name);
    }

    bool Listed(const std::string& name)
    {
        const std::vector<GameObject*>& list = manager.GetObjects();
        return std::find(list.begin(), list.end(), objects.at(name)) != list.end();
    }

    CallLog log;
    GameObjectManager manager{nullptr};
    FrameWorker worker;
    std::map<std::string, GameObject*> objects;
};

TEST_F(DeferredLifecycle, LoadedObjectsStartAtTheEndOfTheFirstFrameAndUpdateFromTheSecond)
{
    Add("loaded");
    manager.Start();   // the list is still empty: nothing reaches the loaded object
    EXPECT_TRUE(log.empty());

    // Start runs only after the marker, at the first frame's end. From then on the object is
    // listed and updated.
    EXPECT_EQ(Frame(), (CallLog{"-- frame end", "loaded.Start"}));
    EXPECT_TRUE(Listed("loaded"));
    EXPECT_EQ(Frame(), (CallLog{"loaded.Update", "loaded.PreRender", "loaded.PostRender", "-- frame end"}));
}

TEST_F(DeferredLifecycle, ObjectCreatedInAnUpdateStartsAtFrameEndAndUpdatesNextFrame)
{
    Recorder* creator = Add("creator");
    manager.Start();
    Frame();
    // Spawns one object from inside creator's Update, then clears the hook so later frames spawn
    // nothing.
    creator->onUpdate = [this, creator]()
    {
        Add("spawned");
        creator->onUpdate = nullptr;
    };
    EXPECT_EQ(Frame(),
              (CallLog{"creator.Update", "creator.PreRender", "creator.PostRender", "-- frame end", "spawned.Start"}));
    EXPECT_EQ(Frame(), (CallLog{"creator.Update", "spawned.Update", "creator.PreRender", "spawned.PreRender",
                                "creator.PostRender", "spawned.PostRender", "-- frame end"}));
}

TEST_F(DeferredLifecycle, ObjectDestroyedInUpdateFinishesItsFrameAndIsDeletedAtItsEnd)
{
    Add("doomed");
    Add("keeper");
    manager.Start();
    Frame();
    const CallLog frame = Frame(
        [this]()
        {
            objects["doomed"]->Destroy();
            objects["doomed"]->Destroy();   // a second call changes nothing
        });
    // The destroyed object still gets Update, PreRender and PostRender in this frame and is
    // deleted only after the marker.
    EXPECT_EQ(frame, (CallLog{"doomed.Update", "keeper.Update", "doomed.PreRender", "keeper.PreRender",
                              "doomed.PostRender", "keeper.PostRender", "-- frame end", "doomed.deleted"}));
    EXPECT_EQ(manager.GetObjects().size(), 1u);
    EXPECT_TRUE(Listed("keeper"));
    EXPECT_EQ(Frame(), (CallLog{"keeper.Update", "keeper.PreRender", "keeper.PostRender", "-- frame end"}));
}

TEST_F(DeferredLifecycle, ObjectCreatedAndDestroyedInOneFrameLivesThroughTheNext)
{
    Add("anchor");
    manager.Start();
    Frame();
    const CallLog created = Frame(
        [this]()
        {
            Add("brief");
            objects["brief"]->Destroy();
        });
    // Neither the forwarding nor the start at frame end looks at the destroy flag.
    EXPECT_EQ(created.back(), "brief.Start");
    const CallLog next = Frame();
    EXPECT_NE(std::find(next.begin(), next.end(), "brief.Update"), next.end());
    // The brief object is updated in the following frame and deleted at that frame's end.
    EXPECT_EQ(next.back(), "brief.deleted");
    EXPECT_EQ(manager.GetObjects().size(), 1u);
}

TEST_F(DeferredLifecycle, RenderableComponentIsDeletedAtTheSameFrameEndAsItsDestroyedOwner)
{
    Add("owner");
    GameObject* owner = objects["owner"];
    owner->AddComponent<DrawableRecorder>(&log);
    manager.Start();
    Frame();
    Frame();   // the component joined the renderable registry

    // Both the owner and its renderable component are deleted after the frame's end marker.
    const CallLog frame = Frame([owner]() { owner->Destroy(); });
    ASSERT_GE(frame.size(), 2u);
    const auto end = std::find(frame.begin(), frame.end(), "-- frame end");
    const CallLog afterEnd(end + 1, frame.end());
    EXPECT_NE(std::find(afterEnd.begin(), afterEnd.end(), "owner.deleted"), afterEnd.end());
    EXPECT_NE(std::find(afterEnd.begin(), afterEnd.end(), "drawable.deleted"), afterEnd.end());
    EXPECT_TRUE(manager.GetObjects().empty());
    // With no objects left, a frame logs only its marker.
    EXPECT_EQ(Frame(), (CallLog{"-- frame end"}));
}
}   // namespace

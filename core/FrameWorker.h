#pragma once
// Moves per-frame list work off the main thread onto one worker thread, two jobs per frame: the
// first rebuilds the draw lists of the render passes that take renderables automatically, the
// second sorts renderables and game objects into those to keep and those to delete. Jobs work on
// snapshots and private lists; results come back at the joins, by list swaps on the main thread.
// The thread is started with the first job and then waits for the next one (starting a thread per
// job costs more than the job: the system clears a fresh stack for each).
//
// Call BeginFrame, BeginCleanup and EndFrame once each per frame, in that order, on the main
// thread. Delete the worker only between frames.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class GameObject;
class GameObjectManager;
class Renderable;
class RenderPassManager;

class FrameWorker
{
public:
    // Starts a thread running the worker's loop; tests replace it to simulate a refused thread.
    using ThreadStarter = std::thread (*)(FrameWorker* worker, void (FrameWorker::*loop)());

    FrameWorker() = default;
    // Ends the worker thread, then deletes every renderable still in the registry (the
    // new-renderable list is left alone).
    ~FrameWorker();

    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    // Snapshots the registry and starts the draw-list job for the scheduler (none: no draw lists).
    void BeginFrame(RenderPassManager* scheduler);
    // Joins the draw-list job, snapshots registry and objects, starts the sorting job.
    void BeginCleanup(GameObjectManager* manager);
    // Joins the sorting job, deletes what was flagged, registers new renderables and starts and
    // adds the objects created during the frame.
    void EndFrame(GameObjectManager* manager);

    // Whether the renderable is still in the registry or waiting to join it: not yet deleted here.
    // Holders of renderables they do not delete themselves (a camera component's quads) ask this
    // before touching them from a destructor that may run after or during the final sweep of the
    // destructor above, which takes each entry out of the registry before deleting it. Main thread only.
    static bool IsListed(const Renderable* renderable);

    // While the thread cannot be started, each job is logged as an error and runs on the calling
    // thread; the next job tries to start the thread again.
    static void SetThreadStarter(ThreadStarter starter);
    static std::thread StartThread(FrameWorker* worker, void (FrameWorker::*loop)());

private:
    using Job = void (FrameWorker::*)();

    void Start(Job job);
    // Waits until the job handed to the thread has finished.
    void Join();
    void StopThread();
    void RunLoop();
    void RunDrawListJob();
    void RunSortingJob();

    std::thread worker;
    std::mutex mutex;
    std::condition_variable jobGiven;
    std::condition_variable jobDone;
    // The job handed to the thread, null once it has finished; guarded by the mutex.
    Job job = nullptr;
    bool stopping = false;
    std::vector<Renderable*> renderableSnapshot;
    std::vector<Renderable*> toDelete;
    std::vector<Renderable*> toKeep;
    std::vector<GameObject*> objectSnapshot;
    std::vector<GameObject*> alive;
    RenderPassManager* scheduler = nullptr;
};

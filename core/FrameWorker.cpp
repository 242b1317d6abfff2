#include "core/FrameWorker.h"

#include "core/Debug.h"
#include "graphics/RenderPassManager.h"
#include "scene/GameObject.h"
#include "scene/GameObjectManager.h"
#include "scene/Renderable.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace
{
FrameWorker::ThreadStarter g_threadStarter = &FrameWorker::StartThread;
}   // namespace

FrameWorker::~FrameWorker()
{
    StopThread();
    // In registry order; each entry leaves the registry before it is deleted, so that a destructor
    // that runs meanwhile (a component holding other renderables) sees only those still alive.
    std::vector<Renderable*>& registry = Renderable::GetRegistry();
    for (size_t i = 0; i < registry.size(); ++i)
    {
        Renderable* renderable = registry[i];
        registry[i] = nullptr;
        delete renderable;
    }
    registry.clear();
}

bool FrameWorker::IsListed(const Renderable* renderable)
{
    if (!renderable)
        return false;
    for (const std::vector<Renderable*>* list : {&Renderable::GetRegistry(), &Renderable::GetNewRenderables()})
        if (std::find(list->begin(), list->end(), renderable) != list->end())
            return true;
    return false;
}

void FrameWorker::SetThreadStarter(ThreadStarter starter)
{
    g_threadStarter = starter ? starter : &FrameWorker::StartThread;
}

std::thread FrameWorker::StartThread(FrameWorker* worker, void (FrameWorker::*loop)())
{
    return std::thread(loop, worker);
}

void FrameWorker::Start(Job next)
{
    // Each begin may start a job only after the previous one was joined.
    Join();
    if (!worker.joinable())
    {
        try
        {
            worker = g_threadStarter(this, &FrameWorker::RunLoop);
        }
        catch (const std::system_error& error)
        {
            Debug::LogError(std::string("FrameWorker could not start a worker thread (") + error.what() +
                                "); its job runs on the main thread.",
                            LogLevel::Error);
            (this->*next)();
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        job = next;
    }
    jobGiven.notify_one();
}

void FrameWorker::Join()
{
    std::unique_lock<std::mutex> lock(mutex);
    jobDone.wait(lock, [this] { return job == nullptr; });
}

void FrameWorker::StopThread()
{
    if (!worker.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    jobGiven.notify_one();
    try
    {
        worker.join();
    }
    catch (const std::system_error& error)
    {
        // Only a thread that cannot be joined gets here; leave it running on its own.
        Debug::LogError(std::string("FrameWorker could not join its worker thread (") + error.what() + ").", LogLevel::Error);
        worker.detach();
    }
}

void FrameWorker::RunLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        jobGiven.wait(lock, [this] { return job != nullptr || stopping; });
        // A job handed over before the stop request still runs.
        if (!job)
            return;
        const Job current = job;
        lock.unlock();
        (this->*current)();
        lock.lock();
        job = nullptr;
        jobDone.notify_all();
    }
}

void FrameWorker::BeginFrame(RenderPassManager* newScheduler)
{
    scheduler = newScheduler;
    renderableSnapshot = Renderable::GetRegistry();
    Start(&FrameWorker::RunDrawListJob);
}

void FrameWorker::RunDrawListJob()
{
    if (!scheduler)
        return;
    scheduler->ClearAutoAssignedLists();
    for (Renderable* renderable : renderableSnapshot)
        scheduler->AutoAssign(renderable);
}

void FrameWorker::BeginCleanup(GameObjectManager* manager)
{
    Join();
    renderableSnapshot = Renderable::GetRegistry();
    if (manager)
        objectSnapshot = manager->GetObjects();
    else
        objectSnapshot.clear();
    Start(&FrameWorker::RunSortingJob);
}

void FrameWorker::RunSortingJob()
{
    toDelete.clear();
    toKeep.clear();
    alive.clear();
    for (Renderable* renderable : renderableSnapshot)
        (renderable->IsDestroyed() ? toDelete : toKeep).push_back(renderable);
    for (GameObject* object : objectSnapshot)
        if (!object->IsDestroyed())
            alive.push_back(object);
}

void FrameWorker::EndFrame(GameObjectManager* manager)
{
    Join();

    if (manager)
        manager->GetObjects().swap(alive);
    alive.clear();

    std::vector<Renderable*>& registry = Renderable::GetRegistry();
    registry.swap(toKeep);
    toKeep.clear();

    // Game objects are renderables: flagged ones die here too.
    for (Renderable* renderable : toDelete)
        delete renderable;
    toDelete.clear();

    std::vector<Renderable*>& created = Renderable::GetNewRenderables();
    registry.insert(registry.end(), created.begin(), created.end());
    created.clear();

    if (!manager)
        return;
    std::vector<GameObject*>& pending = manager->GetPendingObjects();
    // An object created by another's Start joins the list too, so it is started in the same pass
    // (indexing, because the list may grow while it is walked).
    if (manager->IsStarted())
    {
        for (size_t i = 0; i < pending.size(); ++i)
            static_cast<ComponentOwner<GameObject>*>(pending[i])->Start();
    }
    std::vector<GameObject*>& objects = manager->GetObjects();
    objects.insert(objects.end(), pending.begin(), pending.end());
    pending.clear();
}

#pragma once
// Components and their owners. A component is a piece of behaviour attached to an owner of type T
// (a game object, a camera or a light); the owner keeps the list and passes every lifecycle call on
// to its components in list order.
//
// A component keeps its owner as the owner's ComponentOwner<T> part, so this header and the
// components built on it compile without the owner's full type; GetOwner gives the T itself.
#include "core/Debug.h"
#include "scene/IGameFunctions.h"
#include "scene/Renderable.h"
#include <cstddef>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

class ICollideable;
struct CollisionInfo;

template <class T> class ComponentOwner;

template <class T> class Component : public IGameFunctions
{
public:
    explicit Component(ComponentOwner<T>* owner) : owner(owner) {}
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    void Start() override {}
    void PreRender() override {}
    void PostRender() override {}
    void Update() override {}
    void FixedUpdate() override {}
    void End() override {}
    void Reset() override {}

    // Leaves the owner's component list (no effect when it is no longer listed there).
    virtual ~Component();

    // Called for contacts of the owner's colliders: own collider, the other collider and the contact
    // as seen from the own collider. The owner ignores the answer.
    virtual bool OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info)
    {
        return false;
    }

    // The owner; null once the owner has let go of the component.
    T* GetOwner() const { return static_cast<T*>(owner); }
    ComponentOwner<T>* GetComponentOwner() const { return owner; }

private:
    friend class ComponentOwner<T>;
    ComponentOwner<T>* owner;
};

template <class T> class ComponentOwner : public IGameFunctions
{
public:
    ComponentOwner() = default;
    ComponentOwner(const ComponentOwner&) = delete;
    ComponentOwner& operator=(const ComponentOwner&) = delete;

    void Start() override { ForwardToComponents(&IGameFunctions::Start); }
    void PreRender() override { ForwardToComponents(&IGameFunctions::PreRender); }
    void PostRender() override { ForwardToComponents(&IGameFunctions::PostRender); }
    void Update() override { ForwardToComponents(&IGameFunctions::Update); }
    void FixedUpdate() override { ForwardToComponents(&IGameFunctions::FixedUpdate); }
    void End() override { ForwardToComponents(&IGameFunctions::End); }
    void Reset() override { ForwardToComponents(&IGameFunctions::Reset); }

    // Removes (and so deletes) every component, first entry first.
    virtual ~ComponentOwner();

    // Passes the contact to every component; their answers are ignored and the owner answers false.
    virtual bool OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info);

    // Creates a C with this owner and the arguments and appends it. Start is not called.
    template <class C, class... Args> C* AddComponent(Args&&... args)
    {
        C* component = new C(static_cast<T*>(this), std::forward<Args>(args)...);
        components.push_back(component);
        return component;
    }

    // The first component whose type is C or derives from C; null when there is none.
    template <class C> C* GetComponent() const
    {
        for (Component<T>* component : components)
            if (C* match = dynamic_cast<C*>(component))
                return match;
        return nullptr;
    }

    // As GetComponent, with an error logged when there is none.
    template <class C> C* GetRequiredComponent() const
    {
        C* match = GetComponent<C>();
        if (!match)
            Debug::LogError(std::string("Component of type ") + typeid(C).name() + " not found", LogLevel::Error);
        return match;
    }

    // Takes the component out of the list (the last entry takes its place) and deletes it. A
    // component that is also a renderable is destroyed instead (detached and flagged) and the frame
    // worker deletes it at the end of the frame; it no longer reaches this owner. A component that
    // is not in the list is left alone.
    void RemoveComponent(Component<T>* component);

    // The list as it stands; entries removed during a forwarding pass read as null until it ends.
    const std::vector<Component<T>*>& GetComponents() const { return components; }

protected:
    // Removes every component, first entry first. Owners whose components may reach back to them
    // call this from their own destructor, while the whole owner is still alive.
    void ReleaseComponents();

    // Calls visit(component) for every component present when the pass starts, in list order, with
    // the same protection against removals during the pass as the forwarding operations.
    template <class Visit> void VisitComponents(Visit&& visit)
    {
        ++passDepth;
        const size_t extent = components.size();
        for (size_t i = 0; i < extent; ++i)
            if (Component<T>* component = components[i])
                visit(component);
        if (--passDepth == 0 && hasGaps)
            CloseGaps();
    }

    std::vector<Component<T>*> components;

private:
    friend class Component<T>;

    // Takes the entry out of the list without deleting the component; false when it is not listed.
    bool Unlist(Component<T>* component);
    void ForwardToComponents(void (IGameFunctions::*operation)());
    void CloseGaps();

    // A pass visits the entries present when it starts. While one runs, removals leave a null entry
    // behind, and the gaps are closed (last entry into each gap) when the outermost pass ends.
    int passDepth = 0;
    bool hasGaps = false;
};

template <class T> Component<T>::~Component()
{
    if (owner)
        owner->Unlist(this);
}

template <class T> ComponentOwner<T>::~ComponentOwner() { ReleaseComponents(); }

template <class T> void ComponentOwner<T>::ReleaseComponents()
{
    passDepth = 0;
    while (!components.empty())
    {
        Component<T>* first = components.front();
        if (first)
        {
            RemoveComponent(first);
        }
        else
        {
            components.front() = components.back();
            components.pop_back();
        }
    }
}

template <class T>
bool ComponentOwner<T>::OnCollision(ICollideable* ownCollider, ICollideable* otherCollider, const CollisionInfo& info)
{
    ++passDepth;
    const size_t extent = components.size();
    for (size_t i = 0; i < extent; ++i)
        if (Component<T>* component = components[i])
            component->OnCollision(ownCollider, otherCollider, info);
    if (--passDepth == 0 && hasGaps)
        CloseGaps();
    return false;
}

template <class T> void ComponentOwner<T>::RemoveComponent(Component<T>* component)
{
    if (!component || !Unlist(component))
        return;
    component->owner = nullptr;
    if (auto* renderable = dynamic_cast<Renderable*>(component))
    {
        renderable->Destroy();
        return;
    }
    // GCC 12 warns about deleting through a base that is not at offset 0 of the most derived
    // object; the virtual destructor finds the right address, so the warning is a false alarm.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif
    delete component;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

template <class T> bool ComponentOwner<T>::Unlist(Component<T>* component)
{
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (components[i] != component)
            continue;
        if (passDepth > 0)
        {
            components[i] = nullptr;
            hasGaps = true;
        }
        else
        {
            components[i] = components.back();
            components.pop_back();
        }
        return true;
    }
    return false;
}

template <class T> void ComponentOwner<T>::ForwardToComponents(void (IGameFunctions::*operation)())
{
    ++passDepth;
    // Components added during the pass are appended beyond the extent and wait for the next pass.
    const size_t extent = components.size();
    for (size_t i = 0; i < extent; ++i)
        if (Component<T>* component = components[i])
            (component->*operation)();
    if (--passDepth == 0 && hasGaps)
        CloseGaps();
}

template <class T> void ComponentOwner<T>::CloseGaps()
{
    hasGaps = false;
    size_t i = 0;
    while (i < components.size())
    {
        if (components[i])
        {
            ++i;
            continue;
        }
        components[i] = components.back();
        components.pop_back();
    }
}

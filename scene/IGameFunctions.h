#pragma once
// The lifecycle every scene participant takes part in. The game-object manager calls these on the
// camera and on every game object; owners pass them on to their components in list order.
class IGameFunctions
{
public:
    // Once: when the main loop starts, or at the end of the frame a later object was created in.
    virtual void Start() = 0;
    // Once per eye per frame, before the eye's scene passes.
    virtual void PreRender() = 0;
    // Once per eye per frame, after the opaque phases.
    virtual void PostRender() = 0;
    // Once per frame after time and input; not while the manager is paused.
    virtual void Update() = 0;
    // Once per fixed time step, each followed by the collision step; not while paused.
    virtual void FixedUpdate() = 0;
    // Once at application teardown.
    virtual void End() = 0;
    // When a round restarts (game objects only).
    virtual void Reset() = 0;

protected:
    // Never deleted through this interface: owners and components have destructors of their own.
    ~IGameFunctions() = default;
};

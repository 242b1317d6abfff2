#pragma once
// Spins its game object at constant angular speeds (radians per second of scaled time) about the
// object's own x, y and z axes, independent of the frame rate.
#include "scene/Component.h"

class GameObject;

class ObjectRotator : public Component<GameObject>
{
public:
    ObjectRotator(ComponentOwner<GameObject>* owner, float speedX, float speedY, float speedZ);
    ~ObjectRotator() override;

    // Turns the owner by speed * the scaled frame time: about x, then y, then z (mode 1: one
    // roll-pitch-yaw rotation instead).
    void Update() override;

    void SetMode(int newMode) { mode = newMode; }
    int GetMode() const { return mode; }

private:
    float speedX;
    float speedY;
    float speedZ;
    int mode = 0;
};

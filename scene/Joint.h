#pragma once
// A game object's component that is also a scene node of its own, placed by a copy of the
// transformation given at construction. The base of the animated joints.
#include "scene/Component.h"
#include "scene/Transformation.h"

class GameObject;

class Joint : public Component<GameObject>, public Transformation
{
public:
    Joint(ComponentOwner<GameObject>* owner, const Transformation& transformation);
    ~Joint() override;
};

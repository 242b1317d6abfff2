/*
 * Builds the component part on the owner and keeps its own copy of the transformation.
 */
#include "scene/Joint.h"

#include "scene/GameObject.h"

Joint::Joint(ComponentOwner<GameObject>* owner, const Transformation& transformation)
    : Component<GameObject>(owner), Transformation(transformation)
{
}

Joint::~Joint() = default;

#pragma once
// A camera's component that also hears the camera's once-per-frame events and its size changes.
#include "scene/Component.h"

class Camera;
class D3DClass;

class CameraComponent : public Component<Camera>
{
public:
    explicit CameraComponent(ComponentOwner<Camera>* camera) : Component<Camera>(camera) {}

    // Once per frame before the update.
    virtual void OnCameraPreRender(Camera* camera) {}
    // Once per frame after every eye is drawn.
    virtual void OnCameraPostRender(D3DClass* device) {}
    // After the camera changed size; the new size is read from the camera.
    virtual void OnResize() {}
};

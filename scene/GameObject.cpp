#include "scene/GameObject.h"

namespace
{
const std::vector<std::wstring>& DefaultPassNames()
{
    static const std::vector<std::wstring> names{L"DefaultRenderPass"};
    return names;
}
}   // namespace

GameObject::GameObject() : Renderable(Transformation(), nullptr, nullptr, nullptr, DefaultPassNames()) {}

GameObject::GameObject(const Transformation& transformation)
    : Renderable(transformation, nullptr, nullptr, nullptr, DefaultPassNames())
{
}

GameObject::GameObject(const Transformation& transformation, Material* material, Geometry* geometry,
                       BufferContainer* container, const std::vector<std::wstring>& renderPassNames)
    : Renderable(transformation, material, geometry, container, renderPassNames)
{
}

GameObject::~GameObject()
{
    tags.clear();
    auxiliary.clear();
    // The component list is emptied here, while this is still a whole GameObject, so components
    // see a live owner during their removal.
    ReleaseComponents();
}

void GameObject::Destroy()
{
    Renderable::Destroy();
    // A renderable component is deleted by the frame worker, not by its owner. Flagging it now puts it
    // into the same frame-end deletion as this object, so it never outlives its owner's deletion.
    for (Component<GameObject>* component : GetComponents())
        if (auto* renderable = dynamic_cast<Renderable*>(component))
            renderable->Destroy();
}

void GameObject::PreRender()
{
    UpdateWorldMatrix();
    ComponentOwner<GameObject>::PreRender();
}

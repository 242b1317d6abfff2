#pragma once
// The unit of the scene: a renderable node that owns components and carries text tags. Game
// objects are created through the GameObjectManager (into its pending list), receive every
// lifecycle call the manager hands out and pass it on to their components in order. They are
// destroyed, never deleted: the frame worker deletes them at the end of the frame.
#include "scene/Component.h"
#include "scene/Renderable.h"

#include <set>
#include <string>
#include <vector>

class GameObject : public Renderable, public ComponentOwner<GameObject>
{
public:
    // Drawn by "DefaultRenderPass", without material, geometry or container.
    GameObject();
    explicit GameObject(const Transformation& transformation);
    GameObject(const Transformation& transformation, Material* material, Geometry* geometry, BufferContainer* container,
               const std::vector<std::wstring>& renderPassNames);

    // Frees the tags, then lets go of the components (plain ones are deleted, renderable ones are
    // flagged for the frame worker), then the renderable part.
    ~GameObject() override;

    // Flags the object and its renderable components, so the frame worker deletes them together.
    void Destroy() override;

    // Derives the world matrix from the local values (also when it is not stale), then forwards.
    void PreRender() override;

    void AddTag(const std::wstring& tag) { tags.insert(tag); }
    // Exact, case-sensitive comparison.
    bool HasTag(const std::wstring& tag) const { return tags.count(tag) != 0; }

    bool IsEnabled() const { return enabled; }
    // Returns the new value.
    bool ToggleEnabled() { return enabled = !enabled; }

    std::vector<void*>& GetAuxiliaryList() { return auxiliary; }

private:
    std::vector<void*> auxiliary;
    bool enabled = true;
    std::set<std::wstring> tags;
};

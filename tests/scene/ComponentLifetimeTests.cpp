// Component ownership: plain components die with their removal, renderable components are flagged
// and left to the frame worker, and a destroyed game object takes its renderable components along
// into the same frame-end deletion.
#include "scene/GameObject.h"
#include "scene/Renderable.h"

#include "core/Debug.h"

#include "SceneTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DirectX;

namespace
{
// Counts its destructor runs into a test-owned int, so tests can see when and whether a component
// is deleted.
class PlainComponent : public Component<GameObject>
{
public:
    PlainComponent(ComponentOwner<GameObject>* owner, int* deletions)
        : Component<GameObject>(owner), deletions(deletions)
    {
    }
    ~PlainComponent() override { ++*deletions; }

private:
    int* deletions;
};

// Inherits the constructor. It gives GetComponent a second type that also matches PlainComponent.
class DerivedPlainComponent : public PlainComponent
{
public:
    using PlainComponent::PlainComponent;
};

// A drawable component, as a light-scattering pass on the sky object is.
class RenderableComponent : public Component<GameObject>, public Renderable
{
public:
    // Being both a component and a Renderable, removal and owner destruction treat it differently
    // from a plain component.
    RenderableComponent(ComponentOwner<GameObject>* owner, int* deletions)
        : Component<GameObject>(owner), deletions(deletions)
    {
    }
    ~RenderableComponent() override { ++*deletions; }

private:
    int* deletions;
};

// Linear search by pointer identity.
bool Contains(const std::vector<Renderable*>& list, const Renderable* entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

class ComponentLifetime : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(StartSceneTestApplication(64, 48)); }
};

TEST_F(ComponentLifetime, RemovingAPlainComponentDeletesItAtOnceAndASecondRemovalDoesNothing)
{
    int deletions = 0;
    GameObject* object = new GameObject();
    PlainComponent* component = object->AddComponent<PlainComponent>(&deletions);
    object->RemoveComponent(component);
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(object->GetComponents().empty());
    // The pointer is now freed. It is only compared against the list, which no longer holds it.
    object->RemoveComponent(component);   // no longer listed: nothing happens
    EXPECT_EQ(deletions, 1);
    object->Destroy();
}

TEST_F(ComponentLifetime, RemovingARenderableComponentFlagsAndDetachesItWithoutDeleting)
{
    int deletions = 0;
    GameObject* object = new GameObject(Transformation(XMFLOAT3(4, 0, 0)));
    RenderableComponent* component = object->AddComponent<RenderableComponent>(&deletions);
    // Made a child of its owner with local x = 1 under an owner at x = 4, so its world x is 5
    // before it is detached.
    object->AddChild(component);
    component->SetPosition(1, 0, 0);

    object->RemoveComponent(component);
    EXPECT_EQ(deletions, 0);
    EXPECT_TRUE(component->IsDestroyed());
    EXPECT_EQ(component->GetParent(), nullptr);
    EXPECT_EQ(component->GetOwner(), nullptr);
    EXPECT_TRUE(object->GetComponents().empty());
    // Detached with its world placement kept.
    const XMFLOAT3 position = component->GetWorldPosition();
    EXPECT_FLOAT_EQ(position.x, 5.0f);
    // The removed component stays in the list of new renderables, which is why the test must clear
    // those lists itself at the end.
    EXPECT_TRUE(Contains(Renderable::GetNewRenderables(), component));

    // The frame worker deletes it later, after the owner may already be gone.
    delete object;
    // Deleted through its Renderable base, after its owner is already gone, without touching the
    // owner.
    delete static_cast<Renderable*>(component);
    EXPECT_EQ(deletions, 1);
    // Both pointers were deleted by the test itself, so they are taken out of the renderable lists
    // by hand.
    RemoveFromRenderableLists({object, component});
}

TEST_F(ComponentLifetime, DestroyingAnObjectFlagsItsRenderableComponentsForTheSameFrameEnd)
{
    int renderableDeletions = 0;
    int plainDeletions = 0;
    GameObject* object = new GameObject();
    RenderableComponent* drawable = object->AddComponent<RenderableComponent>(&renderableDeletions);
    object->AddComponent<PlainComponent>(&plainDeletions);

    // Destroy flags the renderable component as well, but leaves both components listed and owned.
    object->Destroy();
    EXPECT_TRUE(object->IsDestroyed());
    EXPECT_TRUE(drawable->IsDestroyed());
    // Still a component until the object is deleted: it gets the rest of this frame's calls.
    EXPECT_EQ(object->GetComponents().size(), 2u);
    EXPECT_EQ(drawable->GetOwner(), object);

    // Deleted in either order by the frame worker, neither reaches freed memory.
    delete object;
    // Deleting the owner deletes its plain component at once. It leaves the renderable one alive
    // and clears that component's owner pointer.
    EXPECT_EQ(plainDeletions, 1);
    EXPECT_EQ(renderableDeletions, 0);
    EXPECT_EQ(drawable->GetOwner(), nullptr);
    delete static_cast<Renderable*>(drawable);
    EXPECT_EQ(renderableDeletions, 1);
    RemoveFromRenderableLists({object, drawable});
}

// The reverse order: deleting the component first removes it from its owner's list, so the owner's
// later deletion finds nothing to touch.
TEST_F(ComponentLifetime, RenderableComponentDeletedBeforeItsOwnerLeavesTheOwnersList)
{
    int deletions = 0;
    GameObject* object = new GameObject();
    RenderableComponent* drawable = object->AddComponent<RenderableComponent>(&deletions);
    object->Destroy();
    delete static_cast<Renderable*>(drawable);
    EXPECT_TRUE(object->GetComponents().empty());
    delete object;
    EXPECT_EQ(deletions, 1);
    RemoveFromRenderableLists({object, drawable});
}

TEST_F(ComponentLifetime, GetComponentFindsTheFirstMatchAndRequiredLogsAnErrorWhenMissing)
{
    int deletions = 0;
    GameObject object;
    PlainComponent* plain = object.AddComponent<PlainComponent>(&deletions);
    DerivedPlainComponent* derived = object.AddComponent<DerivedPlainComponent>(&deletions);
    // Both components are PlainComponents, and the lookup returns the first one added.
    EXPECT_EQ(object.GetComponent<PlainComponent>(), plain);
    EXPECT_EQ(object.GetComponent<DerivedPlainComponent>(), derived);
    EXPECT_EQ(object.GetComponent<RenderableComponent>(), nullptr);

    const int errors = Debug::GetErrorCount();
    // The required lookup returns null and logs exactly one error when no component matches. When
    // one matches, it logs nothing.
    EXPECT_EQ(object.GetRequiredComponent<RenderableComponent>(), nullptr);
    EXPECT_EQ(Debug::GetErrorCount(), errors + 1);
    EXPECT_EQ(object.GetRequiredComponent<PlainComponent>(), plain);
    EXPECT_EQ(Debug::GetErrorCount(), errors + 1);
    RemoveFromRenderableLists({&object});
}

TEST_F(ComponentLifetime, RemovingTheFirstOfThreeLeavesThirdThenSecond)
{
    int deletions = 0;
    GameObject object;
    PlainComponent* a = object.AddComponent<PlainComponent>(&deletions);
    PlainComponent* b = object.AddComponent<PlainComponent>(&deletions);
    PlainComponent* c = object.AddComponent<PlainComponent>(&deletions);
    object.RemoveComponent(a);
    ASSERT_EQ(object.GetComponents().size(), 2u);
    // Removing the first moves the last component into its slot instead of shifting the rest,
    // giving c then b.
    EXPECT_EQ(object.GetComponents()[0], c);
    EXPECT_EQ(object.GetComponents()[1], b);
    RemoveFromRenderableLists({&object});
}
}   // namespace

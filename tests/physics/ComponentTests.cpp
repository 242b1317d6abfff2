/*
 * Tests the list of components a ComponentOwner keeps and the calls it forwards to them. Probe
 * writes each Start, Update, FixedUpdate, Reset, collision and destructor call into the journal,
 * so each test can assert the exact order of calls and deletions. The tests cover forwarding in
 * list order, look-up by dynamic type, removal that moves the last entry into the freed slot,
 * deletion from either side, and a pass over the list while a component's callback changes it.
 * Names reads the list back by component name.
 */
#include "core/Debug.h"
#include "physics/CollisionInfo.h"
#include "scene/Component.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
class Widget : public ComponentOwner<Widget>
{
};

// Shared log of calls and destructor runs, in the order they happen; it lives at namespace scope,
// so components deleted by their owner write to it too.
std::vector<std::string> journal;

class Probe : public Component<Widget>
{
public:
    Probe(Widget* owner, std::string name) : Component<Widget>(owner), name(std::move(name)) {}
    ~Probe() override { journal.push_back("~" + name); }
    void Start() override { journal.push_back(name + ".Start"); }
    void Update() override
    {
        // Logged before the callback runs, so anything the callback removes shows up after this
        // component's own entry.
        journal.push_back(name + ".Update");
        // A copy: the callback may delete this component.
        if (std::function<void()> callback = onUpdate)
            callback();
    }
    void FixedUpdate() override { journal.push_back(name + ".FixedUpdate"); }
    void Reset() override { journal.push_back(name + ".Reset"); }
    // Answers true so the first test can show that the owner's result does not come from its
    // components.
    bool OnCollision(ICollideable*, ICollideable*, const CollisionInfo& info) override
    {
        journal.push_back(name + ".OnCollision " + std::to_string(static_cast<int>(info.depth)));
        return true;
    }

    std::string name;
    std::function<void()> onUpdate;
};

class SpecialProbe : public Probe
{
public:
    using Probe::Probe;
};

// The static_cast assumes each non-null entry is a Probe, which holds for every owner built in
// these tests.
std::vector<std::string> Names(const Widget& owner)
{
    std::vector<std::string> names;
    for (Component<Widget>* component : owner.GetComponents())
        names.push_back(component ? static_cast<Probe*>(component)->name : "null");
    return names;
}

class ComponentTest : public ::testing::Test
{
protected:
    void SetUp() override { journal.clear(); }
};
}   // namespace

TEST_F(ComponentTest, OwnerForwardsEveryOperationInListOrder)
{
    Widget owner;
    // AddComponent supplies the owner itself; only the remaining constructor arguments are given,
    // as the GetOwner check shows.
    Probe* a = owner.AddComponent<Probe>("a");
    owner.AddComponent<Probe>("b");
    EXPECT_EQ(a->GetOwner(), &owner);
    EXPECT_TRUE(journal.empty()) << "adding a component does not start it";
    owner.Start();
    owner.Update();
    owner.FixedUpdate();
    owner.Reset();
    CollisionInfo info;
    info.depth = 7.0f;
    EXPECT_FALSE(owner.OnCollision(nullptr, nullptr, info)) << "the owner ignores the components' answers";
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.FixedUpdate", "b.FixedUpdate",
                                        "a.Reset", "b.Reset", "a.OnCollision 7", "b.OnCollision 7"}));
}

TEST_F(ComponentTest, GetComponentFindsTheFirstMatchByDynamicType)
{
    Widget owner;
    owner.AddComponent<Probe>("plain");
    SpecialProbe* first = owner.AddComponent<SpecialProbe>("special1");
    owner.AddComponent<SpecialProbe>("special2");
    EXPECT_EQ(owner.GetComponent<SpecialProbe>(), first);
    // The first entry that is a Probe wins, so the plain one, added ahead of the two derived ones,
    // is returned.
    EXPECT_EQ(owner.GetComponent<Probe>()->name, "plain");

    class Unused : public Component<Widget>
    {
    public:
        using Component<Widget>::Component;
    };
    const int errors = Debug::GetErrorCount();
    EXPECT_EQ(owner.GetComponent<Unused>(), nullptr);
    EXPECT_EQ(Debug::GetErrorCount(), errors) << "a plain look-up reports nothing";
    // The required look-up also returns null, but it raises the error count by exactly one.
    EXPECT_EQ(owner.GetRequiredComponent<Unused>(), nullptr);
    EXPECT_EQ(Debug::GetErrorCount(), errors + 1);
}

TEST_F(ComponentTest, RemovalSwapsTheLastEntryInAndDeletesOnce)
{
    Widget owner;
    Probe* first = owner.AddComponent<Probe>("first");
    owner.AddComponent<Probe>("second");
    owner.AddComponent<Probe>("third");
    // Removing slot 0 moves the last entry into it: first, second, third becomes third, second.
    owner.RemoveComponent(first);
    EXPECT_EQ(Names(owner), (std::vector<std::string>{"third", "second"}));
    EXPECT_EQ(journal, (std::vector<std::string>{"~first"}));
    // first is already deleted; the stale pointer matches no entry, and no second destructor shows
    // in the journal.
    owner.RemoveComponent(first);
    EXPECT_EQ(journal.size(), 1u) << "a second removal does nothing";

    Widget stranger;
    Probe* foreign = stranger.AddComponent<Probe>("foreign");
    owner.RemoveComponent(foreign);
    EXPECT_EQ(Names(stranger), (std::vector<std::string>{"foreign"}));
}

TEST_F(ComponentTest, DeletingAComponentTakesItOffTheOwnerAndTheOwnerDeletesTheRest)
{
    {
        Widget owner;
        Probe* a = owner.AddComponent<Probe>("a");
        owner.AddComponent<Probe>("b");
        owner.AddComponent<Probe>("c");
        // Deleting directly, not through the owner, still takes the entry off: c, the last one,
        // fills a's slot.
        delete a;
        EXPECT_EQ(Names(owner), (std::vector<std::string>{"c", "b"}));
        journal.clear();
    }
    // Leaving the scope destroys the owner, which deletes the remaining components in list order.
    EXPECT_EQ(journal, (std::vector<std::string>{"~c", "~b"}));
}

TEST_F(ComponentTest, APassVisitsTheComponentsPresentWhenItStarts)
{
    Widget owner;
    Probe* a = owner.AddComponent<Probe>("a");
    Probe* b = owner.AddComponent<Probe>("b");
    owner.AddComponent<Probe>("c");
    owner.Start();
    a->onUpdate = [&owner, b]
    {
        owner.RemoveComponent(b);
        owner.AddComponent<Probe>("late");
    };
    journal.clear();
    owner.Update();
    // b is destroyed at once and gets no Update; late, added mid-pass, is not visited in this
    // pass, while c still is.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "~b", "c.Update"}));
    // During the pass b's slot 1 stays empty so c keeps slot 2; afterwards late, the last entry,
    // moves into slot 1.
    EXPECT_EQ(Names(owner), (std::vector<std::string>{"a", "late", "c"}))
        << "the gap is filled by the last entry when the pass ends";

    a->onUpdate = nullptr;
    journal.clear();
    owner.Update();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "late.Update", "c.Update"}))
        << "a component added to a started owner gets updates but no Start";
}

TEST_F(ComponentTest, AComponentMayRemoveItselfDuringAPass)
{
    Widget owner;
    Probe* a = owner.AddComponent<Probe>("a");
    owner.AddComponent<Probe>("b");
    a->onUpdate = [&owner, a] { owner.RemoveComponent(a); };
    owner.Update();
    // a is destroyed inside its own Update, and the pass still goes on to b.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "~a", "b.Update"}));
    EXPECT_EQ(Names(owner), (std::vector<std::string>{"b"}));
}

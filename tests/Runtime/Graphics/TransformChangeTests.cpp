// Change notification over hierarchies that mix listening and quiet transforms: every listener hears
// every change in walk order, every cache below a change is dropped (also where the walk does not go),
// and every writer of the local state rebuilds the local matrix. The expectations come from plain
// reference walks and matrix products written here, not from the engine's own walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "tests/Runtime/BaseClasses/GameObjectTestClasses.h"

namespace
{
typedef std::vector<std::string> Lines;

// Normalizing here lets callers write plain directions such as (1, 1, 0). The axis must not be
// zero, since a zero vector has no direction to normalize.
Quaternionf AxisAngle(float x, float y, float z, float angle)
{
    return AxisAngleToQuaternion(Normalize(Vector3f(x, y, z)), angle);
}

// Builds the matrix from the three pose getters instead of asking the transform for a matrix, so a
// matrix the transform failed to rebuild shows up as a difference.
Matrix4x4f LocalMatrixOf(const Transform& transform)
{
    Matrix4x4f m;
    m.SetTRS(transform.GetLocalPosition(), transform.GetLocalRotation(), transform.GetLocalScale());
    return m;
}

// The product of the local matrices up the parent chain.
Matrix4x4f ReferenceWorld(const Transform& transform)
{
    Matrix4x4f world = LocalMatrixOf(transform);
    // Each parent goes on the left: for G under C under P the result is P * (C * G). No world
    // matrix is requested on the way, so the reference does not depend on the caches under test.
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        world = LocalMatrixOf(*parent) * world;
    return world;
}

// Relative to the element's size once it is above 1.
void ExpectNear(const Matrix4x4f& actual, const Matrix4x4f& expected, const std::string& what,
                float epsilon = 1e-4f)
{
    // An expected element of 50 is allowed to be off by 0.005 with the default epsilon, while one
    // of 0.2 is still allowed 0.0001, so elements near zero do not demand an exact match.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], epsilon * std::max(1.0f, std::fabs(expected[i])))
            << what << " element " << i;
}

// The "OnTransformChanged" lines of the shared journal, in the order they arrived.
Lines TransformMessages()
{
    Lines out;
    for (const std::string& line : TestJournal())
    {
        // 18 is the length of "OnTransformChanged". Other kinds of journal lines are passed over,
        // so tests only need to clear the journal before the change they look at.
        if (line.compare(0, 18, "OnTransformChanged") == 0)
            out.push_back(line);
    }
    return out;
}

// Not a mask, although as an int it has every bit set: compare with it before treating a value as
// a mask.
const int kCachesOnly = -1;

// One expected walk. A change that walks several times lists one entry per walk, in the order in
// which the messages must arrive.
struct Walk
{
    const char* top;
    // The mask the top transform is told; kCachesOnly for a cache drop without messages.
    int mask;
};
} // namespace

// Builds named hierarchies and predicts what a change does to them. A test adds transforms, fills
// the world matrix caches, clears the journal, makes one change, then compares the journal and the
// cache validity with ExpectedWalk. That prediction relies on Node::listener, so listeners have to
// be added and removed through Listen and StopListening.
class TransformChangeTest : public GameObjectTest
{
protected:
    struct Node
    {
        GameObject* gameObject;
        Transform* transform;
        // Null while the transform is quiet; ExpectedWalk expects a message exactly where this is
        // set.
        TestComponent* listener;
    };

    // The parent must have been added before, and names must be unique: a repeated name would
    // replace the map entry but stand twice in m_Names. The listener is attached before the parent
    // and pose are set, so the journal can already hold lines from building the hierarchy.
    Transform& Add(const char* name, const char* parent, bool listening)
    {
        GameObject& gameObject = NewGameObject(name);
        Transform& transform = TransformOf(gameObject);
        m_Nodes[name] = Node{&gameObject, &transform, nullptr};
        m_Names.push_back(name);
        if (listening)
            Listen(name);
        if (parent != nullptr)
        {
            // EXPECT rather than ASSERT, because ASSERT macros return without a value and this
            // function returns a reference.
            EXPECT_TRUE(transform.SetParent(&T(parent), 0));
        }
        // A pose of its own for every transform, one mirrored and one scaled unevenly.
        const float i = static_cast<float>(m_Names.size());
        // The pose depends on how many transforms exist, this one included. The second gets
        // position (0.6, 0.8, 0.2), a rotation of 0.3 about (1, 2, 2) and the uneven scale; the
        // fifth gets the mirrored one. Adding a transform in the middle of a test shifts the poses
        // of those after it.
        transform.SetLocalPosition(Vector3f(0.3f * i, 1.0f - 0.1f * i, 0.2f));
        transform.SetLocalRotation(AxisAngle(1.0f, i, 2.0f, 0.15f * i));
        if (m_Names.size() % 4 == 2)
            transform.SetLocalScale(Vector3f(1.0f, 1.5f, 0.5f));
        if (m_Names.size() == 5)
            transform.SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
        return transform;
    }

    // An unknown name throws std::out_of_range through at() instead of creating an empty node.
    Transform& T(const std::string& name) { return *m_Nodes.at(name).transform; }

    // Call it only for a quiet transform: a second call would overwrite the pointer, and
    // StopListening could then remove just the newer component.
    void Listen(const std::string& name)
    {
        Node& node = m_Nodes.at(name);
        node.listener = &AddTestComponent(*node.gameObject, CLASS_Renderer);
    }

    void StopListening(const std::string& name)
    {
        Node& node = m_Nodes.at(name);
        // The component is removed by its index, which is looked up through the listener pointer,
        // so the pointer is cleared only afterwards.
        node.gameObject->RemoveComponentAtIndex(node.gameObject->GetComponentIndex(node.listener));
        node.listener = nullptr;
    }

    // What the journal holds after one walk: depth first in child order, the top with the mask and
    // every descendant with the position bit added, one line per listening transform.
    void ExpectedWalk(Transform& top, int mask, Lines& out, std::set<Transform*>& reached)
    {
        // Recorded before the mask is looked at, because quiet transforms and message-free walks
        // lose their caches too. Being a set, it counts a transform once even when several walks
        // reach it.
        reached.insert(&top);
        if (mask != kCachesOnly)
        {
            const std::string& name = top.GetGameObject()->GetName();
            // Looked up by the game object's name, so every transform on the walk must have come
            // from Add.
            if (m_Nodes.at(name).listener != nullptr)
            {
                char text[64];
                // At least two hex digits, so a mask of 1 gives "OnTransformChanged 0x01 ", the
                // spelling the tests also write out by hand.
                std::snprintf(text, sizeof(text), "OnTransformChanged 0x%02x ", mask);
                out.push_back(text + name + "/Renderer");
            }
        }
        // A root told 0x02 has its descendants told 0x03, position being 0x01. The cache-only
        // marker is handed down as it is, so no descendant expects a message either.
        for (int i = 0; i < top.GetChildrenCount(); ++i)
            ExpectedWalk(*top.GetChild(i), mask == kCachesOnly ? kCachesOnly : (mask | kPositionChanged), out,
                         reached);
    }

    // Called for its side effect: every transform starts with a valid cache. Otherwise a cache
    // that was already invalid would pass for one that the change had dropped.
    void ComputeEveryWorldMatrix()
    {
        for (const std::string& name : m_Names)
            T(name).GetLocalToWorldMatrix();
    }

    std::map<std::string, Node> m_Nodes;
    // Creation order, which the map does not keep; its size also numbers the poses in Add.
    std::vector<std::string> m_Names;
};

// The cases share one hierarchy and each starts from what the previous ones left: C stays under
// B12 after its move, and B1 later leaves R with C below it. Reordering or inserting cases
// therefore changes what the later ones cover.
TEST_F(TransformChangeTest, EveryListenerHearsEveryChangeAndEveryCacheBelowIsDropped)
{
    // At the start only A2, C and C11 listen. B's subtree is entirely quiet, and Q is a separate
    // quiet tree whose caches must survive changes under R.
    Add("R", nullptr, false);
    Add("A", "R", false);
    Add("A1", "A", false);
    Add("A11", "A1", false);
    Add("A2", "A", true);
    Add("B", "R", false);
    Add("B1", "B", false);
    Add("B11", "B1", false);
    Add("B12", "B1", false);
    Add("C", "R", true);
    Add("C1", "C", false);
    Add("C11", "C1", true);
    Add("Q", nullptr, false);
    Add("Q1", "Q", false);
    Add("Q2", "Q1", false);

    Matrix3x3f rotationAndScale;
    QuaternionToMatrix(AxisAngle(0, 1, 1, 0.6f), rotationAndScale);
    rotationAndScale.Scale(Vector3f(2.0f, 1.0f, 0.5f));

    struct Case
    {
        const char* what;
        // May be null. It runs before the caches are filled and the journal is cleared, so its own
        // effects are not counted as part of the change.
        std::function<void()> setup;
        std::function<void()> change;
        std::vector<Walk> walks;
    };
    // In these rows position writers tell the top 0x01, rotation writers 0x02, both together 0x03
    // and scale writers 0x0b; a plain move to another parent tells 0x2b, which is 0x0b with 0x20
    // added. For the root's rotation, R is quiet, so the journal must read A2, C, C11, each with
    // 0x03. Moving with kWorldPositionStays expects four separate walks, and post-load a silent
    // drop followed by a walk with messages.
    const Case cases[] = {
        {"local position of the root",
         nullptr,
         [&] { T("R").SetLocalPosition(Vector3f(1, 2, 3)); },
         {{"R", 0x01}}},
        {"local rotation of the root",
         nullptr,
         [&] { T("R").SetLocalRotation(AxisAngle(0, 0, 1, 0.4f)); },
         {{"R", 0x02}}},
        {"local scale of the root", nullptr, [&] { T("R").SetLocalScale(Vector3f(2, 2, 2)); }, {{"R", 0x0b}}},
        {"local position of the root again",
         nullptr,
         [&] { T("R").SetLocalPosition(Vector3f(-1, 0, 2)); },
         {{"R", 0x01}}},
        {"world position inside a quiet subtree",
         nullptr,
         [&] { T("B1").SetPosition(Vector3f(4, 4, 0)); },
         {{"B1", 0x01}}},
        {"world rotation of a middle transform",
         nullptr,
         [&] { T("A").SetRotation(AxisAngle(1, 0, 0, 0.7f)); },
         {{"A", 0x02}}},
        {"unnormalized world rotation",
         nullptr,
         [&] { T("C").SetRotationUnnormalized(AxisAngle(0, 1, 0, -0.3f)); },
         {{"C", 0x02}}},
        {"world position and rotation",
         nullptr,
         [&] { T("R").SetPositionAndRotation(Vector3f(0, 1, 0), AxisAngle(1, 1, 0, 0.2f)); },
         {{"R", 0x03}}},
        {"unnormalized world position and rotation",
         nullptr,
         [&] { T("B").SetPositionAndRotationUnnormalized(Vector3f(2, 0, 1), AxisAngle(0, 0, 1, 1.1f)); },
         {{"B", 0x03}}},
        {"world rotation and scale",
         nullptr,
         [&] { T("C").SetWorldRotationAndScale(rotationAndScale); },
         {{"C", 0x0b}}},
        {"euler angles", nullptr, [&] { T("A1").SetLocalEulerAngles(Vector3f(10, 20, 30)); }, {{"A1", 0x02}}},
        {"rotation about a world axis",
         nullptr,
         [&] { T("R").RotateAround(Vector3f(0, 1, 0), 0.5f); },
         {{"R", 0x02}}},
        {"a listener joins a quiet subtree",
         [&] { Listen("B11"); },
         [&] { T("R").SetLocalPosition(Vector3f(0, 0, 1)); },
         {{"R", 0x01}}},
        {"a listener joins the bottom of a quiet hierarchy",
         [&] { Listen("Q2"); },
         [&] { T("Q").SetLocalRotation(AxisAngle(1, 0, 0, 0.1f)); },
         {{"Q", 0x02}}},
        {"a listening subtree moves under a quiet one",
         nullptr,
         [&] { T("C").SetParent(&T("B12"), 0); },
         {{"C", 0x2b}}},
        {"the root after that move",
         nullptr,
         [&] { T("R").SetLocalPosition(Vector3f(1, 1, 1)); },
         {{"R", 0x01}}},
        {"a listener moves keeping its world pose",
         nullptr,
         [&] { T("A2").SetParent(&T("Q1"), Transform::kWorldPositionStays); },
         {{"A2", 0x02}, {"A2", 0x01}, {"A2", 0x0b}, {"A2", 0x20}}},
        {"the new parent's root", nullptr, [&] { T("Q").SetLocalScale(Vector3f(1, 2, 1)); }, {{"Q", 0x0b}}},
        {"the old parent", nullptr, [&] { T("A").SetLocalPosition(Vector3f(0, 3, 0)); }, {{"A", 0x01}}},
        {"a quiet subtree moves under a listener",
         nullptr,
         [&] { T("A1").SetParent(&T("C11"), 0); },
         {{"A1", 0x2b}}},
        {"the root after the quiet move",
         nullptr,
         [&] { T("R").SetLocalRotation(AxisAngle(0, 1, 0, 0.9f)); },
         {{"R", 0x02}}},
        {"a listener stops listening",
         [&] { StopListening("C11"); },
         [&] { T("R").SetLocalPosition(Vector3f(2, 0, 0)); },
         {{"R", 0x01}}},
        {"a subtree becomes a root", nullptr, [&] { T("B1").SetParent(nullptr, 0); }, {{"B1", 0x2b}}},
        {"the new root", nullptr, [&] { T("B1").SetLocalPosition(Vector3f(0, -2, 0)); }, {{"B1", 0x01}}},
        {"the old root", nullptr, [&] { T("R").SetLocalPosition(Vector3f(0, 0, -3)); }, {{"R", 0x01}}},
        {"reset", nullptr, [&] { T("R").Reset(); }, {{"R", 0x2b}}},
        {"post-load", nullptr, [&] { T("B1").PostLoad(0); }, {{"B1", kCachesOnly}, {"B1", 0x0b}}},
        {"a cache drop without messages",
         nullptr,
         [&] { T("B1").ClearWorldMatrixCacheRecursively(); },
         {{"B1", kCachesOnly}}},
        {"the quiet root once more",
         nullptr,
         [&] { T("Q").SetLocalPosition(Vector3f(5, 0, 0)); },
         {{"Q", 0x01}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.setup)
            c.setup();
        // After the setup, which may itself invalidate caches, and before the change, so that each
        // invalid cache found below is the work of the change.
        ComputeEveryWorldMatrix();
        TestJournal().clear();

        c.change();

        Lines expected;
        std::set<Transform*> dropped;
        // Predicted after the change, so the reference walk follows the child lists as the change
        // left them.
        for (const Walk& walk : c.walks)
            ExpectedWalk(T(walk.top), walk.mask, expected, dropped);
        EXPECT_EQ(TransformMessages(), expected);
        for (const std::string& name : m_Names)
        {
            // Checks both directions: what a walk reached must be invalid and everything else
            // still valid. Moving B1 may invalidate B1, B11 and B12 but not their parent B or the
            // A branch. This has to come before the matrices are read below, since reading fills
            // the caches again.
            EXPECT_EQ(T(name).IsWorldMatrixCacheValid(), dropped.count(&T(name)) == 0) << name;
        }
        for (const std::string& name : m_Names)
        {
            // A cache can be marked invalid and still be recomputed from a stale local matrix or
            // parent; comparing the values catches that.
            ExpectNear(T(name).GetLocalToWorldMatrix(), ReferenceWorld(T(name)), name);
            EXPECT_TRUE(T(name).IsWorldMatrixCacheValid()) << name;
        }
    }
}

// A walk may not settle at its start which subtrees to pass over, because a listener it calls can
// change them.
TEST_F(TransformChangeTest, ListenersThatAppearDuringAWalkHearTheRestOfIt)
{
    Add("R", nullptr, false);
    Add("A", "R", true);
    Add("B", "R", false);
    Add("B1", "B", false);
    Add("B11", "B1", false);
    Add("C", "R", true);
    Add("D", nullptr, true);
    // Twice, so the quiet subtrees are known as such before the walks below.
    T("R").SetLocalPosition(Vector3f(1, 0, 0));
    T("R").SetLocalPosition(Vector3f(2, 0, 0));

    // A's listener gives a quiet transform further on in the walk a listener of its own.
    bool added = false;
    // A hears each later walk as well, so the flag limits the extra listener to the first one.
    m_Nodes.at("A").listener->onTransformChanged = [&](TestComponent&, int)
    {
        if (!added)
            Listen("B11");
        added = true;
    };
    TestJournal().clear();
    T("R").SetLocalPosition(Vector3f(3, 0, 0));
    // B comes after A among R's children, so B11 is still ahead when A's listener adds to it. D
    // listens too but is not under R yet, so it must stay out.
    EXPECT_EQ(TransformMessages(),
              (Lines{"OnTransformChanged 0x01 A/Renderer", "OnTransformChanged 0x01 B11/Renderer",
                     "OnTransformChanged 0x01 C/Renderer"}));

    // Then it moves a listening transform into the quiet part still to come: it hears its own move,
    // then the walk that reaches it at the end of B1's children.
    StopListening("B11");
    // Walks the hierarchy once with B's subtree quiet again. The first callback is still installed
    // but does nothing, as its flag is set.
    T("R").SetLocalPosition(Vector3f(4, 0, 0));
    bool moved = false;
    m_Nodes.at("A").listener->onTransformChanged = [&](TestComponent&, int)
    {
        if (!moved)
        {
            // This starts a walk of its own in the middle of R's walk. D has no children, so that
            // inner walk cannot call A's listener again before the flag is set.
            EXPECT_TRUE(T("D").SetParent(&T("B1"), 0));
        }
        moved = true;
    };
    TestJournal().clear();
    T("R").SetLocalPosition(Vector3f(5, 0, 0));
    // D appears twice: 0x2b from its own move, finished before R's walk goes on, then 0x01 when
    // that walk gets past B11 to D. C comes last, so the inner walk did not cut the outer one
    // short.
    EXPECT_EQ(TransformMessages(),
              (Lines{"OnTransformChanged 0x01 A/Renderer", "OnTransformChanged 0x2b D/Renderer",
                     "OnTransformChanged 0x01 D/Renderer", "OnTransformChanged 0x01 C/Renderer"}));
    // The callback refers to locals of this test, so it is removed before they go out of scope.
    m_Nodes.at("A").listener->onTransformChanged = nullptr;
    for (const std::string& name : m_Names)
        ExpectNear(T(name).GetLocalToWorldMatrix(), ReferenceWorld(T(name)), name);
}

TEST_F(TransformChangeTest, DeepChainsKeepTheThirtyOneEntryCacheAndHearRootChanges)
{
    // Deep enough to exceed the 31 entries: one read from the leaf leaves 14 levels uncached.
    const int kDepth = 45;
    std::vector<std::string> names;
    for (int i = 0; i < kDepth; ++i)
    {
        names.push_back("N" + std::to_string(i));
        // Only the last transform of the chain listens, so a message has to pass 44 quiet levels
        // to arrive.
        Add(names[i].c_str(), i > 0 ? names[i - 1].c_str() : nullptr, i == kDepth - 1);
        // A quiet side branch two levels deep on every level.
        const std::string side = "S" + std::to_string(i);
        Add(side.c_str(), names[i].c_str(), false);
        Add(("T" + std::to_string(i)).c_str(), side.c_str(), false);
    }
    // One digit per chain level, root first; the side branches are left out.
    auto validity = [&]
    {
        std::string marks;
        for (const std::string& name : names)
            marks += T(name).IsWorldMatrixCacheValid() ? '1' : '0';
        return marks;
    };

    // The leaf's chain validates the leaf and 29 ancestors, then the 31st ancestor alone.
    T(names.back()).GetLocalToWorldMatrix();
    // N14 to N44 are valid and N0 to N13 are not, which also requires that building the chain left
    // no valid cache behind.
    EXPECT_EQ(validity(), std::string(14, '0') + std::string(31, '1'));
    T(names[10]).GetLocalToWorldMatrix();
    // N11 to N13 stay invalid between valid neighbours. A valid cache therefore says nothing about
    // its ancestors, and a cache drop that stopped at the first invalid transform would leave N14
    // and those below it stale.
    EXPECT_EQ(validity(), std::string(11, '1') + std::string(3, '0') + std::string(31, '1'));

    // Repeated so that walks after the first, when the quiet branches have already been seen, are
    // held to the same result.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        ComputeEveryWorldMatrix();
        TestJournal().clear();
        T(names[0]).SetLocalPosition(Vector3f(0, static_cast<float>(round), 1));
        EXPECT_EQ(TransformMessages(), Lines{"OnTransformChanged 0x01 " + names.back() + "/Renderer"});
        for (const std::string& name : m_Names)
        {
            // Covers all 135 transforms, including the side branches, where no listener gives the
            // walk a reason to go.
            EXPECT_FALSE(T(name).IsWorldMatrixCacheValid()) << name;
        }
        // The wider tolerance leaves room for rounding: the longest chain, down to T44, multiplies
        // 47 local matrices.
        for (const std::string& name : m_Names)
            ExpectNear(T(name).GetLocalToWorldMatrix(), ReferenceWorld(T(name)), name, 1e-3f);
    }
}

// The child is written between a parent and a grandchild, so world-space writers have a parent to
// convert through and a stale child matrix also shows one level further down.
TEST_F(TransformChangeTest, EveryWriterOfTheLocalStateRebuildsTheLocalMatrix)
{
    Transform& parent = Add("P", nullptr, false);
    Transform& child = Add("C", "P", false);
    Transform& grandchild = Add("G", "C", false);
    // A rotation combined with an uneven scale, as input for the world rotation and scale case.
    const Matrix3x3f stretch = []
    {
        Matrix3x3f m;
        QuaternionToMatrix(AxisAngle(1, 0, 1, 0.3f), m);
        m.Scale(Vector3f(1.0f, 3.0f, 1.0f));
        return m;
    }();
    const Bytes pose = [&]
    {
        // A pose read from memory the way cloning copies it.
        Transform& source = Add("S", nullptr, false);
        source.SetLocalPosition(Vector3f(7, 8, 9));
        source.SetLocalScale(Vector3f(2, 2, 2));
        return WriteToBytes(source, kCopyThroughMemory);
    }();

    struct Case
    {
        const char* what;
        std::function<void()> write;
    };
    // The order matters: the unit scale follows a stretched one, so the matrix has to lose the
    // stretch again, and the last case damages the pose that the one before it loaded.
    const Case cases[] = {
        {"local position", [&] { child.SetLocalPosition(Vector3f(1, 2, 3)); }},
        {"local rotation", [&] { child.SetLocalRotation(AxisAngle(0, 1, 0, 0.8f)); }},
        {"local scale", [&] { child.SetLocalScale(Vector3f(2, 1, 1)); }},
        {"unit scale again", [&] { child.SetLocalScale(Vector3f(1, 1, 1)); }},
        {"world position", [&] { child.SetPosition(Vector3f(-2, 0, 4)); }},
        {"world rotation", [&] { child.SetRotation(AxisAngle(1, 0, 0, 0.5f)); }},
        {"unnormalized world rotation", [&] { child.SetRotationUnnormalized(AxisAngle(0, 0, 1, 0.5f)); }},
        {"world pose", [&] { child.SetPositionAndRotation(Vector3f(3, 3, 3), AxisAngle(1, 1, 1, 1.0f)); }},
        {"unnormalized world pose",
         [&] { child.SetPositionAndRotationUnnormalized(Vector3f(0, 1, 0), AxisAngle(0, 1, 0, 2.0f)); }},
        {"silent world pose, then the caches dropped",
         [&]
         {
             child.SetPositionAndRotationSilently(Vector3f(5, 0, 0), AxisAngle(0, 0, 1, 0.2f));
             // Starting at the parent covers both child and grandchild, whose world matrices were
             // cached before the write.
             parent.ClearWorldMatrixCacheRecursively();
         }},
        {"world rotation and scale", [&] { child.SetWorldRotationAndScale(stretch); }},
        {"euler angles", [&] { child.SetLocalEulerAngles(Vector3f(30, 0, 45)); }},
        {"rotation about a local axis", [&] { child.RotateAroundLocal(Vector3f(0, 0, 2), 0.7f); }},
        {"rotation about a world axis", [&] { child.RotateAround(Vector3f(1, 0, 0), -0.4f); }},
        {"reset", [&] { child.Reset(); }},
        {"read from memory, then loaded",
         [&]
         {
             // Inside a lambda, ASSERT leaves only the lambda. The failure is recorded, but the
             // matrix checks after the write still run.
             ASSERT_TRUE(ReadFromBytes(child, pose, kCopyThroughMemory));
             // Reading only brings in the stored pose; PostLoad is the step that drops the caches,
             // as the post-load case of the first test expects.
             child.PostLoad(1);
         }},
        {"repaired after reading",
         [&]
         {
             Bytes damaged = WriteToBytes(child, kCopyThroughMemory);
             const float nan = std::numeric_limits<float>::quiet_NaN();
             // Overwrites one float of the stored pose, the x of the local position, which held 7
             // from the case before.
             std::memcpy(damaged.data() + 16, &nan, 4);
             ASSERT_TRUE(ReadFromBytes(child, damaged, kCopyThroughMemory));
             // The damaged pose is built into a matrix once, then repaired.
             child.ClearWorldMatrixCacheRecursively();
             // Puts the NaN into the computed matrices on purpose, so the consistency check has to
             // rebuild the local matrix and not just correct the stored pose.
             child.GetLocalToWorldMatrix();
             child.CheckConsistency();
             // The world matrix read two steps earlier was computed from the NaN, so it is dropped
             // before the results are compared.
             child.ClearWorldMatrixCacheRecursively();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Fills the caches before the write; with nothing cached, a writer that forgot to
        // invalidate would go unnoticed.
        grandchild.GetLocalToWorldMatrix();
        c.write();
        ExpectNear(child.GetLocalToWorldMatrix(), ReferenceWorld(child), "child");
        ExpectNear(grandchild.GetLocalToWorldMatrix(), ReferenceWorld(grandchild), "grandchild");
    }
    // Shows that the last case really met the damage: x was 7 when loaded and is 0 after the
    // consistency check.
    EXPECT_EQ(child.GetLocalPosition().x, 0.0f);
}

TEST_F(TransformChangeTest, ChildListsThatDisagreeWithTheParentsAreNotEntered)
{
    // P lists C, whose parent is Q: a hierarchy as damaged data leaves it before the repair.
    Transform& root = Add("R", nullptr, false);
    Transform& listing = Add("P", "R", false);
    Transform& child = Add("C", nullptr, false);
    Add("Q", nullptr, false);
    ASSERT_TRUE(child.SetParent(&T("Q"), 0));
    // Walked once while it still agreed, so R and P were seen without listeners.
    root.SetLocalPosition(Vector3f(0, 1, 0));
    // C now stands in two child lists, P's and Q's, while its parent remains Q.
    listing.GetChildrenInternal().push_back(DirectObjectRef(&child));

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        // C's cache has to be valid before R moves, or its validity afterwards would prove
        // nothing.
        ComputeEveryWorldMatrix();
        root.SetLocalPosition(Vector3f(static_cast<float>(round), 0, 0));
        // A walk enters a child only from its own parent: C's matrix, computed under Q, stays valid, and
        // a cycle of child lists in damaged data cannot keep a walk going.
        EXPECT_TRUE(child.IsWorldMatrixCacheValid());
        EXPECT_TRUE(T("Q").IsWorldMatrixCacheValid());
    }
    // Makes the child lists agree with the parents again before the fixture is torn down.
    listing.GetChildrenInternal().pop_back();
}

TEST_F(TransformChangeTest, AListenerGainedWhileAWalkLoadsAChildIsHeardByTheNextWalk)
{
    // Reading an object may run code that gives a transform still on the walk a listener.
    struct LoadingManager : TestPersistentManager
    {
        std::function<void()> onRead;
        Object* ReadObject(int32_t id) override
        {
            // Runs before the object is handed back, so the listener appears while the walk is
            // still waiting for the child.
            if (onRead)
                onRead();
            return TestPersistentManager::ReadObject(id);
        }
    } manager;
    Transform& root = Add("R", nullptr, false);
    Transform& parent = Add("P", "R", false);
    Transform& child = Add("C", "P", false);
    // P names C by an id that is not loaded yet.
    const InstanceID unloaded = 0x7ff000;
    manager.loadable[unloaded] = &child;
    // Replaces the direct reference with an id, so the next access to this child has to go through
    // ReadObject, which finds C under that id.
    parent.GetChildrenInternal()[0].SetInstanceID(unloaded);
    bool listening = false;
    manager.onRead = [&]
    {
        if (!listening)
            Listen("P");
        listening = true;
    };

    root.SetLocalPosition(Vector3f(1, 0, 0));
    // Proves that the walk did load the child and trigger the callback; without that the rounds
    // below would not test the situation.
    ASSERT_TRUE(listening);
    // The loaded reference leads to the same C, so the hierarchy is whole again for the next
    // walks.
    EXPECT_EQ(parent.GetChild(0), &child);
    for (int round = 0; round < 2; ++round)
    {
        // What P hears during the loading walk itself is left open; from the next walk on it must
        // hear exactly one message per change.
        TestJournal().clear();
        root.SetLocalPosition(Vector3f(2, static_cast<float>(round), 0));
        EXPECT_EQ(TransformMessages(), Lines{"OnTransformChanged 0x01 P/Renderer"});
    }
}

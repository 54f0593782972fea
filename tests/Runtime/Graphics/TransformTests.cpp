/*
 * Checks how a transform changes and stays consistent: its setters, cached world matrix, change
 * messages, re-parenting, activation, and the reading and repair of stored data. The fixture hands
 * out nodes, and the tests link them, clear what the set-up recorded, make a change and compare
 * messages, caches and poses with values computed separately. The mask in a message combines 0x01
 * for position, 0x02 for rotation, 0x08 for scale and 0x20 for the parent. The loading tests write
 * bytes by hand, which allows hierarchies that SetParent would refuse to build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/BaseClasses/GameObjectTestClasses.h"

namespace
{
typedef std::vector<std::string> Lines;

// A tolerance of 0 asks for exact equality, which some tests below use. A NaN component fails at
// any tolerance, since no comparison with NaN holds.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float epsilon = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, epsilon);
    EXPECT_NEAR(actual.y, expected.y, epsilon);
    EXPECT_NEAR(actual.z, expected.z, epsilon);
}

void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected, float epsilon = 1e-4f)
{
    EXPECT_TRUE(CompareRotationApproximately(actual, expected, epsilon))
        << actual.x << " " << actual.y << " " << actual.z << " " << actual.w;
}

void ExpectNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float epsilon = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], epsilon) << "element " << i;
}

// Gives the tests their reference result: a point is scaled first, then rotated, then moved, the
// order in which a transform applies its three local values.
Matrix4x4f TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTRS(position, rotation, scale);
    return m;
}

Quaternionf AxisAngle(float x, float y, float z, float angle)
{
    return AxisAngleToQuaternion(Normalize(Vector3f(x, y, z)), angle);
}

// A node with a transform and a renderer that listens for "OnTransformChanged".
struct Node
{
    GameObject* gameObject;
    Transform* transform;
    // Null when the node was made with listening false, so a loop over mixed nodes has to test it
    // first. The pointers are borrowed, and the struct frees nothing.
    TestComponent* listener;
};
} // namespace

class TransformTest : public GameObjectTest
{
protected:
    // The game object brings its own transform; the renderer is added because it is a component
    // class that the transform tells about changes. Whatever adding it recorded is cleared, so
    // listener->messages begins empty. With listening false the node still works but receives no
    // messages.
    Node NewNode(const char* name, bool listening = true, bool active = true)
    {
        GameObject& gameObject = NewGameObject(name, active);
        Node node{&gameObject, &TransformOf(gameObject), nullptr};
        if (listening)
        {
            node.listener = &AddTestComponent(gameObject, CLASS_Renderer);
            node.listener->messages.clear();
        }
        return node;
    }
};

TEST_F(TransformTest, LocalTransformTypeFollowsTheScale)
{
    struct Case
    {
        Vector3f scale;
        int type;
    };
    // 0 means no scale, 1 uniform, 2 non-uniform, and 4 is added for a mirroring. 1.00005 is close
    // enough to 1 to count as no scale. Mirroring goes by the number of negative axes: (-1, -1,
    // -1) has three, so it gets 2 + 4 = 6 and is not called uniform, while (-1, -1, 1) has two,
    // which amounts to a rotation, and stays at 2. A scale of zero on all three axes still counts
    // as uniform.
    const Case cases[] = {
        {Vector3f(1, 1.00005f, 1), 0}, {Vector3f(1, 1, 1), 0}, {Vector3f(2, 2, 2), 1},
        {Vector3f(-1, -1, -1), 6},     {Vector3f(1, 2, 3), 2}, {Vector3f(-1, -1, 1), 2},
        {Vector3f(-1, 2, 3), 6},       {Vector3f(0, 0, 0), 1},
    };
    Node node = NewNode("A", false);
    for (const Case& c : cases)
    {
        node.transform->SetLocalScale(c.scale);
        EXPECT_EQ(node.transform->GetLocalTransformType(), c.type)
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST_F(TransformTest, WorldTypeCombinesTheChainWithMirroringsByParity)
{
    struct Case
    {
        Vector3f parentScale;
        Vector3f childScale;
        int worldType;
    };
    // The type is combined from the types of the levels, not read off the final scale: two levels
    // of (-1, -1, -1) multiply to a scale of 1, yet the result is 2, because the two mirror bits
    // cancel while the non-uniform bit stays. Non-uniform also replaces uniform, so a type 1 above
    // a type 6 gives 6 and not 7.
    const Case cases[] = {
        {Vector3f(-1, -1, -1), Vector3f(-1, -1, -1), 2}, // two mirrorings cancel
        {Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 6},    {Vector3f(2, 2, 2), Vector3f(1, 1, 1), 1},
        {Vector3f(2, 2, 2), Vector3f(1, 2, 1), 2},       {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0},
        {Vector3f(3, 3, 3), Vector3f(-1, 2, 2), 6},
    };
    Node parent = NewNode("P", false);
    Node child = NewNode("C", false);
    ASSERT_TRUE(child.transform->SetParent(parent.transform, 0));
    for (const Case& c : cases)
    {
        parent.transform->SetLocalScale(c.parentScale);
        child.transform->SetLocalScale(c.childScale);
        Matrix4x4f world;
        EXPECT_EQ(child.transform->GetLocalToWorldMatrix(world), c.worldType);
        // The uncached walk agrees.
        Vector3f position;
        Quaternionf rotation;
        EXPECT_EQ(child.transform->GetPositionAndRotationWithTransformType(position, rotation), c.worldType);
    }
}

TEST_F(TransformTest, WorldStateMatchesTheMatrixProductAndSettersRoundTrip)
{
    Node root = NewNode("R", false);
    Node middle = NewNode("M", false);
    Node leaf = NewNode("L", false);
    ASSERT_TRUE(middle.transform->SetParent(root.transform, 0));
    ASSERT_TRUE(leaf.transform->SetParent(middle.transform, 0));

    struct Pose
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
    };
    // The chains have unit or uniform scales, so no level shears the ones below it and a pose can
    // be set and read back. In the third, the quarter turn at (2, 0, 0) swings the leaf's offset
    // (0, 1, 0) to (-1, 0, 0), so the leaf ends at (1, 0, 0). That chain also leaves the root with
    // unit scale, which the root check after the loop counts on.
    const Pose poses[][3] = {
        {{Vector3f(1, 2, 3), AxisAngle(0, 0, 1, 0.5f), Vector3f(1, 1, 1)},
         {Vector3f(0, 1, 0), AxisAngle(1, 0, 0, 1.0f), Vector3f(1, 1, 1)},
         {Vector3f(4, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1)}},
        {{Vector3f(-2, 0, 5), AxisAngle(1, 1, 0, 2.0f), Vector3f(2, 2, 2)},
         {Vector3f(1, 1, 1), AxisAngle(0, 1, 0, -0.7f), Vector3f(0.5f, 0.5f, 0.5f)},
         {Vector3f(0, 0, 3), AxisAngle(0, 0, 1, 1.2f), Vector3f(3, 3, 3)}},
        {{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1)},
         {Vector3f(2, 0, 0), AxisAngle(0, 0, 1, 1.5707964f), Vector3f(1, 1, 1)},
         {Vector3f(0, 1, 0), Quaternionf::identity(), Vector3f(1, 1, 1)}},
    };
    for (const auto& chain : poses)
    {
        Transform* levels[3] = {root.transform, middle.transform, leaf.transform};
        Matrix4x4f expected;
        // Parents are applied from the left, so the product grows on the right as the loop goes
        // from root to leaf.
        for (int i = 0; i < 3; ++i)
        {
            levels[i]->SetLocalPosition(chain[i].position);
            levels[i]->SetLocalRotation(chain[i].rotation);
            levels[i]->SetLocalScale(chain[i].scale);
            expected = expected * TRS(chain[i].position, chain[i].rotation, chain[i].scale);
        }
        ExpectNear(leaf.transform->GetLocalToWorldMatrix(), expected);
        ExpectNear(leaf.transform->GetPosition(), expected.GetPosition());
        const Quaternionf worldRotation = chain[0].rotation * chain[1].rotation * chain[2].rotation;
        ExpectSameRotation(leaf.transform->GetRotation(), worldRotation);

        const Vector3f point(0.3f, -1.2f, 2.0f);
        ExpectNear(leaf.transform->InverseTransformPoint(expected.MultiplyPoint3(point)), point);
        ExpectNear(leaf.transform->TransformPointUpHierarchy(point), expected.MultiplyPoint3(point));

        const Vector3f target(5, -3, 1);
        const Quaternionf targetRotation = AxisAngle(1, 2, 3, 0.9f);
        leaf.transform->SetPosition(target);
        leaf.transform->SetRotation(targetRotation);
        ExpectNear(leaf.transform->GetPosition(), target);
        ExpectSameRotation(leaf.transform->GetRotation(), targetRotation);
        leaf.transform->SetPositionAndRotation(Vector3f(1, 1, 1), Quaternionf::identity());
        ExpectNear(leaf.transform->GetPosition(), Vector3f(1, 1, 1));
        ExpectSameRotation(leaf.transform->GetRotation(), Quaternionf::identity());
    }

    // A root's world matrix is its local matrix; GetRoot of a root is the root itself.
    ExpectNear(
        root.transform->GetLocalToWorldMatrix(),
        TRS(root.transform->GetLocalPosition(), root.transform->GetLocalRotation(), Vector3f(1, 1, 1)));
    EXPECT_EQ(&root.transform->GetRoot(), root.transform);
    EXPECT_EQ(&leaf.transform->GetRoot(), root.transform);
}

TEST_F(TransformTest, LocalSettersNormaliseRotationsAndUnnormalizedFormsDoNot)
{
    Node node = NewNode("A", false);
    node.transform->SetLocalRotation(Quaternionf(0, 0, 2, 0));
    ExpectSameRotation(node.transform->GetLocalRotation(), Quaternionf(0, 0, 1, 0), 1e-6f);
    // All zeros has no length to divide by, so identity is stored in its place.
    node.transform->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(node.transform->GetLocalRotation(), Quaternionf::identity());
    // The unnormalized setters store the numbers as given, so a caller who needs a unit quaternion
    // has to pass one. The node has no parent, which makes its world and local rotation the same.
    node.transform->SetRotationUnnormalized(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(node.transform->GetLocalRotation(), Quaternionf(0, 0, 0, 2));
    node.transform->SetPositionAndRotationUnnormalized(Vector3f(1, 0, 0), Quaternionf(0, 3, 0, 0));
    EXPECT_EQ(node.transform->GetLocalRotation(), Quaternionf(0, 3, 0, 0));
    node.transform->SetRotation(Quaternionf(0, 3, 0, 0));
    EXPECT_EQ(node.transform->GetLocalRotation(), Quaternionf(0, 1, 0, 0));
}

TEST_F(TransformTest, DeepChainsComputeTheSameMatrixAndValidateTheAncestors)
{
    // One request at the leaf has to account for the whole chain. Positions, axes and angles vary
    // with i, so that leaving out a level or swapping two would change the result.
    const int kDepth = 45;
    std::vector<Node> chain;
    Matrix4x4f expected;
    for (int i = 0; i < kDepth; ++i)
    {
        chain.push_back(NewNode("N", false));
        if (i > 0)
        {
            ASSERT_TRUE(chain[i].transform->SetParent(chain[i - 1].transform, 0));
        }
        const Vector3f position(0.1f * i, 1.0f, -0.05f * i);
        const Quaternionf rotation = AxisAngle(1, static_cast<float>(i % 3), 1, 0.05f * i);
        const Vector3f scale = i % 7 == 3 ? Vector3f(-1, 1, 1) : Vector3f(1, 1, 1);
        chain[i].transform->SetLocalPosition(position);
        chain[i].transform->SetLocalRotation(rotation);
        chain[i].transform->SetLocalScale(scale);
        // The rotation is read back because the setter normalises it; the reference then uses
        // exactly the value the transform holds.
        expected = expected * TRS(position, chain[i].transform->GetLocalRotation(), scale);
    }
    Matrix4x4f world;
    const int type = chain.back().transform->GetLocalToWorldMatrix(world);
    ExpectNear(world, expected, 2e-3f);
    // Mirrorings at 3, 10, 17, 24, 31, 38: an even count.
    EXPECT_EQ(type, kTransformTypeNonUniformScale);
    // Only the leaf has been asked for its world matrix, so these caches were filled along the
    // way. The thirty lowest levels, 15 to 44, have to be valid; nothing is demanded of those
    // above.
    for (int i = kDepth - 30; i < kDepth; ++i)
        EXPECT_TRUE(chain[i].transform->IsWorldMatrixCacheValid()) << i;
    // A sibling below a validated ancestor reuses its cache.
    Node sibling = NewNode("S", false);
    ASSERT_TRUE(sibling.transform->SetParent(chain[kDepth - 2].transform, 0));
    ExpectNear(sibling.transform->GetLocalToWorldMatrix(),
               chain[kDepth - 2].transform->GetLocalToWorldMatrix() *
                   TRS(Vector3f(), Quaternionf(), Vector3f(1, 1, 1)),
               1e-5f);
}

TEST_F(TransformTest, ChangesClearTheSubtreeCachesAndTellListenersTheirMask)
{
    Node parent = NewNode("P");
    Node child = NewNode("C");
    // Has no listener and so records no message, but its cache has to be dropped like the others.
    Node quiet = NewNode("Q", false);
    Node grandchild = NewNode("G");
    ASSERT_TRUE(child.transform->SetParent(parent.transform, 0));
    ASSERT_TRUE(quiet.transform->SetParent(parent.transform, 0));
    ASSERT_TRUE(grandchild.transform->SetParent(child.transform, 0));
    for (Node* node : {&parent, &child, &grandchild})
        node->listener->messages.clear();

    // Asking the grandchild fills the cache of child too, which the assertion below confirms; the
    // quiet branch needs a request of its own.
    grandchild.transform->GetLocalToWorldMatrix();
    quiet.transform->GetLocalToWorldMatrix();
    ASSERT_TRUE(child.transform->IsWorldMatrixCacheValid());

    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* parentMessage;
        const char* childMessage;
    };
    // The parent is the one changed. Its own mask names what was set, while the nodes below see
    // the effect: turning the parent swings them around it, so 0x02 becomes 0x02 + 0x01 = 0x03. A
    // moved parent gives 0x01 at both levels. A scale change is reported as 0x01 + 0x02 + 0x08 =
    // 0x0b, and Reset adds the parent bit 0x20 to make 0x2b. Setting position and rotation
    // together sends one message with both bits, not two messages.
    const Case cases[] = {
        {"rotation", [&] { parent.transform->SetLocalRotation(AxisAngle(0, 1, 0, 0.3f)); },
         "OnTransformChanged 0x02", "OnTransformChanged 0x03"},
        {"position", [&] { parent.transform->SetLocalPosition(Vector3f(1, 0, 0)); },
         "OnTransformChanged 0x01", "OnTransformChanged 0x01"},
        {"scale", [&] { parent.transform->SetLocalScale(Vector3f(2, 2, 2)); }, "OnTransformChanged 0x0b",
         "OnTransformChanged 0x0b"},
        {"world rotation", [&] { parent.transform->SetRotationUnnormalized(Quaternionf::identity()); },
         "OnTransformChanged 0x02", "OnTransformChanged 0x03"},
        {"both", [&] { parent.transform->SetPositionAndRotation(Vector3f(), Quaternionf()); },
         "OnTransformChanged 0x03", "OnTransformChanged 0x03"},
        {"reset", [&] { parent.transform->Reset(); }, "OnTransformChanged 0x2b", "OnTransformChanged 0x2b"},
        {"post-load", [&] { parent.transform->PostLoad(0); }, "OnTransformChanged 0x0b",
         "OnTransformChanged 0x0b"},
    };
    for (const Case& c : cases)
    {
        // The caches are refilled before each change, because one that was already invalid would
        // let the check after the change pass without proving anything.
        grandchild.transform->GetLocalToWorldMatrix();
        quiet.transform->GetLocalToWorldMatrix();
        c.change();
        EXPECT_EQ(parent.listener->messages, Lines{c.parentMessage}) << c.what;
        EXPECT_EQ(child.listener->messages, Lines{c.childMessage}) << c.what;
        EXPECT_EQ(grandchild.listener->messages, Lines{c.childMessage}) << c.what;
        for (Node* node : {&parent, &child, &quiet, &grandchild})
        {
            EXPECT_FALSE(node->transform->IsWorldMatrixCacheValid())
                << c.what << " " << node->gameObject->GetName();
            if (node->listener != nullptr)
                node->listener->messages.clear();
        }
    }

    // Loading with mode bit 0 and the silent setter only drop caches, and the latter not even that.
    grandchild.transform->GetLocalToWorldMatrix();
    parent.transform->PostLoad(1);
    EXPECT_FALSE(grandchild.transform->IsWorldMatrixCacheValid());
    grandchild.transform->GetLocalToWorldMatrix();
    parent.transform->SetPositionAndRotationSilently(Vector3f(7, 0, 0), AxisAngle(1, 0, 0, 1));
    // The grandchild's cached matrix still counts as valid although the parent has moved, so it
    // describes the old pose until something else clears it. Code that uses the silent setter has
    // to allow for this.
    EXPECT_TRUE(grandchild.transform->IsWorldMatrixCacheValid());
    ExpectNear(parent.transform->GetPosition(), Vector3f(7, 0, 0));
    for (Node* node : {&parent, &child, &grandchild})
        EXPECT_TRUE(node->listener->messages.empty()) << node->gameObject->GetName();
}

TEST_F(TransformTest, ListenerFlagFollowsTheComponentsOfTheGameObject)
{
    Node node = NewNode("A", false);
    node.transform->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(node.transform->GetSupportedMessagesMask(), 0u);
    TestComponent& listener = AddTestComponent(*node.gameObject, CLASS_MeshRenderer);
    EXPECT_EQ(node.transform->GetSupportedMessagesMask(), 8u);
    node.transform->SetLocalPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(listener.messages, Lines{"OnTransformChanged 0x01"});
    // Removal takes the component off the game object without destroying it, as its messages are
    // still read below. The count staying at 1 shows that the third move found no listener.
    node.gameObject->RemoveComponentAtIndex(node.gameObject->GetComponentIndex(&listener));
    node.transform->SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(listener.messages.size(), 1u);
}

// ---------------------------------------------------------------------------------------------------
// Re-parenting

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseWhenAskedAndMovesToTheEndOfTheList)
{
    Node oldParent = NewNode("Old");
    Node newParent = NewNode("New");
    Node child = NewNode("C");
    oldParent.transform->SetLocalPosition(Vector3f(1, 2, 3));
    oldParent.transform->SetLocalRotation(AxisAngle(0, 0, 1, 0.8f));
    newParent.transform->SetLocalPosition(Vector3f(-4, 0, 1));
    newParent.transform->SetLocalRotation(AxisAngle(1, 1, 0, -0.4f));
    newParent.transform->SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_TRUE(child.transform->SetParent(oldParent.transform, 0));
    child.transform->SetLocalPosition(Vector3f(0, 1, 0));
    child.transform->SetLocalRotation(AxisAngle(0, 1, 0, 0.3f));
    const Vector3f position = child.transform->GetPosition();
    const Quaternionf rotation = child.transform->GetRotation();
    child.listener->messages.clear();

    EXPECT_TRUE(child.transform->SetParent(newParent.transform, Transform::kWorldPositionStays));
    EXPECT_EQ(child.transform->GetParent(), newParent.transform);
    EXPECT_EQ(oldParent.transform->GetChildrenCount(), 0);
    ExpectNear(child.transform->GetPosition(), position, 1e-5f);
    ExpectSameRotation(child.transform->GetRotation(), rotation, 1e-5f);
    // The child's world scale was 1 and the new parent scales by 2, so the local scale becomes 1 /
    // 2.
    ExpectNear(child.transform->GetLocalScale(), Vector3f(0.5f, 0.5f, 0.5f));
    // Keeping the pose writes rotation, position and scale back one after the other, and each
    // sends its own message; the change of parent is announced last with 0x20.
    EXPECT_EQ(child.listener->messages, (Lines{"OnTransformChanged 0x02", "OnTransformChanged 0x01",
                                               "OnTransformChanged 0x0b", "OnTransformChanged 0x20"}));

    child.listener->messages.clear();
    // Without that option the local values stay as they are and a single message reports
    // everything at once, 0x0b plus 0x20.
    EXPECT_TRUE(child.transform->SetParent(oldParent.transform, 0));
    EXPECT_EQ(child.listener->messages, Lines{"OnTransformChanged 0x2b"});

    // Under the current parent again: to the end of the list.
    Node second = NewNode("D", false);
    ASSERT_TRUE(second.transform->SetParent(oldParent.transform, 0));
    ASSERT_EQ(oldParent.transform->GetChild(0), child.transform);
    // Naming the current parent again is not a no-op: child gives up place 0 and goes behind
    // second.
    EXPECT_TRUE(child.transform->SetParent(oldParent.transform, 0));
    EXPECT_EQ(oldParent.transform->GetChildrenCount(), 2);
    EXPECT_EQ(oldParent.transform->GetChild(0), second.transform);
    EXPECT_EQ(oldParent.transform->GetChild(1), child.transform);
    EXPECT_EQ(oldParent.transform->GetChild(2), nullptr);

    EXPECT_TRUE(child.transform->SetParent(nullptr, 0));
    EXPECT_EQ(child.transform->GetParent(), nullptr);
    EXPECT_EQ(oldParent.transform->GetChildrenCount(), 1);
}

TEST_F(TransformTest, ShearedWorldScaleKeepsOnlyItsDiagonal)
{
    Node parent = NewNode("P", false);
    Node child = NewNode("C", false);
    // Scaling y by 3 above a child turned by 45 degrees gives a shear, which a rotation and three
    // scale factors cannot express.
    parent.transform->SetLocalScale(Vector3f(1, 3, 1));
    ASSERT_TRUE(child.transform->SetParent(parent.transform, 0));
    child.transform->SetLocalRotation(AxisAngle(0, 0, 1, 0.7853982f));
    const Matrix3x3f world = child.transform->GetWorldRotationAndScale();
    const Quaternionf rotation = child.transform->GetRotation();

    // To keep the world pose, the rotation is taken out of the world matrix and the diagonal of
    // what remains becomes the new scale. Here the x and y part of the remainder has 2 and 2 on
    // the diagonal and 1 beside them, so the scale becomes (2, 2, 1) and the child's world shape
    // is not quite what it was.
    ASSERT_TRUE(child.transform->SetParent(nullptr, Transform::kWorldPositionStays));
    ExpectSameRotation(child.transform->GetRotation(), rotation);
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(rotation, inverseRotation);
    inverseRotation.Transpose();
    const Matrix3x3f local = inverseRotation * world;
    ExpectNear(child.transform->GetLocalScale(), Vector3f(local[0], local[4], local[8]));
    // The off-diagonal shear is lost.
    EXPECT_GT(std::fabs(local[1]), 0.5f);
    EXPECT_EQ(child.transform->GetLocalTransformType(), kTransformTypeNonUniformScale);
}

TEST_F(TransformTest, RefusalsLeaveTheHierarchyUnchanged)
{
    Node root = NewNode("R");
    Node child = NewNode("C");
    Node grandchild = NewNode("G");
    ASSERT_TRUE(child.transform->SetParent(root.transform, 0));
    ASSERT_TRUE(grandchild.transform->SetParent(child.transform, 0));

    {
        LogCapture log;
        // A transform placed under itself or under its own descendant would close a loop that a
        // walk up the hierarchy could not leave. Such calls return false without logging, with
        // option 0 as well as 1.
        EXPECT_FALSE(root.transform->SetParent(root.transform, 0));
        EXPECT_FALSE(root.transform->SetParent(grandchild.transform, 0));
        EXPECT_FALSE(child.transform->SetParent(grandchild.transform, 1));
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_EQ(grandchild.transform->GetParent(), child.transform);
        EXPECT_EQ(root.transform->GetParent(), nullptr);
    }

    // While the parent's game object is being deactivated.
    Node stranger = NewNode("S");
    bool refused = false;
    // The component sits on the parent-to-be and tries the link from inside that object's
    // deactivation. Because refused starts as false, the check on it also proves that the callback
    // ran.
    TestComponent& trigger = AddTestComponent(*root.gameObject, CLASS_MeshFilter);
    trigger.onDeactivate = [&](TestComponent&)
    { refused = !stranger.transform->SetParent(root.transform, 0); };
    {
        LogCapture log;
        root.gameObject->Deactivate(0);
        EXPECT_TRUE(refused);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message,
                  "Cannot change GameObject hierarchy while activating or deactivating the parent.");
        EXPECT_NE(log.Console().find("Filename: Runtime/Graphics/Transform Line: 243"), std::string::npos);
        EXPECT_EQ(stranger.transform->GetParent(), nullptr);
    }
    // The lambda holds references to locals of this test, so it is taken off before they go out of
    // scope.
    trigger.onDeactivate = nullptr;

    // Silently while either game object is being destroyed.
    stranger.gameObject->WillDestroyGameObject();
    {
        LogCapture log;
        EXPECT_FALSE(stranger.transform->SetParent(child.transform, 0));
        EXPECT_FALSE(grandchild.transform->SetParent(stranger.transform, 0));
        EXPECT_TRUE(log.Entries().empty());
    }
    EXPECT_EQ(child.transform->GetChildrenCount(), 1);
}

namespace
{
// A transform that answers true to the prefab test, which no engine class does.
class PrefabTransform : public Transform
{
public:
    explicit PrefabTransform(MemoryLabel label) : Transform(label) {}
    bool IsPrefabAsset() const override { return true; }
};
} // namespace

TEST_F(TransformTest, PrefabTransformsAreNotReparentedUnlessAllowed)
{
    Node parent = NewNode("P", false);
    PrefabTransform prefab(kMemBaseObject);
    prefab.Reset();
    {
        LogCapture log;
        EXPECT_FALSE(prefab.SetParent(parent.transform, 0));
        EXPECT_FALSE(parent.transform->SetParent(&prefab, Transform::kWorldPositionStays));
        ASSERT_EQ(log.Entries().size(), 2u);
        EXPECT_EQ(log.Entries()[0].message,
                  "Setting the parent of a transform which resides in a prefab is disabled "
                  "to prevent data corruption.");
        EXPECT_NE(log.Console().find("Filename: Runtime/Graphics/Transform Line: 260"), std::string::npos);
        EXPECT_EQ(parent.transform->GetChildrenCount(), 0);
    }
    EXPECT_TRUE(prefab.SetParent(parent.transform, Transform::kAllowParentingFromPrefab));
    EXPECT_EQ(parent.transform->GetChild(0), &prefab);
    // The prefab ends with this scope while the parent's game object belongs to the fixture, so it
    // has to leave the parent's child list first.
    prefab.RemoveFromParent();
}

TEST_F(TransformTest, ReparentingUpdatesActivationOnceItIsKnown)
{
    Node awake = NewNode("Awake");
    Node asleep = NewNode("Asleep", true, false);
    Node child = NewNode("C");
    TestComponent& filter = AddTestComponent(*child.gameObject, CLASS_MeshFilter);
    filter.postLoadModes.clear();

    // The child's own flag is not cleared; it becomes inactive because its new parent is, and its
    // component is deactivated with mode 0. That is why moving it under awake is enough to wake it
    // again.
    ASSERT_TRUE(child.transform->SetParent(asleep.transform, 0));
    EXPECT_FALSE(child.gameObject->IsActive());
    EXPECT_EQ(filter.deactivateModes, std::vector<int>{0});
    ASSERT_TRUE(child.transform->SetParent(awake.transform, 0));
    EXPECT_TRUE(child.gameObject->IsActive());
    EXPECT_EQ(filter.postLoadModes, std::vector<int>{8});

    // With the state never computed since it was read, nothing is woken.
    Node loaded = NewNode("L", false, false);
    TestComponent& loadedFilter = AddTestComponent(*loaded.gameObject, CLASS_MeshFilter);
    loadedFilter.postLoadModes.clear();
    // Writing the object out and reading the same bytes back puts its active state back to
    // unknown.
    ASSERT_TRUE(ReadFromBytes(*loaded.gameObject, WriteToBytes(*loaded.gameObject)));
    // With its own flag set, the object would count as active under awake, so the missing load
    // below is due to the unknown state and not to a cleared flag.
    loaded.gameObject->SetActiveFlagRecursively(true);
    ASSERT_TRUE(loaded.transform->SetParent(awake.transform, 0));
    EXPECT_EQ(loaded.gameObject->GetActiveCache(), GameObject::kActiveCacheUnknown);
    EXPECT_TRUE(loadedFilter.postLoadModes.empty());
}

TEST_F(TransformTest, RemoveFromParentKeepsTheOrderOfTheOthers)
{
    Node parent = NewNode("P", false);
    std::vector<Node> children;
    for (const char* name : {"a", "b", "c", "d"})
    {
        children.push_back(NewNode(name, false));
        ASSERT_TRUE(children.back().transform->SetParent(parent.transform, 0));
    }
    children[1].transform->RemoveFromParent();
    children[3].transform->RemoveFromParent();
    ASSERT_EQ(parent.transform->GetChildrenCount(), 2);
    EXPECT_EQ(parent.transform->GetChild(0), children[0].transform);
    EXPECT_EQ(parent.transform->GetChild(1), children[2].transform);
    // The parent reference stays: the caller relinks or destroys.
    EXPECT_EQ(children[1].transform->GetParent(), parent.transform);
    // The child still points at the parent but is no longer in its list, so a second removal finds
    // nothing to take out.
    children[1].transform->RemoveFromParent();
    EXPECT_EQ(parent.transform->GetChildrenCount(), 2);
}

// ---------------------------------------------------------------------------------------------------
// Loading

TEST_F(TransformTest, TypeTreeAndBinaryFormListTheFieldsAndSkipTheHierarchyForCopies)
{
    Node parent = NewNode("P", false);
    Node child = NewNode("C", false);
    ASSERT_TRUE(child.transform->SetParent(parent.transform, 0));
    // Each line gives the depth by its indentation, then name, type, size in bytes and flags. A
    // size of -1 means that it depends on the data, which holds for the whole transform here
    // because of the child list.
    const Lines head = {
        "Base Transform -1 0",
        "  m_GameObject PPtr<GameObject> 8 10041",
        "    m_FileID SInt32 4 10041",
        "    m_PathID SInt32 4 10041",
        "  m_LocalRotation Quaternionf 16 200800",
        "    x float 4 200800",
        "    y float 4 200800",
        "    z float 4 200800",
        "    w float 4 200800",
        "  m_LocalPosition Vector3f 12 200800",
        "    x float 4 200800",
        "    y float 4 200800",
        "    z float 4 200800",
        "  m_LocalScale Vector3f 12 200800",
        "    x float 4 200800",
        "    y float 4 200800",
        "    z float 4 200800",
    };
    const Lines hierarchy = {
        "  m_Children vector -1 10041",       "    Array Array -1 10041 array",
        "      size SInt32 4 10041",          "      data PPtr<Transform> 8 10041",
        "        m_FileID SInt32 4 10041",    "        m_PathID SInt32 4 10041",
        "  m_Father PPtr<Transform> 8 10001", "    m_FileID SInt32 4 10001",
        "    m_PathID SInt32 4 10001",
    };
    Lines full = head;
    full.insert(full.end(), hierarchy.begin(), hierarchy.end());
    EXPECT_EQ(FlattenTypeTreeOf(*parent.transform), full);
    Lines copy = head;
    // Without game object, children and parent the size is fixed: 16 for the rotation, 12 for the
    // position and 12 for the scale make 40.
    copy[0] = "Base Transform 40 0";
    copy.erase(copy.begin() + 1, copy.begin() + 4);
    EXPECT_EQ(FlattenTypeTreeOf(*parent.transform, kCopyThroughMemory), copy);

    auto f = [](float value)
    {
        Bytes out(4);
        std::memcpy(out.data(), &value, 4);
        return out;
    };
    child.transform->SetLocalPosition(Vector3f(1, 2, 3));
    child.transform->SetLocalScale(Vector3f(4, 5, 6));
    const Bytes fields = Concat({f(0), f(0), f(0), f(1), f(1), f(2), f(3), f(4), f(5), f(6)});
    // A reference is stored as two 32-bit numbers, here the instance id and 0. The child has no
    // children, so a count of 0 follows the scale, and then comes its parent.
    EXPECT_EQ(WriteToBytes(*child.transform),
              Concat({Le32(child.gameObject->GetInstanceID()), Le32(0), fields, Le32(0),
                      Le32(parent.transform->GetInstanceID()), Le32(0)}));
    EXPECT_EQ(WriteToBytes(*parent.transform),
              Concat({Le32(parent.gameObject->GetInstanceID()), Le32(0), f(0), f(0), f(0), f(1), f(0), f(0),
                      f(0), f(1), f(1), f(1), Le32(1), Le32(child.transform->GetInstanceID()), Le32(0),
                      Le32(0), Le32(0)}));
    EXPECT_EQ(WriteToBytes(*child.transform, kCopyThroughMemory), fields);

    // A copy through memory takes the pose and keeps the hierarchy.
    Node other = NewNode("O", false);
    ASSERT_TRUE(ReadFromBytes(*other.transform, fields, kCopyThroughMemory));
    ExpectNear(other.transform->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(other.transform->GetLocalTransformType(), kTransformTypeNonUniformScale);
    EXPECT_EQ(other.transform->GetGameObject(), other.gameObject);
    EXPECT_EQ(other.transform->GetParent(), nullptr);
}

TEST_F(TransformTest, CheckConsistencyRepairsValuesAndBothSidesOfTheHierarchy)
{
    Node parent = NewNode("P", false);
    Node child = NewNode("C", false);
    Node stray = NewNode("S", false);
    Node foreign = NewNode("F", false);
    Node foreignParent = NewNode("FP", false);
    ASSERT_TRUE(foreign.transform->SetParent(foreignParent.transform, 0));

    auto f = [](float value)
    {
        Bytes out(4);
        std::memcpy(out.data(), &value, 4);
        return out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The child claims the parent, which does not list it.
    const Bytes childBytes =
        Concat({Le32(child.gameObject->GetInstanceID()), Le32(0), f(0), f(0), f(0), f(0), f(nan), f(2),
                f(-inf), f(1), f(1), f(inf), Le32(0), Le32(parent.transform->GetInstanceID()), Le32(0)});
    ASSERT_TRUE(ReadFromBytes(*child.transform, childBytes));
    // The parent lists an id that does not exist, a transform of another parent, and one without parent.
    const Bytes parentBytes = Concat({Le32(parent.gameObject->GetInstanceID()),
                                      Le32(0),
                                      f(0),
                                      f(0),
                                      f(0),
                                      f(1),
                                      f(0),
                                      f(0),
                                      f(0),
                                      f(1),
                                      f(1),
                                      f(1),
                                      Le32(3),
                                      Le32(-99996),
                                      Le32(0),
                                      Le32(foreign.transform->GetInstanceID()),
                                      Le32(0),
                                      Le32(stray.transform->GetInstanceID()),
                                      Le32(0),
                                      Le32(0),
                                      Le32(0)});
    ASSERT_TRUE(ReadFromBytes(*parent.transform, parentBytes));

    LogCapture log;
    child.transform->CheckConsistency();
    // Numbers that are not finite become 0 and the good ones beside them are kept, so the position
    // (NaN, 2, -infinity) turns into (0, 2, 0) and the scale (1, 1, infinity) into (1, 1, 0).
    ExpectNear(child.transform->GetLocalPosition(), Vector3f(0, 2, 0), 0);
    ExpectNear(child.transform->GetLocalScale(), Vector3f(1, 1, 0), 0);
    EXPECT_EQ(child.transform->GetLocalRotation(), Quaternionf::identity());
    parent.transform->CheckConsistency();

    std::vector<std::string> messages;
    for (const LogCapture::Entry& entry : log.Entries())
        messages.push_back(entry.message);
    // One entry per bad reference, in list order: the unknown id, the child of foreignParent, and
    // stray, which has no parent at all but is reported with the same text.
    EXPECT_EQ(messages, (Lines{"CheckConsistency: Transform child can't be loaded",
                               "CheckConsistency: Transform child has another parent",
                               "CheckConsistency: Transform child has another parent"}));
    EXPECT_NE(log.Console().find("Line: 1292"), std::string::npos);
    EXPECT_NE(log.Console().find("Line: 1314"), std::string::npos);
    // The three bad entries are gone, and the child that claimed this parent is now listed by it.
    // The transform foreign keeps its place under its real parent.
    ASSERT_EQ(parent.transform->GetChildrenCount(), 1);
    EXPECT_EQ(parent.transform->GetChild(0), child.transform);
    EXPECT_EQ(foreignParent.transform->GetChild(0), foreign.transform);
}

TEST_F(TransformTest, DamagedChildCountReadsAsNoChildren)
{
    Node node = NewNode("A", false);
    Bytes bytes = WriteToBytes(*node.transform);
    const Bytes huge = Le32(50000000);
    // The child count follows 8 bytes of game object reference and 40 bytes of pose, hence offset
    // 48. Fifty million entries of 8 bytes would need 400 million bytes, far more than the data
    // holds, so the read has to fail and leave an empty list.
    std::copy(huge.begin(), huge.end(), bytes.begin() + 48);
    LogCapture log;
    EXPECT_FALSE(ReadFromBytes(*node.transform, bytes));
    EXPECT_EQ(node.transform->GetChildrenCount(), 0);
    EXPECT_FALSE(log.Entries().empty());
}

namespace
{
Bytes FloatBytes(float value)
{
    Bytes out(4);
    std::memcpy(out.data(), &value, 4);
    return out;
}

// A transform as a file stores it: identity rotation, unit scale, the given position, children and
// parent (instance ids; 0 for none).
Bytes LoadedTransformBytes(const Node& node, const std::vector<InstanceID>& children, InstanceID father,
                           float positionY = 0.0f)
{
    // The order is that of the full form compared above: game object, rotation, position, scale,
    // child count, children, parent. Nothing here checks that the two sides of the hierarchy agree
    // or that it has a root, which lets a test write cycles.
    Bytes bytes =
        Concat({Le32(node.gameObject->GetInstanceID()), Le32(0), FloatBytes(0), FloatBytes(0), FloatBytes(0),
                FloatBytes(1), FloatBytes(0), FloatBytes(positionY), FloatBytes(0), FloatBytes(1),
                FloatBytes(1), FloatBytes(1), Le32(static_cast<int32_t>(children.size()))});
    for (InstanceID child : children)
        bytes = Concat({bytes, Le32(child), Le32(0)});
    return Concat({bytes, Le32(father), Le32(0)});
}
} // namespace

TEST_F(TransformTest, CheckConsistencyBreaksParentCyclesSoEveryWalkEnds)
{
    struct Case
    {
        const char* what;
        // parents[i]: index of node i's parent, -1 for none. Node 0 is checked first.
        std::vector<int> parents;
        int brokenCycles;
    };
    // In the fourth row node 0 hangs below a loop of 1 and 2 without being part of it, so a walk
    // up from node 0 that waits to meet its own start again would not end. The last row is the
    // control, with nothing to repair.
    const Case cases[] = {
        {"its own parent", {0}, 1},         {"two transforms", {1, 0}, 1},
        {"three transforms", {2, 0, 1}, 1}, {"a cycle above the first checked", {1, 2, 1}, 1},
        {"no cycle", {-1, 0, 1}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t count = c.parents.size();
        std::vector<Node> nodes;
        // The nodes are created before the first one is written, since the bytes name the others
        // by instance id.
        for (size_t i = 0; i < count; ++i)
            nodes.push_back(NewNode("N"));
        for (size_t i = 0; i < count; ++i)
        {
            std::vector<InstanceID> children;
            for (size_t j = 0; j < count; ++j)
            {
                if (c.parents[j] == static_cast<int>(i))
                    children.push_back(nodes[j].transform->GetInstanceID());
            }
            const InstanceID father = c.parents[i] >= 0 ? nodes[c.parents[i]].transform->GetInstanceID() : 0;
            ASSERT_TRUE(
                ReadFromBytes(*nodes[i].transform, LoadedTransformBytes(nodes[i], children, father, 1)));
        }

        LogCapture log;
        for (const Node& node : nodes)
            node.transform->CheckConsistency();
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), static_cast<size_t>(c.brokenCycles));
        for (const LogCapture::Entry& entry : entries)
        {
            EXPECT_EQ(entry.message,
                      "CheckConsistency: Transform is its own ancestor. Detaching it from its parent.");
            EXPECT_EQ(entry.type, kLogTypeError);
        }

        // The hierarchy is a forest again, with both sides agreeing, and every walk over it ends.
        for (const Node& node : nodes)
        {
            Transform* parent = node.transform->GetParent();
            if (parent != nullptr)
            {
                // Cutting a cycle changes both a parent reference and a child list; this checks
                // that whoever still has a parent is listed there.
                bool listed = false;
                for (int i = 0; i < parent->GetChildrenCount(); ++i)
                    listed = listed || parent->GetChild(i) == node.transform;
                EXPECT_TRUE(listed);
            }
            const int depth = node.transform->CountAncestors();
            EXPECT_LT(depth, static_cast<int>(count));
            Matrix4x4f world;
            node.transform->GetLocalToWorldMatrix(world);
            // Each transform adds 1 in y, so the height gives the number of transforms up to and
            // including the root: depth 0 is at 1 and depth 2 at 3.
            EXPECT_FLOAT_EQ(world.GetPosition().y, static_cast<float>(depth + 1));
        }
        // Deactivation and activation go down the tree, the opposite way to the walks above, and
        // have to finish too. A node under another root, if there is one, is left out of the
        // check.
        Transform& root = nodes[0].transform->GetRoot();
        root.SetLocalPosition(Vector3f(0, 1, 0));
        root.GetGameObject()->Deactivate(0);
        root.GetGameObject()->Activate();
        for (const Node& node : nodes)
            EXPECT_TRUE(&node.transform->GetRoot() != &root || node.gameObject->IsActive());
    }
}

// A method that called itself once per level would need 100000 nested stack frames here, so
// finishing at all is part of what is tested.
TEST_F(TransformTest, HundredThousandDeepChainIsWalkedWithoutRecursion)
{
    // Built as a file would give it, so building costs no walks of its own.
    const int kDepth = 100000;
    std::vector<Node> chain;
    chain.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i)
        chain.push_back(NewNode("n", false, false));
    for (int i = 0; i < kDepth; ++i)
    {
        std::vector<InstanceID> children;
        if (i + 1 < kDepth)
            children.push_back(chain[i + 1].transform->GetInstanceID());
        const InstanceID father = i > 0 ? chain[i - 1].transform->GetInstanceID() : 0;
        ASSERT_TRUE(ReadFromBytes(*chain[i].transform, LoadedTransformBytes(chain[i], children, father, 1)));
    }
    Transform& root = *chain.front().transform;
    Transform& leaf = *chain.back().transform;
    GameObject& leafObject = *chain.back().gameObject;

    // The checks after loading walk each chain once, not once per transform.
    {
        LogCapture log;
        for (const Node& node : chain)
            node.transform->CheckConsistency();
        EXPECT_TRUE(log.Entries().empty());
    }

    // Read back, the game objects have not yet worked out whether they are active.
    for (const Node& node : chain)
        ASSERT_TRUE(ReadFromBytes(*node.gameObject, WriteToBytes(*node.gameObject)));
    EXPECT_EQ(leafObject.GetActiveCache(), static_cast<int>(GameObject::kActiveCacheUnknown));

    // The flags of the whole chain, then the active state asked from the bottom.
    chain.front().gameObject->SetActiveFlagRecursively(true);
    EXPECT_TRUE(leafObject.IsSelfActive());
    EXPECT_TRUE(leafObject.IsActive());
    // Half way up the state is known as well, so the answer for the leaf was also stored in the
    // objects passed on the way.
    EXPECT_EQ(chain[kDepth / 2].gameObject->GetActiveCache(), 1);

    // The height is the sum of 100000 offsets of 1. A float holds whole numbers exactly up to
    // 2^24, so no rounding builds up, and the inverse below can ask for 100002 - 100000 = 2 with a
    // tolerance of 0.
    EXPECT_FLOAT_EQ(leaf.GetLocalToWorldMatrix().GetPosition().y, static_cast<float>(kDepth));
    EXPECT_FLOAT_EQ(leaf.GetPosition().y, static_cast<float>(kDepth));
    ExpectNear(leaf.InverseTransformPoint(Vector3f(0, kDepth + 2.0f, 0)), Vector3f(0, 2, 0), 0);
    EXPECT_FLOAT_EQ(leaf.GetWorldToLocalMatrix().GetPosition().y, -static_cast<float>(kDepth));

    // A change at the root reaches the bottom.
    root.SetLocalPosition(Vector3f(0, 5, 0));
    EXPECT_FALSE(leaf.IsWorldMatrixCacheValid());
    // The root moved from 1 to 5, so the leaf rises by 4 to 100004.
    EXPECT_FLOAT_EQ(leaf.GetLocalToWorldMatrix().GetPosition().y, static_cast<float>(kDepth + 4));
    root.ClearWorldMatrixCacheRecursively();
    EXPECT_FALSE(leaf.IsWorldMatrixCacheValid());

    // Messages down the hierarchy and deactivation walk all of it.
    TestComponent& filter = AddTestComponent(leafObject, CLASS_MeshFilter);
    filter.messages.clear();
    MessageData data;
    root.SendMessageToHierarchy(kLayersChanged, data);
    EXPECT_EQ(filter.messages, Lines{"OnLayersChanged"});
    chain.front().gameObject->Deactivate(0);
    EXPECT_FALSE(leafObject.IsActive());
    EXPECT_EQ(filter.deactivateModes.size(), 1u);
    chain.front().gameObject->SetActiveFlagRecursively(false);
    EXPECT_FALSE(leafObject.IsSelfActive());
}

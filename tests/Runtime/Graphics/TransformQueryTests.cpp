/*
 * Exercises what a transform can be asked: angles and axes, points and directions taken between
 * local and world space, the split of a world matrix into pose and scale, and the search for
 * relatives by ancestry or path. The fixture builds small trees of game objects, and the tests
 * mostly compare two ways of computing the same value, such as walking up the parents against
 * multiplying by the finished matrix. Siblings stand in the order in which a test creates them,
 * which the message and path tests rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "tests/Runtime/BaseClasses/GameObjectTestClasses.h"

namespace
{
typedef std::vector<std::string> Lines;

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float epsilon = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, epsilon);
    EXPECT_NEAR(actual.y, expected.y, epsilon);
    EXPECT_NEAR(actual.z, expected.z, epsilon);
}

void ExpectNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float epsilon = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], epsilon) << "element " << i;
}

void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected, float epsilon = 1e-4f)
{
    EXPECT_TRUE(CompareRotationApproximately(actual, expected, epsilon))
        << actual.x << " " << actual.y << " " << actual.z << " " << actual.w;
}

Quaternionf AxisAngle(float x, float y, float z, float angle)
{
    return AxisAngleToQuaternion(Normalize(Vector3f(x, y, z)), angle);
}

Matrix4x4f Scaled(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}
} // namespace

class TransformQueryTest : public GameObjectTest
{
protected:
    // Option 0 links the new transform without asking for its world pose to be kept. A refused
    // SetParent is reported with EXPECT_TRUE because ASSERT_TRUE returns without a value and
    // cannot be used in a function that returns a reference.
    Transform& NewTransform(const char* name, Transform* parent = nullptr, bool active = true)
    {
        GameObject& gameObject = NewGameObject(name, active);
        Transform& transform = TransformOf(gameObject);
        if (parent != nullptr)
        {
            EXPECT_TRUE(transform.SetParent(parent, 0));
        }
        return transform;
    }
};

// ---------------------------------------------------------------------------------------------------
// Euler angles and rotation about an axis

TEST_F(TransformQueryTest, EulerAnglesRoundTripInDegrees)
{
    Transform& transform = NewTransform("A");
    // The angles lie between 0 and 360 because the getter is compared with the same numbers: 350
    // has to come back as 350 and not as -10.
    const Vector3f cases[] = {Vector3f(0, 0, 0), Vector3f(30, 45, 60), Vector3f(10, 350, 270),
                              Vector3f(80, 0, 5)};
    for (const Vector3f& degrees : cases)
    {
        transform.SetLocalEulerAngles(degrees);
        ExpectSameRotation(transform.GetLocalRotation(), EulerToQuaternion(degrees * 0.017453294f));
        ExpectNear(transform.GetLocalEulerAngles(), degrees, 2e-3f);
    }
}

TEST_F(TransformQueryTest, RotationAboutAnAxisIgnoresTinyAxesAndTurnsAboutTheWorldAxis)
{
    GameObject& parentObject = NewGameObject("P");
    Transform& parent = TransformOf(parentObject);
    Transform& child = NewTransform("C", &parent);
    TestComponent& listener = AddTestComponent(*child.GetGameObject(), CLASS_Renderer);
    parent.SetLocalRotation(AxisAngle(1, 0, 0, 0.6f));
    child.SetLocalRotation(AxisAngle(0, 1, 1, -0.4f));
    listener.messages.clear();

    const Quaternionf before = child.GetLocalRotation();
    // The three axes have lengths 0, about 0.0022 and 0.003, which count as too short to give a
    // direction. The rotation has to stay exactly equal, not just close, and no message may be
    // sent.
    child.RotateAroundLocal(Vector3f(0, 0, 0), 1.0f);
    child.RotateAroundLocal(Vector3f(0.001f, 0.002f, 0), 1.0f);
    child.RotateAround(Vector3f(0, 0.003f, 0), 1.0f);
    EXPECT_EQ(child.GetLocalRotation(), before);
    EXPECT_TRUE(listener.messages.empty());

    // An axis of length 2 turns by the same 0.5 radians as the unit axis, so its length is not
    // part of the angle. A local turn is multiplied on the right of the old rotation, and mask
    // 0x02 reports rotation alone.
    child.RotateAroundLocal(Vector3f(0, 0, 2), 0.5f);
    ExpectSameRotation(child.GetLocalRotation(), before * AxisAngle(0, 0, 1, 0.5f));
    EXPECT_EQ(listener.messages, Lines{"OnTransformChanged 0x02"});

    const Quaternionf world = child.GetRotation();
    // A turn about a world axis goes on the left of the world rotation, the opposite side to the
    // local case above.
    child.RotateAround(Vector3f(0, 3, 0), 0.8f);
    ExpectSameRotation(child.GetRotation(), AxisAngle(0, 1, 0, 0.8f) * world);
}

// ---------------------------------------------------------------------------------------------------
// Points, directions, scale and matrices

TEST_F(TransformQueryTest, PointsAndDirectionsConvertBothWays)
{
    Transform& parent = NewTransform("P");
    Transform& child = NewTransform("C", &parent);
    parent.SetLocalPosition(Vector3f(1, -2, 3));
    parent.SetLocalRotation(AxisAngle(1, 2, 0, 0.9f));
    parent.SetLocalScale(Vector3f(2, 1, 0.5f));
    child.SetLocalPosition(Vector3f(0, 4, 0));
    child.SetLocalRotation(AxisAngle(0, 0, 1, 1.1f));
    child.SetLocalScale(Vector3f(3, 3, 3));

    const Vector3f point(0.5f, -1, 2);
    const Vector3f world = child.TransformPointUpHierarchy(point);
    ExpectNear(world, child.GetLocalToWorldMatrix().MultiplyPoint3(point));
    ExpectNear(child.InverseTransformPoint(world), point);

    const Vector3f direction(0, 0, 1);
    const Vector3f turned = child.TransformDirection(direction);
    // Directions are turned but not scaled: the unit vector keeps length 1 although scales of 3
    // and (2, 1, 0.5) lie above it.
    ExpectNear(turned, RotateVectorByQuat(child.GetRotation(), direction));
    EXPECT_NEAR(Magnitude(turned), 1.0f, 1e-5f);
    ExpectNear(child.InverseTransformDirection(turned), direction);

    // The local point lands on the target.
    const Vector3f target(10, 0, -5);
    child.SetPositionOfLocalPoint(target, point);
    ExpectNear(child.TransformPointUpHierarchy(point), target, 1e-3f);

    // World-to-local undoes local-to-world, scale included.
    Matrix4x4f product = child.GetWorldToLocalMatrix() * child.GetLocalToWorldMatrix();
    ExpectNear(product, Matrix4x4f::identity());
    product = child.GetWorldToLocalMatrixNoScale() * child.GetLocalToWorldMatrixNoScale();
    ExpectNear(product, Matrix4x4f::identity());
    ExpectNear(child.GetLocalToWorldMatrixNoScale().GetPosition(), child.GetPosition());
}

TEST_F(TransformQueryTest, ZeroScaleInvertsToZero)
{
    Transform& transform = NewTransform("A");
    // A scale of zero, or one very near it, is inverted to zero instead of being divided by. The
    // point (4, 7, 9) gives 4 / 2 = 2 for x, 0 for y, and 0 for z as well, where dividing by
    // 0.000001 would give 9 million. The direct method and the matrix have to agree on this.
    transform.SetLocalScale(Vector3f(2, 0, 0.000001f));
    ExpectNear(transform.InverseTransformPoint(Vector3f(4, 7, 9)), Vector3f(2, 0, 0));
    const Matrix4x4f worldToLocal = transform.GetWorldToLocalMatrix();
    ExpectNear(worldToLocal.MultiplyPoint3(Vector3f(4, 7, 9)), Vector3f(2, 0, 0));
}

TEST_F(TransformQueryTest, LossyScaleAndRendererMatricesSplitScaleFromPose)
{
    Transform& parent = NewTransform("P");
    Transform& child = NewTransform("C", &parent);
    parent.SetLocalScale(Vector3f(2, 2, 2));
    child.SetLocalScale(Vector3f(1, 3, 1));
    ExpectNear(child.GetWorldScaleLossy(), Vector3f(2, 6, 2));
    // A root's lossy scale is its own scale exactly, whatever its rotation (negative and zero axes too).
    Transform& root = NewTransform("R");
    root.SetLocalScale(Vector3f(0.3f, -7, 0));
    root.SetLocalRotation(Quaternionf(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f));
    const Vector3f lossy = root.GetWorldScaleLossy();
    // Exact equality is asked for, which a scale measured back from the rotated matrix could miss
    // through rounding.
    EXPECT_EQ(lossy.x, 0.3f);
    EXPECT_EQ(lossy.y, -7.0f);
    EXPECT_EQ(lossy.z, 0.0f);

    struct Case
    {
        Vector3f parentScale;
        Vector3f childScale;
        // A set of bits: 0 for no scale, 1 for uniform, 2 for non-uniform, with 4 added when the
        // scale mirrors, hence 2 + 4 = 6 in the last row.
        int type;
        float uniformScale;
        Matrix4x4f scaleMatrix;
    };
    // A uniform scale is reported through the number, 3 * 2 = 6, next to an identity matrix. A
    // non-uniform scale, which a mirrored one counts as, goes into the matrix, 2 * 3 = 6 for y in
    // the third row, and leaves the number at 1.
    const Case cases[] = {
        {Vector3f(3, 3, 3), Vector3f(2, 2, 2), 1, 6.0f, Matrix4x4f::identity()},
        {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0, 1.0f, Matrix4x4f::identity()},
        {Vector3f(2, 2, 2), Vector3f(1, 3, 1), 2, 1.0f, Scaled(2, 6, 2)},
        {Vector3f(-1, 2, 2), Vector3f(1, 1, 1), 6, 1.0f, Scaled(-1, 2, 2)},
    };
    parent.SetLocalRotation(AxisAngle(0, 1, 0, 0.5f));
    parent.SetLocalPosition(Vector3f(1, 2, 3));
    child.SetLocalPosition(Vector3f(0, 1, 0));
    for (const Case& c : cases)
    {
        parent.SetLocalScale(c.parentScale);
        child.SetLocalScale(c.childScale);
        Matrix4x4f world, scale;
        float uniform = 0;
        EXPECT_EQ(child.GetLocalToWorldMatrixAndScale(world, scale, uniform), c.type);
        EXPECT_FLOAT_EQ(uniform, c.uniformScale);
        ExpectNear(scale, c.scaleMatrix);
        // The two matrices multiply back to the full one in each row. With a uniform scale the
        // second is identity, so the factor 6 is still inside world; in the non-uniform rows world
        // holds the bare pose, which the next check covers.
        ExpectNear(world * scale, child.GetLocalToWorldMatrix());
        if ((c.type & kTransformTypeNonUniformScale) != 0)
            ExpectNear(world, child.GetLocalToWorldMatrixNoScale());

        Matrix4x4f colliderScale;
        // This method returns the same type but not the same matrix: a uniform scale of 6 comes
        // out as a diagonal of 6 and not as identity.
        EXPECT_EQ(child.GetWorldScaleMatrix(colliderScale), c.type);
        ExpectNear(colliderScale, c.type == 0   ? Matrix4x4f::identity()
                                  : c.type == 1 ? Scaled(6, 6, 6)
                                                : c.scaleMatrix);
    }
}

// ---------------------------------------------------------------------------------------------------
// Hierarchy queries

TEST_F(TransformQueryTest, AncestryQueriesAndMessagesDownTheHierarchy)
{
    Transform& root = NewTransform("R");
    Transform& a = NewTransform("A", &root);
    Transform& b = NewTransform("B", &root);
    Transform& a1 = NewTransform("A1", &a);
    for (Transform* transform : {&root, &a, &b, &a1})
        AddTestComponent(*transform->GetGameObject(), CLASS_MeshFilter);

    EXPECT_EQ(root.CountAncestors(), 0);
    EXPECT_EQ(a1.CountAncestors(), 2);
    EXPECT_TRUE(a1.IsChildOrSameTransform(root));
    EXPECT_TRUE(a1.IsChildOrSameTransform(a1));
    EXPECT_FALSE(a1.IsChildOrSameTransform(b));
    EXPECT_FALSE(root.IsChildOrSameTransform(a));

    TestJournal().clear();
    MessageData data;
    // The order is depth first with a parent ahead of its children: A's subtree is finished with
    // A1 before the sibling B has its turn.
    root.SendMessageToHierarchy(kLayersChanged, data);
    EXPECT_EQ(TestJournal(), (Lines{"OnLayersChanged R/MeshFilter", "OnLayersChanged A/MeshFilter",
                                    "OnLayersChanged A1/MeshFilter", "OnLayersChanged B/MeshFilter"}));
}

// ---------------------------------------------------------------------------------------------------
// Path lookup

TEST_F(TransformQueryTest, RelativePathsMatchWholeNamesAndBacktrackOverSiblings)
{
    // Two siblings share the name "a", the first holding "x" and the second holding "b". Finding
    // "a/b" means entering the first, failing there, and going on to the second.
    Transform& root = NewTransform("Root");
    Transform& firstA = NewTransform("a", &root);
    Transform& secondA = NewTransform("a", &root);
    Transform& b = NewTransform("b", &secondA);
    Transform& dotted = NewTransform("..x", &root);
    Transform& longer = NewTransform("ab", &root);
    Transform& c = NewTransform("c", &b);
    NewTransform("x", &firstA);

    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // Names match in full and with case, so "a" does not stop at "ab" and "A" finds nothing. Two
    // dots as a whole name go up, while "..x" is an ordinary child. Going above the root gives
    // null, and so does the trailing slash of "a/x/".
    const Case cases[] = {
        {&root, "a", &firstA}, {&root, "a/b", &b},        {&root, "a/b/c", &c},      {&root, "ab", &longer},
        {&root, "A", nullptr}, {&root, "a/x/", nullptr},  {&root, "..x", &dotted},   {&b, "..", &secondA},
        {&b, "../..", &root},  {&b, "../../ab", &longer}, {&root, "..", nullptr},    {&root, "../x", nullptr},
        {&root, "q", nullptr}, {&root, "a/q", nullptr},   {&root, nullptr, nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.from->FindRelativeTransformWithPath(test.path), test.expected)
            << (test.path != nullptr ? test.path : "(null)");
}

TEST_F(TransformQueryTest, PathsFromTheRootsUseActiveObjectsTaggedFirst)
{
    Transform& foo = NewTransform("Foo");
    Transform& bar = NewTransform("Bar", &foo);
    // "Foo" has a child named "2": "Foo2" must not reach it.
    NewTransform("2", &foo);
    Transform& sleeping = NewTransform("Sleeper");
    sleeping.GetGameObject()->Deactivate(0);
    Transform& tagged = NewTransform("Dup");
    Transform& untagged = NewTransform("Dup");
    untagged.GetGameObject()->SetTag(0);
    tagged.GetGameObject()->SetTag(5);
    NewTransform("Inner", &untagged);
    Transform& hiddenInner = NewTransform("Inner", &tagged);
    hiddenInner.GetGameObject()->Deactivate(0);
    Transform& visibleInner = *untagged.FindRelativeTransformWithPath("Inner");

    struct Case
    {
        const char* path;
        Transform* expected;
    };
    const Case cases[] = {
        {"Foo", &foo},
        {"FooBar", nullptr}, // a whole name: "Foo" followed by '/' or the end
        {"Foo2", nullptr},
        {"Fo", nullptr},
        {"Foo/", &foo},
        {"Foo/Bar", &bar},
        {"Bar", &bar},     // any active object is a candidate
        {"/Bar", nullptr}, // with a leading '/', only objects without a parent
        {"/Foo/Bar", &bar},
        {"Sleeper", nullptr},
        {"Dup", &tagged},             // the tagged list first
        {"Dup/Inner", &visibleInner}, // an inactive result makes the next candidate count
        {"", nullptr},
        {"/", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(FindTransformWithPathFromRoots(test.path), test.expected)
            << (test.path != nullptr ? test.path : "(null)");
    // A relative lookup beginning with '/' goes to the roots.
    EXPECT_EQ(bar.FindRelativeTransformWithPath("/Foo"), &foo);
}

TEST_F(TransformQueryTest, PathLookupGivesUpBeyondTwoThousandNestedCalls)
{
    // Counting the root, the chain holds 2002 nodes, so the path refused below does name an
    // existing transform and its null result comes from the limit.
    const int kDepth = 2001;
    Transform* root = &NewTransform("n", nullptr, false);
    Transform* parent = root;
    for (int i = 0; i < kDepth; ++i)
        parent = &NewTransform("n", parent, false);
    std::string path = "n";
    for (int i = 1; i < 2000; ++i)
        path += "/n";
    // 2000 names take 2000 nested calls: still found; one more is refused.
    Transform* found = root->FindRelativeTransformWithPath(path.c_str());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->CountAncestors(), 2000);
    path += "/n";
    EXPECT_EQ(root->FindRelativeTransformWithPath(path.c_str()), nullptr);
    // The counter went back down: a short lookup still works.
    EXPECT_NE(root->FindRelativeTransformWithPath("n/n"), nullptr);
}

/*
 * Tests the script-facing Transform calls by comparing what managed code receives or stores with
 * what the engine's own Transform does. Each test builds named game objects with Make, takes their
 * transforms, wraps them for scripts with Wrap and invokes methods of the managed TransformCalls
 * class through Call. Value unpacks a returned value type, and Raised gives the name of the
 * exception a call throws. Results that both sides compute alike are compared byte for byte, and
 * hand-derived ones with a tolerance. The later tests cover hierarchy changes, refused children
 * and wrappers whose object is dead or of another class.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/ExportGenerated/XformBindingTestSupport.h"

namespace
{
class TransformBindingsTest : public XformBindingTest
{
protected:
    // A root a with child b (at (1, 2, 3) under a) and grandchild c.
    void MakeChain()
    {
        // Local values are set after each SetParent, so they are exactly what the child holds
        // under its parent, whatever parenting does to its placement. The rotations and the uneven
        // scale of a make a wrong order of operations show up in the results.
        a = &TransformOf(*Make("a"));
        b = &TransformOf(*Make("b"));
        c = &TransformOf(*Make("c"));
        a->SetLocalPosition(Vector3f(10, 0, 0));
        a->SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.4f)));
        a->SetLocalScale(Vector3f(2, 3, 0.5f));
        ASSERT_TRUE(b->SetParent(a));
        b->SetLocalPosition(Vector3f(1, 2, 3));
        b->SetLocalRotation(EulerToQuaternion(Vector3f(-0.2f, 0.5f, 0.9f)));
        ASSERT_TRUE(c->SetParent(b));
        c->SetLocalPosition(Vector3f(0, 1, 0));
    }

    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* c = nullptr;
};

TEST_F(TransformBindingsTest, GroupHasItsThirtyOneCalls)
{
    // Adding or removing a native under this prefix means changing the number here.
    EXPECT_EQ(31u, CountNatives("HalvoEngine.Transform::"));
}

// Every getter hands over exactly what the engine computes, through the script's value-type copy.
TEST_F(TransformBindingsTest, ValuesArriveBitExact)
{
    MakeChain();
    // The deepest transform is used, so world values pass through two parents with rotation and
    // one with uneven scale. Both sides run the same engine computation, which is why bytes are
    // compared: a difference can only come from the way to the script and back.
    ScriptingObjectWrapper* self = Wrap(*c);
    EXPECT_TRUE(SameBytes(c->GetPosition(), Value<Vector3f>(Call("TransformCalls", "Position", {self}))));
    EXPECT_TRUE(SameBytes(c->GetLocalPosition(), Value<Vector3f>(Call("TransformCalls", "LocalPosition", {self}))));
    EXPECT_TRUE(SameBytes(c->GetWorldScaleLossy(), Value<Vector3f>(Call("TransformCalls", "LossyScale", {self}))));
    EXPECT_TRUE(SameBytes(c->GetRotation(), Value<Quaternionf>(Call("TransformCalls", "Rotation", {self}))));
    EXPECT_TRUE(SameBytes(c->GetLocalEulerAngles(),
                          Value<Vector3f>(Call("TransformCalls", "LocalEulerAngles", {self}))));
    EXPECT_TRUE(SameBytes(c->GetLocalToWorldMatrix(),
                          Value<Matrix4x4f>(Call("TransformCalls", "LocalToWorld", {self}))));
    EXPECT_TRUE(SameBytes(c->GetWorldToLocalMatrix(),
                          Value<Matrix4x4f>(Call("TransformCalls", "WorldToLocal", {self}))));

    // The conversions return their 12 bytes by value.
    Vector3f input(0.25f, -4.0f, 7.5f);
    EXPECT_TRUE(SameBytes(c->TransformPointUpHierarchy(input),
                          Value<Vector3f>(Call("TransformCalls", "TransformPoint", {self, &input}))));
    EXPECT_TRUE(SameBytes(c->InverseTransformPoint(input),
                          Value<Vector3f>(Call("TransformCalls", "InverseTransformPoint", {self, &input}))));
    EXPECT_TRUE(SameBytes(c->TransformDirection(input),
                          Value<Vector3f>(Call("TransformCalls", "TransformDirection", {self, &input}))));
    EXPECT_TRUE(SameBytes(c->InverseTransformDirection(input),
                          Value<Vector3f>(Call("TransformCalls", "InverseTransformDirection", {self, &input}))));
}

TEST_F(TransformBindingsTest, SettersStoreThroughTheTransform)
{
    MakeChain();
    ScriptingObjectWrapper* self = Wrap(*c);
    Vector3f world(5, -6, 7);
    Call("TransformCalls", "SetPosition", {self, &world});
    // The world position is stored as a local one, so it must equal the point converted into the
    // space of the parent b.
    EXPECT_TRUE(SameBytes(b->InverseTransformPoint(world), c->GetLocalPosition()));

    Vector3f scale(1, 2, 3);
    Call("TransformCalls", "SetLocalScale", {self, &scale});
    EXPECT_EQ(scale, c->GetLocalScale());

    Vector3f degrees(10, 20, 30);
    Call("TransformCalls", "SetLocalEulerAngles", {self, &degrees});
    // Angles go from degrees to a quaternion and back, so they return only approximately.
    const Vector3f back = Value<Vector3f>(Call("TransformCalls", "LocalEulerAngles", {self}));
    EXPECT_NEAR(10.0f, back.x, 1e-3f);
    EXPECT_NEAR(20.0f, back.y, 1e-3f);
    EXPECT_NEAR(30.0f, back.z, 1e-3f);

    // Rotations are stored normalised; too short to normalise is the identity.
    const struct
    {
        Quaternionf given;
        Quaternionf stored;
    } rotations[] = {{Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 1)},
                     {Quaternionf(0, 0, 0, 2), Quaternionf(0, 0, 0, 1)},
                     {Quaternionf(0, 3, 0, 4), Quaternionf(0, 0.6f, 0, 0.8f)}};
    ScriptingObjectWrapper* root = Wrap(*a);
    // Scaling to unit length turns (0, 3, 0, 4), whose length is 5, into (0, 0.6, 0, 0.8), and (0,
    // 0, 0, 2) into the identity. The zero quaternion has no direction to keep and becomes the
    // identity too.
    for (const auto& r : rotations)
    {
        Quaternionf given = r.given;
        Call("TransformCalls", "SetLocalRotation", {self, &given});
        const Quaternionf local = Value<Quaternionf>(Call("TransformCalls", "LocalRotation", {self}));
        EXPECT_TRUE(CompareApproximately(r.stored, local)) << r.given.w;
        // The world setter on a root stores the same.
        Call("TransformCalls", "SetRotation", {root, &given});
        EXPECT_TRUE(CompareApproximately(r.stored, a->GetLocalRotation())) << r.given.w;
    }
}

// A zero scale on a level makes that component 0, not an infinity.
TEST_F(TransformBindingsTest, InverseTransformPointThroughAZeroScale)
{
    Transform& parent = TransformOf(*Make("parent"));
    Transform& child = TransformOf(*Make("child"));
    ASSERT_TRUE(child.SetParent(&parent));
    // The scale is set after parenting, so the child's own local values are not worked out through
    // a zero.
    parent.SetLocalScale(Vector3f(0, 2, 1));
    Vector3f point(3, 4, 5);
    const Vector3f local =
        Value<Vector3f>(Call("TransformCalls", "InverseTransformPoint", {Wrap(child), &point}));
    // Each component is divided by the parent's scale: y is 4 / 2 = 2 and z is 5 / 1 = 5, while x
    // has no inverse and gives 0.
    EXPECT_EQ(0.0f, local.x);
    EXPECT_FLOAT_EQ(2.0f, local.y);
    EXPECT_FLOAT_EQ(5.0f, local.z);
}

// For a root with rotation p: about a local axis q ⊗ p, about a world axis p ⊗ q.
TEST_F(TransformBindingsTest, RotationAboutAnAxisOrdersTheProduct)
{
    Transform& t = TransformOf(*Make("turned"));
    ScriptingObjectWrapper* self = Wrap(t);
    const Quaternionf p = NormalizeSafe(EulerToQuaternion(Vector3f(0.4f, -0.7f, 1.2f)));
    const float angle = 0.9f;
    // The axes are deliberately not of unit length, so the calls have to normalise them; otherwise
    // the angle turned would depend on the axis length.
    const struct
    {
        const char* method;
        Vector3f axis;
        bool turnFirst;
    } cases[] = {{"RotateAroundLocal", Vector3f(0, 0, 2), true},
                 {"RotateAroundLocal", Vector3f(1, 1, 0), true},
                 {"RotateAround", Vector3f(0, 3, 0), false}};
    // In this loop c is the current case and hides the fixture's transform of the same name.
    for (const auto& c : cases)
    {
        // Starting again from p keeps the turns of earlier cases from adding up.
        t.SetLocalRotation(p);
        Vector3f axis = c.axis;
        float radians = angle;
        Call("TransformCalls", c.method, {self, &axis, &radians});
        // RotateAround takes the world axis into the transform's own space first.
        const Vector3f u = Normalize(c.turnFirst ? c.axis : RotateVectorByQuat(Inverse(p), c.axis));
        // A turn by an angle about a unit axis u is the quaternion (u sin(angle / 2), cos(angle /
        // 2)), so 0.9 radians uses the sine and cosine of 0.45.
        const Quaternionf q(u.x * std::sin(angle * 0.5f), u.y * std::sin(angle * 0.5f),
                            u.z * std::sin(angle * 0.5f), std::cos(angle * 0.5f));
        // Because u was taken through the inverse of p, p * q equals the turn about the original
        // world axis followly applied after p.
        const Quaternionf expected = NormalizeSafe(c.turnFirst ? q * p : p * q);
        EXPECT_TRUE(CompareApproximately(expected, t.GetLocalRotation(), 1e-5f)) << c.method;
    }

    // Axes too short to turn about change nothing.
    for (const char* method : {"RotateAroundLocal", "RotateAround"})
    {
        t.SetLocalRotation(p);
        // Read back after the setter, so the byte comparison is against what is really stored and
        // not against p.
        const Quaternionf before = t.GetLocalRotation();
        Vector3f axis(0, 0, 0.001f);
        float radians = 1.0f;
        Call("TransformCalls", method, {self, &axis, &radians});
        EXPECT_TRUE(SameBytes(before, t.GetLocalRotation())) << method;
    }
}

TEST_F(TransformBindingsTest, LookAtAndRelativeMovement)
{
    Transform& t = TransformOf(*Make("looker"));
    ScriptingObjectWrapper* self = Wrap(t);
    // The transform stands at (1, 0, 0), so the targets lie 5 along z, 4 along y and nowhere from
    // it. Facing along z is the identity rotation.
    t.SetPosition(Vector3f(1, 0, 0));
    Vector3f target(1, 0, 5);
    Call("TransformCalls", "LookAt", {self, &target});
    EXPECT_TRUE(CompareApproximately(Quaternionf(0, 0, 0, 1), t.GetRotation()));
    // Straight up: parallel to the up vector, so the shortest turn from forward is taken.
    target = Vector3f(1, 4, 0);
    Call("TransformCalls", "LookAt", {self, &target});
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), RotateVectorByQuat(t.GetRotation(), Vector3f(0, 0, 1))));
    // Its own position leaves the rotation as it was.
    const Quaternionf before = t.GetRotation();
    target = Vector3f(1, 0, 0);
    Call("TransformCalls", "LookAt", {self, &target});
    EXPECT_TRUE(SameBytes(before, t.GetRotation()));

    // Along its own axes by default, the world's with space 0, and a destroyed frame counts as none.
    t.SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    t.SetPosition(Vector3f(0, 0, 0));
    Vector3f step(1, 0, 0);
    // Passed as the space argument: 1 moves along the transform's own axes, 0 along the world's.
    int local = 1, world = 0;
    Call("TransformCalls", "Translate", {self, &step, &local});
    // A quarter turn about y carries the x axis to -z, so the same step moves along -z in local
    // space and along x in world space.
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, -1), t.GetPosition()));
    Call("TransformCalls", "Translate", {self, &step, &world});
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 0, -1), t.GetPosition()));
    Halvo::GameObject* frame = Make("frame");
    ScriptingObjectWrapper* frameWrapper = Wrap(TransformOf(*frame));
    // The wrapper outlives its game object, so the script passes a frame that is not null as a
    // managed reference but has no live transform behind it.
    DestroyObjectChecked(frame);
    Call("TransformCalls", "TranslateRelative", {self, &step, frameWrapper});
    // Movement in world space takes (1, 0, -1) to (2, 0, -1). Using the transform's own axes would
    // have given (1, 0, -2).
    EXPECT_TRUE(CompareApproximately(Vector3f(2, 0, -1), t.GetPosition()));

    // An orbit about the world y axis through the origin.
    t.SetRotation(Quaternionf(0, 0, 0, 1));
    t.SetPosition(Vector3f(1, 0, 0));
    Vector3f point(0, 0, 0), axis(0, 1, 0);
    // Orbit takes degrees, whereas the RotateAround calls tested earlier take radians.
    float degrees = 90.0f;
    Call("TransformCalls", "Orbit", {self, &point, &axis, &degrees});
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, -1), t.GetPosition()));
    // The orbit turns the transform along with its position, so its own x axis now points along -z
    // as well.
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, -1), RotateVectorByQuat(t.GetRotation(), Vector3f(1, 0, 0))));
}

TEST_F(TransformBindingsTest, HierarchyQueries)
{
    MakeChain();
    ScriptingObjectWrapper* wa = Wrap(*a);
    ScriptingObjectWrapper* wb = Wrap(*b);
    ScriptingObjectWrapper* wc = Wrap(*c);
    // Wrappers are compared by reference: the calls must hand back the wrapper already connected
    // to the transform, not a new one.
    EXPECT_EQ(reinterpret_cast<MonoObject*>(wb), Call("TransformCalls", "Parent", {wc}));
    EXPECT_EQ(nullptr, Call("TransformCalls", "Parent", {wa}));
    EXPECT_EQ(reinterpret_cast<MonoObject*>(wa), Call("TransformCalls", "Root", {wc}));
    // A transform without a parent is its own root, whereas its parent is null.
    EXPECT_EQ(reinterpret_cast<MonoObject*>(wa), Call("TransformCalls", "Root", {wa}));

    MonoArray* counts = reinterpret_cast<MonoArray*>(Call("TransformCalls", "ChildCounts", {wa}));
    ASSERT_NE(nullptr, counts);
    // Only direct children count, so a has 1 although c is below it as well.
    EXPECT_EQ(1, GetScriptingArrayStart<int>(counts)[0]);
    EXPECT_EQ(1, GetScriptingArrayStart<int>(counts)[1]);

    EXPECT_EQ(reinterpret_cast<MonoObject*>(wc), Call("TransformCalls", "Find", {wa, ScriptingStringNew("b/c")}));
    // Each part of the path is matched against direct children, so the grandchild is found through
    // "b/c" and not by its bare name.
    EXPECT_EQ(nullptr, Call("TransformCalls", "Find", {wa, ScriptingStringNew("c")}));

    // The test includes the transform itself, so c is a child of c, and it reaches through more
    // than one level, so c is a child of a.
    const struct
    {
        ScriptingObjectWrapper* child;
        ScriptingObjectWrapper* parent;
        bool expected;
    } childOf[] = {{wc, wa, true}, {wc, wc, true}, {wa, wc, false}, {wb, wc, false}};
    for (const auto& q : childOf)
        EXPECT_EQ(q.expected, *static_cast<MonoBoolean*>(mono_object_unbox(
                                  Call("TransformCalls", "IsChildOf", {q.child, q.parent}))) != 0);
    EXPECT_EQ("System.NullReferenceException",
              ScriptingStringToUTF8(reinterpret_cast<MonoString*>(
                  Call("TransformCalls", "IsChildOfRaises", {wc, nullptr}))));

    // Re-parenting keeps the world placement; a parent under its own child is ignored.
    const Vector3f world = c->GetPosition();
    Call("TransformCalls", "SetParent", {wc, wa});
    EXPECT_EQ(a, c->GetParent());
    EXPECT_TRUE(CompareApproximately(world, c->GetPosition(), 1e-4f));
    // At this point c sits directly under a, so putting a under c would close a loop. The call
    // must leave a as a root.
    Call("TransformCalls", "SetParent", {wa, wc});
    EXPECT_EQ(nullptr, a->GetParent());
    Call("TransformCalls", "SetParent", {wc, nullptr});
    EXPECT_EQ(nullptr, c->GetParent());
}

TEST_F(TransformBindingsTest, ChildAccessIsChecked)
{
    Transform& parent = TransformOf(*Make("parent"));
    std::vector<ScriptingObjectWrapper*> children;
    // Children keep the order in which they are attached, so the vector's index is also the child
    // index that the checks below rely on.
    for (const char* name : {"x", "y", "z"})
    {
        Transform& child = TransformOf(*Make(name));
        ASSERT_TRUE(child.SetParent(&parent));
        children.push_back(Wrap(child));
    }
    ScriptingObjectWrapper* self = Wrap(parent);
    const struct
    {
        int index;
        ScriptingObjectWrapper* child;
    } cases[] = {{0, children[0]}, {2, children[2]}, {3, nullptr}, {-1, nullptr}, {-2147483647 - 1, nullptr}};
    for (const auto& c : cases)
    {
        int index = c.index;
        // The script method returns either the child or the message of the exception it caught, so
        // the result is read as an object or as a string depending on the case.
        MonoObject* result = Call("TransformCalls", "ChildOrMessage", {self, &index});
        if (c.child != nullptr)
            EXPECT_EQ(reinterpret_cast<MonoObject*>(c.child), result) << c.index;
        else
            EXPECT_EQ("Transform child out of bounds", ScriptingStringToUTF8(reinterpret_cast<MonoString*>(result)))
                << c.index;
    }

    // The enumerator yields the children in order and stops.
    MonoArray* walked = reinterpret_cast<MonoArray*>(Call("TransformCalls", "Children", {self}));
    ASSERT_NE(nullptr, walked);
    ASSERT_EQ(3u, GetScriptingArraySize(walked));
    for (uintptr_t i = 0; i < 3; ++i)
        EXPECT_EQ(reinterpret_cast<MonoObject*>(children[i]), GetScriptingArrayObjectElement(walked, i));
}

// A transform that answers true to the prefab test, so re-parenting it is refused.
class PrefabTransform : public Transform
{
public:
    explicit PrefabTransform(MemoryLabel label) : Transform(label) {}
    bool IsPrefabAsset() const override { return true; }
};

TEST_F(TransformBindingsTest, DetachChildrenEndsWhenAChildIsRefused)
{
    Transform& parent = TransformOf(*Make("parent"));
    // This transform lives on the stack and belongs to no game object, so the test itself must
    // unhook it before the function ends.
    PrefabTransform refused(kMemBaseObject);
    refused.Reset();
    // The flag lets this first attachment through although IsPrefabAsset answers true. Later
    // parent changes without the flag are refused.
    ASSERT_TRUE(refused.SetParent(&parent, Transform::kAllowParentingFromPrefab));
    Transform& free = TransformOf(*Make("free"));
    // The refused child is attached first, so a detach loop that kept retrying the first child
    // until none were left would neither reach this one nor end.
    ASSERT_TRUE(free.SetParent(&parent));
    free.SetLocalPosition(Vector3f(1, 2, 3));
    parent.SetLocalPosition(Vector3f(10, 0, 0));
    {
        // The refusal is expected to log, and the capture is limited to this block so that it
        // covers the detach call alone.
        LogCapture log;
        Call("TransformCalls", "DetachChildren", {Wrap(parent)});
        EXPECT_FALSE(log.Entries().empty());
    }
    ASSERT_EQ(1, parent.GetChildrenCount());
    EXPECT_EQ(&refused, parent.GetChild(0));
    EXPECT_EQ(nullptr, free.GetParent());
    // Detaching keeps the world placement: the parent at (10, 0, 0) plus the local (1, 2, 3) gives
    // (11, 2, 3).
    EXPECT_TRUE(CompareApproximately(Vector3f(11, 2, 3), free.GetPosition()));
    // Unhooked before refused goes out of scope, as the parent would otherwise keep a pointer to a
    // destroyed stack object.
    refused.RemoveFromParent();
}

TEST_F(TransformBindingsTest, DeadTransformsRaise)
{
    Halvo::GameObject* gameObject = Make("doomed");
    // The wrapper is made while the transform is alive and kept past its destruction. A getter, a
    // setter and a conversion must then all raise, and so must a null self.
    ScriptingObjectWrapper* self = Wrap(TransformOf(*gameObject));
    DestroyObjectChecked(gameObject);
    Vector3f v(1, 2, 3);
    EXPECT_EQ("System.NullReferenceException", Raised("TransformCalls", "Position", {self}));
    EXPECT_EQ("System.NullReferenceException", Raised("TransformCalls", "SetPosition", {self, &v}));
    EXPECT_EQ("System.NullReferenceException", Raised("TransformCalls", "TransformPoint", {self, &v}));
    EXPECT_EQ("System.NullReferenceException", Raised("TransformCalls", "Parent", {nullptr}));

    // A wrapper whose cached pointer is an object of another class is no transform either.
    Halvo::GameObject* other = Make("other", "Camera");
    Object* camera = other->QueryComponentExactType<Camera>();
    // The wrapper's managed class is Transform, but both its instance ID and its cached pointer
    // lead to the camera. The call therefore has to check the type of the native object and not
    // rely on the wrapper's class.
    ScriptingObjectWrapper* mismatched = MakeWrapper(EngineClass("Transform"), camera->GetInstanceID(), camera);
    EXPECT_EQ("System.NullReferenceException", Raised("TransformCalls", "Position", {mismatched}));
}
} // namespace

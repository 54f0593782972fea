/*
 * Checks the script calls of cameras and lights by running methods of the managed CameraCalls
 * class and comparing their answers with the native objects. A case makes native components, wraps
 * them, passes the wrappers and pointers to value arguments through Call, and reads the result as
 * an object, an array or a struct. Struct results are mostly compared byte for byte with what the
 * native object returns, while a few worked positions and colours pin down the numbers themselves.
 * Render textures belong to no game object, so the fixture keeps its own list of them and destroys
 * them before the base teardown.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "core-math/Ray.h"
#include "tests/Runtime/ExportGenerated/XformBindingTestSupport.h"

namespace
{
class CameraBindingsTest : public XformBindingTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Loose)
            DestroySingleObject(object);
        m_Loose.clear();
        XformBindingTest::TearDown();
    }

    // An enabled camera of the depth on an active game object of its own, so it joins the render manager.
    Camera& MakeCamera(const char* name, float depth)
    {
        Halvo::GameObject* gameObject = Make(name, "Camera");
        // The component is looked up after Make has built the whole object, so the depth is
        // changed on a camera that already exists.
        Camera& camera = *gameObject->QueryComponentExactType<Camera>();
        camera.SetDepth(depth);
        return camera;
    }

    RenderTexture* MakeTarget(int width, int height)
    {
        RenderTexture* target =
            static_cast<RenderTexture*>(Object::CreateByClassID(CLASS_RenderTexture, 0, kMemBaseObject, CreateAndRegister));
        // Listed before use, so TearDown destroys the texture even if the case stops early.
        m_Loose.push_back(target);
        target->SetWidth(width);
        target->SetHeight(height);
        return target;
    }

    std::vector<Object*> m_Loose;
};

// The counts change whenever a native call is added to or dropped from either class. The "::" in
// the key keeps out other classes whose names merely begin with Camera or Light.
TEST_F(CameraBindingsTest, GroupsHaveTheirCalls)
{
    EXPECT_EQ(33u, CountNatives("HalvoEngine.Camera::"));
    EXPECT_EQ(2u, CountNatives("HalvoEngine.Light::"));
}

// Screen cameras by depth, then the texture cameras; a new array each time.
TEST_F(CameraBindingsTest, AllCamerasInRenderOrder)
{
    Camera& later = MakeCamera("screen 1", 1.0f);
    Camera& earlier = MakeCamera("screen -1", -1.0f);
    Camera& texture = MakeCamera("texture 0", 0.0f);
    texture.SetTargetTexture(MakeTarget(16, 16));
    // The cameras are made in the order 1, -1, 0 and expected as -1, 1, 0: by depth alone the
    // texture camera would stand between the two screen cameras, but it comes last. Elements are
    // compared by identity, so the wrappers are made before the calls.
    const std::vector<MonoObject*> expected = {reinterpret_cast<MonoObject*>(Wrap(earlier)),
                                               reinterpret_cast<MonoObject*>(Wrap(later)),
                                               reinterpret_cast<MonoObject*>(Wrap(texture))};
    MonoArray* first = reinterpret_cast<MonoArray*>(Call("CameraCalls", "All", {}));
    MonoArray* second = reinterpret_cast<MonoArray*>(Call("CameraCalls", "All", {}));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Both arrays are held at the same time, so different addresses mean different arrays.
    EXPECT_NE(first, second);
    for (MonoArray* array : {first, second})
    {
        ASSERT_EQ(3u, GetScriptingArraySize(array));
        for (uintptr_t i = 0; i < 3; ++i)
            EXPECT_EQ(expected[i], GetScriptingArrayObjectElement(array, i)) << i;
    }

    // A new depth takes its place at once; on an inactive game object it is only stored.
    float depth = 5.0f;
    // The first wrapper belongs to the camera named earlier. Its depth goes from -1 to 5, past the
    // other's 1, so the two screen cameras swap places. The list holds instance IDs, not pointers.
    Call("CameraCalls", "SetDepth", {expected[0], &depth});
    EXPECT_EQ(m_RenderManager->GetOnscreenCameras(), (RenderManager::CameraList{later.GetInstanceID(), earlier.GetInstanceID()}));
    later.GetGameObject()->Deactivate(0);
    // A depth of -7 would put this camera first if storing it also put the camera back into the
    // list; the list must hold just the other one.
    depth = -7.0f;
    Call("CameraCalls", "SetDepth", {expected[1], &depth});
    EXPECT_EQ(-7.0f, later.GetDepth());
    EXPECT_EQ(m_RenderManager->GetOnscreenCameras(), (RenderManager::CameraList{earlier.GetInstanceID()}));
    // A screen camera has no target texture, which the script sees as null.
    EXPECT_EQ(nullptr, Call("CameraCalls", "Target", {expected[0]}));
}

// The same cameras into a kept array: as many as fit, the rest of the array cleared, the count of all.
TEST_F(CameraBindingsTest, AllCamerasIntoAKeptArray)
{
    Camera& later = MakeCamera("screen 1", 1.0f);
    Camera& earlier = MakeCamera("screen -1", -1.0f);
    Camera& texture = MakeCamera("texture 0", 0.0f);
    texture.SetTargetTexture(MakeTarget(16, 16));
    const std::vector<MonoObject*> expected = {reinterpret_cast<MonoObject*>(Wrap(earlier)),
                                               reinterpret_cast<MonoObject*>(Wrap(later)),
                                               reinterpret_cast<MonoObject*>(Wrap(texture))};
    struct Case
    {
        int length;
        size_t filled;
    };
    // Three cameras against four lengths: 0 takes none, 2 takes the first two, 3 fits exactly, and
    // 5 takes three and leaves two nulls.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{5, 3}})
    {
        int length = c.length;
        MonoArray* into = reinterpret_cast<MonoArray*>(Call("CameraCalls", "NewArray", {&length}));
        ASSERT_NE(nullptr, into);
        // A stale entry past the cameras is cleared.
        for (uintptr_t i = 0; i < static_cast<uintptr_t>(length); ++i)
            SetScriptingArrayObjectElement(into, i, expected[0]);
        MonoObject* count = Call("CameraCalls", "AllInto", {into});
        ASSERT_NE(nullptr, count);
        // The count is 3 even for an array of length 0 or 2, so a caller can tell that its array
        // was too short.
        EXPECT_EQ(3, *static_cast<int*>(mono_object_unbox(count))) << length;
        for (uintptr_t i = 0; i < static_cast<uintptr_t>(length); ++i)
            EXPECT_EQ(i < c.filled ? expected[i] : nullptr, GetScriptingArrayObjectElement(into, i)) << length << " " << i;
    }
}

TEST_F(CameraBindingsTest, MainSkipsDisabledTaggedCameras)
{
    // With no camera at all the answer is null, not an exception.
    EXPECT_EQ(nullptr, Call("CameraCalls", "Main", {}));
    Camera& disabled = MakeCamera("disabled", 0.0f);
    disabled.GetGameObject()->SetTag(kMainCameraTag);
    disabled.SetEnabled(false);
    EXPECT_EQ(nullptr, Call("CameraCalls", "Main", {}));
    // This camera is enabled but has no tag, so being enabled is not enough. The disabled tagged
    // one is still present and was made first, so the search has to pass over it to reach the
    // last.
    MakeCamera("untagged", 0.0f);
    Camera& tagged = MakeCamera("tagged", 0.0f);
    tagged.GetGameObject()->SetTag(kMainCameraTag);
    MonoObject* wrapper = reinterpret_cast<MonoObject*>(Wrap(tagged));
    EXPECT_EQ(wrapper, Call("CameraCalls", "Main", {}));
}

TEST_F(CameraBindingsTest, SettingsAndProjection)
{
    Camera& camera = MakeCamera("camera", 0.0f);
    ScriptingObjectWrapper* self = Wrap(camera);
    float fov = 45.0f, nearPlane = 0.5f, farPlane = 200.0f, size = 7.0f;
    MonoBoolean ortho = 0;
    int mask = -2, clear = 2;
    MonoArray* read = reinterpret_cast<MonoArray*>(Call(
        "CameraCalls", "SetAndReadSettings", {self, &fov, &nearPlane, &farPlane, &size, &ortho, &mask, &clear}));
    ASSERT_NE(nullptr, read);
    // The values are small enough for a float to hold exactly, the mask of -2 included, so plain
    // equality works.
    const float expected[] = {45, 45, 0.5f, 0.5f, 200, 7, 0, 0, -2, 2, 0};
    ASSERT_EQ(11u, GetScriptingArraySize(read));
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(expected[i], GetScriptingArrayStart<float>(read)[i]) << i;
    // The signed -2 from the script is the same 32 bits as 0xFFFFFFFE: every bit set but the
    // lowest.
    EXPECT_EQ(0xFFFFFFFEu, camera.GetCullingMask());

    ColorRGBAf background(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_TRUE(SameBytes(background, Value<ColorRGBAf>(Call("CameraCalls", "Background", {self, &background}))));
    EXPECT_TRUE(SameBytes(background, camera.GetBackgroundColor()));

    // The 64-byte matrices as the camera computes them; the field of view changes the projection.
    const Matrix4x4f perspective = Value<Matrix4x4f>(Call("CameraCalls", "Projection", {self}));
    EXPECT_TRUE(SameBytes(camera.GetProjectionMatrix(), perspective));
    EXPECT_TRUE(SameBytes(camera.GetWorldToCameraMatrix(), Value<Matrix4x4f>(Call("CameraCalls", "WorldToCamera", {self}))));
    // The field of view is changed natively from 45 to 80, and the next script read must show it,
    // so the matrix cannot be a copy kept from the first read.
    camera.SetFov(80.0f);
    EXPECT_FALSE(SameBytes(perspective, Value<Matrix4x4f>(Call("CameraCalls", "Projection", {self}))));

    // An explicit projection is kept whatever the settings.
    Matrix4x4f custom;
    custom.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
    Call("CameraCalls", "SetProjection", {self, &custom});
    // Either change would alter a projection derived from the settings; the explicit matrix has to
    // come back byte for byte.
    camera.SetFov(30.0f);
    camera.SetNear(1.0f);
    EXPECT_TRUE(SameBytes(custom, Value<Matrix4x4f>(Call("CameraCalls", "Projection", {self}))));
}

TEST_F(CameraBindingsTest, ScreenViewportAndWorld)
{
    Camera& camera = MakeCamera("camera", 0.0f);
    // The pixel values below follow from an 800 by 600 screen: x is 0.25 * 800 = 200, the width
    // 0.5 * 800 = 400 and the height 0.5 * 600 = 300.
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.5f, 0.5f, 0.5f));
    Transform& place = *camera.GetGameObject()->QueryComponentExactType<Transform>();
    place.SetPosition(Vector3f(1, 2, -10));
    ScriptingObjectWrapper* self = Wrap(camera);

    const Rectf rect = Value<Rectf>(Call("CameraCalls", "PixelRect", {self}));
    EXPECT_TRUE(SameBytes(camera.GetPixelRect(), rect));
    EXPECT_EQ(200.0f, rect.x);
    EXPECT_EQ(400.0f, rect.width);
    MonoArray* size = reinterpret_cast<MonoArray*>(Call("CameraCalls", "PixelSize", {self}));
    EXPECT_EQ(400.0f, GetScriptingArrayStart<float>(size)[0]);
    EXPECT_EQ(300.0f, GetScriptingArrayStart<float>(size)[1]);

    // Viewport x is (screen x - 200) / 400, so 200, 600 and 400 give 0, 1 and 0.5. The depth in z
    // passes through unchanged, even when it is negative or zero.
    const struct
    {
        Vector3f screen;
        Vector3f viewport;
    } corners[] = {{Vector3f(rect.x, rect.y, 3), Vector3f(0, 0, 3)},
                   {Vector3f(rect.x + rect.width, rect.y + rect.height, -2), Vector3f(1, 1, -2)},
                   {Vector3f(rect.x + rect.width * 0.5f, rect.y, 0), Vector3f(0.5f, 0, 0)}};
    for (const auto& c : corners)
    {
        // The call needs a pointer to a mutable value, and the table is const, so each round works
        // on a copy.
        Vector3f screen = c.screen;
        EXPECT_EQ(c.viewport, Value<Vector3f>(Call("CameraCalls", "ScreenToViewport", {self, &screen})));
    }

    // The conversions hand over the camera's own results, 12 and 24 bytes by value.
    const struct
    {
        Vector3f point;
        bool inFront;
    } points[] = {{Vector3f(1, 2, 0), true}, {Vector3f(3, -1, 20), true}, {Vector3f(1, 2, -30), false}};
    for (const auto& p : points)
    {
        Vector3f point = p.point;
        const Vector3f screen = Value<Vector3f>(Call("CameraCalls", "WorldToScreen", {self, &point}));
        EXPECT_TRUE(SameBytes(camera.WorldToScreenPoint(point), screen));
        EXPECT_EQ(p.inFront, screen.z > 0.0f) << screen.z;
    }
    // The z of a screen point is the distance in front of the camera, so the centre at 5 lands on
    // z = -10 + 5 = -5, with x and y those of the camera.
    Vector3f centre(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 5.0f);
    const Vector3f world = Value<Vector3f>(Call("CameraCalls", "ScreenToWorld", {self, &centre}));
    EXPECT_TRUE(SameBytes(camera.ScreenToWorldPoint(centre), world));
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 2, -5), world, 1e-3f));
    const Ray ray = Value<Ray>(Call("CameraCalls", "ScreenPointToRay", {self, &centre}));
    const Ray own = camera.ScreenPointToRay(centre);
    EXPECT_TRUE(SameBytes(own.origin, ray.origin));
    EXPECT_TRUE(SameBytes(own.direction, ray.direction));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 1), ray.direction, 1e-4f));
    // The ray starts on the near plane, not at the camera's position.
    EXPECT_NEAR(-10.0f + camera.GetNear(), ray.origin.z, 1e-3f);
}

TEST_F(CameraBindingsTest, LightColour)
{
    Halvo::GameObject* gameObject = Make("lamp", "Light");
    Light* light = gameObject->QueryComponentExactType<Light>();
    ASSERT_NE(nullptr, light);
    light->SetIntensity(2.0f);
    ScriptingObjectWrapper* self = Wrap(*light);
    ColorRGBAf colour(0.5f, 0.25f, 1.0f, 0.75f);
    EXPECT_TRUE(SameBytes(colour, Value<ColorRGBAf>(Call("CameraCalls", "LightColor", {self, &colour}))));
    EXPECT_TRUE(SameBytes(colour, light->GetColor()));
    // The intensity of 2 doubles all four channels, alpha included, and nothing is clamped to 1:
    // 0.5, 0.25, 1 and 0.75 become 1, 0.5, 2 and 1.5.
    EXPECT_TRUE(SameBytes(ColorRGBAf(1.0f, 0.5f, 2.0f, 1.5f), light->GetFinalColor()));
    EXPECT_FALSE(light->IsDeviceRecordValid());
}

TEST_F(CameraBindingsTest, DeadCamerasAndLightsRaise)
{
    Halvo::GameObject* gameObject = Make("doomed", "Camera");
    // Both wrappers are made while the components live. Destroying the game objects takes the
    // components along, and the wrappers are then used without a native object behind them.
    ScriptingObjectWrapper* camera = Wrap(*gameObject->QueryComponentExactType<Camera>());
    Halvo::GameObject* lamp = Make("lamp", "Light");
    ScriptingObjectWrapper* light = Wrap(*lamp->QueryComponentExactType<Light>());
    DestroyObjectChecked(gameObject);
    DestroyObjectChecked(lamp);
    Vector3f point(1, 2, 3);
    // A dead object must surface in the script as a managed exception, whether the call returns a
    // matrix, a ray, an array or a colour.
    EXPECT_EQ("System.NullReferenceException", Raised("CameraCalls", "Projection", {camera}));
    EXPECT_EQ("System.NullReferenceException", Raised("CameraCalls", "ScreenPointToRay", {camera, &point}));
    EXPECT_EQ("System.NullReferenceException", Raised("CameraCalls", "PixelSize", {camera}));
    EXPECT_EQ("System.NullReferenceException", Raised("CameraCalls", "ReadLightColor", {light}));
}
} // namespace

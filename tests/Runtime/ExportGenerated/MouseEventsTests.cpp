// The per-frame mouse dispatcher of the engine assembly, called by name as the player loop calls it, over
// real cameras, GUI layers and elements, the input manager and an installed closest-hit answer.

#include <deque>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "core-math/Ray.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"

namespace
{
using Halvo::GameObject;

// Step switches this key in the input manager, and the dispatcher's Press, Hold, Click and Release
// follow from it.
const int kLeftButtonKey = 323;

// Arguments of one closest-hit query as they arrive at the physics side, after the ray native has
// normalised the direction and limited the distance. The origin is not kept.
struct Query
{
    Vector3f direction;
    float distance;
    int mask;
};
// Global, like the answers below, because the installed hook is a plain function without a context
// argument. SetUp empties both so that nothing leaks from one case into the next.
std::vector<Query> gQueries;
// One answer per query, in order: the collider hit, or null for no hit. No answers left: no hit.
std::deque<Collider*> gAnswers;

// Stands in for the closest-hit search. The query is recorded before an answer is chosen, so
// misses count too, and each call uses up one answer: with {box, nullptr} the first query hits the
// box, and the second and later ones miss.
bool AnswerClosestHit(const Ray& ray, float maxDistance, int layerMask, RaycastHitRecord& hit)
{
    gQueries.push_back(Query{ray.direction, maxDistance, layerMask});
    if (gAnswers.empty())
        return false;
    Collider* collider = gAnswers.front();
    gAnswers.pop_front();
    if (collider == nullptr)
        return false;
    // Only the collider and a fixed distance are filled in; the rest of the record stays as the
    // caller left it.
    hit.collider = collider;
    hit.distance = 1.0f;
    return true;
}

// Cases build a scene with the Make helpers, then call Step once per frame and compare the
// receivers' messages, in order, with the expected text. Objects have to pass through Keep, or
// TearDown will not destroy them.
class MouseEventsTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Texture, &RegisterClass_Texture},
                             {CLASS_Texture2D, &RegisterClass_Texture2D},
                             {CLASS_RenderTexture, &RegisterClass_RenderTexture},
                             {CLASS_Material, &RegisterClass_Material},
                             {CLASS_Font, &RegisterClass_Font},
                             {CLASS_GUIElement, &RegisterClass_GUIElement},
                             {CLASS_GUIText, &RegisterClass_GUIText},
                             {CLASS_GUILayer, &RegisterClass_GUILayer, &GUILayer::InitializeClass, nullptr,
                              &GUILayer::CleanupClass},
                             {CLASS_GUITexture, &RegisterClass_GUITexture, &GUITexture::InitializeClass, nullptr,
                              &GUITexture::CleanupClass},
                             {CLASS_Collider, &RegisterClass_Collider},
                             {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                             {CLASS_RenderManager, &RegisterClass_RenderManager},
                             {CLASS_InputManager, &RegisterClass_InputManager},
                             {CLASS_PhysicsManager, &RegisterClass_PhysicsManager}},
                            ClassStage::kInitialized);
        ScriptBehaviourTest::SetUp();
        m_Render = MakeManager<RenderManager>(CLASS_RenderManager, ManagerTable::kRenderManager);
        ASSERT_NE(nullptr, m_Render);
        // With 800 by 600 pixels, the viewport point (0.25, 0.5) is pixel (200, 300), where the
        // cases put the pointer to hit element A.
        m_Render->SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
        m_Input = MakeManager<InputManager>(CLASS_InputManager, ManagerTable::kInputManager);
        ASSERT_NE(nullptr, m_Input);
        ASSERT_NE(nullptr, MakeManager<PhysicsManager>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager));
        // The device is a member of this fixture, so TearDown has to unset it before the fixture
        // goes away.
        SetGraphicsDevice(&m_Device);
        gQueries.clear();
        gAnswers.clear();
        PhysicsManager::SetClosestHitAnswerForTests(&AnswerClosestHit);
        Journal();
    }

    void TearDown() override
    {
        // Removed first, so that the hook cannot be reached during the rest of the teardown or by
        // a later test.
        PhysicsManager::SetClosestHitAnswerForTests(nullptr);
        // Newest first, and by ID instead of pointer: some receivers destroy their own object
        // during a case, and the lookup then gives null and skips it.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::FindLoadedObjectByID(*it))
                DestroyObjectChecked(object);
        m_Made.clear();
        SetGraphicsDevice(nullptr);
        ScriptBehaviourTest::TearDown();
    }

    GameObject& Keep(GameObject* gameObject)
    {
        m_Made.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    void AddScript(GameObject& gameObject, const char* className)
    {
        std::string error;
        // ASSERT returns only from this helper, so after a failure the caller carries on with an
        // object that has no script.
        ASSERT_NE(nullptr, ProduceComponent(gameObject, CLASS_MonoBehaviour, MakeScript(className), &error)) << error;
    }

    // A 40-pixel square element centred on the viewport point, with a receiver script.
    GameObject& MakeElement(const char* name, float viewportX, float viewportY, const char* script = "MouseJournal")
    {
        GameObject& gameObject = Keep(CreateGameObject(name, "Transform", "GUITexture", nullptr));
        Transform& transform = *gameObject.QueryComponentExactType<Transform>();
        transform.SetLocalPosition(Vector3f(viewportX, viewportY, 0.0f));
        // With zero scale the pixel inset alone sets the size. At (0.25, 0.5) the element covers x
        // 180 to 220 and y 280 to 320, so a pointer at x 205 still hits and one at x 400 misses.
        transform.SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
        gameObject.QueryComponentExactType<GUITexture>()->SetPixelInset(Rectf(-20.0f, -20.0f, 40.0f, 40.0f));
        AddScript(gameObject, script);
        return gameObject;
    }

    Camera& MakeCamera(const char* name, bool guiLayer, float depth = 0.0f)
    {
        GameObject& gameObject = Keep(guiLayer ? CreateGameObject(name, "Transform", "Camera", "GUILayer", nullptr)
                                               : CreateGameObject(name, "Transform", "Camera", nullptr));
        Camera& camera = *gameObject.QueryComponentExactType<Camera>();
        camera.SetDepth(depth);
        // Step has to draw these layers before each hit test, so only cameras that own one are
        // remembered.
        if (guiLayer)
            m_LayerCameras.push_back(gameObject.GetInstanceID());
        return camera;
    }

    // The collider's place does not matter: whether it is hit comes from gAnswers, not from
    // geometry.
    Collider& MakeCollider(const char* name)
    {
        GameObject& gameObject = Keep(CreateGameObject(name, "Transform", "BoxCollider", nullptr));
        AddScript(gameObject, "MouseJournal");
        return *gameObject.QueryComponentExactType<BoxCollider>();
    }

    // One frame: the GUI layers draw (their hit test sees what the last draw placed), then the input, then
    // the dispatcher by name, as the player loop calls it.
    std::string Step(float x, float y, bool held, int mouseUsed = 0)
    {
        for (InstanceID id : m_LayerCameras)
            if (GameObject* camera = static_cast<GameObject*>(Object::FindLoadedObjectByID(id)))
                camera->QueryComponentExactType<GUILayer>()->Render();
        // Read before the new state is set, so that the key is touched only on a change: holding
        // over several frames gives one Press and then Holds.
        const bool wasHeld = m_Input->GetKey(kLeftButtonKey);
        // Closes the previous frame before the new position and key go in; done afterwards, it
        // could swallow the change before the dispatcher sees it.
        m_Input->InputEndFrame();
        m_Input->SetMousePosition(Vector2f(x, y));
        if (held != wasHeld)
            m_Input->SetKeyState(kLeftButtonKey, held);
        MonoClass* klass = mono_class_from_name(m_Mono->GetEngineImage(), "HalvoEngine", "SendMouseEvents");
        MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, "DoSendMouseEvents", 2) : nullptr;
        // EXPECT with a manual return, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_NE(nullptr, method);
        if (method == nullptr)
            return "";
        int skipRTCameras = 1;
        void* args[2] = {&mouseUsed, &skipRTCameras};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, nullptr, args, &exception);
        EXPECT_EQ(nullptr, exception) << "the dispatcher raised";
        // Reading also empties the journal, so each Step reports its own frame only.
        return Journal();
    }

    // Exceptions the engine reported (a script's, or one raised out of the dispatcher's sends).
    size_t ExceptionsLogged() const
    {
        // Matches on the word in the message text and covers the whole log, not just the last
        // frame.
        size_t count = 0;
        for (const ScriptLogEntry& entry : Logged())
            count += entry.message.find("Exception") != std::string::npos ? 1 : 0;
        return count;
    }

    HeadlessGfxDevice m_Device{800, 600};
    RenderManager* m_Render = nullptr;
    InputManager* m_Input = nullptr;
    // IDs in order of creation. The allocation case also uses the size as its camera count.
    std::vector<InstanceID> m_Made;
    std::vector<InstanceID> m_LayerCameras;
};

TEST_F(MouseEventsTest, PhysicsGroupHoldsTheRayAndBodyCalls)
{
    const InternalCallGroup group = GetPhysicsInternalCalls();
    // 18 ray, gravity and collider calls, then the rigid body's 15, the mesh collider's 3 and the
    // character controller's 3.
    ASSERT_EQ(18u + 15u + 3u + 3u, group.count);
    EXPECT_STREQ("HalvoEngine.Physics::INTERNAL_CALL_Internal_Raycast", group.entries[0].name);
    EXPECT_STREQ("HalvoEngine.Collider::get_attachedRigidbody", group.entries[1].name);
}

TEST_F(MouseEventsTest, PressAndReleaseOverOneElement)
{
    MakeCamera("camera", true);
    MakeElement("A", 0.25f, 0.5f);
    EXPECT_EQ("A.Arrive A.Hover", Step(200, 300, false));
    EXPECT_EQ("A.Press A.Hover", Step(200, 300, true));
    // Releasing over the element that was pressed gives Click, and Click comes before Release.
    EXPECT_EQ("A.Click A.Release A.Hover", Step(200, 300, false));
    EXPECT_EQ("A.Leave", Step(50, 50, false));
    EXPECT_EQ("", Step(50, 50, false));
    // Arriving in the frame of the press, as a touch does.
    EXPECT_EQ("A.Press A.Arrive A.Hover", Step(200, 300, true));
}

TEST_F(MouseEventsTest, DragFromOneElementToAnother)
{
    MakeCamera("camera", true);
    MakeElement("A", 0.25f, 0.5f);
    MakeElement("B", 0.75f, 0.5f);
    Step(200, 300, false);
    EXPECT_EQ("A.Press A.Hover", Step(200, 300, true));
    EXPECT_EQ("A.Hold A.Hover", Step(205, 300, true));
    // x 400 lies between A (180 to 220) and B (580 to 620). A loses the hover but keeps getting
    // Hold, because the press began there.
    EXPECT_EQ("A.Hold A.Leave", Step(400, 300, true));
    EXPECT_EQ("A.Hold B.Arrive B.Hover", Step(600, 300, true));
    // Release goes to the pressed A, without Click since the pointer is over B, which only gets
    // its Hover.
    EXPECT_EQ("A.Release B.Hover", Step(600, 300, false));
}

// The immediate-mode GUI took the mouse: nothing is under it for that frame.
TEST_F(MouseEventsTest, MouseUsedLeavesAndReleasesWithoutClick)
{
    MakeCamera("camera", true);
    MakeElement("A", 0.25f, 0.5f);
    Step(200, 300, false);
    EXPECT_EQ("A.Press A.Hover", Step(200, 300, true));
    // The pointer has not moved; the last argument alone makes A lose the hover while it stays
    // pressed.
    EXPECT_EQ("A.Hold A.Leave", Step(200, 300, true, 1));
    EXPECT_EQ("A.Release", Step(200, 300, false, 1));
}

TEST_F(MouseEventsTest, RayQueryOfEachCamera)
{
    Camera& camera = MakeCamera("camera", false);
    camera.SetFar(50.0f);
    camera.SetCullingMask(0xFFFFFFFFu);
    Collider& box = MakeCollider("Box");
    gAnswers = {&box};
    EXPECT_EQ("Box.Arrive Box.Hover", Step(400, 300, false));
    ASSERT_EQ(1u, gQueries.size());
    EXPECT_EQ(50.0f, gQueries[0].distance);
    // The culling mask with bit 2 taken out: 0xFFFFFFFF without 4 is 0xFFFFFFFB, which is -5 as a
    // signed int.
    EXPECT_EQ(-5, gQueries[0].mask);

    // A far plane of 0 asks nothing; the clear flags then drop the hit.
    gQueries.clear();
    camera.SetFar(0.0f);
    EXPECT_EQ("Box.Leave", Step(400, 300, false));
    EXPECT_TRUE(gQueries.empty());
}

TEST_F(MouseEventsTest, LaterCameraClearsOrKeepsTheHit)
{
    Camera& first = MakeCamera("first", false, 0.0f);
    Camera& later = MakeCamera("later", false, 1.0f);
    first.SetClearFlags(3);
    Collider* box = &MakeCollider("Box");

    // The first camera hits the box and the later one misses. With flag 1 that miss wipes the
    // earlier hit, so the box hears nothing; with 3 below, the same two answers leave it hovered.
    later.SetClearFlags(1);
    gAnswers = {box, nullptr};
    EXPECT_EQ("", Step(400, 300, false));
    EXPECT_EQ(2u, gQueries.size());

    later.SetClearFlags(3);
    // Refilled because the step before used up both answers.
    gAnswers = {box, nullptr};
    EXPECT_EQ("Box.Arrive Box.Hover", Step(400, 300, false));

    // A camera whose rectangle misses the pointer asks nothing.
    gQueries.clear();
    // The right half starts at x 400, so the pointer at x 100 is outside both cameras. The box
    // gets Leave although the later camera keeps hits: a hit does not carry over from the frame
    // before.
    later.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    first.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ("Box.Leave", Step(100, 300, false));
    EXPECT_TRUE(gQueries.empty());
}

// The ray native: the record's collider cleared first, near-zero directions refused, the direction made
// unit length, positive infinity handed on as the largest float.
TEST_F(MouseEventsTest, RayNativeSteps)
{
    Collider& box = MakeCollider("Box");
    // Runs one cast through a managed caller, whose text begins with the hit flag and the
    // collider's name, or none. The arguments are passed by address, so they point at the lambda's
    // own copies.
    auto cast = [this](Vector3f direction, float distance) {
        Vector3f origin(1.0f, 2.0f, 3.0f);
        int mask = -5;
        void* args[4] = {&origin, &direction, &distance, &mask};
        MonoMethod* method = mono_class_get_method_from_name(FixtureClass("RayCalls"), "Cast", 4);
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
        EXPECT_EQ(nullptr, exception);
        return result != nullptr ? ScriptingStringToUTF8(reinterpret_cast<MonoString*>(result)) : std::string();
    };
    gAnswers = {&box};
    EXPECT_EQ("True Box nobody", cast(Vector3f(0.0f, 0.0f, 10.0f), 5.0f));
    ASSERT_EQ(1u, gQueries.size());
    EXPECT_EQ(5.0f, gQueries[0].distance);
    // The direction (0, 0, 10) arrives with z 1, while the distance of 5 is not scaled along with
    // it.
    EXPECT_FLOAT_EQ(1.0f, gQueries[0].direction.z);

    // Answers are ready on purpose: had either cast reached the query, it would have reported the
    // box. The query count stays at 1.
    gAnswers = {&box, &box};
    EXPECT_EQ("False none nobody", cast(Vector3f(0.0f, 0.0f, 0.0f), 5.0f));
    EXPECT_EQ("False none nobody", cast(Vector3f(0.0f, 5e-6f, 0.0f), 5.0f));
    EXPECT_EQ(1u, gQueries.size());

    // The two refused casts used no answers, so the leftovers have to go or the next cast would
    // hit.
    gAnswers.clear();
    EXPECT_EQ("False none nobody", cast(Vector3f(0.0f, 1.0f, 0.0f), std::numeric_limits<float>::infinity()));
    ASSERT_EQ(2u, gQueries.size());
    EXPECT_EQ(std::numeric_limits<float>::max(), gQueries[1].distance);
}

TEST_F(MouseEventsTest, ThrowingReceiverStillGetsItsHover)
{
    MakeCamera("camera", true);
    MakeElement("T", 0.25f, 0.5f, "MouseThrower");
    Step(200, 300, false);
    // Hover still arrives in the frame whose Press handler threw, so one failing receiver call
    // does not end the dispatch.
    EXPECT_EQ("T.Press T.Hover", Step(200, 300, true));
    bool logged = false;
    for (const ScriptLogEntry& entry : Logged())
        logged = logged || entry.message.find("press refused") != std::string::npos;
    EXPECT_TRUE(logged);
}

// A receiver that destroys its object in the first of two sends of one frame (arrive then hover, click
// then release): the second goes nowhere, nothing raises out of the dispatcher, and the frames go on.
TEST_F(MouseEventsTest, TargetDestroyedBetweenTwoSends)
{
    MakeCamera("camera", true);
    // Only the ID is kept, because the object is gone after the first step and a reference to it
    // would dangle.
    const InstanceID arriving = MakeElement("D", 0.25f, 0.5f, "MouseArriveDestroyer").GetInstanceID();
    MakeElement("C", 0.75f, 0.5f, "MouseClickDestroyer");
    EXPECT_EQ("D.Arrive", Step(200, 300, false));
    EXPECT_EQ(nullptr, Object::FindLoadedObjectByID(arriving));
    EXPECT_EQ("C.Arrive C.Hover", Step(600, 300, false));
    EXPECT_EQ("C.Press C.Hover", Step(600, 300, true));
    // The click handler destroys C, so the Release that normally follows Click in the same frame
    // reaches nobody.
    EXPECT_EQ("C.Click", Step(600, 300, false));
    EXPECT_EQ("", Step(600, 300, false));
    EXPECT_EQ(0u, ExceptionsLogged());
}

// A still pointer over no target: the dispatcher's frames allocate nothing, with a few cameras and with
// more than its kept camera array first held (it grows once, in the first frame).
TEST_F(MouseEventsTest, StillFramesAllocateNothing)
{
    MonoClass* klass = FixtureClass("MouseDispatchBytes");
    MonoMethod* measure = klass != nullptr ? mono_class_get_method_from_name(klass, "Measure", 1) : nullptr;
    ASSERT_NE(nullptr, measure);
    for (int cameras : {2, 6})
    {
        // Only cameras are made in this case, so the size of m_Made is the camera count, and the
        // second round adds four to the first two. Even counts get a GUI layer, which makes three
        // of the six.
        while (static_cast<int>(m_Made.size()) < cameras)
            MakeCamera(("camera " + std::to_string(m_Made.size())).c_str(), m_Made.size() % 2 == 0,
                       static_cast<float>(m_Made.size()));
        // An unmeasured frame first, so that the camera array's one growth falls outside the
        // measured frames.
        Step(400, 300, false);
        int frames = 20;
        void* args[1] = {&frames};
        MonoObject* exception = nullptr;
        MonoObject* bytes = mono_runtime_invoke(measure, nullptr, args, &exception);
        ASSERT_EQ(nullptr, exception);
        ASSERT_NE(nullptr, bytes);
        // The result is a boxed 64-bit byte count and has to be exactly zero over the 20 frames,
        // not merely small.
        EXPECT_EQ(0, *static_cast<int64_t*>(mono_object_unbox(bytes))) << cameras << " cameras";
    }
}
} // namespace

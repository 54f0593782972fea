/*
 * Checks a camera through its public calls: defaults, clamping, serialization, projection maths,
 * clearing, shader parameters, culling and the order of steps in a render. The tests run against
 * an 8 x 8 headless device, so expected pixels and matrices can be worked out by hand. Rendering
 * is observed from outside: the device notes clears and scissor calls, free functions installed as
 * hooks count in gCounts, and a test component's message callbacks append to gMessages. These
 * globals outlive a test, so SetUp resets them. It installs the device and hooks once the base
 * fixture has made the render manager, and TearDown takes them away before the base fixture
 * destroys the cameras.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "core-math/ColorSpace.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

namespace
{
using cameratest::Make;

// A clear together with the device state it ran under. The colour is copied by value because Clear
// receives only a pointer to the caller's array.
struct ClearCall
{
    uint32_t bits;
    float color[4];
    bool scissorOn;
    int scissor[4];
};

// Notes every clear with the scissor of that moment, and every scissor change.
class ClearRecordingDevice : public HeadlessGfxDevice
{
public:
    // The size matches the 8 x 8 window that SetUp gives the render manager, so a normalized
    // viewport coordinate times 8 is a device pixel.
    ClearRecordingDevice() : HeadlessGfxDevice(8, 8) {}
    // Records before forwarding, so the scissor noted is the one this clear is subject to. The
    // base call still has to run: the pixel test reads the cleared colours back from the device.
    void Clear(uint32_t bits, const float color[4], float depth, int stencil) override
    {
        ClearCall call;
        call.bits = bits;
        for (int i = 0; i < 4; ++i)
            call.color[i] = color[i];
        call.scissorOn = IsScissorEnabled();
        GetScissorRect(call.scissor);
        clears.push_back(call);
        HeadlessGfxDevice::Clear(bits, color, depth, stencil);
    }
    // Counts calls, not differences: setting the same rectangle twice adds two. A count of 0
    // therefore shows that the scissor was not touched at all.
    void SetScissorRect(int x, int y, int width, int height) override
    {
        ++scissorChanges;
        HeadlessGfxDevice::SetScissorRect(x, y, width, height);
    }
    void DisableScissor() override
    {
        ++scissorChanges;
        HeadlessGfxDevice::DisableScissor();
    }

    std::vector<ClearCall> clears;
    int scissorChanges = 0;
};

// A component that notes the camera messages its game object receives; it can disable the camera in
// OnPostRender.
const int kRenderMessageRecorderClassID = 203;
// Message callbacks are plain functions without a user-data argument, so the received names are
// collected in a global. Their order in the vector is the order of delivery.
std::vector<std::string> gMessages;
bool gDisableInPostRender = false;

class RenderMessageRecorder : public Halvo::Component
{
public:
    explicit RenderMessageRecorder(MemoryLabel label) : Component(label) {}
    int GetClassID() const override { return kRenderMessageRecorderClassID; }
    static int GetClassIDStatic() { return kRenderMessageRecorderClassID; }
};

void RecordPreCull(Object*, int, MessageData&)
{
    gMessages.push_back("OnPreCull");
}
void RecordPreRender(Object*, int, MessageData&)
{
    gMessages.push_back("OnPreRender");
}
// Notes the message first, so a run that disables the camera still shows that OnPostRender
// arrived. The cast relies on the callback being registered only for the recorder class, which
// derives from Component. On a game object without a camera the message is noted and nothing else
// happens.
void RecordPostRender(Object* receiver, int, MessageData&)
{
    gMessages.push_back("OnPostRender");
    if (!gDisableInPostRender)
        return;
    Halvo::GameObject* gameObject = static_cast<Halvo::Component*>(receiver)->GetGameObjectPtr();
    if (Camera* camera = gameObject->QueryComponentExactType<Camera>())
        camera->SetEnabled(false);
}

// Names Component as the base class, so Component has to be registered already. CameraFixture sees
// to that by registering its shared classes before the extra ones of a suite.
void RegisterClass_RenderMessageRecorder()
{
    Object::RegisterClass(kRenderMessageRecorderClassID, CLASS_Component, "RenderMessageRecorder",
                          sizeof(RenderMessageRecorder), &ProduceObject<RenderMessageRecorder>, false);
}

void InitializeRenderMessageRecorder()
{
    RegisterMessageCallback(kRenderMessageRecorderClassID, kPreCull, &RecordPreCull, ParameterTypeNone);
    RegisterMessageCallback(kRenderMessageRecorderClassID, kPreRender, &RecordPreRender, ParameterTypeNone);
    RegisterMessageCallback(kRenderMessageRecorderClassID, kPostRender, &RecordPostRender, ParameterTypeNone);
}

// Counters for the installed hooks plus one switch that changes what drawing does. Assigning a
// fresh HookCounts clears the switch too, so a test must set disableWhileDrawing after resetting
// the counts.
struct HookCounts
{
    int flares = 0;
    int renderObject = 0;
    int guiLayer = 0;
    int drawn = 0;
    bool disableWhileDrawing = false;
};
HookCounts gCounts;

void CountFlares(Camera&)
{
    ++gCounts.flares;
}
void CountRenderObject(Behaviour&)
{
    ++gCounts.renderObject;
}
void CountGUILayer(Camera&)
{
    ++gCounts.guiLayer;
}
// Takes the place of the actual drawing. Disabling the camera here makes it change state in the
// middle of its own Render, after OnPreRender and before OnPostRender.
void DrawAndMaybeDisable(Camera& camera)
{
    ++gCounts.drawn;
    if (gCounts.disableWhileDrawing)
        camera.SetEnabled(false);
}

class CameraStepsTest : public CameraFixture
{
protected:
    CameraStepsTest() : CameraFixture({{kRenderMessageRecorderClassID, &RegisterClass_RenderMessageRecorder}})
    {
        // The registrations are folded into the handlers once per process.
        static bool built = false;
        // gtest constructs a new fixture object for every test, so the flag must be static to make
        // this run once. The order matters: the message table is built first, then the callbacks
        // are registered, and BuildMessageHandlers comes last so that it finds them.
        if (!built)
        {
            built = true;
            GetMessageHandler().BuildMessageTable();
            InitializeRenderMessageRecorder();
            Camera::InitializeClass();
            BuildMessageHandlers();
        }
    }

    // The base SetUp comes first because it creates m_Manager. Its 800 x 600 window is then
    // replaced by one that fits the device.
    void SetUp() override
    {
        CameraFixture::SetUp();
        m_Manager->SetWindowRect(Rectf(0.0f, 0.0f, 8.0f, 8.0f));
        SetGraphicsDevice(&m_Device);
        gCounts = HookCounts();
        gMessages.clear();
        gDisableInPostRender = false;
        // Value-initialised, so a hook that is not assigned below stays null instead of holding a
        // stray pointer.
        CameraStepHooks hooks = {};
        hooks.renderFlares = &CountFlares;
        hooks.renderGUILayer = &CountGUILayer;
        SetCameraStepHooks(hooks);
        SetRenderObjectCallback(&CountRenderObject);
        SetCameraRenderCallback(&DrawAndMaybeDisable);
    }

    // Undoes SetUp before the base class destroys the cameras, so no hook of this suite can run
    // during their destruction. The colour space is reset because some tests switch to linear, and
    // that setting would carry over into the next test.
    void TearDown() override
    {
        SetCameraRenderCallback(nullptr);
        SetRenderObjectCallback(nullptr);
        SetCameraStepHooks(CameraStepHooks());
        SetActiveColorSpace(kUninitializedColorSpace);
        // The device is a member of the fixture and dies with it, so the global pointer must be
        // dropped here or it would dangle.
        SetGraphicsDevice(nullptr);
        CameraFixture::TearDown();
    }

    ClearRecordingDevice m_Device;
};

// Compares each component on its own with an absolute tolerance, so the caller has to choose one
// that suits the size of the coordinates.
void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The setters first move the values away from their defaults, so the checks after Reset show that
// it wrote them back. The culling mask is the exception: 0x5 has to come through unchanged.
TEST_F(CameraStepsTest, ResetGivesTheDefaultsAndKeepsTheMask)
{
    Camera* camera = MakeLooseCamera();
    camera->SetClearFlags(kCameraClearNothing);
    camera->SetFov(10.0f);
    camera->SetNear(5.0f);
    camera->SetFar(6.0f);
    camera->SetOrthographicSize(3.0f);
    camera->SetOrthographic(true);
    camera->SetRenderingPath(1);
    camera->SetDepth(4.0f);
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    camera->SetCullingMask(0x5u);
    camera->Reset();

    EXPECT_EQ(camera->GetClearFlags(), 1u);
    EXPECT_EQ(camera->GetBackgroundColor(),
              ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f));
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera->GetFov(), 60.0f);
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(camera->GetOrthographicSize(), 100.0f);
    EXPECT_FLOAT_EQ(camera->GetDepth(), 0.0f);
    // The full viewport of an 8 x 8 window also has the ratio 1, so a stored default and a
    // computed aspect look the same here.
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
    EXPECT_EQ(camera->GetRenderingPathSetting(), -1);
    EXPECT_FALSE(camera->IsOrthographic());
    EXPECT_FALSE(camera->GetHDR());
    EXPECT_EQ(camera->GetCullingMask(), 0x5u);
}

TEST_F(CameraStepsTest, CheckConsistencyClampsPathAndPlanes)
{
    struct Case
    {
        int path;
        bool orthographic;
        float nearPlane, farPlane;
        int expectedPath;
        float expectedNear, expectedFar;
    };
    // The path is clamped to the range -1 to 2, a perspective near plane is raised to at least
    // 0.01, and the far plane must lie at least 0.01 beyond the near one. In the fourth row near
    // goes from -3 to 0.01 first, and far then goes from 0 to 0.01 + 0.01 = 0.02. Far is thus
    // measured from the corrected near plane.
    const Case cases[] = {
        {-5, false, 0.3f, 1000.0f, -1, 0.3f, 1000.0f},
        {7, false, 0.3f, 1000.0f, 2, 0.3f, 1000.0f},
        {1, false, 0.001f, 1000.0f, 1, 0.01f, 1000.0f},
        {0, false, -3.0f, 0.0f, 0, 0.01f, 0.02f},
        // An orthographic camera may look from behind its position.
        {0, true, -3.0f, -5.0f, 0, -3.0f, -2.99f},
        {2, false, 2.0f, 2.0f, 2, 2.0f, 2.01f},
    };
    Camera* camera = MakeLooseCamera();
    for (const Case& c : cases)
    {
        // One camera serves all rows, so each row writes all four inputs. CheckConsistency changes
        // the stored values, and a skipped setter would let the previous row's result leak in.
        camera->SetRenderingPath(c.path);
        camera->SetOrthographic(c.orthographic);
        camera->SetNear(c.nearPlane);
        camera->SetFar(c.farPlane);
        camera->CheckConsistency();
        EXPECT_EQ(camera->GetRenderingPathSetting(), c.expectedPath);
        EXPECT_NEAR(camera->GetNear(), c.expectedNear, 1e-6f);
        EXPECT_NEAR(camera->GetFar(), c.expectedFar, 1e-5f);
    }
}

TEST_F(CameraStepsTest, RenderingPathFollowsThePlayerSettingAndTheDevice)
{
    Camera* camera = MakeLooseCamera();
    // The capabilities are global to the process, so they are copied here and put back at the end.
    // The checks in between use EXPECT, which carries on after a failure, so the restoring line is
    // still reached.
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.shaderCaps = 20;
    gGraphicsCaps.hasProgrammablePipeline = true;
    // The getter returns the path that can be used, not the one asked for. With these capabilities
    // 2 falls back to 1, and without a programmable pipeline 1 falls back to 0. A setting of -1
    // defers to the player setting.
    camera->SetRenderingPath(2);
    EXPECT_EQ(camera->GetRenderingPath(), 1);
    camera->SetRenderingPath(0);
    EXPECT_EQ(camera->GetRenderingPath(), 0);
    // Without player settings, the player setting is forward.
    camera->SetRenderingPath(-1);
    EXPECT_EQ(camera->GetRenderingPath(), 1);
    gGraphicsCaps.hasProgrammablePipeline = false;
    camera->SetRenderingPath(1);
    EXPECT_EQ(camera->GetRenderingPath(), 0);
    gGraphicsCaps = saved;
}

TEST_F(CameraStepsTest, EveryPersistentFieldSurvivesAWriteAndRead)
{
    RenderTexture* target = Make<RenderTexture>(CLASS_RenderTexture);
    // The fixture destroys what is in m_Loose during TearDown. The texture has to stay loaded
    // until then, because the copy's reference is compared with this very object.
    m_Loose.push_back(target);
    Camera* source = MakeLooseCamera();
    source->SetClearFlags(3);
    source->SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetNear(0.5f);
    source->SetFar(80.0f);
    source->SetFov(45.0f);
    source->SetOrthographic(true);
    source->SetOrthographicSize(7.0f);
    source->SetDepth(-2.0f);
    // Sets the highest and the lowest bit, so a mask that was narrowed or cut off on the way would
    // not compare equal.
    source->SetCullingMask(0x80000001u);
    source->SetRenderingPath(0);
    source->SetTargetTexture(target);
    source->SetHDR(true);
    dynamic_array<uint8_t> data;
    // Asserted rather than expected: without written data, reading into the copy and comparing its
    // fields would mean nothing.
    ASSERT_TRUE(WriteObjectToVector(*source, data));

    Camera* copy = MakeLooseCamera();
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetClearFlags(), 3u);
    EXPECT_EQ(copy->GetBackgroundColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(copy->GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(copy->GetNear(), 0.5f);
    EXPECT_FLOAT_EQ(copy->GetFar(), 80.0f);
    EXPECT_FLOAT_EQ(copy->GetFov(), 45.0f);
    EXPECT_TRUE(copy->IsOrthographic());
    EXPECT_FLOAT_EQ(copy->GetOrthographicSize(), 7.0f);
    EXPECT_FLOAT_EQ(copy->GetDepth(), -2.0f);
    EXPECT_EQ(copy->GetCullingMask(), 0x80000001u);
    EXPECT_EQ(copy->GetRenderingPathSetting(), 0);
    EXPECT_EQ(copy->GetTargetTexture(), target);
    EXPECT_TRUE(copy->GetHDR());
}

TEST_F(CameraStepsTest, TypeTreeNamesTheVersionTwoLayout)
{
    Camera* camera = MakeLooseCamera();
    TypeTree tree;
    GenerateTypeTree(*camera, tree);
    EXPECT_EQ(tree.m_Type, "Camera");
    EXPECT_EQ(tree.m_Version, 2);
    // An expected child node of the type tree. The flags leave out the two alignment bits, which
    // are masked off in the comparison and checked separately for two of the fields.
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t flags;
    };
    const Field fields[] = {
        {"m_ClearFlags", "unsigned int", 0x800},    {"m_BackGroundColor", "ColorRGBA", 0x200800},
        {"m_NormalizedViewPortRect", "Rectf", 0},   {"near clip plane", "float", 0},
        {"far clip plane", "float", 0},             {"field of view", "float", 0x800},
        {"orthographic", "bool", 0},                {"orthographic size", "float", 0},
        {"m_Depth", "float", 0},                    {"m_CullingMask", "BitField", 0},
        {"m_RenderingPath", "int", 0},              {"m_TargetTexture", "PPtr<RenderTexture>", 0},
        {"m_HDR", "bool", 0},
    };
    // The fields follow the Behaviour's, in this order.
    std::vector<const TypeTree*> children;
    for (const TypeTree& child : tree.m_Children)
        children.push_back(&child);
    // Guards the subtraction below: with fewer children than expected, the unsigned difference
    // would wrap to a huge index. Counting from the end keeps the test independent of how many
    // fields Behaviour puts in front.
    ASSERT_GE(children.size(), sizeof(fields) / sizeof(fields[0]));
    const size_t first = children.size() - sizeof(fields) / sizeof(fields[0]);
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
    {
        const TypeTree& node = *children[first + i];
        EXPECT_EQ(node.m_Name, fields[i].name);
        EXPECT_EQ(node.m_Type, fields[i].type) << fields[i].name;
        EXPECT_EQ(node.m_MetaFlag & ~uint32_t(TypeTree::kAnyChildUsesAlignBytesFlag | TypeTree::kAlignBytesFlag),
                  fields[i].flags)
            << fields[i].name;
    }
    // Index 6 is the bool "orthographic", which is followed by a float and so must be padded to
    // alignment. The bool m_HDR comes last and carries no alignment flag of its own.
    EXPECT_TRUE(children[first + 6]->m_MetaFlag & TypeTree::kAlignBytesFlag);
    EXPECT_FALSE(children.back()->m_MetaFlag & TypeTree::kAlignBytesFlag);
    const TypeTree* bits = tree.FindChildByPath("m_CullingMask.m_Bits");
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->m_Type, "UInt32");
    EXPECT_EQ(bits->m_MetaFlag, 0x400001u);
    EXPECT_EQ(tree.FindChildByPath("m_CullingMask")->m_Version, 2);
    EXPECT_EQ(tree.FindChildByPath("m_NormalizedViewPortRect")->m_Version, 2);
    EXPECT_TRUE(tree.FindChildByPath("m_BackGroundColor.g")->m_MetaFlag & 1u);
    EXPECT_EQ(tree.FindChildByPath("m_TargetTexture.m_PathID")->m_Type, "SInt32");
}

TEST_F(CameraStepsTest, RoundRectToIntRoundsCornersHalfUpAndTruncatesSizes)
{
    struct Case
    {
        Rectf rect;
        RectInt expected;
    };
    // A corner is the floor of its value plus a half: -0.5 gives 0, -1.5 gives -1, and -3.7 gives
    // -4, where a plain cast of -3.2 to int would give -3. A size of 10.5 becomes 11, and a
    // negative height of -3 ends as 0 rather than as a negative size.
    const Case cases[] = {
        {Rectf(-0.5f, 0.49f, 10.4f, 10.5f), RectInt(0, 0, 10, 11)},
        // Exact negative integers after the half is added stay where they are.
        {Rectf(-0.6f, -1.5f, 0.0f, -3.0f), RectInt(-1, -1, 0, 0)},
        {Rectf(-2.5f, -3.7f, 1.0f, 1.0f), RectInt(-2, -4, 1, 1)},
        {Rectf(2.5f, 7.4999f, 3.49f, 0.5f), RectInt(3, 7, 3, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundRectToInt(c.rect), c.expected) << c.rect.x << "," << c.rect.y;
}

TEST_F(CameraStepsTest, ProjectionAndUnprojectionMeetOnTheViewLine)
{
    Camera* camera = MakePlacedCamera(Vector3f(1.0f, 2.0f, -5.0f));
    // Starts as true so that the check for false shows the call wrote the flag.
    bool projected = true;
    // A point in the camera's own plane has no screen position.
    EXPECT_EQ(camera->WorldToScreenPoint(Vector3f(3.0f, 2.0f, -5.0f), &projected), Vector3f(0, 0, 0));
    EXPECT_FALSE(projected);

    // The point lies straight ahead of the camera, so it lands in the middle of the 8 x 8 window
    // at (4, 4). The third component is the distance along the view axis in world units, 5 - (-5)
    // = 10, not a normalized depth. ScreenToWorldPoint expects the same convention.
    const Vector3f screen = camera->WorldToScreenPoint(Vector3f(1.0f, 2.0f, 5.0f), &projected);
    EXPECT_TRUE(projected);
    ExpectVectorNear(screen, Vector3f(4.0f, 4.0f, 10.0f), 1e-4f);
    ExpectVectorNear(camera->ScreenToWorldPoint(Vector3f(4.0f, 4.0f, 10.0f)), Vector3f(1.0f, 2.0f, 5.0f), 1e-3f);
    // Only x and y are divided by the window size, 2 / 8 and 6 / 8. The depth passes through
    // unchanged.
    ExpectVectorNear(camera->ScreenToViewportPoint(Vector3f(2.0f, 6.0f, 3.0f)), Vector3f(0.25f, 0.75f, 3.0f), 1e-6f);

    const Ray centre = camera->ScreenPointToRay(Vector3f(4.0f, 4.0f, 0.0f));
    ExpectVectorNear(centre.direction, Vector3f(0.0f, 0.0f, 1.0f), 1e-4f);
    ExpectVectorNear(centre.origin, Vector3f(1.0f, 2.0f, -5.0f + 0.3f), 1e-4f);

    camera->SetOrthographic(true);
    // The size is half the height of the view box, and the aspect is 1, so the box spans x from -1
    // to 3 and y from 0 to 4 around the camera. Screen point (0, 0) maps to (-1, 0), and (8, 4),
    // halfway up the right edge, maps to (3, 2). The rays are parallel and differ only in origin.
    camera->SetOrthographicSize(2.0f);
    const Ray a = camera->ScreenPointToRay(Vector3f(0.0f, 0.0f, 0.0f));
    const Ray b = camera->ScreenPointToRay(Vector3f(8.0f, 4.0f, 0.0f));
    ExpectVectorNear(a.direction, Vector3f(0.0f, 0.0f, 1.0f), 1e-4f);
    ExpectVectorNear(b.direction, Vector3f(0.0f, 0.0f, 1.0f), 1e-4f);
    // Both start on the near plane, at the corners of the orthographic box.
    ExpectVectorNear(a.origin, Vector3f(-1.0f, 0.0f, -4.7f), 1e-4f);
    ExpectVectorNear(b.origin, Vector3f(3.0f, 2.0f, -4.7f), 1e-4f);
}

TEST_F(CameraStepsTest, IsValidToRenderRefusesDegenerateCameras)
{
    struct Case
    {
        const char* what;
        Rectf viewport;
        bool orthographic;
        float nearPlane, farPlane, fov, size;
        bool valid;
    };
    // A viewport fails when it is nearly empty or lies wholly outside the unit square; touching
    // its edge, as with x = 1, counts as outside. Near must be below far, and above zero for a
    // perspective camera only, so -1 is accepted in the orthographic row. The field of view and
    // the size are tested by magnitude, each with its own kind of projection.
    const Case cases[] = {
        {"default", Rectf(0, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, true},
        {"thin", Rectf(0, 0, 0.00001f, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"flat", Rectf(0, 0, 1, 0.00001f), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"right of", Rectf(1, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"left of", Rectf(-1, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"above", Rectf(0, 1, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"near at far", Rectf(0, 0, 1, 1), false, 10.0f, 10.0f, 60.0f, 5.0f, false},
        {"near zero", Rectf(0, 0, 1, 1), false, 0.0f, 10.0f, 60.0f, 5.0f, false},
        {"ortho near negative", Rectf(0, 0, 1, 1), true, -1.0f, 10.0f, 60.0f, 5.0f, true},
        {"no field of view", Rectf(0, 0, 1, 1), false, 0.3f, 10.0f, 1e-7f, 5.0f, false},
        {"no size", Rectf(0, 0, 1, 1), true, 0.3f, 10.0f, 60.0f, -1e-7f, false},
    };
    Camera* camera = MakeLooseCamera();
    for (const Case& c : cases)
    {
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetOrthographic(c.orthographic);
        camera->SetNear(c.nearPlane);
        camera->SetFar(c.farPlane);
        camera->SetFov(c.fov);
        camera->SetOrthographicSize(c.size);
        EXPECT_EQ(camera->IsValidToRender(), c.valid) << c.what;
    }
}

TEST_F(CameraStepsTest, ExplicitProjectionSurvivesParameterChanges)
{
    Camera* camera = MakePlacedCamera(Vector3f(0.0f, 0.0f, 0.0f));
    Matrix4x4f explicitMatrix;
    explicitMatrix.SetPerspective(30.0f, 2.0f, 1.0f, 50.0f);
    // From here on the matrix is fixed. The later setters, the new window shape and ResetAspect
    // may change stored parameters but must not rebuild it. That is why the near and far read back
    // at the end are 1 and 50, not the 3 and 7 set below.
    camera->SetProjectionMatrix(explicitMatrix);
    camera->SetFov(90.0f);
    camera->SetNear(3.0f);
    camera->SetFar(7.0f);
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    m_Manager->SetWindowRect(Rectf(0, 0, 100, 10));
    camera->ResetAspect();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera->GetProjectionMatrix()[i], explicitMatrix[i]);
    Matrix4x4f expectedClip;
    // The clip matrix is the projection times the view matrix, in that order. It has to be built
    // from the explicit projection as well, or culling and drawing would disagree.
    MultiplyMatrices4x4(&explicitMatrix, &camera->GetWorldToCameraMatrix(), &expectedClip);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera->GetWorldToClipMatrix()[i], expectedClip[i]);
    // Near and far are read back from the explicit matrix.
    EXPECT_NEAR(camera->GetProjectionNear(), 1.0f, 1e-4f);
    EXPECT_NEAR(camera->GetProjectionFar(), 50.0f, 1e-2f);
}

TEST_F(CameraStepsTest, ClearTargetChoosesBitsByClearFlags)
{
    struct Case
    {
        uint32_t flags;
        bool skybox;
        int expectedBits; // -1: no clear at all
    };
    // Flags 2 and 3 give fixed bits, while 1 depends on the skybox: with one, the lowest bit is
    // left out, and without one the result is the same as for 2. The value 9 is none of the known
    // flags and also behaves like 2.
    const Case cases[] = {
        {2, false, 7}, {3, false, 6}, {1, true, 6}, {1, false, 7}, {4, false, -1}, {4, true, -1}, {9, false, 7},
    };
    for (const Case& c : cases)
    {
        m_Device.clears.clear();
        m_Device.scissorChanges = 0;
        // ClearTarget is static and takes all it needs as arguments, so no camera is made. The
        // rectangle is rounded on its way to the scissor: 1.4 becomes 1 and 2.5 becomes 3, with
        // the sizes staying 3 and 4.
        Camera::ClearTarget(c.flags, Rectf(1.4f, 2.5f, 3.0f, 4.0f), ColorRGBAf(1, 0, 0, 1), c.skybox);
        if (c.expectedBits < 0)
        {
            EXPECT_TRUE(m_Device.clears.empty()) << c.flags;
            // A camera that clears nothing must leave the scissor alone too, not set it and switch
            // it off again.
            EXPECT_EQ(m_Device.scissorChanges, 0) << c.flags;
            continue;
        }
        ASSERT_EQ(m_Device.clears.size(), 1u) << c.flags;
        EXPECT_EQ(m_Device.clears[0].bits, static_cast<uint32_t>(c.expectedBits)) << c.flags;
        EXPECT_TRUE(m_Device.clears[0].scissorOn);
        EXPECT_EQ(m_Device.clears[0].scissor[0], 1);
        EXPECT_EQ(m_Device.clears[0].scissor[1], 3);
        EXPECT_EQ(m_Device.clears[0].scissor[2], 3);
        EXPECT_EQ(m_Device.clears[0].scissor[3], 4);
        // The scissor must be off again after the clear, or later drawing would be cut to this
        // rectangle.
        EXPECT_FALSE(m_Device.IsScissorEnabled());
    }
}

TEST_F(CameraStepsTest, ASmallerCameraClearsOnlyItsOwnQuarter)
{
    Camera* back = MakePlacedCamera(Vector3f(0, 0, 0));
    back->SetClearFlags(kCameraClearSolidColor);
    back->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    Camera* front = MakePlacedCamera(Vector3f(0, 0, 0));
    front->SetClearFlags(kCameraClearSolidColor);
    front->SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    front->SetNormalizedViewportRect(Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    // The greater depth makes this camera draw after the other one. In the opposite order the
    // full-window blue clear would wipe out the red square.
    front->SetDepth(1.0f);

    m_Manager->DrawCameras();
    const ColorRGBA32 red(255, 0, 0, 255);
    const ColorRGBA32 blue(0, 0, 255, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // The viewport starts at 0.25 * 8 = 2 and is 0.5 * 8 = 4 pixels wide, so it covers
            // pixels 2 to 5 in both directions.
            const bool inner = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(m_Device.GetPixel(x, y), inner ? red : blue) << x << "," << y;
        }
}

TEST_F(CameraStepsTest, ShaderParametersOfTheCamera)
{
    // Both times are held between 0.005 and 0.2, and each is followed by its reciprocal. An input
    // of 0 becomes 0.005 with 200, and an input of 1 becomes 0.2 with 5. The lower bound also
    // keeps the reciprocal from dividing by zero.
    EXPECT_EQ(MakeDeltaTimeParam(0.0f, 1.0f), Vector4f(0.005f, 200.0f, 0.2f, 5.0f));
    EXPECT_EQ(MakeDeltaTimeParam(0.1f, 0.004f), Vector4f(0.1f, 10.0f, 0.005f, 200.0f));
    EXPECT_EQ(MakeDeltaTimeParam(-3.0f, 1e9f), Vector4f(0.005f, 200.0f, 0.2f, 5.0f));

    Camera* camera = MakePlacedCamera(Vector3f(1.0f, 2.0f, 3.0f));
    camera->SetNear(0.3f);
    camera->SetFar(1000.0f);
    camera->SetCameraShaderProps();
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // Without a time manager the frame time is 0, raised to the lower bound.
    EXPECT_EQ(values.GetVectorParam(kShaderVecDeltaTime), Vector4f(0.005f, 200.0f, 0.005f, 200.0f));
    EXPECT_EQ(values.GetVectorParam(kShaderVecWorldSpaceCameraPos), Vector4f(1.0f, 2.0f, 3.0f, 0.0f));
    const Vector4f z = values.GetVectorParam(kShaderVecZBufferParams);
    // The quotient is taken in double from the float value of 0.3, because the results are
    // compared exactly and a pure float calculation could differ in the last bit. The components
    // checked are 1 - far / near, far / near, and the first divided by far.
    const double ratio = 1000.0 / static_cast<double>(0.3f);
    EXPECT_EQ(z.x, static_cast<float>(1.0 - ratio));
    EXPECT_EQ(z.y, 1000.0f / 0.3f);
    EXPECT_EQ(z.z, static_cast<float>((1.0 - ratio) / 1000.0f));
    EXPECT_EQ(values.GetVectorParam(kShaderVecProjectionParams), Vector4f(1.0f, 0.3f, 1000.0f, 0.001f));
    // Width and height, followed by one plus their reciprocals: 1 + 1 / 8 = 1.125.
    EXPECT_EQ(values.GetVectorParam(kShaderVecScreenParams), Vector4f(8.0f, 8.0f, 1.125f, 1.125f));
    EXPECT_EQ(values.GetVectorParam(kShaderVecColorSpaceGrey), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));

    SetActiveColorSpace(kLinearColorSpace);
    camera->SetCameraShaderProps();
    // The values reference still points at the device's own storage, so it shows what the second
    // call wrote. Middle grey is converted to linear, about 0.214, while the fourth component
    // stays at 0.5.
    const Vector4f grey = values.GetVectorParam(kShaderVecColorSpaceGrey);
    EXPECT_NEAR(grey.x, 0.21404f, 1e-5f);
    EXPECT_EQ(grey.w, 0.5f);
}

TEST_F(CameraStepsTest, LinearSpaceConvertsTheBackgroundBeforeTheClear)
{
    Camera* camera = MakePlacedCamera(Vector3f(0, 0, 0));
    camera->SetClearFlags(kCameraClearSolidColor);
    // The channels cover the branches of the sRGB curve: 0.04045 is the end of the linear part and
    // is divided by 12.92, 0.5 goes through the power formula, and 1 maps to itself. Alpha is not
    // a colour and stays as it is.
    camera->SetBackgroundColor(ColorRGBAf(0.04045f, 0.5f, 1.0f, 0.25f));
    SetActiveColorSpace(kLinearColorSpace);
    m_Manager->DrawCameras();
    ASSERT_EQ(m_Device.clears.size(), 1u);
    EXPECT_EQ(m_Device.clears[0].color[0], 0.04045f / 12.92f);
    EXPECT_NEAR(m_Device.clears[0].color[1], std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1e-6f);
    EXPECT_EQ(m_Device.clears[0].color[2], 1.0f);
    EXPECT_EQ(m_Device.clears[0].color[3], 0.25f);
}

TEST_F(CameraStepsTest, OverlayStepsFollowTheReplacementAndTheEnabledState)
{
    struct Case
    {
        const char* what;
        bool explicitReplacement;
        bool disableWhileDrawing;
        bool disableInPostRender;
        int flares, renderObject, guiLayer, finalStages, prepared;
        std::vector<std::string> messages;
    };
    const std::vector<std::string> both = {"OnPreRender", "OnPostRender"};
    // Disabling the camera during drawing or in OnPostRender skips the flares, the render-object
    // walk, the GUI layer and the final stage, yet both messages are still sent. An explicit
    // replacement shader bypasses the normal loop, so even the messages and the preparation are
    // missing. OnPreCull is absent throughout because Render is called without Cull.
    const Case cases[] = {
        {"plain", false, false, false, 1, 1, 1, 1, 1, both},
        {"disabled while drawing", false, true, false, 0, 0, 0, 0, 1, both},
        {"disabled in OnPostRender", false, false, true, 0, 0, 0, 0, 1, both},
        {"explicit replacement", true, false, false, 0, 0, 0, 0, 0, {}},
    };
    // Only a non-null pointer is needed to select the replacement branch. It does not point at a
    // Shader, so nothing may read through it.
    Shader* replacement = reinterpret_cast<Shader*>(&m_Device);
    for (const Case& c : cases)
    {
        // A new camera for each case, because two of the cases leave theirs disabled.
        Camera* camera = MakePlacedCamera(Vector3f(0, 0, 0));
        camera->GetGameObjectPtr()->AttachComponent(
            *Make<RenderMessageRecorder>(kRenderMessageRecorderClassID));
        // One listed behaviour: the render manager's OnRenderObject walk calls the callback once for it.
        ListNode<Behaviour> listed(camera);
        m_Manager->GetRenderObjectBehaviours().PushFront(listed);
        gCounts = HookCounts();
        gCounts.disableWhileDrawing = c.disableWhileDrawing;
        gDisableInPostRender = c.disableInPostRender;
        gMessages.clear();
        // The replacement loop draws nothing yet and never dereferences the shader.
        camera->Render(kRenderFlagSetRenderTarget, c.explicitReplacement ? replacement : nullptr, "RenderType");
        EXPECT_EQ(gCounts.drawn, c.explicitReplacement ? 0 : 1) << c.what;
        EXPECT_EQ(gCounts.flares, c.flares) << c.what;
        EXPECT_EQ(gCounts.renderObject, c.renderObject) << c.what;
        EXPECT_EQ(gCounts.guiLayer, c.guiLayer) << c.what;
        EXPECT_EQ(camera->GetRenderLoopContext().GetFinalStageCount(), c.finalStages) << c.what;
        EXPECT_EQ(camera->GetRenderLoopContext().GetPreparedCount(), c.prepared) << c.what;
        EXPECT_EQ(gMessages, c.messages) << c.what;
        if (!c.disableWhileDrawing && !c.disableInPostRender)
        {
            EXPECT_EQ(m_Manager->GetCurrentCamera(), camera) << c.what;
        }
        // The nesting depth has to return to 0 on each path through Render, including those where
        // the camera was disabled halfway.
        EXPECT_EQ(GetCameraRenderingDepth(), 0) << c.what;
    }
}

TEST_F(CameraStepsTest, MovingTheTransformRedoesTheViewMatrices)
{
    Camera* camera = MakePlacedCamera(Vector3f(0, 0, 0));
    // Reading the clip matrix computes it and clears the dirty flag, which gives the test a known
    // starting state. The move is then made on the transform alone, so the flag can only be set
    // again by the camera learning of that change.
    const Vector3f before = camera->GetWorldToClipMatrix().MultiplyPoint3(Vector3f(0, 0, 10));
    EXPECT_FALSE(camera->IsWorldToClipMatrixDirty());
    camera->GetGameObjectPtr()->QueryComponentExactType<Transform>()->SetLocalPosition(Vector3f(0, 0, 5));
    EXPECT_TRUE(camera->IsWorldToClipMatrixDirty());
    // View space looks along negative z, so a point 5 units in front of the moved camera has z =
    // -5.
    EXPECT_NEAR(camera->GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0, 0, 10)).z, -5.0f, 1e-5f);
    EXPECT_NE(camera->GetWorldToClipMatrix().MultiplyPoint3(Vector3f(0, 0, 10)).z, before.z);
    EXPECT_EQ(camera->GetPosition(), Vector3f(0, 0, 5));
}

TEST_F(CameraStepsTest, CullSendsOnPreCullAndSkipsInvalidCameras)
{
    Camera* camera = MakePlacedCamera(Vector3f(0, 0, 0));
    camera->GetGameObjectPtr()->AttachComponent(*Make<RenderMessageRecorder>(kRenderMessageRecorderClassID));
    camera->Cull();
    EXPECT_EQ(gMessages, std::vector<std::string>{"OnPreCull"});
    gMessages.clear();
    // A viewport of zero width makes the camera invalid. Cull must then return before sending its
    // message, and Render before sending messages or reaching the draw callback.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    camera->Cull();
    camera->Render();
    EXPECT_TRUE(gMessages.empty());
    EXPECT_EQ(gCounts.drawn, 0);
}

TEST_F(CameraStepsTest, SetupRenderSetsViewportMatricesAndTheCurrentViewport)
{
    m_Manager->SetWindowRect(Rectf(0, 0, 8, 8));
    Camera* camera = MakePlacedCamera(Vector3f(0, 0, -2));
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 0.5f));
    camera->SetupRender(kRenderFlagSetRenderTarget);
    // The viewport in pixels: x = 0.5 * 8 = 4, y = 0, and 0.5 * 8 = 4 for both sizes. The render
    // manager and the device must agree on it.
    EXPECT_EQ(m_Manager->GetCurrentViewport(), RectInt(4, 0, 4, 4));
    int viewport[4];
    m_Device.GetViewport(viewport);
    EXPECT_EQ(viewport[0], 4);
    EXPECT_EQ(viewport[2], 4);
    EXPECT_EQ(viewport[3], 4);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(m_Device.GetProjectionMatrix()[i], camera->GetProjectionMatrix()[i]);
        EXPECT_FLOAT_EQ(m_Device.GetViewMatrix()[i], camera->GetWorldToCameraMatrix()[i]);
    }
}

TEST_F(CameraStepsTest, CullingParametersCarryExactPlanesAndLayerDistances)
{
    Camera* camera = MakePlacedCamera(Vector3f(0, 0, -10));
    camera->SetNear(1.0f);
    camera->SetFar(100.0f);
    // One distance per layer. An entry of 0 means that the layer has no distance of its own; only
    // layer 3 gets one.
    float distances[32] = {};
    distances[3] = 20.0f;
    camera->SetLayerCullDistances(distances);
    CullingParameters planar;
    camera->CalculateCullingParameters(planar, true);
    EXPECT_EQ(planar.cullPlaneCount, 6);
    EXPECT_EQ(planar.layerCull, kLayerCullPlanar);
    EXPECT_TRUE(planar.useOcclusionCulling);
    // Planar distances are along the view axis plus -(w . p): 0 takes the far plane.
    EXPECT_FLOAT_EQ(planar.layerFarCullDistances[0], 100.0f - 10.0f);
    EXPECT_FLOAT_EQ(planar.layerFarCullDistances[3], 20.0f - 10.0f);
    // The planes at index 4 and 5 are near and far. With the camera at z = -10 they lie at -10 + 1
    // = -9 and -10 + 100 = 90. The origin is on the positive side of both, so the normals point
    // into the view volume.
    const Plane& nearPlane = planar.cullPlanes[4];
    const Plane& farPlane = planar.cullPlanes[5];
    EXPECT_NEAR(nearPlane.GetDistanceToPoint(Vector3f(0, 0, -9)), 0.0f, 1e-5f);
    EXPECT_NEAR(farPlane.GetDistanceToPoint(Vector3f(0, 0, 90)), 0.0f, 1e-4f);
    EXPECT_GT(nearPlane.GetDistanceToPoint(Vector3f(0, 0, 0)), 0.0f);
    EXPECT_GT(farPlane.GetDistanceToPoint(Vector3f(0, 0, 0)), 0.0f);

    // In spherical mode the distances are radii around the camera, so they are passed on without
    // the camera's offset. A 0 stays 0 here instead of being replaced by the far plane.
    camera->SetLayerCullSpherical(true);
    CullingParameters spherical;
    camera->CalculateCullingParameters(spherical, false);
    EXPECT_EQ(spherical.layerCull, kLayerCullSpherical);
    EXPECT_FLOAT_EQ(spherical.layerFarCullDistances[0], 0.0f);
    EXPECT_FLOAT_EQ(spherical.layerFarCullDistances[3], 20.0f);
}
} // namespace

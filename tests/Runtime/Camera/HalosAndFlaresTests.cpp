// Halo records and their strip, flare records with their per-camera fades, the flare image tables and
// element quads, and the lights that feed both managers.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/TexEnv.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Shader.h"
#include "core-math/AABB.h"
#include "core-math/Ray.h"
#include "tests/Runtime/Camera/RenderLayers/GUITestFixture.h"

namespace
{
// Gives Flare a class entry under kFlareClassID, which Make<Flare> and PPtr lookups work from.
// SetUp lists it beside the engine classes.
void RegisterClass_TestFlare()
{
    Object::RegisterClass(kFlareClassID, CLASS_NamedObject, "Flare", static_cast<int>(sizeof(Flare)),
                          &ProduceObject<Flare>, false);
}

// Ray against a set of boxes.
class BoxPhysics : public GlobalGameManager
{
public:
    explicit BoxPhysics(MemoryLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return CLASS_PhysicsManager; }
    static int GetClassIDStatic() { return CLASS_PhysicsManager; }

    // Answers as soon as one box is hit, so the order of boxes does not affect the result. The
    // mask is only recorded for the test to read back; it filters nothing, and a box blocks
    // whatever layers the caller asks for.
    bool RaycastAny(const Ray& ray, float maxDistance, int layerMask) override
    {
        ++casts;
        lastMask = layerMask;
        for (const AABB& box : boxes)
            if (Hits(ray, maxDistance, box))
                return true;
        return false;
    }

    std::vector<AABB> boxes;
    int casts = 0;
    int lastMask = 0;

private:
    // Slab test: the stretch of the ray still inside the box starts as [0, maxDistance] and is cut
    // by the box's extent on each axis. A ray from the origin along +z against a box spanning z 4
    // to 6 and x, y -1 to 1 ends with [4, 6], a hit. Distances are in units of the direction's
    // length, so maxDistance is a true distance only for a unit direction.
    static bool Hits(const Ray& ray, float maxDistance, const AABB& box)
    {
        float t0 = 0.0f;
        float t1 = maxDistance;
        const Vector3f low = box.GetMin();
        const Vector3f high = box.GetMax();
        for (int axis = 0; axis < 3; ++axis)
        {
            const float o = ray.origin[axis];
            const float d = ray.direction[axis];
            // A ray parallel to this pair of faces would divide by nearly zero. It misses if its
            // origin lies outside them; otherwise this axis puts no limit on the stretch.
            if (std::fabs(d) < 1e-8f)
            {
                if (o < low[axis] || o > high[axis])
                    return false;
                continue;
            }
            float a = (low[axis] - o) / d;
            float b = (high[axis] - o) / d;
            // A ray running towards the negative side meets the high face first. From 10 with
            // direction -1 against 4 to 6, a is 6 and b is 4; the swap makes a the entry and b the
            // exit again.
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            // The entry has passed the exit, so no point of the ray is within all the slabs.
            // Equality is kept as a hit, so a ray that just touches an edge or ends on a face
            // counts as blocked.
            if (t0 > t1)
                return false;
        }
        return true;
    }
};

void RegisterClass_BoxPhysics()
{
    Object::RegisterClass(CLASS_PhysicsManager, CLASS_GlobalGameManager, "PhysicsManager",
                          static_cast<int>(sizeof(BoxPhysics)), &ProduceObject<BoxPhysics>, false);
}

// A record for calling WriteHaloVertices directly. The view-space centre is passed to that call
// separately, so the position here stays at the origin and only size and colour vary between
// tests.
HaloRecord Halo(float size, const ColorRGBA32& color)
{
    HaloRecord halo;
    halo.position = Vector3f(0.0f, 0.0f, 0.0f);
    halo.color = color;
    halo.size = size;
    halo.handle = 1;
    halo.layers = 1;
    return halo;
}

// A white element with every modifier off, so its quad and colour follow from image, place and
// size alone. A test that needs rotation, light colour or fading turns that flag on itself.
FlareElement Element(int image, float position, float size)
{
    FlareElement element;
    element.imageIndex = image;
    element.position = position;
    element.size = size;
    element.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    element.useLightColor = false;
    element.rotate = false;
    element.zoom = false;
    element.fade = false;
    return element;
}
} // namespace

class HaloFlareTest : public GUIFixture
{
protected:
    // The order matters: the base fixture first, then the classes, then the shaders, because
    // AddBuiltinShader makes Shader objects and needs their class registered.
    void SetUp() override
    {
        GUIFixture::SetUp();
        RegisterTestClasses({{CLASS_TextAsset, &RegisterClass_TextAsset},
                             {CLASS_Shader, &RegisterClass_Shader},
                             {CLASS_LevelGameManager, &RegisterClass_LevelGameManager},
                             {CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager},
                             {CLASS_HaloManager, &RegisterClass_HaloManager},
                             {CLASS_FlareLayer, &RegisterClass_FlareLayer, &FlareLayer::InitializeClass, nullptr,
                              &FlareLayer::CleanupClass},
                             {kFlareClassID, &RegisterClass_TestFlare},
                             {CLASS_PhysicsManager, &RegisterClass_BoxPhysics},
                             {CLASS_TimeManager, &RegisterClass_TimeManager},
                             {CLASS_RenderSettings, &RegisterClass_RenderSettings, &RenderSettings::InitializeClass,
                              &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass},
                             {CLASS_Light, &RegisterClass_Light, &Light::InitializeClass},
                             {&RegisterClassCallbacks_QualitySettings}},
                            ClassStage::kPostInitialized);
        // The built-in shaders the managers look for; without text they draw nothing, but the chunks
        // they fill are kept by the device.
        AddBuiltinShader("Internal-Halo.shader");
        AddBuiltinShader("Internal-Flare.shader");
        // Outside play a visible flare reaches full fade in a single update. Most flare tests here
        // rely on that and expect exactly 1 after one UpdateFor.
        SetIsWorldPlaying(false);
    }

    void TearDown() override
    {
        // The fade timing test leaves the world playing, so the flag is put back here for whatever
        // runs next.
        SetIsWorldPlaying(false);
        // The flare manager is not made by the fixture, so records left in it would shift the
        // handles the next test gets. Handles are slot indices; going from the last down keeps
        // each index valid even if the list shrinks on the way.
        for (int i = static_cast<int>(GetFlareManager().GetFlares().size()) - 1; i >= 0; --i)
            GetFlareManager().DeleteFlare(i);
        // The table's entries refer to this test's shaders by instance ID, so they are cleared
        // before the base fixture tears down the objects.
        CleanupBuiltinResources();
        GUIFixture::TearDown();
    }

    void AddBuiltinShader(const char* name)
    {
        Shader* shader = Make<Shader>(CLASS_Shader);
        shader->SetName(name);
        m_Loose.push_back(shader);
        BuiltinResourceTable& table = GetResourceManager();
        // The number is taken from the count before the push, so the two shaders get 1 and 2 and
        // keep them when the sort below reorders the entries.
        table.resources.push_back(
            {name, CLASS_Shader, static_cast<int32_t>(table.resources.size() + 1), shader->GetInstanceID()});
        std::sort(table.resources.begin(), table.resources.end());
        table.initialised = true;
    }

    HaloManager* MakeHaloManager()
    {
        HaloManager* manager = MakeManager<HaloManager>(CLASS_HaloManager, ManagerTable::kHaloManager);
        // PostLoad is called by hand because the manager is made directly here and not read from a
        // level.
        manager->PostLoad(0);
        return manager;
    }

    // A camera at the origin looking down +z with a flare layer.
    Camera* MakeFlareCamera(const char* name = "flare camera")
    {
        Camera* camera = MakePlacedCamera(Vector3f(0.0f, 0.0f, 0.0f), name);
        camera->Reset();
        FlareLayer* layer = Make<FlareLayer>(CLASS_FlareLayer);
        layer->Reset();
        camera->GetGameObjectPtr()->AttachComponent(*layer);
        // The layer must already sit on the camera's object when it registers, since this is the
        // step that gives the camera its fade array. Without it GetFades returns null and FadeOf
        // gives -1.
        layer->AddToManager();
        return camera;
    }

    Flare* MakeFlare(int elementCount)
    {
        Flare* flare = Make<Flare>(kFlareClassID);
        m_Loose.push_back(flare);
        for (int i = 0; i < elementCount; ++i)
            flare->m_Elements.push_back(Element(0, 0.0f, 10.0f));
        flare->m_FlareTexture = PPtr<Texture>(MakeTexture(64, 32));
        return flare;
    }

    // A visible positional flare record in front of the camera.
    int AddFlareAt(const Vector3f& position, uint32_t layers = 1u, uint32_t ignoreLayers = 0u)
    {
        // Flare instance ID 0 resolves to no Flare, so such a record has its visibility and fade
        // tracked but contributes no quads.
        FlareManager& flares = GetFlareManager();
        const int handle = flares.AddFlare();
        flares.UpdateFlare(handle, 0, position, false, 1.0f, ColorRGBAf(1, 1, 1, 1), layers, ignoreLayers);
        return handle;
    }

    float FadeOf(const Camera& camera, int handle)
    {
        // The handle indexes the fade array directly. -1 marks a camera without an array, which
        // keeps it apart from the 0 of a flare that is merely hidden.
        const std::vector<float>* fades = GetFlareManager().GetFades(camera);
        return fades != nullptr ? (*fades)[static_cast<size_t>(handle)] : -1.0f;
    }

    // Update works on the manager's current camera, so only that camera's fades move. A test with
    // two cameras has to call this once for each.
    void UpdateFor(Camera& camera)
    {
        m_Manager->SetCurrentCamera(&camera);
        GetFlareManager().Update();
    }
};

TEST_F(HaloFlareTest, HaloHandlesFollowTheLastRecordAndUnknownHandlesAreIgnored)
{
    HaloManager* halos = MakeHaloManager();
    EXPECT_EQ(halos->AddHalo(), 1);
    EXPECT_EQ(halos->AddHalo(), 2);
    EXPECT_EQ(halos->AddHalo(), 3);
    // A reference into the record list, so its defaults are checked before the deletions below
    // move or remove records.
    const HaloRecord& fresh = halos->GetHalos().back();
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layers, 1u);
    EXPECT_EQ(fresh.color.a, 255);

    halos->DeleteHalo(2);
    ASSERT_EQ(halos->GetHalos().size(), 2u);
    EXPECT_EQ(halos->GetHalos()[0].handle, 1);
    EXPECT_EQ(halos->GetHalos()[1].handle, 3);
    // Deleting the last record makes its handle available again.
    halos->DeleteHalo(3);
    // The new handle is one more than the last record's, not the lowest free one or a running
    // count. With only handle 1 left it is 2, and on an empty list it starts again at 1.
    EXPECT_EQ(halos->AddHalo(), 2);
    halos->UpdateHalo(9, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 5.0f, 8u);
    halos->DeleteHalo(9);
    EXPECT_EQ(halos->GetHalos().size(), 2u);
    halos->DeleteHalo(1);
    halos->DeleteHalo(2);
    EXPECT_EQ(halos->AddHalo(), 1);
}

TEST_F(HaloFlareTest, AHaloDimsWithinTwoRadiiAndIsSkippedNearerThanOne)
{
    const ColorRGBA32 color(200, 100, 50, 255);
    const struct
    {
        float z;
        bool drawn;
        ColorRGBA32 expected;
    } cases[] = {
        {-3.0f, true, color},
        // 1.5 radii: k = 128, every channel times 129/256.
        {-1.5f, true, ColorRGBA32(100, 50, 25, 128)},
        {-2.0f, true, color},
        {-0.9f, false, color},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.z);
        // The writer fills raw bytes and the test reads them back as GUITestVertex, so that struct
        // has to match the layout of the halo vertices, 21 to a halo.
        GUITestVertex strip[HaloManager::kVerticesPerHalo];
        // The centre is off the axis, which shows that depth alone is compared with the radius: at
        // z -0.9 the straight-line distance is about 1.14 radii, yet the halo is skipped.
        const bool drawn = HaloManager::WriteHaloVertices(Vector3f(0.5f, -0.5f, c.z), Halo(1.0f, color),
                                                          reinterpret_cast<uint8_t*>(strip));
        EXPECT_EQ(drawn, c.drawn);
        if (!drawn)
            continue;
        // The scaled channels are truncated, not rounded: 200 x 129 / 256 is 100.8 and gives 100,
        // and 255 gives 128 from 128.5.
        EXPECT_EQ(strip[5].color.r, c.expected.r);
        EXPECT_EQ(strip[5].color.g, c.expected.g);
        EXPECT_EQ(strip[5].color.b, c.expected.b);
        EXPECT_EQ(strip[5].color.a, c.expected.a);
    }

    GUITestVertex strip[HaloManager::kVerticesPerHalo];
    ASSERT_TRUE(HaloManager::WriteHaloVertices(Vector3f(1.0f, 2.0f, -5.0f), Halo(2.0f, color),
                                               reinterpret_cast<uint8_t*>(strip)));
    // Doubled centres at both ends, raised a third of the radius towards the camera.
    for (int i : {0, 1, 3, 19, 20})
    {
        // Repeating the centre at both ends gives the triangles that join one halo to the next in
        // the shared strip zero area, so nothing is drawn between them.
        EXPECT_FLOAT_EQ(strip[i].x, 1.0f);
        EXPECT_FLOAT_EQ(strip[i].z, -5.0f + 2.0f * 0.333f);
        EXPECT_EQ(strip[i].u, 0.5f);
        EXPECT_EQ(strip[i].v, 0.5f);
    }
    // Rim points lie on a square of half side 2 around (1, 2). Vertex 2 is the middle of the left
    // edge, x = 1 - 2, and vertex 12 the corner (1 + 2, 2 + 2), left at the halo's own depth while
    // the centre is raised.
    EXPECT_FLOAT_EQ(strip[2].x, -1.0f);
    EXPECT_FLOAT_EQ(strip[2].y, 2.0f);
    EXPECT_EQ(strip[2].u, 0.0f);
    EXPECT_EQ(strip[2].v, 0.5f);
    EXPECT_FLOAT_EQ(strip[12].x, 3.0f);
    EXPECT_FLOAT_EQ(strip[12].y, 4.0f);
    EXPECT_EQ(strip[12].z, -5.0f);
    // The fan closes on its first rim point.
    EXPECT_FLOAT_EQ(strip[18].x, strip[2].x);
    EXPECT_FLOAT_EQ(strip[18].y, strip[2].y);
}

TEST_F(HaloFlareTest, RenderHalosStripsTheFirst3120HalosTheCameraAdmits)
{
    HaloManager* halos = MakeHaloManager();
    ASSERT_NE(GetHaloMaterial(), nullptr);
    Camera* camera = MakePlacedCamera(Vector3f(0.0f, 0.0f, 0.0f));
    camera->Reset();
    m_Manager->SetCurrentCamera(camera);

    // The camera looks down +z in the world; its view space looks down -z.
    for (int i = 0; i < 3200; ++i)
    {
        // The records outnumber the limit by 80. At 21 vertices each, 3120 halos take 65520
        // vertices, while one more would make 65541 and pass the 65536 that 16-bit indices can
        // reach.
        const int handle = halos->AddHalo();
        halos->UpdateHalo(handle, Vector3f(0.0f, 0.0f, 10.0f), ColorRGBA32(255, 255, 255, 255), 1.0f,
                          i < 10 ? 2u : 1u);
    }
    halos->RenderHalos();
    ASSERT_EQ(m_Device.vbo.released.size(), 1u);
    EXPECT_EQ(m_Device.vbo.released[0].vertices.size(), static_cast<size_t>(21 * 3120));

    // The camera's mask leaves out layer 0: only the ten on layer 1 remain.
    m_Device.vbo.released.clear();
    camera->SetCullingMask(2u);
    // The released list was cleared first, so it holds this draw alone. The mask is tested against
    // each record's layer bits, and the 3190 halos on bit 1 drop out.
    halos->RenderHalos();
    ASSERT_EQ(m_Device.vbo.released.size(), 1u);
    EXPECT_EQ(m_Device.vbo.released[0].vertices.size(), 21u * 10u);
}

TEST_F(HaloFlareTest, ALightWithAHaloKeepsOneRecordWhileTheLevelHasAHaloManager)
{
    HaloManager* halos = MakeHaloManager();
    Halvo::GameObject* gameObject = MakeObject("lamp", Vector3f(1.0f, 2.0f, 3.0f));
    Light* light = Make<Light>(CLASS_Light);
    light->Reset();
    gameObject->AttachComponent(*light);
    gameObject->Activate();
    // The object is active by now, so switching the halo on adds the record at once, at the
    // light's world position.
    light->SetDrawHalo(true);
    ASSERT_EQ(halos->GetHalos().size(), 1u);
    EXPECT_EQ(light->GetHaloHandle(), 1);
    EXPECT_FLOAT_EQ(halos->GetHalos()[0].position.z, 3.0f);
    // Switching it off removes the record and sets the light's handle back to 0, a value AddHalo
    // does not give out because its handles start at 1.
    light->SetDrawHalo(false);
    EXPECT_TRUE(halos->GetHalos().empty());
    EXPECT_EQ(light->GetHaloHandle(), 0);
}

TEST_F(HaloFlareTest, FlareSlotsAreReusedWithFadeZeroForEveryCamera)
{
    Camera* first = MakeFlareCamera("first");
    Camera* second = MakeFlareCamera("second");
    const int a = AddFlareAt(Vector3f(0.0f, 0.0f, 10.0f));
    const int b = AddFlareAt(Vector3f(0.0f, 0.0f, 20.0f));
    UpdateFor(*first);
    UpdateFor(*second);
    EXPECT_EQ(FadeOf(*first, a), 1.0f);
    EXPECT_EQ(FadeOf(*second, a), 1.0f);

    GetFlareManager().DeleteFlare(a);
    // The freed slot comes back under the same handle. Its fade has to be cleared for both
    // cameras, or the new flare would appear at the old one's full strength; the neighbour in slot
    // b keeps its 1.
    EXPECT_EQ(GetFlareManager().AddFlare(), a);
    EXPECT_EQ(FadeOf(*first, a), 0.0f);
    EXPECT_EQ(FadeOf(*second, a), 0.0f);
    EXPECT_EQ(FadeOf(*first, b), 1.0f);
    // A new record starts with every layer ignored.
    const FlareRecord& fresh = GetFlareManager().GetFlares()[static_cast<size_t>(GetFlareManager().AddFlare())];
    // A flare is hidden when its own layers overlap the ones it ignores, so with all bits set in
    // both masks a new record stays dark until UpdateFlare gives it real ones.
    EXPECT_EQ(fresh.ignoreLayers, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.layers, 0xFFFFFFFFu);
    // Adding a camera again resets its fades.
    GetFlareManager().AddCamera(*first);
    EXPECT_EQ(FadeOf(*first, b), 0.0f);
}

TEST_F(HaloFlareTest, InPlayAFlareFadesInOverAThirdOfASecondAndOutAtHalfThatSpeed)
{
    TimeManager* time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
    BoxPhysics* physics = MakeManager<BoxPhysics>(CLASS_PhysicsManager, ManagerTable::kPhysicsManager);
    // The frame's delta is the difference between two successive times, so the clock is set twice
    // to get a frame of 0.1 s.
    time->SetTime(1.0);
    time->SetTime(1.1);
    ASSERT_NEAR(time->GetDeltaTime(), 0.1f, 1e-5f);
    SetIsWorldPlaying(true);
    Camera* camera = MakeFlareCamera();
    const int handle = AddFlareAt(Vector3f(0.0f, 0.0f, 10.0f), 1u, 6u);

    int frames = 0;
    // The bound of 100 frames ends the loop if the fade never arrives, so a broken fade fails the
    // count below instead of hanging.
    while (FadeOf(*camera, handle) < 1.0f && frames < 100)
    {
        UpdateFor(*camera);
        ++frames;
    }
    // 0.3 a frame of 0.1 s: full after the fourth.
    EXPECT_EQ(frames, 4);
    // The visibility cast asks for every layer except those the flare ignores, here bits 2 and 4.
    EXPECT_EQ(physics->lastMask, static_cast<int>(~6u));

    // A box between the camera and the light hides it.
    physics->boxes.push_back(AABB(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    frames = 0;
    while (FadeOf(*camera, handle) > 0.0f && frames < 100)
    {
        UpdateFor(*camera);
        ++frames;
    }
    // Fading out takes 0.15 a frame: 1 falls to 0.1 after six frames, and the seventh would go
    // below zero and is held at 0.
    EXPECT_EQ(frames, 7);
}

TEST_F(HaloFlareTest, VisibilityFollowsTheViewportTheIgnoredLayersAndEachCamera)
{
    Camera* ahead = MakeFlareCamera("ahead");
    Camera* away = MakeFlareCamera("away");
    // Turned 70 degrees about y, this camera has the flare at (0, 0, 10) outside its viewport
    // while the other looks straight at it, so one record gets two different fades.
    away->GetGameObjectPtr()->GetTransformPtr()->SetLocalRotation(
        AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 70.0f * 3.14159265f / 180.0f));
    const int visible = AddFlareAt(Vector3f(0.0f, 0.0f, 10.0f));
    // The light's layer is one it ignores: never shown.
    const int ignored = AddFlareAt(Vector3f(0.0f, 0.0f, 10.0f), 2u, 2u | 4u);
    const int beyondFar = AddFlareAt(Vector3f(0.0f, 0.0f, 5000.0f));
    UpdateFor(*ahead);
    UpdateFor(*away);
    EXPECT_EQ(FadeOf(*ahead, visible), 1.0f);
    EXPECT_EQ(FadeOf(*away, visible), 0.0f);
    EXPECT_EQ(FadeOf(*ahead, ignored), 0.0f);
    EXPECT_EQ(FadeOf(*ahead, beyondFar), 0.0f);

    // A directional flare shines from behind the camera along its forward direction.
    FlareManager& flares = GetFlareManager();
    const int sun = flares.AddFlare();
    // For a directional flare the position argument carries the direction, here the way the camera
    // looks. The record was added after the cameras, so their fade arrays must have grown with it
    // for the lookup below to be valid.
    flares.UpdateFlare(sun, 0, Vector3f(0.0f, 0.0f, 1.0f), true, 1.0f, ColorRGBAf(1, 1, 1, 1), 1u, 0u);
    UpdateFor(*ahead);
    EXPECT_EQ(FadeOf(*ahead, sun), 1.0f);
    // Without a fade array a camera updates nothing.
    GetFlareManager().RemoveCamera(*away);
    EXPECT_EQ(GetFlareManager().GetFades(*away), nullptr);
    // Nothing is asserted after this call; the case passes if the update returns without touching
    // an array that is gone.
    UpdateFor(*away);
}

TEST_F(HaloFlareTest, ImageRectanglesOfTheThreeTextureLayouts)
{
    // Half a texel in u and v, by which image edges are pulled in so that filtering does not pick
    // up the neighbouring image. The two values differ so that a mix-up of the axes shows.
    const Vector2f ht(0.01f, 0.02f);
    // Layout 4 is a 3 x 3 grid: image 5 is column 2, row 1, so u runs from 2/3 + 0.01 to 1 - 0.01
    // and v from 1/3 + 0.02 to 2/3 - 0.02. In layout 1 the first three images keep their lower
    // edges at the bare 0, 0.5 or 0.75, while images 3 and 10 are pulled in on all sides.
    const struct
    {
        int layout;
        int image;
        FlareImageRect expected;
    } cases[] = {
        {0, 0, {0.01f, 0.99f, 0.02f, 0.48f}},
        {0, 1, {0.01f, 0.49f, 0.52f, 0.73f}},
        {0, 4, {0.51f, 0.99f, 0.77f, 0.98f}},
        {1, 0, {0.0f, 0.99f, 0.0f, 0.48f}},
        {1, 1, {0.0f, 0.49f, 0.5f, 0.73f}},
        {1, 2, {0.0f, 0.49f, 0.75f, 0.98f}},
        {1, 3, {0.51f, 0.74f, 0.52f, 0.605f}},
        {1, 10, {0.76f, 0.99f, 0.895f, 0.98f}},
        {3, 0, {0.01f, 0.49f, 0.02f, 0.48f}},
        {3, 3, {0.51f, 0.99f, 0.52f, 0.98f}},
        {4, 5, {0.6766667f, 0.99f, 0.3533333f, 0.6466667f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " image " << c.image);
        const FlareImageRect r = GetFlareImageRect(c.layout, c.image, ht);
        EXPECT_NEAR(r.uMin, c.expected.uMin, 1e-5f);
        EXPECT_NEAR(r.uMax, c.expected.uMax, 1e-5f);
        EXPECT_NEAR(r.vMin, c.expected.vMin, 1e-5f);
        EXPECT_NEAR(r.vMax, c.expected.vMax, 1e-5f);
    }
}

TEST_F(HaloFlareTest, ElementQuadsLieAlongTheFlareLine)
{
    Flare* flare = MakeFlare(0);
    FlareElement atLight = Element(0, 0.0f, 10.0f);
    FlareElement mirrored = Element(0, 2.0f, 10.0f);
    FlareElement rotated = Element(0, 1.0f, 10.0f);
    rotated.rotate = true;
    rotated.useLightColor = true;
    rotated.fade = true;
    // Place p scales the light's view x and y by 1 - p: 0 stays on the light, 1 falls on the
    // screen centre and 2 lands opposite. Each element writes four vertices, so they start at
    // v[0], v[4] and v[8].
    flare->m_Elements = {atLight, mirrored, rotated};
    FlareRecord record;
    record.color = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);

    GUITestVertex v[12];
    FlareManager::WriteFlareVertices(*flare, Vector3f(2.0f, 1.0f, -10.0f), 0.5f, record,
                                     reinterpret_cast<uint8_t*>(v));
    // Half a texel of the 64 x 32 texture, cached on the flare.
    EXPECT_FLOAT_EQ(flare->m_HalfTexel.x, 0.5f / 64.0f);
    EXPECT_FLOAT_EQ(flare->m_HalfTexel.y, 0.5f / 32.0f);
    // h = size x z x 0.01 = -1; the quad's corners around the light's view position.
    EXPECT_FLOAT_EQ(v[0].x, 2.0f + 1.0f);
    EXPECT_FLOAT_EQ(v[0].y, 1.0f + 1.0f);
    EXPECT_FLOAT_EQ(v[0].z, -10.0f);
    // The 0.5 passed in scales the colour even though this element has its fade flag off: 255 x
    // 0.5 is 127.5, rounded to 128.
    EXPECT_EQ(v[0].color.r, 128);
    // Position 2 mirrors the element through the screen centre.
    EXPECT_FLOAT_EQ(v[4].x, -2.0f + 1.0f);
    EXPECT_FLOAT_EQ(v[4].y, -1.0f + 1.0f);
    // The rotated element at the centre uses the light's colour scaled by the intensity.
    EXPECT_EQ(v[8].color.r, 128);
    EXPECT_EQ(v[8].color.g, 64);
    EXPECT_EQ(v[8].color.b, 0);

    // At the screen centre the direction is (1, 0): a rotated quad's a is 0 and b is 1.4 h.
    GUITestVertex centre[12];
    FlareManager::WriteFlareVertices(*flare, Vector3f(0.0f, 0.0f, -10.0f), 1.0f, record,
                                     reinterpret_cast<uint8_t*>(centre));
    // A light on the axis leaves no line to take a direction from, hence the fixed one. The
    // corners land on the axes at 1.4, about the diagonal of the unrotated quad with half side 1,
    // so the quad is turned by 45 degrees at nearly the same size.
    EXPECT_NEAR(centre[8].x, 1.4f, 1e-5f);
    EXPECT_NEAR(centre[8].y, 0.0f, 1e-5f);
    EXPECT_NEAR(centre[9].x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre[9].y, 1.4f, 1e-5f);
}

TEST_F(HaloFlareTest, ACameraWithAnEnabledFlareLayerUpdatesItsFadesAndBindsTheFlareTexture)
{
    Camera* camera = MakeFlareCamera();
    ASSERT_NE(GetFlareMaterial(), nullptr);
    Flare* flare = MakeFlare(3);
    FlareManager& flares = GetFlareManager();
    const int handle = flares.AddFlare();
    flares.UpdateFlare(handle, flare->GetInstanceID(), Vector3f(0.0f, 0.0f, 10.0f), false, 1.0f,
                       ColorRGBAf(1, 1, 1, 1), 1u, 0u);
    // A record whose flare does not resolve is skipped but still fades.
    const int missing = AddFlareAt(Vector3f(0.0f, 1.0f, 10.0f));
    m_Manager->SetCurrentCamera(camera);
    // This call updates the fades itself, with no separate Update, and works from the current
    // camera set just above.
    RenderCameraFlares(*camera);
    EXPECT_EQ(FadeOf(*camera, handle), 1.0f);
    EXPECT_EQ(FadeOf(*camera, missing), 1.0f);
    // The flare's texture is set as a global shader property and is still there after the draw,
    // which lets the test read it back and compare texture IDs.
    const Glazework::TexEnv* bound =
        Glazework::GetGlobalProperties()->GetTexEnv(Glazework::PropertyNameToID("_FlareTexture"));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetTextureIDInUse(), flare->m_FlareTexture.Get()->GetTextureID());

    // Disabling the layer drops the camera's fades; it then draws nothing.
    camera->GetGameObjectPtr()->QueryComponentExactType<FlareLayer>()->SetEnabled(false);
    EXPECT_EQ(GetFlareManager().GetFades(*camera), nullptr);
    RenderCameraFlares(*camera);
    camera->GetGameObjectPtr()->QueryComponentExactType<FlareLayer>()->SetEnabled(true);
    ASSERT_NE(GetFlareManager().GetFades(*camera), nullptr);
    // Enabling the layer registers the camera afresh, so the fade begins at 0 although the record
    // itself was kept all along.
    EXPECT_EQ(FadeOf(*camera, handle), 0.0f);
}

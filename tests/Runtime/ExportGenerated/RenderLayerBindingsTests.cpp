/*
 * Tests the script bindings of GUI elements, GUI layers, GUI text and GUI textures by calling
 * methods of the managed class RenderLayerCalls and comparing the answers with the native objects.
 * The fixture registers the engine classes, sets a headless 800 by 600 device and marks the world
 * as playing, and its helpers build elements, cameras, materials and a built-in resource table. A
 * test wraps native components for managed code, calls through the base fixture and checks the
 * wrappers, values or exceptions that come back. Objects without a game object are kept in m_Loose
 * and destroyed after the base fixture's TearDown, while the device is still set.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/ExportGenerated/XformBindingTestSupport.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
using Halvo::Material;

// The device, the playing flag and the built-in table are engine state that outlives a test
// object, so whatever SetUp or a test changes there has to be put back in TearDown.
class RenderLayerBindingsTest : public XformBindingTest
{
protected:
    // The classes are registered before the base SetUp runs, and the device is set after it. A
    // test that needs another engine class has to add its row to this list, base classes included,
    // as with NamedObject and Texture ahead of Texture2D.
    void SetUp() override
    {
        // GUILayer and GUITexture also bring their own initialize and cleanup functions, which is
        // why the registration goes up to the initialized stage.
        RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Texture, &RegisterClass_Texture},
                             {CLASS_Texture2D, &RegisterClass_Texture2D},
                             {CLASS_Material, &RegisterClass_Material},
                             {CLASS_Font, &RegisterClass_Font},
                             {CLASS_GUIElement, &RegisterClass_GUIElement},
                             {CLASS_GUIText, &RegisterClass_GUIText},
                             {CLASS_GUILayer, &RegisterClass_GUILayer, &GUILayer::InitializeClass, nullptr,
                              &GUILayer::CleanupClass},
                             {CLASS_GUITexture, &RegisterClass_GUITexture, &GUITexture::InitializeClass,
                              nullptr, &GUITexture::CleanupClass}},
                            ClassStage::kInitialized);
        XformBindingTest::SetUp();
        SetGraphicsDevice(&m_Device);
        // As in the player: a script's copy of a material is no edit-mode leak.
        SetIsWorldPlaying(true);
    }

    // Runs the steps of SetUp backwards as far as the objects allow: scene objects go first, then
    // the loose materials, fonts and textures they refer to, and the device last.
    void TearDown() override
    {
        SetIsWorldPlaying(false);
        CleanupBuiltinResources();
        XformBindingTest::TearDown();
        // These are destroyed only after the base TearDown, so a text or picture element does not
        // lose its material or texture while it still exists. The list must hold each object once,
        // since every entry is destroyed.
        for (Object* object : m_Loose)
            DestroySingleObject(object);
        m_Loose.clear();
        // The device is taken away last, so the loose textures and materials are destroyed while
        // one is still set. The pointer must not stay behind either, as m_Device dies with the
        // fixture.
        SetGraphicsDevice(nullptr);
    }

    // A zero-scale element at the viewport point on the layer: its rectangle is the inset there.
    GUITexture& MakeElement(const char* name, const Vector3f& position, const Rectf& inset, int layer = 0)
    {
        // The position is a fraction of the viewport and the inset is in pixels. On the 800 by 600
        // window a position of (0.25, 0.5) is the pixel (200, 300), and an inset of (-25, -75, 50,
        // 150) then covers x from 175 to 225 and y from 225 to 375.
        Halvo::GameObject* gameObject = Make(name, "GUITexture");
        Transform& transform = TransformOf(*gameObject);
        transform.SetLocalPosition(position);
        // With no scale the viewport's size adds nothing to the rectangle, so its width and height
        // are those of the inset alone.
        transform.SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
        gameObject->SetLayer(layer);
        GUITexture& element = *gameObject->QueryComponentExactType<GUITexture>();
        element.SetPixelInset(inset);
        return element;
    }

    // A camera over the normalized viewport with an enabled GUI layer.
    GUILayer& MakeLayerCamera(const Rectf& viewport = Rectf(0.0f, 0.0f, 1.0f, 1.0f))
    {
        // The null pointer ends the variable list of component names and must stay the last
        // argument.
        Halvo::GameObject* gameObject =
            CreateGameObject("gui camera", "Transform", "Camera", "GUILayer", nullptr);
        // The object is built with CreateGameObject directly, so its ID is entered in m_Made by
        // hand. The list keeps the ID and not the pointer.
        m_Made.push_back(gameObject->GetInstanceID());
        gameObject->QueryComponentExactType<Camera>()->SetNormalizedViewportRect(viewport);
        return *gameObject->QueryComponentExactType<GUILayer>();
    }

    // The cast is unchecked, so classID has to be the class of T and has to be registered in
    // SetUp. The object gets into m_Loose at once, and a test must not destroy it itself.
    template <class T> T* MakeLoose(int classID)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
        m_Loose.push_back(object);
        return object;
    }

    // The name matters to the tests of copies, because a copy's name is built from the name of its
    // source.
    Material* MakeMaterial(const char* name)
    {
        Material* material = MakeLoose<Material>(CLASS_Material);
        material->SetName(name);
        return material;
    }

    // The built-in table with just these rows (sorted by name), as start-up would have filled it.
    static void InstallBuiltins(std::vector<BuiltinResource> rows)
    {
        // The rows replace whatever the table held, so a case that leaves out a resource really
        // runs without it. The sort has to follow the assignment, as callers append rows in the
        // order that suits them.
        BuiltinResourceTable& table = GetResourceManager();
        table.resources.assign(rows.begin(), rows.end());
        std::sort(table.resources.begin(), table.resources.end());
        table.initialised = true;
    }

    // Compares whole messages, not parts of them, and looks at what was logged since the last
    // ClearLogged.
    bool HasLogged(const std::string& message) const
    {
        for (const LoggedEntry& entry : Logged())
            if (entry.message == message)
                return true;
        return false;
    }

    // GUIElement's own native with a camera, as no public member passes one.
    bool ElementHitWithCamera(ScriptingObjectWrapper* element, Vector3f point, ScriptingObjectWrapper* camera)
    {
        // The 3 is the number of parameters: the element, the point and the camera. A lookup with
        // another count would not find this method.
        MonoMethod* method =
            mono_class_get_method_from_name(EngineClass("GUIElement"), "INTERNAL_CALL_HitTest", 3);
        EXPECT_NE(nullptr, method);
        if (method == nullptr)
            return false;
        // Mono takes a value type as the address of its data and an object as the reference
        // itself, so the point goes in by address and a null camera stays a plain null.
        void* args[3] = {element, &point, camera};
        MonoObject* exception = nullptr;
        // The method is static, hence the null target; the element is its first argument. An
        // exception is stored in the last parameter instead of passing through the native code,
        // and it is then reported as a test failure.
        MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
        EXPECT_EQ(nullptr, exception);
        // The boxed managed bool is one byte. A missing result counts as no hit, so a failed call
        // cannot lead to unboxing null.
        return result != nullptr && *static_cast<uint8_t*>(mono_object_unbox(result)) != 0;
    }

    // Its size fixes the pixel numbers in the hit tests: a viewport position of 0.75 is x = 600,
    // and half the window is 400 by 300.
    HeadlessGfxDevice m_Device{800, 600};
    // Objects that belong to no game object, among them the material copies made during a test;
    // TearDown destroys them in the order they were added.
    std::vector<Object*> m_Loose;
};

// Counts the registered natives per managed class, so a call that is added or dropped shows up
// here and the number has to be changed with it.
TEST_F(RenderLayerBindingsTest, GroupsHaveTheirCalls)
{
    EXPECT_EQ(1u, CountNatives("HalvoEngine.GUIElement::"));
    EXPECT_EQ(1u, CountNatives("HalvoEngine.GUILayer::"));
    // The "::" is needed to keep the groups apart, because the bare name GUIText is also the
    // beginning of GUITexture.
    EXPECT_EQ(2u, CountNatives("HalvoEngine.GUIText::"));
    EXPECT_EQ(6u, CountNatives("HalvoEngine.GUITexture::"));
    EXPECT_EQ(7u, CountNatives("HalvoEngine.Screen::"));
    // The Screen calls are counted twice, in the registry and in their own table, so a table that
    // is only partly registered does not pass.
    EXPECT_EQ(7u, GetScreenInternalCalls().count);
}

// Every member with a null object, and with a wrapper whose element was destroyed, raises the null
// reference; nothing reaches the engine.
TEST_F(RenderLayerBindingsTest, MissingObjectsRaiseTheNullReference)
{
    // Built without an entry in m_Made, as the test destroys both objects itself.
    Halvo::GameObject* gone =
        CreateGameObject("gone", "Transform", "Camera", "GUILayer", "GUITexture", nullptr);
    // The wrappers have to be taken while the components are alive. After the destruction they
    // remain as managed objects with no native object behind them, which is the state under test.
    ScriptingObjectWrapper* deadLayer = Wrap(*gone->QueryComponentExactType<GUILayer>());
    ScriptingObjectWrapper* deadTexture = Wrap(*gone->QueryComponentExactType<GUITexture>());
    Halvo::GameObject* goneText = CreateGameObject("gone text", "Transform", "GUIText", nullptr);
    ScriptingObjectWrapper* deadText = Wrap(*goneText->QueryComponentExactType<GUIText>());
    DestroyObjectChecked(gone);
    DestroyObjectChecked(goneText);

    Vector3f point(1.0f, 2.0f, 0.0f);
    ColorRGBAf colour(1.0f, 1.0f, 1.0f, 1.0f);
    Rectf inset;
    MonoString* text = ScriptingStringNew("text");
    // The rest holds the arguments after the object itself, so the same row serves for the null
    // and for the destroyed object.
    struct Case
    {
        const char* method;
        void* dead;
        std::vector<void*> rest;
    };
    // SetTexture has one null argument, not an empty list. A null texture is a valid value for a
    // live element, so the exception has to come from the element.
    const Case cases[] = {
        {"ElementHit", deadTexture, {&point}}, {"LayerHit", deadLayer, {&point}},
        {"SetText", deadText, {text}},         {"TextMaterial", deadText, {}},
        {"ReadTexture", deadTexture, {}},      {"SetTexture", deadTexture, {nullptr}},
        {"ReadColor", deadTexture, {}},        {"Tint", deadTexture, {&colour}},
        {"ReadInset", deadTexture, {}},        {"Inset", deadTexture, {&inset}},
    };
    for (const Case& c : cases)
    {
        // The cast gives both list entries the type void*; with a bare nullptr the list would have
        // two types and the loop would not compile.
        for (void* self : {static_cast<void*>(nullptr), c.dead})
        {
            std::vector<void*> args{self};
            args.insert(args.end(), c.rest.begin(), c.rest.end());
            // The argument count picks the method, for instance two for Tint with its element and
            // colour, and one for ReadColor.
            MonoMethod* method = mono_class_get_method_from_name(FixtureClass("RenderLayerCalls"), c.method,
                                                                 static_cast<int>(args.size()));
            ASSERT_NE(nullptr, method) << c.method;
            MonoObject* exception = nullptr;
            // Invoked directly and not through Call, because the exception object itself is wanted
            // here.
            mono_runtime_invoke(method, nullptr, args.data(), &exception);
            // Stops the test when nothing was raised, since the next check reads the class of the
            // exception.
            ASSERT_NE(nullptr, exception) << c.method << (self == nullptr ? " null" : " destroyed");
            EXPECT_EQ("System.NullReferenceException",
                      ScriptingTestRuntime::ClassFullName(mono_object_get_class(exception)))
                << c.method;
        }
    }
}

// The layer's test skips layer 2 and sees the registry as the last draw left it; the element's own test
// sees every layer, against the whole window without a camera.
TEST_F(RenderLayerBindingsTest, HitTestsOfTheLayerAndOfTheElement)
{
    // The default viewport covers the whole window, so layer points and window pixels are the same
    // numbers.
    GUILayer& layer = MakeLayerCamera();
    ScriptingObjectWrapper* layerWrapper = Wrap(layer);
    // Edges at 175, 225 (x) and 225, 375 (y): exact through the layer's trip into the viewport and back.
    const Rectf inset(-25.0f, -75.0f, 50.0f, 150.0f);
    GUITexture& plain = MakeElement("plain", Vector3f(0.25f, 0.5f, 1.0f), inset);
    // Centred on (600, 300), so it covers x from 575 to 625 and does not overlap the plain
    // element, which ends at 225.
    GUITexture& ignored = MakeElement("ignored", Vector3f(0.75f, 0.5f, 1.0f), inset, 2);
    // The hit test answers a managed object, and the expected values compare by reference. This
    // relies on the element having the same wrapper here and in the answer.
    ScriptingObjectWrapper* plainWrapper = Wrap(plain);
    ScriptingObjectWrapper* ignoredWrapper = Wrap(ignored);

    // Not drawn yet: the registry is still empty.
    Vector3f onPlain(200.0f, 300.0f, 0.0f);
    EXPECT_EQ(nullptr, Call("RenderLayerCalls", "LayerHit", {layerWrapper, &onPlain}));
    // Drawing is what enters the elements in the registry that the layer searches. Without this
    // call every layer hit below would be null.
    layer.Render();

    struct Case
    {
        Vector3f point;
        MonoObject* layerHit;
        bool plainHit;
        bool ignoredHit;
    };
    // The point (175, 225) also has a z of 5 and still hits, so only x and y decide.
    const Case cases[] = {
        {Vector3f(200.0f, 300.0f, 0.0f), reinterpret_cast<MonoObject*>(plainWrapper), true, false},
        // Left and bottom edges count, right and top do not.
        {Vector3f(175.0f, 225.0f, 5.0f), reinterpret_cast<MonoObject*>(plainWrapper), true, false},
        {Vector3f(225.0f, 300.0f, 0.0f), nullptr, false, false},
        {Vector3f(200.0f, 375.0f, 0.0f), nullptr, false, false},
        // Layer 2: drawn, never hit by the layer, still hit by the element itself.
        {Vector3f(600.0f, 300.0f, 0.0f), nullptr, false, true},
        {Vector3f(400.0f, 300.0f, 0.0f), nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        // A copy, because the call takes a pointer to data it may change and the rows are const.
        Vector3f point = c.point;
        EXPECT_EQ(c.layerHit, Call("RenderLayerCalls", "LayerHit", {layerWrapper, &point})) << c.point.x;
        EXPECT_EQ(c.plainHit, *static_cast<uint8_t*>(mono_object_unbox(
                                  Call("RenderLayerCalls", "ElementHit", {plainWrapper, &point}))) != 0)
            << c.point.x;
        EXPECT_EQ(c.ignoredHit, *static_cast<uint8_t*>(mono_object_unbox(
                                    Call("RenderLayerCalls", "ElementHit", {ignoredWrapper, &point}))) != 0)
            << c.point.x;
    }
}

// Without a camera the element is tested against (0, 0, window width, window height); with one, against
// the camera's pixel rectangle.
TEST_F(RenderLayerBindingsTest, ElementHitTestWithoutACameraTakesTheWholeWindow)
{
    // Half of 800 by 600 gives this camera the pixel rectangle (0, 0, 400, 300).
    GUILayer& layer = MakeLayerCamera(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    ScriptingObjectWrapper* camera = Wrap(*layer.GetGameObjectPtr()->QueryComponentExactType<Camera>());
    // Made without MakeElement, so its scale and inset stay as they were created and the element
    // fills the rectangle it is tested against.
    Halvo::GameObject* gameObject = Make("screen", "GUITexture");
    TransformOf(*gameObject).SetLocalPosition(Vector3f(0.5f, 0.5f, 0.0f));
    ScriptingObjectWrapper* element = Wrap(*gameObject->QueryComponentExactType<GUITexture>());

    struct Case
    {
        Vector3f point;
        bool withoutCamera;
        bool withCamera;
    };
    // The point (700, 500) lies in the window but outside the camera's 400 by 300, while (399,
    // 299) is just inside both. At x = 800 the window's right edge no longer counts.
    const Case cases[] = {
        {Vector3f(700.0f, 500.0f, 0.0f), true, false},
        {Vector3f(399.0f, 299.0f, 0.0f), true, true},
        {Vector3f(0.0f, 0.0f, 0.0f), true, true},
        {Vector3f(800.0f, 100.0f, 0.0f), false, false},
    };
    for (const Case& c : cases)
    {
        Vector3f point = c.point;
        EXPECT_EQ(c.withoutCamera, *static_cast<uint8_t*>(mono_object_unbox(
                                       Call("RenderLayerCalls", "ElementHit", {element, &point}))) != 0)
            << c.point.x;
        // The managed call without a camera and the native with a null camera have to agree.
        EXPECT_EQ(c.withoutCamera, ElementHitWithCamera(element, c.point, nullptr)) << c.point.x;
        EXPECT_EQ(c.withCamera, ElementHitWithCamera(element, c.point, camera)) << c.point.x;
    }
}

// Each property is written from one side and read from the other, so a setter and a getter that
// share the same mistake do not cancel out.
TEST_F(RenderLayerBindingsTest, TextureElementMembersReadAndWriteTheElement)
{
    Halvo::GameObject* gameObject = Make("picture", "GUITexture");
    GUITexture& element = *gameObject->QueryComponentExactType<GUITexture>();
    ScriptingObjectWrapper* self = Wrap(element);

    // A new element's reset colour, then a tint read back to the byte.
    EXPECT_TRUE(SameBytes(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f),
                          Value<ColorRGBAf>(Call("RenderLayerCalls", "ReadColor", {self}))));
    // Values such as 0.1 have no exact float, so the comparison by bytes shows that nothing was
    // converted or rounded on the way.
    ColorRGBAf tint(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_TRUE(SameBytes(tint, Value<ColorRGBAf>(Call("RenderLayerCalls", "Tint", {self, &tint}))));
    EXPECT_TRUE(SameBytes(tint, element.GetColor()));

    // The fractions and the negative height have to come back as they are; the rectangle is
    // neither rounded nor turned the right way round.
    Rectf inset(-1.5f, 2.0f, 30.25f, -4.0f);
    EXPECT_TRUE(SameBytes(inset, Value<Rectf>(Call("RenderLayerCalls", "Inset", {self, &inset}))));
    EXPECT_TRUE(SameBytes(inset, element.GetPixelInset()));
    // Written natively this time, so ReadInset is tested without the script's setter before it.
    element.SetPixelInset(Rectf(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_TRUE(SameBytes(Rectf(1.0f, 2.0f, 3.0f, 4.0f),
                          Value<Rectf>(Call("RenderLayerCalls", "ReadInset", {self}))));

    // The texture: none, a texture (with its sheet built), none again.
    EXPECT_EQ(nullptr, Call("RenderLayerCalls", "ReadTexture", {self}));
    Texture2D* texture = MakeLoose<Texture2D>(CLASS_Texture2D);
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32));
    ScriptingObjectWrapper* textureWrapper = Wrap(*texture);
    Call("RenderLayerCalls", "SetTexture", {self, textureWrapper});
    EXPECT_EQ(texture, element.GetTexture());
    EXPECT_EQ(reinterpret_cast<MonoObject*>(textureWrapper), Call("RenderLayerCalls", "ReadTexture", {self}));
    // Null only takes the texture off the element. The texture itself lives on in m_Loose until
    // TearDown.
    Call("RenderLayerCalls", "SetTexture", {self, nullptr});
    EXPECT_EQ(nullptr, element.GetTexture());
    EXPECT_EQ(nullptr, Call("RenderLayerCalls", "ReadTexture", {self}));
}

TEST_F(RenderLayerBindingsTest, TextTakesTheScriptsStringAsUTF8)
{
    Halvo::GameObject* gameObject = Make("label", "GUIText");
    GUIText& text = *gameObject->QueryComponentExactType<GUIText>();
    ScriptingObjectWrapper* self = Wrap(text);
    struct Case
    {
        MonoString* value;
        const char* expected;
    };
    // The second string has two characters of two bytes and one of three, so a conversion that cut
    // characters to one byte would fail. A null string becomes an empty text.
    const Case cases[] = {
        {ScriptingStringNew("Score: 10"), "Score: 10"},
        {ScriptingStringNew("gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"), "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},
        {nullptr, ""},
    };
    for (const Case& c : cases)
    {
        Call("RenderLayerCalls", "SetText", {self, c.value});
        EXPECT_EQ(c.expected, text.GetText());
    }
}

// The script's material is the text's own copy: of its own material, of its font's or the default
// font's, else of the built-in "Font.mat"; the text keeps the copy, so the next read answers it again,
// also when the default font is missing.
TEST_F(RenderLayerBindingsTest, TextMaterialIsTheTextsOwnCopy)
{
    // The four sources have different names or owners to tell them apart, and the name of the copy
    // shows which one was taken.
    Material* fontMat = MakeMaterial("Font");
    Material* arialMat = MakeMaterial("Arial");
    Font* arial = MakeLoose<Font>(CLASS_Font);
    arial->SetDefaultMaterial(arialMat);
    Material* own = MakeMaterial("Own");

    // The source is the material that the copy must come from, and textMaterial is the one set on
    // the text, null for none.
    struct Case
    {
        const char* label;
        bool withArial;
        Material* textMaterial;
        Material* source;
        bool logsMissingFont;
    };
    // In the third row the text's own material wins over the font's, giving "Own (Instance)". In
    // the last row the text has none, so the default font's material is copied as "Arial
    // (Instance)".
    const Case cases[] = {
        // First: the default font is looked up again only while none was found. Without it the text's
        // material reads as none, so its own material is taken before the built-in one.
        {"no default font", false, nullptr, fontMat, true},
        {"own material, no default font", false, own, own, true},
        {"own material", true, own, own, false},
        {"default font's material", true, nullptr, arialMat, false},
    };
    for (const Case& c : cases)
    {
        std::vector<BuiltinResource> rows = {{"Font.mat", CLASS_Material, 10104, fontMat->GetInstanceID()}};
        // Only this row makes the default font available; without it the lookup fails and logs its
        // message.
        if (c.withArial)
            rows.push_back({"Arial.ttf", CLASS_Font, 10102, arial->GetInstanceID()});
        InstallBuiltins(rows);
        // Cleared for each case, or the missing font logged by an earlier row would still be found
        // in a later one.
        ClearLogged();

        // Each case needs a new text, because a text that has been asked once already keeps its
        // copy.
        Halvo::GameObject* gameObject = Make(c.label, "GUIText");
        GUIText& text = *gameObject->QueryComponentExactType<GUIText>();
        text.SetText("Halvo");
        text.SetMaterial(c.textMaterial);
        ScriptingObjectWrapper* self = Wrap(text);

        MonoObject* first = Call("RenderLayerCalls", "TextMaterial", {self});
        Material* copy = WrapperToObject<Material>(reinterpret_cast<ScriptingObjectWrapper*>(first));
        ASSERT_NE(nullptr, copy) << c.label;
        EXPECT_NE(c.source, copy) << c.label;
        EXPECT_EQ(std::string(c.source->GetName()) + " (Instance)", copy->GetName()) << c.label;
        // The copy records the text as its owner, which is how a copy can be told from a shared
        // material.
        EXPECT_EQ(text.GetInstanceID(), copy->GetOwner()) << c.label;
        EXPECT_EQ(copy, text.GetOwnMaterial()) << c.label;
        EXPECT_EQ(c.logsMissingFont, HasLogged("Couldn't load default font!")) << c.label;
        // SetUp marks the world as playing, so the edit-mode warning has to stay out.
        EXPECT_FALSE(
            HasLogged("Instantiating material due to calling renderer.material during edit mode. This will "
                      "leak materials into the scene. You most likely want to use "
                      "renderer.sharedMaterial instead."))
            << c.label;

        // The second read gives the same managed object, so reading the property repeatedly does
        // not pile up copies.
        EXPECT_EQ(first, Call("RenderLayerCalls", "TextMaterial", {self})) << c.label;
        // Only the text's reference moved; the source is untouched.
        EXPECT_EQ(0, c.source->GetOwner()) << c.label;
        // The copy was created by the call and not by MakeLoose, so it is added here to be
        // destroyed in TearDown.
        m_Loose.push_back(copy);
    }
}

// The shortcuts answer the component's wrapper or null, and a missing component raises nothing.
TEST_F(RenderLayerBindingsTest, ShortcutsFindTheElementsAndTheLight)
{
    // Carries a text and a light together, so each shortcut has to pick the right one of the two.
    Halvo::GameObject* textObject = CreateGameObject("text", "Transform", "GUIText", "Light", nullptr);
    m_Made.push_back(textObject->GetInstanceID());
    Halvo::GameObject* pictureObject = Make("picture", "GUITexture");
    Halvo::GameObject* bare = Make("bare");
    MonoObject* text = reinterpret_cast<MonoObject*>(Wrap(*textObject->QueryComponentExactType<GUIText>()));
    MonoObject* light = reinterpret_cast<MonoObject*>(Wrap(*textObject->QueryComponentExactType<Light>()));
    MonoObject* picture =
        reinterpret_cast<MonoObject*>(Wrap(*pictureObject->QueryComponentExactType<GUITexture>()));

    struct Case
    {
        Halvo::GameObject* gameObject;
        std::vector<MonoObject*> expected; // guiText x2, guiTexture x2, guiElement, light x2
    };
    // The guiElement slot holds the text in the first row and the picture in the second, as both
    // are GUI elements.
    const Case cases[] = {
        {textObject, {text, text, nullptr, nullptr, text, light, light}},
        {pictureObject, {nullptr, nullptr, picture, picture, picture, nullptr, nullptr}},
        {bare, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases)
    {
        MonoArray* found =
            reinterpret_cast<MonoArray*>(Call("RenderLayerCalls", "Shortcuts", {Wrap(*c.gameObject)}));
        ASSERT_NE(nullptr, found);
        // The sizes must match before the loop, which indexes both arrays with the same counter.
        ASSERT_EQ(c.expected.size(), GetScriptingArraySize(found));
        for (uintptr_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i], GetScriptingArrayObjectElement(found, i))
                << c.gameObject->GetName() << " " << i;
    }
}
} // namespace

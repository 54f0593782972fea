/*
 * Tests the table of built-in resources and the ResourceManager object against a small resource
 * file written for each test. The fixture writes that file from JSON into a temp folder, remaps
 * the built-in resources path to it, and turns local identifiers into instance ids through the
 * persistent manager. The table is shared global state: tests that look up rows fill it with
 * InitializeBuiltinResources, and TearDown clears it so that the next test starts uninitialised.
 * Other tests feed a ResourceManager bytes, dependencies or paths by hand, or check type trees and
 * the sort order of rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Shader.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/SerializedFileWriter/JsonDescription.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The font class is not built yet: a named asset under its engine id stands in for it.
class TestFont : public NamedObject
{
public:
    explicit TestFont(MemoryLabel label) : NamedObject(label) {}
    // The instance and static ids must agree: the lookup test asks for CLASS_Font and then checks
    // the id the loaded object reports.
    int GetClassID() const override { return CLASS_Font; }
    static int GetClassIDStatic() { return CLASS_Font; }
};

// Has the same shape as the engine's RegisterClass functions so that it can go into the same list.
// Once it has run, an object stored with class id 128 can be produced as a TestFont.
void RegisterClass_TestFont()
{
    Object::RegisterClass(CLASS_Font, CLASS_NamedObject, "Font", static_cast<int>(sizeof(TestFont)),
                          &ProduceObject<TestFont>, false);
}

// Mesh, MonoBehaviour and MonoScript are left out on purpose of this list: the table test expects
// their rows to be there even when the classes are not registered.
void EnsureResourceTestClasses()
{
    RegisterTestClasses({&RegisterClass_Object, &RegisterClass_GameObject, &RegisterClass_Transform,
                         &RegisterClass_Texture2D, &RegisterClass_Material, &RegisterClass_Shader,
                         &RegisterClass_ResourceManager, &RegisterClass_TestFont});
}

const char* const kMessageEnd = " could not be loaded from the resource file!";

// Builds the exact text the lookup logs, so NotLoaded("Arial") gives "The resource Arial could not
// be loaded from the resource file!".
std::string NotLoaded(const std::string& name)
{
    return "The resource " + name + kMessageEnd;
}

// The built-in resources file: the objects a few rows name, plus one stored under the wrong class.
const char* const kBuiltinFileJson = R"({
    "objects": [
        {"pathID": 105, "classID": 48, "fields": [{"string": "Internal-Halo"}, {"align": true},
            {"string": "Shader \"Hidden/Internal-Halo\" {}"}, {"align": true}, {"string": ""}, {"align": true},
            {"array": []}, {"bool": false}, {"align": true}]},
        {"pathID": 10100, "classID": 21, "fields": [{"string": "Font Material"}, {"align": true}, {"pptr": [0, 0]},
                                                    {"int": 0}, {"int": 0}, {"int": 0}]},
        {"pathID": 10102, "classID": 128, "fields": [{"string": "Arial"}, {"align": true}]},
        {"pathID": 10103, "classID": 28, "fields": [{"string": "Font Texture"}, {"align": true},
            {"int": 256}, {"int": 128}, {"int": 0}, {"int": 1}, {"bool": false}, {"bool": true}, {"bool": true},
            {"align": true}, {"int": 0}, {"int": 2}, {"int": 1}, {"int": 1}, {"float": 0}, {"int": 0}, {"int": 0},
            {"int": 0}, {"int": 0}]},
        {"pathID": 10300, "classID": 21, "fields": [{"string": "Not a texture"}, {"align": true}, {"pptr": [0, 0]},
                                                    {"int": 0}, {"int": 0}, {"int": 0}]}
    ]
})";

// Gives each test its own folder, resource file and persistent manager. A failed assertion in
// SetUp skips the test body, but TearDown still runs, so it has to cope with a half-finished
// setup.
class ResourceManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The classes have to be known before a test creates or loads an object, since both go
        // through the class id.
        EnsureResourceTestClasses();
        ASSERT_FALSE(m_Folder.Path().empty());
        m_Manager.reset(new PathNamePersistentManager(2));
        // The JSON becomes a description, the description becomes serialized bytes, and the bytes
        // become a real file, so the tests load through the same file reading as any other
        // serialized file. Each step is asserted because the next one uses its result.
        SerializedFileDescription description;
        ASSERT_TRUE(ParseSerializedFileDescription(kBuiltinFileJson, description));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(WriteSerializedFile(description, bytes));
        const std::string path = m_Folder / "default resources";
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
        // Requests for the engine's path now open the temp file. The ids are still asked for under
        // the original path, which is why the table and BuiltinID can agree.
        m_Manager->SetPathRemap(kBuiltinResourcesPath, path);
        m_LiveAtStart = Object::GetLoadedObjectCount();
    }

    void TearDown() override
    {
        // The table outlives the fixture, and the test of lookups before start-up asserts that it
        // is uninitialised, so it has to be cleared after every test.
        CleanupBuiltinResources();
        // Everything the tests loaded or made is deleted before the manager goes.
        dynamic_array<Object*> objects;
        // The objects are gathered into an array first, so that deleting them does not change the
        // set being walked.
        Object::FindObjectsOfType(CLASS_Object, &objects, false);
        for (Object* object : objects)
            DeleteObjectNow(object);
        m_Manager.reset();
    }

    // Uses the same path constant as the remap in SetUp. Asking for an id does not load the
    // object: the preload test relies on that when it asserts that none of its four ids is in
    // memory yet.
    InstanceID BuiltinID(int32_t localIdentifier)
    {
        return m_Manager->GetInstanceIDFromPathAndFileID(kBuiltinResourcesPath, localIdentifier);
    }

    // The class id and the cast both come from T, so the cast fits as long as T's class is
    // registered under its own id. Callers do not delete the result; TearDown sweeps it up.
    template <class T> T* Create()
    {
        return static_cast<T*>(
            Object::CreateByClassID(T::GetClassIDStatic(), 0, kMemBaseObject, CreateAndRegister));
    }

    // Declared before the manager, so on destruction the manager goes first and the folder with
    // its file last.
    TempFolder m_Folder;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    size_t m_LiveAtStart = 0;
};

TEST_F(ResourceManagerTest, TableHoldsEveryRowSortedWithIdsFromTheResourceFile)
{
    InitializeBuiltinResources();
    const BuiltinResourceTable& table = GetResourceManager();
    EXPECT_TRUE(table.initialised);
    EXPECT_EQ(table.resourceFile, "Library/halvo default resources");
    ASSERT_EQ(table.resources.size(), 116u);

    std::map<int, int> rowsPerClass;
    for (size_t i = 0; i < table.resources.size(); ++i)
    {
        const BuiltinResource& row = table.resources[i];
        ++rowsPerClass[row.classID];
        // The test file holds only five objects, yet each row must have an id: ids come from the
        // path and local identifier, not from the object being present.
        EXPECT_NE(row.instanceID, 0) << row.name;
        // Ties a row to the persistent manager: a row numbered through another path or identifier
        // would load the wrong object or none.
        EXPECT_EQ(row.instanceID, BuiltinID(row.localIdentifier)) << row.name;
        // The first row has no predecessor. The strict comparison also rules out two rows with the
        // same name and class, which a lookup could not tell apart.
        if (i > 0)
        {
            EXPECT_TRUE(table.resources[i - 1] < row) << table.resources[i - 1].name << " / " << row.name;
        }
    }
    // Classes not registered in this test keep their engine ids.
    const std::map<int, int> expected = {
        {CLASS_Shader, 65}, {CLASS_Texture2D, 32},    {CLASS_Material, 4},  {CLASS_Font, 1},
        {CLASS_Mesh, 9},    {CLASS_MonoBehaviour, 1}, {CLASS_MonoScript, 4}};
    // The counts add up to the size checked above: 65 + 32 + 4 + 1 + 9 + 1 + 4 = 116. Comparing
    // whole maps also catches a class that should have no rows.
    EXPECT_EQ(rowsPerClass, expected);

    // Byte-wise order: upper case before lower case, '-' before letters.
    const auto nameAt = [&](const char* name)
    {
        // Gives the index of the first row with this name, or the table's size if there is none.
        return std::find_if(table.resources.begin(), table.resources.end(),
                            [&](const BuiltinResource& r) { return std::strcmp(r.name, name) == 0; }) -
               table.resources.begin();
    };
    EXPECT_LT(nameAt("Internal-Halo.shader"), nameAt("skybox.shader"));
    // The second character decides here: 'e' (101) sorts before 'o' (111).
    EXPECT_LT(nameAt("New-Capsule.fbx"), nameAt("Normal-Bumped.shader"));

    // A second start-up leaves the table as it is.
    InitializeBuiltinResources();
    // Rows appended a second time would make 232.
    EXPECT_EQ(GetResourceManager().resources.size(), 116u);
}

// Carries the fields of a row that are fixed. The instance id is left out because it is handed out
// at run time; the table test checks it against the persistent manager.
struct ExpectedRow
{
    int classID;
    int32_t localIdentifier;
    // Not unique by itself: "Arial.ttf" names a texture, a material and a font, so a row is
    // identified by name and class together.
    const char* name;
};

// Every row as the engine's built-in resources file holds it, in the listed order.
const ExpectedRow kExpectedRows[] = {
    {CLASS_Shader, 6, "Normal-VertexLit.shader"},
    {CLASS_Shader, 1, "Normal-DiffuseFast.shader"},
    {CLASS_Shader, 7, "Normal-Diffuse.shader"},
    {CLASS_Shader, 2, "Normal-Bumped.shader"},
    {CLASS_Shader, 3, "Normal-Glossy.shader"},
    {CLASS_Shader, 4, "Normal-BumpSpec.shader"},
    {CLASS_Shader, 5, "Normal-DiffuseDetail.shader"},
    {CLASS_Shader, 14, "Illumin-VertexLit.shader"},
    {CLASS_Shader, 10, "Illumin-Diffuse.shader"},
    {CLASS_Shader, 11, "Illumin-Bumped.shader"},
    {CLASS_Shader, 12, "Illumin-Glossy.shader"},
    {CLASS_Shader, 13, "Illumin-BumpSpec.shader"},
    {CLASS_Shader, 24, "Reflect-VertexLit.shader"},
    {CLASS_Shader, 25, "Reflect-BumpNolight.shader"},
    {CLASS_Shader, 20, "Reflect-Diffuse.shader"},
    {CLASS_Shader, 21, "Reflect-Bumped.shader"},
    {CLASS_Shader, 26, "Reflect-BumpVertexLit.shader"},
    {CLASS_Shader, 22, "Reflect-Glossy.shader"},
    {CLASS_Shader, 23, "Reflect-BumpSpec.shader"},
    {CLASS_Shader, 34, "Alpha-VertexLit.shader"},
    {CLASS_Shader, 30, "Alpha-Diffuse.shader"},
    {CLASS_Shader, 31, "Alpha-Bumped.shader"},
    {CLASS_Shader, 32, "Alpha-Glossy.shader"},
    {CLASS_Shader, 33, "Alpha-BumpSpec.shader"},
    {CLASS_Shader, 50, "AlphaTest-VertexLit.shader"},
    {CLASS_Shader, 51, "AlphaTest-Diffuse.shader"},
    {CLASS_Shader, 52, "AlphaTest-Bumped.shader"},
    {CLASS_Shader, 53, "AlphaTest-Glossy.shader"},
    {CLASS_Shader, 54, "AlphaTest-BumpSpec.shader"},
    {CLASS_Shader, 8, "Normal-Parallax.shader"},
    {CLASS_Shader, 9, "Normal-ParallaxSpec.shader"},
    {CLASS_Shader, 15, "Illumin-Parallax.shader"},
    {CLASS_Shader, 16, "Illumin-ParallaxSpec.shader"},
    {CLASS_Shader, 27, "Reflect-Parallax.shader"},
    {CLASS_Shader, 28, "Reflect-ParallaxSpec.shader"},
    {CLASS_Shader, 35, "Alpha-Parallax.shader"},
    {CLASS_Shader, 36, "Alpha-ParallaxSpec.shader"},
    {CLASS_Shader, 60, "Shadow-ScreenBlur.shader"},
    {CLASS_Shader, 61, "Camera-DepthTexture.shader"},
    {CLASS_Shader, 62, "Camera-DepthNormalTexture.shader"},
    {CLASS_Shader, 63, "Internal-PrePassLighting.shader"},
    {CLASS_Shader, 64, "Internal-PrePassCollectShadows.shader"},
    {CLASS_Shader, 65, "Internal-CombineDepthNormals.shader"},
    {CLASS_Shader, 66, "Internal-BlitCopy.shader"},
    {CLASS_Shader, 67, "Shadow-ScreenBlurRotated.shader"},
    {CLASS_Shader, 68, "Internal-Clear.shader"},
    {CLASS_Shader, 100, "Decal.shader"},
    {CLASS_Shader, 101, "Flare.shader"},
    {CLASS_Shader, 102, "Internal-Flare.shader"},
    {CLASS_Shader, 103, "skybox cubed.shader"},
    {CLASS_Shader, 104, "skybox.shader"},
    {CLASS_Shader, 105, "Internal-Halo.shader"},
    {CLASS_Shader, 200, "Particle Add.shader"},
    {CLASS_Shader, 201, "Particle AddMultiply.shader"},
    {CLASS_Shader, 202, "Particle AddSmooth.shader"},
    {CLASS_Shader, 203, "Particle Alpha Blend.shader"},
    {CLASS_Shader, 205, "Particle Multiply.shader"},
    {CLASS_Shader, 206, "Particle MultiplyDouble.shader"},
    {CLASS_Shader, 207, "Particle Premultiply Blend.shader"},
    {CLASS_Shader, 208, "Particle VertexLit Blended.shader"},
    {CLASS_Shader, 9000, "Internal-GUITextureClip.shader"},
    {CLASS_Shader, 9001, "Internal-GUITextureClipText.shader"},
    {CLASS_Shader, 9002, "Internal-GUITexture.shader"},
    {CLASS_Shader, 9003, "Internal-GUITextureBlit.shader"},
    {CLASS_Shader, 10101, "Font.shader"},
    {CLASS_Texture2D, 10001, "Soft.psd"},
    {CLASS_Texture2D, 10103, "Arial.ttf"},
    {CLASS_Texture2D, 10300, "Default-Particle.psd"},
    {CLASS_Texture2D, 10401, "EscToExit_back.png"},
    {CLASS_Texture2D, 10402, "EscToExit_text.png"},
    {CLASS_Texture2D, 10411, "WarningSign.psd"},
    {CLASS_Texture2D, 11001, "GameSkin/box.png"},
    {CLASS_Texture2D, 11002, "GameSkin/button active.png"},
    {CLASS_Texture2D, 11003, "GameSkin/button hover.png"},
    {CLASS_Texture2D, 11004, "GameSkin/button on hover.png"},
    {CLASS_Texture2D, 11005, "GameSkin/button on.png"},
    {CLASS_Texture2D, 11006, "GameSkin/button.png"},
    {CLASS_Texture2D, 11007, "GameSkin/horizontal scrollbar thumb.png"},
    {CLASS_Texture2D, 11008, "GameSkin/horizontal scrollbar.png"},
    {CLASS_Texture2D, 11009, "GameSkin/horizontalslider.png"},
    {CLASS_Texture2D, 11010, "GameSkin/slider thumb active.png"},
    {CLASS_Texture2D, 11011, "GameSkin/slider thumb.png"},
    {CLASS_Texture2D, 11012, "GameSkin/slidert humb hover.png"},
    {CLASS_Texture2D, 11013, "GameSkin/toggle active.png"},
    {CLASS_Texture2D, 11014, "GameSkin/toggle hover.png"},
    {CLASS_Texture2D, 11015, "GameSkin/toggle on hover.png"},
    {CLASS_Texture2D, 11016, "GameSkin/toggle on.png"},
    {CLASS_Texture2D, 11017, "GameSkin/toggle on active.png"},
    {CLASS_Texture2D, 11018, "GameSkin/toggle.png"},
    {CLASS_Texture2D, 11019, "GameSkin/vertical scrollbar thumb.png"},
    {CLASS_Texture2D, 11020, "GameSkin/vertical scrollbar.png"},
    {CLASS_Texture2D, 11021, "GameSkin/verticalslider.png"},
    {CLASS_Texture2D, 11022, "GameSkin/window on.png"},
    {CLASS_Texture2D, 11023, "GameSkin/window.png"},
    {CLASS_Texture2D, 11024, "GameSkin/textfield.png"},
    {CLASS_Texture2D, 11025, "GameSkin/textfield on.png"},
    {CLASS_Texture2D, 11026, "GameSkin/textfield hover.png"},
    {CLASS_Material, 10100, "Arial.ttf"},
    {CLASS_Material, 10301, "Default-Particle.mat"},
    {CLASS_Material, 10302, "Default-Diffuse.mat"},
    {CLASS_Material, 10104, "Font.mat"},
    {CLASS_Font, 10102, "Arial.ttf"},
    {CLASS_Mesh, 10202, "Cube.fbx"},
    {CLASS_Mesh, 10206, "New-Cylinder.fbx"},
    {CLASS_Mesh, 10207, "New-Sphere.fbx"},
    {CLASS_Mesh, 10208, "New-Capsule.fbx"},
    {CLASS_Mesh, 10209, "New-Plane.fbx"},
    {CLASS_Mesh, 10200, "Sphere.fbx"},
    {CLASS_Mesh, 10203, "Cylinder.fbx"},
    {CLASS_Mesh, 10204, "Plane.fbx"},
    {CLASS_Mesh, 10205, "Capsule.fbx"},
    {CLASS_MonoBehaviour, 11000, "GameSkin/GameSkin.guiskin"},
    {CLASS_MonoScript, 11998, "DeveloperConsole"},
    {CLASS_MonoScript, 11999, "UserAuthorizationDialog"},
    {CLASS_MonoScript, 12000, "Terrain"},
    {CLASS_MonoScript, 12001, "GUISkin"},
};

// The expected rows stand in listed order while the table is sorted, so a copy is sorted by the
// table's rule and then compared index by index. A new built-in resource needs a row in
// kExpectedRows as well as new counts in the table test.
TEST_F(ResourceManagerTest, EveryRowKeepsItsClassIdLocalIdentifierAndName)
{
    InitializeBuiltinResources();
    const BuiltinResourceTable& table = GetResourceManager();
    std::vector<ExpectedRow> expected(std::begin(kExpectedRows), std::end(kExpectedRows));
    std::sort(expected.begin(), expected.end(),
              [](const ExpectedRow& a, const ExpectedRow& b)
              {
                  // The class id breaks ties between equal names. The three "Arial.ttf" rows
                  // therefore come out as material (21), texture (28), font (128); without the
                  // tie-break std::sort could leave them in any order.
                  const int byName = std::strcmp(a.name, b.name);
                  return byName != 0 ? byName < 0 : a.classID < b.classID;
              });
    // Fatal on a mismatch, because the loop indexes the table by the expected list's length.
    ASSERT_EQ(table.resources.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const BuiltinResource& row = table.resources[i];
        EXPECT_STREQ(row.name, expected[i].name) << i;
        EXPECT_EQ(row.classID, expected[i].classID) << expected[i].name;
        EXPECT_EQ(row.localIdentifier, expected[i].localIdentifier) << expected[i].name;
    }
}

TEST_F(ResourceManagerTest, OneNameHoldsObjectsOfSeveralClasses)
{
    InitializeBuiltinResources();
    // Starts after the table is filled, so the later check for an empty log covers the lookups
    // alone.
    LogCapture log;
    Object* font = ResourceManager::GetResource(GetResourceManager(), CLASS_Font, "Arial.ttf");
    Texture2D* texture = GetBuiltinResource<Texture2D>("Arial.ttf");
    Halvo::Material* material = GetBuiltinResource<Halvo::Material>("Arial.ttf");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(font->GetClassID(), CLASS_Font);
    // The row's name and the object's own name are separate: the lookup goes by "Arial.ttf", while
    // the object carries the name stored in the file.
    EXPECT_STREQ(font->GetName(), "Arial");
    EXPECT_STREQ(texture->GetName(), "Font Texture");
    // 256 and 128 are the first two integers after the name in object 10103 of the JSON, which
    // shows that the texture was read from the file and not merely created.
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetDataHeight(), 128);
    EXPECT_STREQ(material->GetName(), "Font Material");
    // Each object must be the one its own row points at; three rows sharing a name must not share
    // an id.
    EXPECT_EQ(font->GetInstanceID(), BuiltinID(10102));
    EXPECT_EQ(texture->GetInstanceID(), BuiltinID(10103));
    EXPECT_EQ(material->GetInstanceID(), BuiltinID(10100));
    EXPECT_TRUE(log.Entries().empty()) << log.Console();

    // Asking again answers the object already in memory.
    EXPECT_EQ(GetBuiltinResource<Texture2D>("Arial.ttf"), texture);
    Shader* halo = GetBuiltinResource<Shader>("Internal-Halo.shader");
    ASSERT_NE(halo, nullptr);
    // The script text comes from the second string of object 105, after the JSON escapes for the
    // inner quotes have been undone.
    EXPECT_EQ(std::string(halo->GetScript().c_str()), "Shader \"Hidden/Internal-Halo\" {}");
}

// Each way of missing gives the same outcome: null and exactly one error that names the requested
// resource. The table is filled first, because before start-up most of these names would stay
// silent.
TEST_F(ResourceManagerTest, MissingOrMismatchedResourcesLogAndAnswerNull)
{
    InitializeBuiltinResources();
    struct Case
    {
        int classID;
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {CLASS_Texture, "Arial.ttf", "a base class of the row's class finds no row"},
        {CLASS_NamedObject, "Arial.ttf", "nor does the common base of all three rows"},
        {CLASS_Texture2D, "Arial", "names are matched whole"},
        {CLASS_Texture2D, "arial.ttf", "and case-sensitively"},
        {CLASS_Texture2D, "Soft.psd", "the row's object is not in the file"},
        {CLASS_Texture2D, "Default-Particle.psd", "the file holds an object of another class there"},
        {CLASS_Texture2D, "", "the empty name"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so the count of one entry cannot include messages from an
        // earlier case.
        LogCapture log;
        EXPECT_EQ(ResourceManager::GetResource(GetResourceManager(), c.classID, c.name), nullptr) << c.why;
        const std::vector<LogCapture::Entry> entries = log.Entries();
        // Fatal on a mismatch, because entries[0] is read next.
        ASSERT_EQ(entries.size(), 1u) << c.why << "\n" << log.Console();
        EXPECT_EQ(entries[0].message, NotLoaded(c.name)) << c.why;
        EXPECT_EQ(entries[0].type, kLogTypeError) << c.why;
        // The line number is left out of the expected text, so edits to the lookup's source do not
        // break the test.
        EXPECT_NE(log.Console().find("Filename: Runtime/Misc/ResourceManager Line:"), std::string::npos);
    }
    LogCapture log;
    // A null name takes the same way out as any other miss: null as the answer, and a message that
    // can still be built.
    EXPECT_EQ(ResourceManager::GetResource(GetResourceManager(), CLASS_Texture2D, nullptr), nullptr);
    EXPECT_TRUE(log.HasMessage(NotLoaded("")));
}

// With the table unfilled no lookup can succeed, so the cases differ only in whether the miss is
// logged. "Normal-Diffuse.shader" is a real row and still stays silent, so being listed is not
// what decides it.
TEST_F(ResourceManagerTest, BeforeStartUpOnlyTheStartUpShadersAreLookedUp)
{
    ASSERT_FALSE(GetResourceManager().initialised);
    struct Case
    {
        const char* name;
        bool logs;
    };
    const Case cases[] = {
        {"Internal-Halo.shader", true},
        {"Internal-GUITexture.shader", true},
        {"Arial.ttf", false},
        {"Normal-Diffuse.shader", false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(ResourceManager::GetResource(GetResourceManager(), CLASS_Shader, c.name), nullptr)
            << c.name;
        EXPECT_EQ(log.CountMessages(NotLoaded(c.name)), c.logs ? 1u : 0u) << c.name;
        // The count above checks the text; this one checks that nothing else was logged beside it.
        EXPECT_EQ(log.Entries().size(), c.logs ? 1u : 0u) << c.name;
    }
}

// m_Container: three pairs (one path twice); m_DependentAssets out of order. Pointers as instance ids
// (transfer flags 0): the id, then an ignored word.
std::vector<uint8_t> HandWrittenManagerData()
{
    std::vector<uint8_t> out;
    // Copies the integer's bytes as they lie in memory, which gives little-endian data on a
    // little-endian machine.
    const auto le32 = [&](int32_t v)
    {
        uint8_t raw[4];
        std::memcpy(raw, &v, 4);
        out.insert(out.end(), raw, raw + 4);
    };
    const auto str = [&](const char* s)
    {
        le32(static_cast<int32_t>(std::strlen(s)));
        out.insert(out.end(), s, s + std::strlen(s));
        // Pads to a multiple of four, counted from the start of the data. After the pair count and
        // the first length there are 8 bytes; "textures/a" adds 10 to make 18, and two zeros bring
        // it to 20.
        while (out.size() % 4 != 0)
            out.push_back(0);
    };
    // The number of pairs. Each pair has a different id, so the test can tell which of the two
    // "textures/a" entries it got and in what order.
    le32(3);
    str("textures/a");
    le32(-100);
    le32(0);
    str("b");
    le32(-102);
    le32(0);
    str("textures/a");
    le32(-104);
    le32(0);
    // The number of dependency entries. The one for -50 is stored before the one for -90, so a
    // reader that does not sort is caught.
    le32(2);
    le32(-50); // m_Object
    le32(0);
    le32(1); // m_Dependencies
    le32(-60);
    le32(0);
    le32(-90);
    le32(0);
    // The entry for -90 has an empty dependency list and must still survive reading.
    le32(0);
    return out;
}

TEST_F(ResourceManagerTest, ContainerKeepsDuplicatePathsAndDependenciesAreSortedAfterReading)
{
    ResourceManager* manager = Create<ResourceManager>();
    ASSERT_NE(manager, nullptr);
    const std::vector<uint8_t> bytes = HandWrittenManagerData();
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    ASSERT_TRUE(ReadObjectFromVector(*manager, data, 0));

    ASSERT_EQ(manager->GetContainer().size(), 3u);
    // The query differs from the stored path in case only and must find both entries. They come
    // back in stored order, -100 and then -104.
    ResourceManager::Range range = manager->GetPathRange("Textures/A");
    std::vector<InstanceID> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    EXPECT_EQ(ids, (std::vector<InstanceID>{-100, -104}));
    // A leading part of a stored path is not a match; a miss gives an empty range.
    range = manager->GetPathRange("textures");
    EXPECT_TRUE(range.first == range.second);

    const ResourceManager::DependentAssets& dependencies = manager->GetDependentAssets();
    ASSERT_EQ(dependencies.size(), 2u);
    // Sorted by object id, -90 comes before -50, and each entry keeps its own dependency list as
    // it moves.
    EXPECT_EQ(dependencies[0].m_Object.GetInstanceID(), -90);
    EXPECT_TRUE(dependencies[0].m_Dependencies.empty());
    EXPECT_EQ(dependencies[1].m_Object.GetInstanceID(), -50);
    ASSERT_EQ(dependencies[1].m_Dependencies.size(), 1u);
    EXPECT_EQ(dependencies[1].m_Dependencies[0].GetInstanceID(), -60);

    // Written back and read into a fresh manager, the same content comes out.
    dynamic_array<uint8_t> written;
    ASSERT_TRUE(WriteObjectToVector(*manager, written, 0));
    ResourceManager* copy = Create<ResourceManager>();
    ASSERT_TRUE(ReadObjectFromVector(*copy, written, 0));
    ASSERT_EQ(copy->GetContainer().size(), 3u);
    // Walks both containers in step. Both sizes were asserted to be 3, so the second iterator
    // cannot run past its end.
    auto a = manager->GetContainer().begin();
    for (auto b = copy->GetContainer().begin(); b != copy->GetContainer().end(); ++a, ++b)
    {
        EXPECT_EQ(a->first, b->first);
        EXPECT_EQ(a->second, b->second);
    }
    EXPECT_EQ(copy->GetDependentAssets().size(), 2u);
    EXPECT_TRUE(manager->IsLeafForGarbageCollection());
    EXPECT_EQ(manager->GetClassID(), 147);
    EXPECT_STREQ(manager->GetName(), "ResourceManager");
}

TEST_F(ResourceManagerTest, TypeTreeNamesTheStoredForm)
{
    ResourceManager* manager = Create<ResourceManager>();
    TypeTree tree;
    // The manager is freshly made and its containers are empty, yet nodes for their elements are
    // expected: the tree describes the form of the data, not its content.
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ(tree.m_Type, "ResourceManager");
    struct Node
    {
        const char* path;
        const char* type;
    };
    const Node nodes[] = {
        {"m_Container", "map"},
        {"m_Container.Array", "Array"},
        {"m_Container.Array.data", "pair"},
        {"m_Container.Array.data.first", "string"},
        {"m_Container.Array.data.first.Array.data", "char"},
        {"m_Container.Array.data.second", "PPtr<Object>"},
        {"m_Container.Array.data.second.m_FileID", "SInt32"},
        {"m_Container.Array.data.second.m_PathID", "SInt32"},
        {"m_DependentAssets", "vector"},
        {"m_DependentAssets.Array.data", "ResourceManager_Dependency"},
        {"m_DependentAssets.Array.data.m_Object", "PPtr<Object>"},
        {"m_DependentAssets.Array.data.m_Dependencies", "vector"},
        {"m_DependentAssets.Array.data.m_Dependencies.Array.data", "PPtr<Object>"},
    };
    for (const Node& node : nodes)
    {
        // Paths are child names joined by dots, where "data" under "Array" stands for any one
        // element. A missing node gives null, hence the assertion before it is read.
        const TypeTree* found = tree.FindChildByPath(node.path);
        ASSERT_NE(found, nullptr) << node.path;
        EXPECT_EQ(found->m_Type, node.type) << node.path;
    }
    // The two fields follow each other directly under the root.
    ASSERT_EQ(tree.m_Children.size(), 2u);
    EXPECT_EQ(tree.m_Children.front().m_Name, "m_Container");
    EXPECT_EQ(tree.m_Children.back().m_Name, "m_DependentAssets");
}

TEST_F(ResourceManagerTest, PreloadDependenciesLoadsEachObjectOnceThroughCycles)
{
    // Built-in texture ids that are not in memory: the Arial texture (10103), the halo shader (105),
    // the font (10102) and its material (10100). 10103 -> 105, 10102; 105 -> 10103 (a cycle), 10100.
    const InstanceID texture = BuiltinID(10103);
    const InstanceID shader = BuiltinID(105);
    const InstanceID font = BuiltinID(10102);
    const InstanceID material = BuiltinID(10100);
    ResourceManager* manager = Create<ResourceManager>();
    ResourceManager_Dependency first;
    first.m_Object.SetInstanceID(texture);
    first.m_Dependencies.push_back(PPtr<Object>(shader));
    first.m_Dependencies.push_back(PPtr<Object>(font));
    ResourceManager_Dependency second;
    second.m_Object.SetInstanceID(shader);
    second.m_Dependencies.push_back(PPtr<Object>(texture));
    second.m_Dependencies.push_back(PPtr<Object>(material));
    // The texture's entry leads to the shader and the font, and the shader's leads back to the
    // texture and on to the material, so one call must follow both entries to reach all four
    // objects.
    manager->AddDependency(second);
    manager->AddDependency(first);

    const InstanceID all[] = {texture, shader, font, material};
    for (InstanceID id : all)
        ASSERT_EQ(Object::FindLoadedObjectByID(id), nullptr);
    // Taken after the manager was created, so the difference counts loaded resources alone.
    const size_t before = Object::GetLoadedObjectCount();
    manager->PreloadDependencies(texture);
    // The object itself is not a dependency of itself until the cycle comes back to it.
    EXPECT_NE(Object::FindLoadedObjectByID(texture), nullptr);
    EXPECT_NE(Object::FindLoadedObjectByID(shader), nullptr);
    EXPECT_NE(Object::FindLoadedObjectByID(font), nullptr);
    EXPECT_NE(Object::FindLoadedObjectByID(material), nullptr);
    // The exact count shows that the cycle ended and that no object was loaded twice.
    EXPECT_EQ(Object::GetLoadedObjectCount(), before + 4);

    // An id without an entry loads nothing.
    Object* unrelated = Object::FindLoadedObjectByID(font);
    // The font is a dependency of the texture but has no entry of its own, so there is nothing to
    // follow from it.
    manager->PreloadDependencies(font);
    EXPECT_EQ(Object::FindLoadedObjectByID(font), unrelated);
    EXPECT_EQ(Object::GetLoadedObjectCount(), before + 4);
}

TEST_F(ResourceManagerTest, PathLookupAnswersObjectsOrAGameObjectsComponentOfTheClass)
{
    ResourceManager* manager = Create<ResourceManager>();
    Halvo::GameObject* hero = Create<Halvo::GameObject>();
    hero->Reset();
    Transform* transform = Create<Transform>();
    transform->Reset();
    hero->AttachComponent(*transform);
    Texture2D* skin = Create<Texture2D>();
    // Two objects share one path, so the requested class has to choose between them.
    manager->AddResource("prefabs/hero", skin);
    manager->AddResource("prefabs/hero", hero);
    // A path whose pointer is null is present in the container but must answer null, even for
    // CLASS_Object.
    manager->AddResource("gone", nullptr);

    struct Case
    {
        const char* path;
        int classID;
        Object* expected;
    };
    // A base class matches here, unlike in the built-in table: CLASS_Texture finds the Texture2D.
    // No transform is stored under the path, so CLASS_Transform is answered through the game
    // object's component, while CLASS_Material fits neither object nor component.
    const Case cases[] = {
        {"Prefabs/Hero", CLASS_Texture2D, skin},   {"prefabs/hero", CLASS_Texture, skin},
        {"prefabs/hero", CLASS_GameObject, hero},  {"PREFABS/HERO", CLASS_Transform, transform},
        {"prefabs/hero", CLASS_Material, nullptr}, {"gone", CLASS_Object, nullptr},
        {"nothing/here", CLASS_Object, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager->FindResourceOfClass(c.path, c.classID), c.expected) << c.path << " " << c.classID;
}

TEST_F(ResourceManagerTest, AssetClassesDescribeTheirStoredFields)
{
    struct Case
    {
        int classID;
        const char* rootType;
        std::vector<std::string> fields; // "name type metaFlags"
    };
    const Case cases[] = {
        {CLASS_Texture2D,
         "Texture2D",
         {"m_Name string 1", "m_Width int 16", "m_Height int 16", "m_CompleteImageSize int 16",
          "m_TextureFormat int 1", "m_MipMap bool 16", "m_IsReadable bool 0", "m_ReadAllowed bool 16",
          "m_ImageCount int 16", "m_TextureDimension int 1", "m_TextureSettings GLTextureSettings 0",
          "m_LightmapFormat int 0", "m_ColorSpace int 0", "image data TypelessData 1"}},
        {CLASS_Material,
         "Material",
         {"m_Name string 1", "m_Shader PPtr<Shader> 0", "m_SavedProperties HalvoPropertySheet 0"}},
        {CLASS_Shader,
         "Shader",
         {"m_Name string 1", "m_Script string 1", "m_PathName string 0", "m_Dependencies vector 0",
          "m_ShaderIsBaked bool 0"}},
    };
    for (const Case& c : cases)
    {
        Object* object = Object::CreateByClassID(c.classID, 0, kMemBaseObject, CreateAndRegister);
        ASSERT_NE(object, nullptr);
        TypeTree tree;
        GenerateTypeTree(*object, tree);
        EXPECT_EQ(tree.m_Type, c.rootType);
        std::vector<std::string> fields;
        for (const TypeTree& child : tree.m_Children)
        {
            // Integers are spelled "int" whichever type name the tree uses, and the two alignment
            // flags are masked out, so only the remaining flags are compared. A 32-bit width with
            // flag 16 becomes "m_Width int 16".
            fields.push_back(child.m_Name + " " + (child.m_Type == "SInt32" ? "int" : child.m_Type) + " " +
                             std::to_string(child.m_MetaFlag &
                                            ~static_cast<uint32_t>(TypeTree::kAlignBytesFlag |
                                                                   TypeTree::kAnyChildUsesAlignBytesFlag)));
        }
        // Comparing whole lists checks the order and number of fields too, which matters because
        // serialized data is read in field order.
        EXPECT_EQ(fields, c.fields) << c.rootType;
    }
    EXPECT_TRUE(Create<Texture2D>()->IsLeafForGarbageCollection());
    // A material refers to its shader, so garbage collection has to look inside it.
    EXPECT_FALSE(Create<Halvo::Material>()->IsLeafForGarbageCollection());
}

// Compares rows directly, without the fixture or the table; the two zero fields are the same in
// all three rows.
TEST(BuiltinResourceOrder, SortsByNameBytesThenClassID)
{
    const BuiltinResource a{"Arial.ttf", CLASS_Material, 0, 0};
    const BuiltinResource b{"Arial.ttf", CLASS_Texture2D, 0, 0};
    const BuiltinResource c{"arial.ttf", CLASS_Material, 0, 0};
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // The name outranks the class: b has the higher class id (28 against 21) but sorts first,
    // because 'A' (65) comes before 'a' (97).
    EXPECT_TRUE(b < c);
    // A row must not be less than itself, as std::sort requires of its ordering.
    EXPECT_FALSE(a < a);
}
} // namespace

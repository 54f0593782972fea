/*
 * Binds real texture objects to property sheets and checks what follows: dimension checks, the
 * vectors filled from a texture, and the list through which a texture reaches the environments
 * bound to it. Other tests settle which texture answers when a property is empty, going through
 * its default name, the global sheet, the built-in textures and a per-dimension default. The last
 * ones start the shader library and follow textures and matrices that render textures and cameras
 * publish into the global sheet. The fixture owns the objects created by its helpers and destroys
 * them after each test.
 */
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tests/ClassRegistration.h"
#include "tests/External/glazework/GlazeworkTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "tests/LogCapture.h"

namespace
{
using Glazework::PropertySheet;
using Glazework::TexEnv;
using Glazework::TextureBinding;

// Sheets bound to real textures: 2D textures and render textures (a cube one stands for a cubemap).
class TextureBindingTest : public GlazeworkTest
{
protected:
    // Registers the classes from the base down to the two texture types, because the helpers
    // create their objects by class ID. The base fixture is set up first.
    void SetUp() override
    {
        GlazeworkTest::SetUp();
        RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                             {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Texture, &RegisterClass_Texture},
                             {CLASS_Texture2D, &RegisterClass_Texture2D},
                             {CLASS_RenderTexture, &RegisterClass_RenderTexture}},
                            ClassStage::kInitialized);
    }
    // Destroys the remaining textures before the base fixture is torn down. The built-in textures
    // are cleaned up after every test, including those that never created them, so that call has
    // to cope with nothing to do.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        CleanupBuiltinTextures();
        GlazeworkTest::TearDown();
    }

    // Creates an initialized RGBA32 texture owned by the fixture; callers must not delete it
    // themselves. The check is non-fatal because a function that returns a value cannot use the
    // ASSERT forms.
    Texture2D* Make2D(int width, int height)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32));
        m_Objects.push_back(texture);
        return texture;
    }
    // Only sets size and dimension and does not create a surface, which is enough for binding and
    // dimension checks. Some tests switch the result to 2D to get an ordinary render target.
    RenderTexture* MakeCube(int size)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(CLASS_RenderTexture, 0, kMemBaseObject, CreateAndRegister));
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(kTexDimCUBE);
        m_Objects.push_back(texture);
        return texture;
    }
    // Ends a texture in the middle of a test. It leaves the list first, or TearDown would destroy
    // it again. The object must come from one of the helpers, since erasing a missing element is
    // undefined.
    void Destroy(Object* object)
    {
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
        DestroySingleObject(object);
    }
    // A property the way a shader declares it: dimension and default texture name.
    static TexEnv* Declare(PropertySheet& sheet, const char* name, int dimension,
                           const char* defaultTexture = "")
    {
        // Returns a pointer to the environment stored inside the sheet, so it is valid only as
        // long as the sheet and its entry are.
        return &sheet.AddTexEnvProperty(ID(name), TexEnv("", defaultTexture, dimension, kTexGenDisabled))
                    .texEnv;
    }

    // Objects still to be destroyed by TearDown; the Make helpers add to it and Destroy removes
    // from it.
    std::vector<Object*> m_Objects;
};

TEST_F(TextureBindingTest, MismatchedDimensionsLogBothMessagesAndStayBound)
{
    SheetRef sheet;
    Declare(*sheet.get(), "_MainTex", kTexDim2D);
    RenderTexture* cube = MakeCube(8);

    LogCapture capture;
    // One assignment produces two messages, and only the second names the property. Their order is
    // part of the check.
    TexEnv* env = sheet->SetTexture(ID("_MainTex"), cube);
    const std::vector<LogCapture::Entry> entries = capture.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Error assigning cubemap texture to 2D texture property: Dimensions must match",
              entries[0].message);
    EXPECT_EQ("Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match",
              entries[1].message);
    // The mismatch is reported but not refused: the cube is assigned, in use and linked, and the
    // bound dimension follows the texture, not the declaration.
    EXPECT_EQ(cube->GetTextureID(), env->GetAssignedTextureID());
    EXPECT_EQ(cube->GetTextureID(), env->GetTextureIDInUse());
    EXPECT_EQ(kTexDimCUBE, env->GetBoundDimension());
    EXPECT_TRUE(env->IsLinkedToTexture());

    // "Any", a matching declaration and a name no shader declared take it silently.
    capture.Clear();
    Declare(*sheet.get(), "_Any", kTexDimAny);
    Declare(*sheet.get(), "_Cube", kTexDimCUBE);
    sheet->SetTexture(ID("_Any"), cube);
    sheet->SetTexture(ID("_Cube"), cube);
    sheet->SetTexture(ID("_Undeclared"), cube);
    // The same undeclared name now takes a 2D texture after a cube. A first assignment therefore
    // does not fix the dimension for later ones.
    sheet->SetTextureWithPlacement(ID("_Undeclared"), Make2D(4, 4), 1, 1, 0, 0, 0, 0, 0);
    EXPECT_TRUE(capture.Entries().empty());

    // The placement form checks the same way.
    sheet->SetTextureWithPlacement(ID("_MainTex"), cube, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(2u, capture.Entries().size());
}

TEST_F(TextureBindingTest, NullWithoutDefaultSamplesTheDefaultTextureAsTwoD)
{
    InitializeBuiltinTextures();
    // Guards the comparisons below: if the default texture ID were 0, an unset binding would match
    // it by accident.
    ASSERT_NE(0, GetDefaultTextureIDForDimension(kTexDim2D));
    SheetRef sheet;
    struct Case
    {
        const char* name;
        int dimension;
    };
    for (const Case& c : {Case{"_Plain", kTexDim2D}, Case{"_AnyKind", kTexDimAny}})
    {
        Declare(*sheet.get(), c.name, c.dimension);
        // Binds a real texture first, so that assigning null has a link, a texel size and an ID to
        // undo.
        TexEnv* env = sheet->SetTexture(ID(c.name), Make2D(8, 8));
        env = sheet->SetTexture(ID(c.name), nullptr);
        EXPECT_FALSE(env->IsLinkedToTexture()) << c.name;
        ExpectVector(Vector4f(1, 1, 1, 1), *sheet->GetTexEnvProperty(ID(c.name))->texelSize, c.name);
        // The environment itself reports no texture. The default is filled in only when a binding
        // is prepared, as the next check shows.
        EXPECT_EQ(0, env->GetTextureIDInUse()) << c.name;

        TextureBinding binding;
        env->Prepare(7, sheet.get(), binding);
        EXPECT_EQ(static_cast<uint32_t>(GetDefaultTextureIDForDimension(c.dimension)), binding.textureID)
            << c.name;
        // Even the property declared for any dimension comes out as 2D, because that is what the
        // default texture is.
        EXPECT_EQ(kTexDim2D, binding.GetDimension()) << c.name;
        EXPECT_EQ(kTexDim2D, env->GetBoundDimension()) << c.name;
        EXPECT_TRUE(binding.IsMatrixIdentity()) << c.name;
    }
}

TEST_F(TextureBindingTest, BoundTextureFillsTheVectorsAndHearsOfChanges)
{
    SheetRef sheet;
    Texture2D* texture = Make2D(8, 4);
    TexEnv* env =
        sheet->SetTextureWithPlacement(ID("_MainTex"), texture, 2.0f, 3.0f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f);
    Glazework::TexEnvProperty* entry = sheet->GetTexEnvProperty(ID("_MainTex"));
    // The texel-size vector holds the size of one texel first and the width and height after it,
    // so its last two components are 8 and 4.
    ExpectVector(Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), 8.0f, 4.0f), *entry->texelSize);
    ExpectVector(Vector4f(2.0f, 3.0f, 0.5f, 0.25f), *entry->scaleOffset);
    EXPECT_FALSE(env->IsMatrixIdentity());

    // A copied sheet's environment joins the texture's list beside the original.
    SheetRef copy(new PropertySheet(*sheet.get()));
    TexEnv* copied = copy->GetTexEnv(ID("_MainTex"));
    EXPECT_TRUE(copied->IsLinkedToTexture());

    texture->SetUVScale(0.5f, 0.25f);
    // Both linked environments recompute their vector from the scale they were given: 2 * 0.5 = 1
    // and 3 * 0.25 = 0.75, with the offsets unchanged.
    texture->NotifyUVScaleChanged();
    ExpectVector(Vector4f(1.0f, 0.75f, 0.5f, 0.25f), *entry->scaleOffset);
    ExpectVector(Vector4f(1.0f, 0.75f, 0.5f, 0.25f), *copy->GetTexEnvProperty(ID("_MainTex"))->scaleOffset);
    texture->SetMipMapBias(-2.0f);
    texture->NotifyMipBiasChanged();
    EXPECT_EQ(-2.0f, env->GetMipBias());
    EXPECT_EQ(-2.0f, copied->GetMipBias());

    // Rebinding leaves the list; a destroyed texture drops the environments still bound to it.
    sheet->SetTexture(ID("_MainTex"), nullptr);
    EXPECT_FALSE(env->IsLinkedToTexture());
    Destroy(texture);
    // The environment outlives its texture here, so it must have been unlinked or it would keep a
    // pointer to a destroyed object.
    EXPECT_FALSE(copied->IsLinkedToTexture());
}

TEST_F(TextureBindingTest, DestroyedSheetsLeaveTheirTexturesList)
{
    Texture2D* texture = Make2D(4, 4);
    {
        // The inner scope ends the sheet while the texture lives on, which is the reverse of the
        // order tested above. The sheet's environment has to take itself off the list.
        SheetRef sheet;
        sheet->SetTexture(ID("_MainTex"), texture);
    }
    // The sanitizer build catches a walk over the freed environment.
    texture->SetUVScale(0.5f, 0.5f);
    texture->NotifyUVScaleChanged();
    texture->NotifyMipBiasChanged();
}

TEST_F(TextureBindingTest, UnboundPropertiesFallBackToTheirDefaultTexture)
{
    InitializeBuiltinTextures();
    Texture2D* fallback = Make2D(4, 4);
    // Gives the global sheet a texture under a name that a declaration below uses as its default.
    Glazework::GetGlobalProperties()->SetTexture(ID("_Fallback"), fallback);
    SheetRef sheet;
    struct Case
    {
        const char* name;
        const char* defaultTexture;
        TextureID expected;
    };
    // A default name can stand for a built-in texture or for a property of the global sheet. A
    // name found in neither place gives texture ID 0.
    const Case cases[] = {
        {"_White", "white", GetWhiteTexture()->GetTextureID()},
        {"_Black", "black", GetBlackTextureID()},
        {"_Global", "_Fallback", fallback->GetTextureID()},
        {"_Unknown", "_NothingThere", 0},
        {"_None", "", 0},
    };
    for (const Case& c : cases)
    {
        Declare(*sheet.get(), c.name, kTexDim2D, c.defaultTexture);
        // Assigning null makes the environment resolve its default, so the ID in use comes from
        // there although no texture was assigned.
        EXPECT_EQ(c.expected, sheet->SetTexture(ID(c.name), nullptr)->GetTextureIDInUse()) << c.name;
    }
}

TEST_F(TextureBindingTest, TextureLookupOrder)
{
    InitializeBuiltinTextures();
    PropertySheet* global = Glazework::GetGlobalProperties();
    Texture2D* own = Make2D(4, 4);
    Texture2D* globalTexture = Make2D(4, 4);
    RenderTexture* cube = MakeCube(4);
    SheetRef sheet;
    Declare(*sheet.get(), "_Own", kTexDim2D);
    sheet->SetTexture(ID("_Own"), own);
    Declare(*sheet.get(), "_Empty", kTexDim2D, "_GlobalDefault");
    sheet->SetTexture(ID("_Empty"), nullptr);
    Declare(*sheet.get(), "_EmptyWhite", kTexDim2D, "white");
    sheet->SetTexture(ID("_EmptyWhite"), nullptr);
    Declare(*sheet.get(), "_Shared", kTexDim2D);
    // Bound only after _Empty was cleared, so finding it shows that the default name is followed
    // at lookup time and not fixed when the property was emptied.
    global->SetTexture(ID("_GlobalDefault"), globalTexture);
    global->SetTexture(ID("_Shared"), cube);

    struct Case
    {
        const char* label;
        ShaderPropertyID id;
        int dimension;
        const TexEnv* expected;
        int source;
    };
    // A filled property of the sheet wins. An empty one follows its default name, then its own ID
    // in the global sheet, and last comes the default for the requested dimension. A built-in
    // texture is passed over when the dimension differs, while the global _Shared entry is
    // returned for a 2D request even though it holds a cube.
    const Case cases[] = {
        {"built-in", MakeBuiltinTexturePropertyID(kShaderTexWhite), kTexDim2D,
         Glazework::GetBuiltinTexEnv(kShaderTexWhite), Glazework::kPropertySourceBuiltin},
        {"built-in, other dimension", MakeBuiltinTexturePropertyID(kShaderTexWhite), kTexDimCUBE,
         Glazework::GetDefaultTexEnv(kTexDimCUBE), Glazework::kPropertySourceDefault},
        {"sheet", ID("_Own"), kTexDim2D, sheet->GetTexEnv(ID("_Own")), Glazework::kPropertySourceSheet},
        {"sheet, any", ID("_Own"), kTexDimAny, sheet->GetTexEnv(ID("_Own")), Glazework::kPropertySourceSheet},
        {"default name in the global sheet", ID("_Empty"), kTexDim2D, global->GetTexEnv(ID("_GlobalDefault")),
         Glazework::kPropertySourceGlobal},
        {"default name built in", ID("_EmptyWhite"), kTexDim2D, Glazework::GetBuiltinTexEnv(kShaderTexWhite),
         Glazework::kPropertySourceBuiltin},
        {"global sheet by id", ID("_Shared"), kTexDim2D, global->GetTexEnv(ID("_Shared")),
         Glazework::kPropertySourceGlobal},
        {"nowhere", ID("_Nowhere"), kTexDim3D, Glazework::GetDefaultTexEnv(kTexDim3D),
         Glazework::kPropertySourceDefault},
    };
    for (const Case& c : cases)
    {
        int source = -1;
        // Compares the environment's address, so another environment that happens to use the same
        // texture would not pass.
        EXPECT_EQ(c.expected, Glazework::LookupTexEnv(c.id, c.dimension, sheet.get(), &source)) << c.label;
        EXPECT_EQ(c.source, source) << c.label;
    }
    EXPECT_EQ(GetWhiteTexture()->GetTextureID(),
              Glazework::GetBuiltinTexEnv(kShaderTexWhite)->GetTextureIDInUse());
}

TEST_F(TextureBindingTest, BuiltinEnvironmentsAndTheDeviceAgree)
{
    Texture2D* texture = Make2D(16, 8);
    Vector4f texelSize;
    // Sets the texture and publishes its texel size twice: into the caller's vector and into the
    // device vector whose index is the last argument. Those device vectors follow the order of the
    // built-in textures, so adding the texture's index gives the matching slot.
    Glazework::SetBuiltinTextureEnv(kShaderTexBump, texture, &texelSize,
                                    kShaderVecWhiteTexelSize + kShaderTexBump);
    const Vector4f expected(texture->GetTexelSizeX(), texture->GetTexelSizeY(), 16.0f, 8.0f);
    ExpectVector(expected, texelSize);
    ExpectVector(expected,
                 Device().GetBuiltinParamValues().GetVectorParam(kShaderVecWhiteTexelSize + kShaderTexBump));
    // The device's own record must match the environment, in both texture ID and dimension.
    const BuiltinTextureValue& value = Device().GetBuiltinParamValues().GetTextureParam(kShaderTexBump);
    EXPECT_EQ(texture->GetTextureID(), value.textureID);
    EXPECT_EQ(kTexDim2D, value.dimension);

    // A binding made in the device's values shows in the environment.
    Texture2D* red = Make2D(4, 4);
    // Writes the device's record directly, bypassing the environment. The next request for that
    // environment has to pick up the ID and also link to the texture object behind it.
    BuiltinTextureValue& redValue = Device().GetBuiltinParamValues().GetWritableTextureParam(kShaderTexRed);
    redValue.textureID = red->GetTextureID();
    redValue.dimension = kTexDim2D;
    EXPECT_EQ(red->GetTextureID(), Glazework::GetBuiltinTexEnv(kShaderTexRed)->GetTextureIDInUse());
    EXPECT_TRUE(Glazework::GetBuiltinTexEnv(kShaderTexRed)->IsLinkedToTexture());

    LogCapture capture;
    // The first call has a texture index one past the end, the second a vector index one past the
    // end. Each is logged once.
    Glazework::SetBuiltinTextureEnv(kShaderTexCount, texture, nullptr, -1);
    Glazework::SetBuiltinTextureEnv(kShaderTexBump, texture, nullptr, kShaderVecCount);
    EXPECT_EQ(2u, capture.Entries().size());
}

TEST_F(TextureBindingTest, RenderTexturesBindGlobalTexturesWithAResetMatrix)
{
    Glazework::InitShaderLibrary();
    RenderTexture* target = MakeCube(8);
    target->SetDimension(kTexDim2D);
    // Gives the global property a scale of 2 beforehand, so the identity matrix and the scale of 1
    // below can only come from the reset done by the binding.
    Glazework::GetGlobalProperties()->SetTextureScale(ID("_GrabTexture"), 2.0f, 2.0f);
    TexEnv* env = target->SetGlobalTexture(ID("_GrabTexture"));
    // The returned environment is the global sheet's own entry and not a temporary, so changes
    // made through it affect later lookups.
    ASSERT_EQ(Glazework::GetGlobalProperties()->GetTexEnv(ID("_GrabTexture")), env);
    EXPECT_EQ(target->GetTextureID(), env->GetAssignedTextureID());
    EXPECT_TRUE(env->IsMatrixIdentity());
    EXPECT_EQ(1.0f, env->GetScaleX());
}
TEST_F(TextureBindingTest, CamerasPublishTheirGlobalsIntoTheGlobalSheetWhileTheLibraryRuns)
{
    // Requires that no earlier test left the library running, because the hooks exist only between
    // its start and its cleanup.
    EXPECT_EQ(GetCameraStepHooks().setGlobalMatrix, nullptr);
    Glazework::InitShaderLibrary();
    const CameraStepHooks& hooks = GetCameraStepHooks();
    ASSERT_NE(hooks.setGlobalMatrix, nullptr);
    ASSERT_NE(hooks.setGlobalTexture, nullptr);

    Matrix4x4f reflection;
    for (int i = 0; i < 16; ++i)
        reflection[i] = static_cast<float>(i);
    // The hook takes a name, and the matrix ends up in the global sheet as an ordinary array of 16
    // floats that any lookup by ID can find.
    hooks.setGlobalMatrix("_Reflection", reflection);
    int count = 0;
    const float* stored = Glazework::GetGlobalProperties()->GetFloatArray(ID("_Reflection"), &count);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(16, count);
    // The matrix was filled with 0 to 15, so 15 in the last place shows that the copy reaches the
    // end.
    EXPECT_EQ(15.0f, stored[15]);

    RenderTexture* depth = MakeCube(8);
    depth->SetDimension(kTexDim2D);
    hooks.setGlobalTexture("_CameraDepthTexture", depth);
    const TexEnv* env = Glazework::GetGlobalProperties()->GetTexEnv(ID("_CameraDepthTexture"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(depth->GetTextureID(), env->GetAssignedTextureID());
    // Publishing null keeps the property in the global sheet but takes the depth texture out of
    // it, so later passes do not go on sampling the old target.
    hooks.setGlobalTexture("_CameraDepthTexture", nullptr);
    env = Glazework::GetGlobalProperties()->GetTexEnv(ID("_CameraDepthTexture"));
    ASSERT_NE(env, nullptr);
    EXPECT_NE(depth->GetTextureID(), env->GetAssignedTextureID());

    // Cleanup must clear both hooks; otherwise a camera rendering afterwards would call into a
    // library that has been shut down.
    Glazework::CleanupShaderLibrary();
    EXPECT_EQ(GetCameraStepHooks().setGlobalMatrix, nullptr);
    EXPECT_EQ(GetCameraStepHooks().setGlobalTexture, nullptr);
}
} // namespace

/*
 * Checks how a property sheet stores named floats, vectors, float arrays and textures, and which
 * source answers when a sheet, the global sheet, the device's built-in values and a default are
 * all possible. The first tests drive one sheet through its setters and read back values, offsets,
 * log entries and pointers. Later ones copy a sheet, share one between threads, and hand sheets to
 * the free lookup functions and the device setters. Texture entries tie the parts together,
 * because their placement can also be read as a vector of the sheet and their changes can reach an
 * owning material through a callback.
 */
#include <atomic>
#include <thread>

#include "tests/External/glazework/GlazeworkTestSupport.h"
#include "tests/LogCapture.h"

namespace
{
using Glazework::PropertySheet;

// Adds nothing to the shared fixture; the subclass only gives these tests a suite name of their
// own.
class PropertySheetTest : public GlazeworkTest
{
};

TEST_F(PropertySheetTest, ValuesAreStoredAndOverwritten)
{
    SheetRef sheet;
    sheet->SetFloat(ID("_Shininess"), 0.5f);
    // A second write under the same ID replaces the value, so the read below finds 0.25 and not
    // 0.5.
    sheet->SetFloat(ID("_Shininess"), 0.25f);
    sheet->SetVector(ID("_Color"), 1.0f, 0.5f, 0.25f, 1.0f);
    // The vector does not exist yet, so writing one component has to create it.
    sheet->SetVectorComponent(ID("_Tint"), 2, 3.0f);
    // Here the vector exists, so only the last component changes: (1, 0.5, 0.25, 1) becomes (1,
    // 0.5, 0.25, 0).
    sheet->SetVectorComponent(ID("_Color"), 3, 0.0f);

    EXPECT_FLOAT_EQ(0.25f, *sheet->FindFloat(ID("_Shininess")));
    ExpectVector(Vector4f(1.0f, 0.5f, 0.25f, 0.0f), *sheet->FindVector(ID("_Color")));
    // A new vector starts at zero before its component is written.
    ExpectVector(Vector4f(0.0f, 0.0f, 3.0f, 0.0f), *sheet->FindVector(ID("_Tint")));
    // Lookups go by type as well as name: _Color is stored as a vector, so asking for a float of
    // that name gives null, not its first component.
    EXPECT_EQ(nullptr, sheet->FindFloat(ID("_Color")));

    LogCapture capture;
    // Components run from 0 to 3. Index 4 is refused with one log entry, and the stored vector
    // keeps its values.
    sheet->SetVectorComponent(ID("_Tint"), 4, 1.0f);
    EXPECT_EQ(1u, capture.Entries().size());
    ExpectVector(Vector4f(0.0f, 0.0f, 3.0f, 0.0f), *sheet->FindVector(ID("_Tint")));

    EXPECT_TRUE(sheet->HasProperty(ID("_Shininess")));
    EXPECT_TRUE(sheet->HasProperty(ID("_Tint")));
    EXPECT_FALSE(sheet->HasProperty(ID("_Missing")));
    // Being a colour is a mark on the name, separate from the vector value. _Tint also holds a
    // vector but was not marked, so it does not count as a colour.
    sheet->AddColorProperty(ID("_Color"));
    EXPECT_TRUE(sheet->IsColorProperty(ID("_Color")));
    EXPECT_FALSE(sheet->IsColorProperty(ID("_Tint")));
}

TEST_F(PropertySheetTest, FloatArraysMoveToTheEndOnlyWhenTheyGrow)
{
    SheetRef sheet;
    const float nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float four[4] = {10, 20, 30, 40};
    // Both arrays share one float store and are placed in order of arrival: _A takes indices 0 to
    // 3 and _B takes 4 to 7, hence the offsets 0 and 4.
    sheet->SetFloatArray(ID("_A"), 4, four);
    sheet->SetFloatArray(ID("_B"), 4, four);
    EXPECT_EQ(0, sheet->GetFloatArrays().at(ID("_A")).offset);
    EXPECT_EQ(4, sheet->GetFloatArrays().at(ID("_B")).offset);

    // Smaller: same place, smaller count.
    sheet->SetFloatArray(ID("_A"), 2, nine);
    EXPECT_EQ(0, sheet->GetFloatArrays().at(ID("_A")).offset);
    int count = 0;
    const float* values = sheet->GetFloatArray(ID("_A"), &count);
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(2, count);
    EXPECT_EQ(1.0f, values[0]);
    EXPECT_EQ(2.0f, values[1]);

    // Larger than stored: moved to the end; the old space is not reused.
    sheet->SetFloatArray(ID("_A"), 9, nine);
    // The store held 8 floats, so the nine new ones start at 8 and end at 16, which makes 17 in
    // total. The four slots _A used first stay in the store as a gap.
    EXPECT_EQ(8, sheet->GetFloatArrays().at(ID("_A")).offset);
    EXPECT_EQ(17u, sheet->GetFloatStore().size());
    // The pointer has to be fetched again after the growing write, because _A now starts at offset
    // 8 and the earlier pointer was taken for offset 0.
    values = sheet->GetFloatArray(ID("_A"), &count);
    EXPECT_EQ(9, count);
    EXPECT_EQ(9.0f, values[8]);
    // Moving _A must not disturb its neighbour, so _B still begins with 10. The count argument may
    // be null when the caller does not need it.
    EXPECT_EQ(10.0f, sheet->GetFloatArray(ID("_B"), nullptr)[0]);

    // A missing name gives null and also sets the count to 0. Without that, the 9 left from the
    // previous call would look like a valid length.
    EXPECT_EQ(nullptr, sheet->GetFloatArray(ID("_None"), &count));
    EXPECT_EQ(0, count);

    LogCapture capture;
    // A negative count and a null source are each refused with one log entry. Neither may leave an
    // empty entry behind, which is why the name must still be unknown afterwards.
    sheet->SetFloatArray(ID("_C"), -1, nine);
    sheet->SetFloatArray(ID("_C"), 3, nullptr);
    EXPECT_EQ(2u, capture.Entries().size());
    EXPECT_FALSE(sheet->HasProperty(ID("_C")));
}

TEST_F(PropertySheetTest, RuntimeMemorySizeCountsEveryStore)
{
    SheetRef sheet;
    // An empty sheet already reports 172, and the sum at the end of the test builds on this base.
    EXPECT_EQ(172u, sheet->GetRuntimeMemorySize());
    const float sixteen[16] = {};
    sheet->SetFloat(ID("_F"), 1.0f);
    sheet->SetVector(ID("_V"), Vector4f());
    sheet->AddColorProperty(ID("_V"));
    sheet->SetFloatArray(ID("_M"), 16, sixteen);
    sheet->SetTexture(ID("_MainTex"), nullptr); // adds _MainTex_ST and _MainTex_TexelSize
    // The total is 292. The factor 3 matches the three vectors now in the sheet: _V and the two
    // that the texture brought along. The comparison is exact, so a change to what a store counts
    // per entry must be repeated here.
    EXPECT_EQ(172u + 16u + 20u * 3u + 12u * 1u + 16u * 1u + 8u * 2u, sheet->GetRuntimeMemorySize());
}

// Copying must rebuild internal pointers instead of duplicating them. An entry of the copy that
// still pointed at the source's vectors would write into the source, and would dangle once the
// source is gone.
TEST_F(PropertySheetTest, CopyOwnsItsEnvironmentsAndLinksItsOwnVectors)
{
    SheetRef source;
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    source->SetFloat(ID("_F"), 3.0f);
    source->SetFloatArray(ID("_M"), 16, matrix);
    source->AddColorProperty(ID("_Color"));
    source->SetTexture(ID("_MainTex"), nullptr);
    source->SetTextureScale(ID("_MainTex"), 2.0f, 3.0f);
    source->SetTextureOffset(ID("_MainTex"), 0.5f, 0.25f);

    // A new sheet starts with one reference, and the count of 1 below shows that SheetRef takes
    // that reference over without adding another.
    SheetRef copy(new PropertySheet(*source.get()));
    EXPECT_EQ(1, copy->GetRefCount());
    EXPECT_EQ(nullptr, copy->GetOwnerMaterial());
    EXPECT_FLOAT_EQ(3.0f, *copy->FindFloat(ID("_F")));
    EXPECT_EQ(2.0f, copy->GetFloatArray(ID("_M"), nullptr)[0]);
    EXPECT_TRUE(copy->IsColorProperty(ID("_Color")));

    Glazework::TexEnvProperty* entry = copy->GetTexEnvProperty(ID("_MainTex"));
    Glazework::TexEnvProperty* original = source->GetTexEnvProperty(ID("_MainTex"));
    ASSERT_NE(nullptr, entry);
    EXPECT_NE(&original->texEnv, &entry->texEnv);
    EXPECT_EQ(copy.get(), entry->texEnv.GetOwnerSheet());
    // Three things must name the same vector inside the copy: the sheet's lookup by name, the
    // entry's pointer, and the pointer held by the texture environment.
    EXPECT_EQ(copy->FindVector(ID("_MainTex_ST")), entry->scaleOffset);
    EXPECT_EQ(entry->scaleOffset, entry->texEnv.GetScaleOffsetVector());
    // Scale comes first in the vector and offset second: scale (2, 3) and offset (0.5, 0.25) give
    // (2, 3, 0.5, 0.25).
    ExpectVector(Vector4f(2.0f, 3.0f, 0.5f, 0.25f), *entry->scaleOffset);
    EXPECT_FLOAT_EQ(2.0f, entry->texEnv.GetScaleX());

    // The copy is its own: changing it leaves the source alone.
    copy->SetTextureScale(ID("_MainTex"), 4.0f, 4.0f);
    ExpectVector(Vector4f(2.0f, 3.0f, 0.5f, 0.25f), *original->scaleOffset);
}

TEST_F(PropertySheetTest, TexEnvVectorsOfBuiltinNamesPointIntoTheDevice)
{
    SheetRef sheet;
    // Built from its bits alone, before any name was looked up.
    LogCapture capture;
    // The built-in ID carries its kind and index in its own bits, so the sheet has to find the
    // name from the ID. Doing so must not log anything.
    Glazework::TexEnvProperty& white =
        sheet->GetOrCreateTexEnvProperty(MakeBuiltinTexturePropertyID(kShaderTexWhite));
    EXPECT_TRUE(capture.Entries().empty());
    // Compares addresses, not values: the entry aliases the device's own vector, so whatever is
    // written there is seen through the entry without a copy step.
    EXPECT_EQ(&Device().GetBuiltinParamValues().GetWritableVectorParam(kShaderVecWhiteTexelSize),
              white.texelSize);
    // "white_ST" is no built-in: the sheet keeps it, with the default placement.
    ASSERT_NE(nullptr, white.scaleOffset);
    EXPECT_EQ(sheet->FindVector(ID("white_ST")), white.scaleOffset);
    ExpectVector(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), *white.scaleOffset);

    Glazework::TexEnvProperty& user = sheet->GetOrCreateTexEnvProperty(ID("_Detail"));
    // A texture name of the user's has no device vector, and with nothing bound its texel size
    // reads as four ones.
    ExpectVector(Vector4f(1.0f, 1.0f, 1.0f, 1.0f), *user.texelSize);
    // A second call returns the existing entry at the same address, so it neither duplicates the
    // property nor resets it.
    EXPECT_EQ(&user, &sheet->GetOrCreateTexEnvProperty(ID("_Detail")));
}

TEST_F(PropertySheetTest, PlacementOperationsWriteTheScaleOffsetVector)
{
    SheetRef sheet;
    const ShaderPropertyID id = ID("_MainTex");
    sheet->SetTextureScale(id, 2.0f, 4.0f);
    sheet->SetTextureOffset(id, 0.25f, 0.5f);
    // Taken once and reused to the end of the test, so the checks also prove that placement writes
    // update the vector in place and do not replace it.
    const Vector4f* st = sheet->GetTexEnvProperty(id)->scaleOffset;
    ExpectVector(Vector4f(2.0f, 4.0f, 0.25f, 0.5f), *st);

    // Components 0 and 1 are the scale, 2 and 3 the offset. Index 1 turns the y scale from 4 into
    // 8, and index 2 turns the x offset from 0.25 into 0.75.
    sheet->SetTextureScaleOffsetComponent(id, 1, 8.0f);
    sheet->SetTextureScaleOffsetComponent(id, 2, 0.75f);
    ExpectVector(Vector4f(2.0f, 8.0f, 0.75f, 0.5f), *st);
    const Glazework::TexEnv* env = sheet->GetTexEnv(id);
    // The same writes must reach the matrix: y scale sits on the diagonal at (1, 1), and x offset
    // in the last column at (0, 3).
    EXPECT_FLOAT_EQ(8.0f, env->GetTextureMatrix().Get(1, 1));
    EXPECT_FLOAT_EQ(0.75f, env->GetTextureMatrix().Get(0, 3));

    // Rotation changes only the matrix.
    sheet->SetTextureRotation(id, 45.0f);
    ExpectVector(Vector4f(2.0f, 8.0f, 0.75f, 0.5f), *st);
    EXPECT_FLOAT_EQ(45.0f, env->GetRotation());

    // A GUI texture's raw binding drops the vector; the sheet's placement writes then touch only the env.
    sheet->GetTexEnv(id)->SetTextureInfo(77, 0.5f, 0.25f);
    EXPECT_EQ(77, env->GetTextureIDInUse());
    EXPECT_EQ(nullptr, env->GetScaleOffsetVector());
    ExpectVector(Vector4f(2.0f, 8.0f, 0.75f, 0.5f), *st);
}

TEST_F(PropertySheetTest, ReleaseDeletesOnTheLastReferenceFromAnyThread)
{
    // Held by a raw pointer because the test balances the references by hand; a SheetRef would
    // release once more at the end of the scope.
    PropertySheet* sheet = new PropertySheet();
    const int kThreads = 4;
    for (int i = 0; i < kThreads; ++i)
        sheet->Retain();
    // One reference from construction plus four from the loop gives 5. They are taken before any
    // thread starts, so no thread can drop the last one.
    EXPECT_EQ(kThreads + 1, sheet->GetRefCount());
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([sheet] { sheet->Release(); });
    // Joining first makes the count below stable: after four releases exactly the constructor's
    // reference is left.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, sheet->GetRefCount());
    sheet->Release(); // the sanitizer build reports a leak or a double delete if counting is off
}

// The lookups every pass uses, with where each answer came from.
TEST_F(PropertySheetTest, LookupsGoSheetGlobalBuiltinDefault)
{
    SheetRef sheet;
    PropertySheet* global = Glazework::GetGlobalProperties();
    // The same name gets different values in the two sheets, so the value alone shows which one
    // answered: 1 for the sheet, 2 for the global one.
    sheet->SetFloat(ID("_Both"), 1.0f);
    global->SetFloat(ID("_Both"), 2.0f);
    global->SetFloat(ID("_GlobalOnly"), 3.0f);
    sheet->SetVector(ID("_V"), Vector4f(1, 2, 3, 4));
    global->SetVector(ID("_GV"), Vector4f(5, 6, 7, 8));
    Device().GetBuiltinParamValues().SetVectorParam(kShaderVecTime, Vector4f(9, 10, 11, 12));

    struct FloatCase
    {
        ShaderPropertyID id;
        float value;
        int source;
    };
    // ID -1 means no property and gives 0. A built-in vector asked for as a float answers with its
    // x component, here 9 out of (9, 10, 11, 12).
    const FloatCase floats[] = {
        {-1, 0.0f, Glazework::kPropertySourceNoProperty},
        {MakeBuiltinVectorPropertyID(kShaderVecTime), 9.0f, Glazework::kPropertySourceBuiltin},
        {ID("_Both"), 1.0f, Glazework::kPropertySourceSheet},
        {ID("_GlobalOnly"), 3.0f, Glazework::kPropertySourceGlobal},
        {ID("_V"), 0.0f, Glazework::kPropertySourceDefault}, // a vector is no float
        {ID("_Nowhere"), 0.0f, Glazework::kPropertySourceDefault},
    };
    for (const FloatCase& c : floats)
    {
        // Declared afresh in each round, so the source reported for one case cannot carry over and
        // satisfy the next.
        int source = -1;
        EXPECT_EQ(c.value, Glazework::LookupFloat(c.id, sheet.get(), &source)) << c.id;
        EXPECT_EQ(c.source, source) << c.id;
    }

    struct VectorCase
    {
        ShaderPropertyID id;
        Vector4f value;
        int source;
    };
    const VectorCase vectors[] = {
        {-1, Vector4f(), Glazework::kPropertySourceNoProperty},
        {MakeBuiltinVectorPropertyID(kShaderVecTime), Vector4f(9, 10, 11, 12),
         Glazework::kPropertySourceBuiltin},
        {ID("_V"), Vector4f(1, 2, 3, 4), Glazework::kPropertySourceSheet},
        {ID("_GV"), Vector4f(5, 6, 7, 8), Glazework::kPropertySourceGlobal},
        {ID("_Nowhere"), Vector4f(), Glazework::kPropertySourceDefault},
    };
    for (const VectorCase& c : vectors)
    {
        int source = -1;
        ExpectVector(c.value, Glazework::LookupVector(c.id, sheet.get(), &source));
        EXPECT_EQ(c.source, source) << c.id;
    }

    // Without a sheet the global one still answers.
    EXPECT_EQ(2.0f, Glazework::LookupFloat(ID("_Both"), nullptr));
}

TEST_F(PropertySheetTest, MatrixLookupSkipsArraysTooShort)
{
    SheetRef sheet;
    PropertySheet* global = Glazework::GetGlobalProperties();
    float nine[9], sixteen[16], globalSixteen[16], twenty[20];
    // Each array gets its own hundred, so the first element of an answer names the array it came
    // from. An answer that starts with 1 is a matrix with 1 in its first place, such as the
    // identity.
    for (int i = 0; i < 20; ++i)
    {
        if (i < 9)
            nine[i] = 100.0f + i;
        if (i < 16)
        {
            sixteen[i] = 200.0f + i;
            globalSixteen[i] = 300.0f + i;
        }
        twenty[i] = 400.0f + i;
    }
    sheet->SetFloatArray(ID("_Long"), 20, twenty);
    sheet->SetFloatArray(ID("_Short"), 9, nine);
    sheet->SetFloatArray(ID("_Full"), 16, sixteen);
    global->SetFloatArray(ID("_ShortHere"), 16, globalSixteen);
    // The global sheet holds 16 floats under this name and the sheet only 9, so the sheet's entry
    // must be passed over for a full matrix instead of hiding the usable one.
    sheet->SetFloatArray(ID("_ShortHere"), 9, nine);
    Matrix4x4f view;
    view.Get(0, 3) = 5.0f;
    Device().GetBuiltinParamValues().SetMatrixParam(kShaderMatView, view);

    struct Case
    {
        ShaderPropertyID id;
        int n;
        float first;
        int count;
        int source;
    };
    // Up to 16 floats, a stored array must hold at least the number asked for, or the search moves
    // on. The returned count is the smallest of the request, the stored length and 16: asking 4 of
    // _Full gives 4, 20 of _Short gives 9, and 20 of _Long gives 16.
    const Case cases[] = {
        {-1, 16, 1.0f, 16, Glazework::kPropertySourceNoProperty},
        {MakeBuiltinMatrixPropertyID(kShaderMatView), 16, 1.0f, 16, Glazework::kPropertySourceBuiltin},
        {ID("_Full"), 16, 200.0f, 16, Glazework::kPropertySourceSheet},
        {ID("_Full"), 4, 200.0f, 4, Glazework::kPropertySourceSheet},
        {ID("_Short"), 9, 100.0f, 9, Glazework::kPropertySourceSheet},
        // Nine floats cannot answer a 16-float request: identity, or the global sheet when it has one.
        {ID("_Short"), 16, 1.0f, 16, Glazework::kPropertySourceDefault},
        {ID("_ShortHere"), 16, 300.0f, 16, Glazework::kPropertySourceGlobal},
        // Beyond a matrix the stored array answers with what it has.
        {ID("_Short"), 20, 100.0f, 9, Glazework::kPropertySourceSheet},
        // Never more than a matrix is answered.
        {ID("_Long"), 20, 400.0f, 16, Glazework::kPropertySourceSheet},
        {ID("_Nowhere"), 20, 1.0f, 16, Glazework::kPropertySourceDefault},
    };
    for (const Case& c : cases)
    {
        int count = -1, source = -1;
        const float* values = Glazework::LookupFloatArray(c.id, c.n, sheet.get(), &count, &source);
        EXPECT_EQ(c.first, values[0]) << c.id << " n " << c.n;
        EXPECT_EQ(c.count, count) << c.id << " n " << c.n;
        EXPECT_EQ(c.source, source) << c.id << " n " << c.n;
    }
    // Matrices are stored by column, so row 0 of column 3 is element 3 * 4 + 0 = 12. The sheet and
    // both result pointers may be null.
    EXPECT_EQ(5.0f, Glazework::LookupFloatArray(MakeBuiltinMatrixPropertyID(kShaderMatView), 16, nullptr,
                                                nullptr)[12]);
}

TEST_F(PropertySheetTest, DeviceSettersResolveThroughTheSheet)
{
    Glazework::InitShaderLibrary();
    SheetRef sheet;
    sheet->SetFloat(ID("_A"), 5.0f);
    sheet->SetVector(ID("_VectorOnly"), Vector4f(7, 7, 7, 7));
    sheet->SetVector(ID("_Fog"), Vector4f(0.1f, 0.2f, 0.3f, 0.4f));

    // A component bound to a float property reads it; one bound to a vector property reads the default.
    VectorVal value(1.0f, 0.0f, 0.0f, 1.0f);
    // Each component can carry its own property ID. Only y is bound here, so its literal 0 gives
    // way to the 5 stored as _A while x, z and w keep their literals.
    value.y.propertyID = ID("_A");
    ExpectVector(Vector4f(1, 5, 0, 1), ResolveVectorValue(value, sheet.get()));
    value.y.propertyID = ID("_VectorOnly");
    ExpectVector(Vector4f(1, 0, 0, 1), ResolveVectorValue(value, sheet.get()));

    VectorVal fogColor;
    // Binding the value as a whole, not one component, reads the vector property, so blue comes
    // from the third component of _Fog.
    fogColor.propertyID = ID("_Fog");
    // The first FloatVal has both a literal 0 and a property; the property wins, so the fog start
    // is 5.
    Device().SetFogFromProperties(kFogLinear, fogColor, FloatVal(0.0f, ID("_A")), FloatVal(10.0f),
                                  FloatVal(1.0f), sheet.get());
    EXPECT_EQ(5.0f, Device().GetFogParams().start);
    EXPECT_FLOAT_EQ(0.3f, Device().GetFogParams().color.b);
}
} // namespace

namespace
{
// The callback is a plain function pointer and cannot carry state, so it reports through these
// globals. They outlive a test, which is why the test resets them before use.
Halvo::Material* gChangedMaterial = nullptr;
int gChangedCount = 0;
void RecordChangedMaterial(Halvo::Material* material)
{
    gChangedMaterial = material;
    ++gChangedCount;
}

// Follows a change from the texture environment through its sheet to the owner material, first
// without an owner and then with one.
TEST_F(PropertySheetTest, TextureChangesReachTheOwnerMaterial)
{
    Glazework::SetMaterialPropertiesChangedFunc(&RecordChangedMaterial);
    gChangedMaterial = nullptr;
    gChangedCount = 0;
    SheetRef sheet;
    sheet->SetTextureScale(ID("_MainTex"), 2.0f, 3.0f);
    sheet->SetTextureOffset(ID("_MainTex"), 0.5f, 0.0f);
    Glazework::TexEnv* env = sheet->GetTexEnv(ID("_MainTex"));

    // No owner yet: nothing to tell, but the vector follows the new UV scale.
    env->SetUVScale(0.5f, 0.25f);
    EXPECT_EQ(0, gChangedCount);
    ExpectVector(Vector4f(1.0f, 0.75f, 0.5f, 0.0f), *sheet->GetTexEnvProperty(ID("_MainTex"))->scaleOffset);

    // The library only passes the owner on; any address stands for a material here.
    int standIn = 0;
    // The address is only compared and never read through, since there is no material object
    // behind it.
    Halvo::Material* owner = reinterpret_cast<Halvo::Material*>(&standIn);
    sheet->SetOwnerMaterial(owner);
    // Each of the two setters must report once, which gives the count of 2.
    env->SetMipBias(-1.0f);
    env->SetUVScale(1.0f, 1.0f);
    EXPECT_EQ(2, gChangedCount);
    EXPECT_EQ(owner, gChangedMaterial);
    EXPECT_EQ(-1.0f, env->GetMipBias());
    // The function pointer is shared by the whole process, so it is removed here to keep later
    // tests from calling into these globals.
    Glazework::SetMaterialPropertiesChangedFunc(nullptr);
}
} // namespace

/*
 * Checks the renderer-independent side of GPU programs without GL: how a text is classified, which
 * renderer accepts it, how parameters are stored and looked up, and how errors are recorded. The
 * fixture puts a stub program factory and a stub name registry in place of the real ones, and
 * headless devices with a chosen renderer type decide whether creation reaches the factory. Those
 * hooks and the current device are global, so TearDown clears them. The last two tests need no
 * fixture and cover the error set and the list of textures to update.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "tests/LogCapture.h"

namespace
{
// A device of a chosen renderer type.
class RendererDevice : public HeadlessGfxDevice
{
public:
    // The renderer type is what creation and support checks go by, so setting it is enough to act
    // as another device.
    explicit RendererDevice(int renderer) : HeadlessGfxDevice(4, 4) { m_Renderer = renderer; }
};

// Keeps the text it was made from, so that a test can see what reached the factory.
class StubProgram : public GpuProgram
{
public:
    explicit StubProgram(const std::string& text) : text(text) { m_Kind = kGpuProgramKindGLSLES; }
    void ProgramHook() override {}
    std::string text;
};

// The sub-program most recently handed to the factory, kept to show that the device passes it
// through.
SubProgram* gFactorySubProgram = nullptr;
GpuProgram* MakeStubProgram(SubProgram* subProgram, const std::string& text)
{
    gFactorySubProgram = subProgram;
    // The program belongs to whoever asked for it: a test that calls CreateGpuProgram directly has
    // to delete it.
    return new StubProgram(text);
}

// Names to ids in order of first use, as the shader library's registry hands them out.
std::map<std::string, ShaderPropertyID>& StubNames()
{
    // Lives as long as the process, so IDs carry over from one test to the next. A test that
    // depends on their order must use names that appear nowhere else.
    static std::map<std::string, ShaderPropertyID> names;
    return names;
}
ShaderPropertyID StubNameToID(const char* name)
{
    std::map<std::string, ShaderPropertyID>& names = StubNames();
    auto it = names.find(name);
    if (it != names.end())
        return it->second;
    // The size is read before the insertion below, so the first name gets 0 and the second 1.
    const ShaderPropertyID id = static_cast<ShaderPropertyID>(names.size());
    names[name] = id;
    return id;
}

class GpuProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildBuiltinParamTables();
        SetCreateGLESGpuProgramFunc(&MakeStubProgram);
        SetPropertyNameToIDFunc(&StubNameToID);
    }
    void TearDown() override
    {
        // The devices are locals of the test bodies and are gone by now, so the global pointer has
        // to be cleared.
        SetGraphicsDevice(nullptr);
        SetCreateGLESGpuProgramFunc(nullptr);
        SetPropertyNameToIDFunc(nullptr);
    }
};

TEST_F(GpuProgramTest, TextsAreClassifiedByTheirMarker)
{
    // An ARB marker may have a version such as "3.0-" in front of it. A marker cut short, like
    // "!!GLE", is not recognised, and neither is "!!error", which creation handles separately.
    const struct
    {
        const char* text;
        GpuProgramTextKind kind;
    } cases[] = {
        {"!!ARBvp1.0\nMOV", kGpuProgramTextARBVertex},
        {"3.0-!!ARBvp1.0", kGpuProgramTextARBVertex},
        {"3.0-!!ARBfp1.0", kGpuProgramTextARBFragment},
        {"!!GLSL", kGpuProgramTextGLSL},
        {"!!GLES", kGpuProgramTextGLES},
        {"!!ATIfs1.0", kGpuProgramTextATIFragment},
        {"vs_4_0_level_9", kGpuProgramTextDirect3D},
        {"ds_5_0", kGpuProgramTextDirect3D},
        {"sce_fp_rsx", kGpuProgramTextConsole},
        {"agal_ps", kGpuProgramTextStage3D},
        {"!!GLE", kGpuProgramTextUnrecognized},
        {"", kGpuProgramTextUnrecognized},
        {"!!error", kGpuProgramTextUnrecognized},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetGpuProgramTextKind(c.text), c.kind) << c.text;
}

TEST_F(GpuProgramTest, CreationAnswersProgramsOnlyForGLESOnTheES2Renderer)
{
    RendererDevice es2(kGfxRendererOpenGLES20Mobile);
    RendererDevice es1(kGfxRendererOpenGLES);
    SubProgram sub;
    LogCapture capture;
    ShaderErrors errors;

    GpuProgram* program = es2.CreateGpuProgram(&sub, "!!GLESvoid main(){}", &errors);
    ASSERT_NE(program, nullptr);
    // The six characters of the marker are removed before the text reaches the factory.
    EXPECT_EQ(static_cast<StubProgram*>(program)->text, "void main(){}");
    EXPECT_EQ(gFactorySubProgram, &sub);
    // Made through the device directly, so the SubProgram does not own it.
    delete program;
    EXPECT_EQ(es1.CreateGpuProgram(&sub, "!!GLESvoid main(){}", &errors), nullptr);

    // Known kinds the devices cannot run answer null without a word.
    for (const char* text : {"3.0-!!ARBvp1.0", "!!ARBfp1.0", "!!GLSL", "ps_2_0", "vs_360", "agal_vs"})
        EXPECT_EQ(es2.CreateGpuProgram(&sub, text, &errors), nullptr) << text;
    EXPECT_EQ(capture.Console(), "");
    EXPECT_EQ(errors.GetCount(), 0u);

    // Like "!!error" below, this goes to the log only and adds no record to the errors.
    EXPECT_EQ(es2.CreateGpuProgram(&sub, "!!ATIfs1.0", &errors), nullptr);
    EXPECT_EQ(capture.Console(), "@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
    capture.Clear();
    EXPECT_EQ(es2.CreateGpuProgram(&sub, "!!error", &errors), nullptr);
    EXPECT_EQ(capture.Console(), "Shader had programs with errors, disabling subshader\n");
    EXPECT_EQ(errors.GetCount(), 0u);

    // An empty text has its own message. Otherwise the first ten characters are quoted, and the
    // dots follow even when the text is shorter, as with "abcd".
    EXPECT_EQ(es2.CreateGpuProgram(&sub, "", &errors), nullptr);
    EXPECT_EQ(es2.CreateGpuProgram(&sub, "abcd", &errors), nullptr);
    EXPECT_EQ(es2.CreateGpuProgram(&sub, "0123456789abcdef", &errors), nullptr);
    ASSERT_EQ(errors.GetCount(), 3u);
    std::vector<std::string> messages;
    for (const ShaderError& error : errors.GetErrors())
    {
        EXPECT_EQ(error.line, -1);
        EXPECT_FALSE(error.warning);
        messages.push_back(error.message);
    }
    // All three records have line -1, so they are sorted by message and not by the order of the
    // calls: "0123456789" comes before "abcd" although it was added last.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Empty program string", "Unrecognized program string: 0123456789 ...",
                                        "Unrecognized program string: abcd ..."}));
}

// Texts that are empty, marked "!!error" or not recognised count as supported on all three
// renderers tested, although creation answers null for them. Only a recognised kind can be turned
// down here.
TEST_F(GpuProgramTest, SupportFollowsTheRendererType)
{
    LogCapture capture;
    const struct
    {
        const char* text;
        bool on8, on7, on4;
    } cases[] = {
        {"!!GLES", true, false, true},  {"!!ARBvp1.0", false, false, true},
        {"!!GLSL", false, false, true}, {"vs_2_0", false, false, true},
        {"", true, true, true},         {"!!error", true, true, true},
        {"abcd", true, true, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsGpuProgramTextSupportedOnRenderer(c.text, 8), c.on8) << c.text;
        EXPECT_EQ(IsGpuProgramTextSupportedOnRenderer(c.text, 7), c.on7) << c.text;
        EXPECT_EQ(IsGpuProgramTextSupportedOnRenderer(c.text, 4), c.on4) << c.text;
    }
    // None of the rows above may log anything. The ATI text is kept out of the table because even
    // asking about it writes a message.
    EXPECT_EQ(capture.Console(), "");
    EXPECT_FALSE(IsGpuProgramTextSupportedOnRenderer("!!ATIfs1.0", 8));
    EXPECT_EQ(capture.Console(), "@TODO: found ATIfs1.0 shader; those are not supported anymore\n");

    // Through the current device.
    RendererDevice es1(kGfxRendererOpenGLES);
    SetGraphicsDevice(&es1);
    EXPECT_FALSE(IsGpuProgramTextSupported("!!GLES"));
    RendererDevice es2(kGfxRendererOpenGLES20Mobile);
    SetGraphicsDevice(&es2);
    EXPECT_TRUE(IsGpuProgramTextSupported("!!GLES"));
}

TEST_F(GpuProgramTest, ParametersKeepBuiltinsApartAndSizeTheValueBuffer)
{
    GpuProgramParameters params;
    // An instance builtin goes to its own table under its GL index. It takes no space among the
    // values and leaves the name index up to date.
    params.AddVectorParam(7, 4, "halvo_Scale");
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_EQ(params.GetValuesSize(), 0);
    EXPECT_EQ(params.GetIndexState(), GpuProgramParameters::kIndexUpToDate);
    EXPECT_EQ(params.GetBuiltinParams().vec[kShaderInstanceVecScale].gpuIndex, 7);
    EXPECT_EQ(params.GetBuiltinParams().vec[kShaderInstanceVecScale].dim, 4);

    params.AddMatrixParam(3, "glstate_matrix_mvp", 4, 4);
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_EQ(params.GetBuiltinParams().mat[kShaderInstanceMatMVP].gpuIndex, 3);

    params.AddVectorParam(1, 3, "_Color");
    params.AddMatrixParam(2, "_MyMatrix", 3, 3);
    params.AddTextureParam(0, -1, "_MainTex", kTexDim2D);
    params.AddBufferParam(5, "_Buffer");
    // One term for each of the four additions above, 168 in all; the two builtins add nothing. The
    // vector has three components but takes 16, the room of four floats.
    EXPECT_EQ(params.GetValuesSize(), 16 + 68 + 80 + 4);
    EXPECT_EQ(params.GetIndexState(), GpuProgramParameters::kIndexOutOfDate);
    ASSERT_EQ(params.GetValueParams().size(), 2u);
    const GpuProgramParameters::ValueParameter& matrix = params.GetValueParams()[1];
    EXPECT_EQ(matrix.m_Name, StubNameToID("_MyMatrix"));
    EXPECT_EQ(matrix.m_Index, 2);
    EXPECT_EQ(matrix.m_ArraySize, 1);
    EXPECT_EQ(matrix.m_RowCount, 3);
    EXPECT_EQ(matrix.m_ColCount, 3);
    ASSERT_EQ(params.GetTextureParams().size(), 1u);
    EXPECT_EQ(params.GetTextureParams()[0].m_SamplerIndex, -1);
    EXPECT_EQ(params.GetTextureParams()[0].m_Dim, kTexDim2D);
}

TEST_F(GpuProgramTest, LookupsRebuildTheIndexAfterAdditions)
{
    GpuProgramParameters params;
    // Ids handed out in this order: _C < _A < _B.
    const ShaderPropertyID c = StubNameToID("_LookupC");
    const ShaderPropertyID a = StubNameToID("_LookupA");
    const ShaderPropertyID b = StubNameToID("_LookupB");
    params.AddVectorParam(10, 4, "_LookupB");
    params.AddVectorParam(11, 4, "_LookupA");
    // The first lookup after an addition builds the index.
    ASSERT_NE(params.FindParam(a), nullptr);
    EXPECT_EQ(params.FindParam(a)->m_Index, 11);
    EXPECT_EQ(params.GetIndexState(), GpuProgramParameters::kIndexBuilt);
    // The name has an ID but no parameter yet, which gives null and not an error.
    EXPECT_EQ(params.FindParam(c), nullptr);

    params.AddVectorParam(12, 2, "_LookupC");
    EXPECT_EQ(params.GetIndexState(), GpuProgramParameters::kIndexOutOfDate);
    // Brings the index up to date and leaves the values sorted by ID: added as B, A, C, they come
    // out as C, A, B. Entries move when this happens, so a pointer from FindParam should not be
    // kept across additions.
    const GpuProgramParameters& prepared = params.GetPrepared();
    ASSERT_EQ(prepared.GetValueParams().size(), 3u);
    EXPECT_EQ(prepared.GetValueParams()[0].m_Name, c);
    EXPECT_EQ(prepared.GetValueParams()[1].m_Name, a);
    EXPECT_EQ(prepared.GetValueParams()[2].m_Name, b);
    // Each parameter keeps its own GL index through the sorting.
    EXPECT_EQ(params.FindParam(b)->m_Index, 10);
    EXPECT_EQ(params.FindParam(c)->m_ColCount, 2);
    for (const GpuProgramParameters::NameIndexEntry& entry : prepared.GetNameIndex())
        EXPECT_EQ(entry.m_Unused, -1);
}

TEST_F(GpuProgramTest, SubProgramsKeepOneOrFourParameterSets)
{
    SubProgram sub;
    EXPECT_FALSE(sub.HasFogVariants());
    sub.GetParams(0).AddVectorParam(1, 4, "_Tint");
    // Without fog variants, index 3 leads to the same set as index 0.
    EXPECT_EQ(&sub.GetParams(3), &sub.GetParams(0));
    // Switching keeps what set 0 already holds and starts the others empty.
    sub.SetFogVariants(true);
    EXPECT_TRUE(sub.HasFogVariants());
    EXPECT_NE(&sub.GetParams(1), &sub.GetParams(0));
    EXPECT_EQ(sub.GetParams(0).GetValueParams().size(), 1u);
    EXPECT_TRUE(sub.GetParams(2).GetValueParams().empty());

    // Create goes through the current device and keeps what it made.
    RendererDevice es2(kGfxRendererOpenGLES20Mobile);
    SetGraphicsDevice(&es2);
    GpuProgramParameters given;
    given.AddVectorParam(4, 1, "_Given");
    SubProgram* created = new SubProgram();
    // Takes the current device, so it must be set first. The given parameters end up in set 0, and
    // the error list may be null.
    created->Create("!!GLEStext", &given, nullptr);
    ASSERT_NE(created->GetGpuProgram(), nullptr);
    EXPECT_EQ(static_cast<StubProgram*>(created->GetGpuProgram())->text, "text");
    EXPECT_EQ(created->GetParams(0).GetValueParams().size(), 1u);
    // Destroys the sub-program together with the program it owns; null is accepted as well.
    es2.DestroySubProgram(created);
    es2.DestroySubProgram(nullptr);
}

TEST(ShaderErrorsTest, RecordsAreOrderedAndKeptOnce)
{
    ShaderErrors errors;
    errors.Add("b", 3, true);
    errors.Add("a", 3, true);
    errors.Add("z", -1, true, true);
    // Same line and message as an earlier record, so it is dropped even though this one is an
    // error. The record that stays is the warning, and HasErrors is therefore still false.
    errors.Add("a", 3, false);
    EXPECT_EQ(errors.GetCount(), 3u);
    EXPECT_FALSE(errors.HasErrors());
    std::string order;
    for (const ShaderError& error : errors.GetErrors())
        order += error.message;
    // Sorted by line first and then by message: -1 "z", 3 "a", 3 "b".
    EXPECT_EQ(order, "zab");
    errors.Add("c", 1, false);
    EXPECT_TRUE(errors.HasErrors());
    // Only "z" was added with the fourth argument set, and it alone survives the clearing.
    errors.ClearParseMessages();
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(errors.GetErrors().begin()->message, "z");
}

// Writes one letter per call, so a log shows both which calls came and in what order.
class CountingTexture : public TextureUpdateClient
{
public:
    void UpdateImageData(bool keepMipMaps) override { log += keepMipMaps ? "K" : "U"; }
    void UnloadFromGfxDevice() override { log += "D"; }
    void UploadToGfxDevice() override { log += "P"; }
    std::string log;
};

TEST(TextureUpdateRegistryTest, ServesEachListedTexture)
{
    EXPECT_EQ(GetTextureUpdateCount(), 0);
    CountingTexture first, second;
    RegisterTextureForUpdates(&first);
    RegisterTextureForUpdates(&second);
    // Registering a texture twice lists it once, so the count stays at 2.
    RegisterTextureForUpdates(&first);
    EXPECT_EQ(GetTextureUpdateCount(), 2);
    UpdateAndUnloadAllTextures();
    UpdateAllTextureImages();
    // Only the second texture is flagged, so the frame update uploads that one alone and then
    // clears its m_UpdatedThisFrame.
    second.m_NeedsUpload = true;
    second.m_UpdatedThisFrame = true;
    UpdateTexturesForFrame();
    EXPECT_EQ(first.log, "KDU");
    EXPECT_EQ(second.log, "KDUP");
    EXPECT_FALSE(second.m_UpdatedThisFrame);
    // The list holds pointers to these locals, so they must leave it before the test ends.
    UnregisterTextureForUpdates(&first);
    UnregisterTextureForUpdates(&second);
    EXPECT_EQ(GetTextureUpdateCount(), 0);
}
} // namespace

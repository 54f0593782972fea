// The runtime shader model: queues, path choice, light modes, keyword variants, fallbacks and
// dependencies, subshader filtering and pass channels.

#include <cmath>
#include <climits>

#include "tests/External/glazework/Model/ShaderModelTestSupport.h"
#include "tests/LogCapture.h"

namespace
{
// Builds shaders, subshaders, passes and programs by hand through the fixture's helpers and checks
// what the runtime model works out from them. Shader tests add subshaders, call PostParse,
// AddFallback or ResolveDependencies, and then read the results; pass tests set state and stages
// before asking for the light mode or the channels. Several tests run a table of cases in a loop,
// with fresh objects for each case. Keywords, capabilities, tag ids and the shader lookup function
// are process-wide, so the fixture resets them around each test. The lookup also reads
// gShadersByName, which a test must set before it triggers a search.
struct QueueCase
{
    const char* value;
    int queue;
    const char* log; // null: nothing logged
};

// The queue is the named base plus a signed offset, so "geometry-10" gives 2000 - 10 = 1990, and
// the name's case does not matter. An unknown name gives 2000 with a message, while an offset out
// of range keeps the nearest bound.
TEST_F(ShaderModelTest, QueueTagValuesNameAQueueWithAnOptionalOffset)
{
    const QueueCase cases[] = {
        {"Transparent+1", 3001, nullptr},
        {"geometry-10", 1990, nullptr},
        {"Overlay", 4000, nullptr},
        {"AlphaTest", 2450, nullptr},
        {"background+0", 1000, nullptr},
        {"Foo", 2000, "Undefined Queue: 'Foo'"},
        // The rest is no number, and no later name fits either.
        {"Transparentx", 2000, "Undefined Queue: 'Transparentx'"},
        {"", 2000, "Undefined Queue: ''"},
        // Offsets that leave 0..5000 are clamped instead of overflowing the queue.
        {"Overlay+2000", 5000, "Queue 'Overlay+2000' is outside 0 to 5000; using 5000"},
        {"Background-1001", 0, "Queue 'Background-1001' is outside 0 to 5000; using 0"},
        {"Geometry+99999999999999999999999", 5000, "using 5000"},
        {"Geometry-99999999999999999999999", 0, "using 0"},
    };
    for (const QueueCase& c : cases)
    {
        // A fresh capture per case keeps a message of an earlier case from satisfying this one or
        // from spoiling a case that must log nothing.
        LogCapture log;
        EXPECT_EQ(c.queue, ParseQueueTag(c.value)) << c.value;
        if (c.log != nullptr)
            EXPECT_TRUE(log.HasMessage(c.log)) << c.value << ": " << log.Console();
        else
            EXPECT_TRUE(log.Entries().empty()) << c.value << ": " << log.Console();
    }
}

// Both subshaders could serve the shader, but the first is active, so its "Transparent+1" gives
// 3000 + 1 = 3001 and the Overlay tag of the second has no effect.
TEST_F(ShaderModelTest, PostParseTakesQueueAndIgnoreProjectorFromTheActiveSubShader)
{
    IntShader shader;
    SubShader* first = MakeSubShader({""});
    first->GetTags()[Tag("Queue")] = Tag("Transparent+1");
    first->GetTags()[Tag("IgnoreProjector")] = Tag("true");
    shader.AddSubShader(first);
    SubShader* second = MakeSubShader({""});
    // "QUEUE" and "Queue" give the same tag id, so this sets the same tag as on the first
    // subshader, and the erase below hits the entry made under the other spelling.
    second->GetTags()[Tag("QUEUE")] = Tag("Overlay");
    shader.AddSubShader(second);
    shader.PostParse();
    EXPECT_EQ(0, shader.GetActiveSubShaderIndex());
    EXPECT_EQ(3001, shader.GetQueue());
    EXPECT_TRUE(shader.GetIgnoreProjector());

    // Only the active subshader's tag counts.
    first->GetTags().erase(Tag("QUEUE"));
    first->GetTags()[Tag("IgnoreProjector")] = Tag("false");
    // A second PostParse must replace the first one's results. Without a queue tag on the active
    // subshader the queue is 2000, neither the earlier 3001 nor the 4000 of the second subshader.
    shader.PostParse();
    EXPECT_EQ(2000, shader.GetQueue());
    EXPECT_FALSE(shader.GetIgnoreProjector());
}

// One shader layout with the subshader index expected for each path, where -1 means that no
// subshader serves the path. The lists subShaders and lods run in parallel, so they need the same
// length.
struct PathCase
{
    const char* what;
    std::vector<std::vector<std::string>> subShaders; // light modes of each subshader's passes
    std::vector<int> lods;
    int maximumLOD;
    int paths[kShaderPathCount];
    int active;
};

// An earlier vertex-lit subshader beats a later forward one: {Vertex}, {ForwardBase} leaves the
// forward path at index 2 with -1, while the reverse order keeps both, with 0 for forward and 1
// for vertex-lit. The lightmapped path at index 1 is exempt from this and keeps subshader 1. When
// no subshader serves any path, the active index is still 0.
TEST_F(ShaderModelTest, PostParseChoosesASubShaderPerRenderingPath)
{
    const PathCase cases[] = {
        {"only always passes serve vertex-lit and forward", {{"Always", ""}}, {0}, -1, {0, -1, 0, -1}, 0},
        {"vertex then forward base: forward loses to the earlier choice",
         {{"Vertex"}, {"ForwardBase"}},
         {0, 0},
         -1,
         {0, -1, -1, -1},
         0},
        {"forward base then vertex", {{"ForwardBase"}, {"Vertex"}}, {0, 0}, -1, {1, -1, 0, -1}, 0},
        {"lightmapped path keeps its later choice",
         {{"Vertex"}, {"VertexLM", "PrepassBase"}},
         {0, 0},
         -1,
         {0, 1, -1, -1},
         0},
        {"all above the level limit", {{"Vertex"}, {"ForwardBase"}}, {300, 200}, 100, {-1, -1, -1, -1}, 0},
        {"a subshader above the limit is skipped", {{"ForwardBase"}, {"Vertex"}}, {300, 100}, 200, {1, -1, -1, -1}, 1},
        {"shadow casters alone serve no path", {{"ShadowCaster"}}, {0}, -1, {-1, -1, -1, -1}, 0},
    };
    for (const PathCase& c : cases)
    {
        IntShader shader;
        for (size_t i = 0; i < c.subShaders.size(); ++i)
            shader.AddSubShader(MakeSubShader(c.subShaders[i], c.lods[i]));
        // The limit has to be in place before PostParse chooses. With levels 300 and 100 and a
        // limit of 200, subshader 0 is passed over and 1 becomes active. A limit of -1 stands for
        // none, since level 0 subshaders are still chosen under it.
        shader.SetMaximumLOD(c.maximumLOD);
        shader.PostParse();
        for (int path = 0; path < kShaderPathCount; ++path)
            EXPECT_EQ(c.paths[path], shader.GetSubShaderForPath(path)) << c.what << ", path " << path;
        EXPECT_EQ(c.active, shader.GetActiveSubShaderIndex()) << c.what;
    }
}

// The shader sets no limit of its own, so the global one decides. At first the level 500 subshader
// serves the path; under a limit of 200 only the level 100 one qualifies, and the path and the
// active index both move to 1.
TEST_F(ShaderModelTest, GlobalMaximumLODAppliesToShadersWithoutTheirOwn)
{
    IntShader shader;
    shader.AddSubShader(MakeSubShader({"Vertex"}, 500));
    shader.AddSubShader(MakeSubShader({"Vertex"}, 100));
    shader.PostParse();
    EXPECT_EQ(0, shader.GetSubShaderForPath(kShaderPathVertexLit));
    Glazework::SetGlobalMaximumShaderLOD(200);
    // The choice is made again here, after the limit has changed; the assertions below read the
    // outcome of this run.
    shader.PostParse();
    EXPECT_EQ(1, shader.GetSubShaderForPath(kShaderPathVertexLit));
    EXPECT_EQ(1, shader.GetActiveSubShaderIndex());
    // The library's start resets it.
    Glazework::CleanupShaderLibrary();
    // This also leaves the limit at INT_MAX, so the 200 set above does not carry over into later
    // tests.
    Glazework::InitShaderLibrary();
    EXPECT_EQ(INT_MAX, Glazework::GetGlobalMaximumShaderLOD());
}

// The word packs two things: the kind from bit 16 up and the required options in the low bits. A
// null requireOptions leaves that tag off the pass.
struct LightModeCase
{
    const char* lightMode; // null: no tag
    bool lighting;
    const char* requireOptions;
    int kind;
    uint32_t word;
    const char* log;
};

// Kind 5 gives 5 << 16 = 0x50000, and "Vertex" with the vegetation option gives 0x10000 | 1 =
// 0x10001. The option is found in any case and inside a longer text. Lighting decides between
// kinds 0 and 1 only when the tag is absent: "Bogus" gives 0 although lighting is on.
TEST_F(ShaderModelTest, LightModeTagsGiveThePassKind)
{
    const LightModeCase cases[] = {
        {nullptr, false, nullptr, 0, 0x00000, nullptr},
        {nullptr, true, nullptr, 1, 0x10000, nullptr},
        {"forwardadd", false, nullptr, 5, 0x50000, nullptr},
        {"ShadowCollector", true, nullptr, 9, 0x90000, nullptr},
        {"Vertex", false, "SoftVegetation", 1, 0x10001, nullptr},
        {"Always", false, "needs softvegetation here", 0, 0x00001, nullptr},
        {"Bogus", true, nullptr, 0, 0x00000, "Invalid lightMode: Bogus"},
    };
    for (const LightModeCase& c : cases)
    {
        PassRef pass(MakePass(c.lightMode));
        // Lighting and the options tag are set before ParseLightMode, because the result depends
        // on both.
        pass->GetState().lighting = c.lighting;
        if (c.requireOptions != nullptr)
            pass->GetTags()[Tag("RequireOptions")] = Tag(c.requireOptions);
        LogCapture log;
        EXPECT_EQ(c.kind, pass->ParseLightMode()) << (c.lightMode ? c.lightMode : "none");
        EXPECT_EQ(c.word, pass->GetLightMode()) << (c.lightMode ? c.lightMode : "none");
        // A case without an expected message searches for the general "Invalid lightMode" text
        // instead and requires that it is absent.
        EXPECT_EQ(c.log != nullptr, log.HasMessage(c.log != nullptr ? c.log : "Invalid lightMode"));
    }
}

// The expected ids count from 0, which holds only because the fixture cleans the library before
// each test. A tag requested earlier in this test would shift them.
TEST_F(ShaderModelTest, TagRegistryIgnoresCaseAndNumbersNamesInOrder)
{
    EXPECT_EQ(0, Tag("QUEUE"));
    EXPECT_EQ(0, Tag("Queue"));
    EXPECT_EQ(1, Tag("Opaque"));
    EXPECT_EQ("QUEUE", Glazework::GetTagName(0));
    // Ids past the end and negative ids both give the placeholder name instead of reading outside
    // the registry.
    EXPECT_EQ("<unknown tag>", Glazework::GetTagName(7));
    EXPECT_EQ("<unknown tag>", Glazework::GetTagName(-1));
    // Cleaning up restarts the numbering: "Opaque" was 1 and is now 0. A tag id kept from before a
    // cleanup may therefore name another tag.
    Glazework::CleanupShaderLibrary();
    EXPECT_EQ(0, Tag("Opaque"));
    EXPECT_EQ("<unknown tag>", Glazework::GetTagName(1));
}

// The field chosen is an index into variants, in the order in which they are added to the program.
struct ScoreCase
{
    std::vector<ShaderKeywordSet> variants;
    ShaderKeywordSet keywords;
    int chosen;
};

// A keyword the variant wants but the set lacks costs more than a match gains: one of each scores
// -15, below the 0 of the variant without keywords, which therefore wins. Keywords of the set that
// a variant does not ask for cost nothing, as a score of 0 for an empty mask against a shows.
TEST_F(ShaderModelTest, KeywordVariantsAreScoredAgainstTheGlobalSet)
{
    const ShaderKeywordSet a = 1u << 20, b = 1u << 21, c = 1u << 22;
    EXPECT_EQ(-15, Glazework::Program::ScoreVariant(a | b, a));
    EXPECT_EQ(0, Glazework::Program::ScoreVariant(0, a));
    const ScoreCase cases[] = {
        {{a | b, 0}, a, 1},        // the empty variant beats one wanting a missing keyword
        {{0, a}, a, 1},            // a matching keyword gains
        {{a, b}, c, 0},            // equal scores: the earlier wins
        {{a | b, a, b}, a | b, 0}, // the fullest match
        {{0}, 0, 0},
    };
    for (const ScoreCase& t : cases)
    {
        ProgramRef program(new Glazework::Program(static_cast<int>(t.variants.size())));
        std::vector<SubProgram*> subPrograms;
        for (ShaderKeywordSet mask : t.variants)
        {
            // The list only remembers the addresses for the comparison below. Once handed to the
            // program, the sub-programs are not deleted by the test.
            subPrograms.push_back(MakeSubProgram(true, true));
            program->AddSubProgram(subPrograms.back(), mask);
        }
        Glazework::SetGlobalKeywordSet(t.keywords);
        EXPECT_EQ(subPrograms[static_cast<size_t>(t.chosen)], program->GetMatchingSubProgram());
    }
}

// Keyword 3 corresponds to the bit 1 << 3 in the variant masks, so enabling it must switch the
// answer to the second variant and disabling it must switch back.
TEST_F(ShaderModelTest, MatchingVariantFollowsChangesOfTheGlobalSet)
{
    const ShaderKeywordSet a = 1u << 3;
    ProgramRef program(new Glazework::Program(2));
    // With no variants added yet, the query gives null rather than failing.
    EXPECT_EQ(nullptr, program->GetMatchingSubProgram());
    SubProgram* plain = MakeSubProgram(true, true);
    SubProgram* withA = MakeSubProgram(true, true);
    program->AddSubProgram(plain, 0);
    program->AddSubProgram(withA, a);
    EXPECT_EQ(plain, program->GetMatchingSubProgram());
    Glazework::EnableGlobalKeyword(3);
    EXPECT_EQ(withA, program->GetMatchingSubProgram());
    // Asking again with an unchanged set must give the same variant, and the disable that follows
    // must be noticed, so a remembered choice may not outlive the set it was made for.
    EXPECT_EQ(withA, program->GetMatchingSubProgram());
    Glazework::DisableGlobalKeyword(3);
    EXPECT_EQ(plain, program->GetMatchingSubProgram());
    // Keyword 64 and up has no bit.
    Glazework::EnableGlobalKeyword(64);
    EXPECT_EQ(0u, Glazework::GetGlobalKeywordSet());
}

// A null sub-program, one without a GPU program and one the device cannot run are not kept, so the
// count covers runnable variants only.
TEST_F(ShaderModelTest, ProgramsKeepOnlyVariantsTheDeviceCanRun)
{
    ProgramRef empty(new Glazework::Program(1));
    empty->AddSubProgram(nullptr, 0);
    EXPECT_FALSE(empty->IsSupported());
    EXPECT_FALSE(empty->HasSubPrograms());

    ProgramRef mixed(new Glazework::Program(3));
    mixed->AddSubProgram(MakeSubProgram(true, true, 0), 0);
    // Both are destroyed at once (the sanitizer would report a leak otherwise).
    mixed->AddSubProgram(MakeSubProgram(false, true), 1);
    mixed->AddSubProgram(MakeSubProgram(true, false), 2);
    EXPECT_EQ(1, mixed->GetSubProgramCount());
    EXPECT_TRUE(mixed->HasSubPrograms());
    // One runnable variant does not make this program supported: it has a variant to offer, but
    // others it was given were turned away. HasSubPrograms and IsSupported therefore answer
    // different questions.
    EXPECT_FALSE(mixed->IsSupported());

    ProgramRef shadows(new Glazework::Program(2));
    shadows->AddSubProgram(MakeSubProgram(true, true, 0), Glazework::KeywordBit(0));
    shadows->AddSubProgram(MakeSubProgram(true, true, 5), Glazework::KeywordBit(Glazework::kShaderKeywordShadowsScreen));
    EXPECT_TRUE(shadows->IsSupported());
    // The channel mask is the union over the variants: sources 0 and 5 give 1 | 32 = 33.
    EXPECT_EQ((1u << 0) | (1u << 5), shadows->GetChannelMask());
    EXPECT_TRUE(shadows->UsesShadowKeywords());
}

// Finds the shaders of a test by name.
std::map<std::string, IntShader*>* gShadersByName = nullptr;
// Serves as the model's lookup function and gives null for a name not in the map. The map belongs
// to the running test, which must set gShadersByName before a lookup and clears it before the map
// goes out of scope.
IntShader* FindByName(const std::string& name, ShaderDependencyList*, bool)
{
    std::map<std::string, IntShader*>::const_iterator found = gShadersByName->find(name);
    return found != gShadersByName->end() ? found->second : nullptr;
}

// AddFallback appends the fallback's subshaders behind the shader's own. Level, valid pass count
// and tags are carried over, while the passes themselves are shared by reference.
TEST_F(ShaderModelTest, FallbackSubShadersAreSharedCopies)
{
    IntShader fallback;
    fallback.AddSubShader(MakeSubShader({"Vertex", "ShadowCaster"}, 150));
    fallback.GetSubShader(0).GetTags()[Tag("RenderType")] = Tag("Opaque");
    std::map<std::string, IntShader*> shaders{{"Diffuse", &fallback}};
    gShadersByName = &shaders;
    SetIntShaderLookupFunc(&FindByName);

    IntShader shader;
    shader.AddSubShader(MakeSubShader({"ForwardBase"}));
    // AddFallback finds the shader by this name, so it has to be set first; "Mine" only names the
    // shader that asks.
    shader.SetFallbackName("Diffuse");
    shader.AddFallback("Mine", nullptr, false);
    ASSERT_EQ(2, shader.GetSubShaderCount());
    const SubShader& copy = shader.GetSubShader(1);
    EXPECT_EQ(fallback.GetSubShader(0).GetPass(0), copy.GetPass(0));
    // Two owners hold the pass, the fallback's subshader and the copy, so a change to the pass
    // shows in both shaders.
    EXPECT_EQ(2, copy.GetPass(0)->GetRefCount());
    EXPECT_EQ(2, copy.GetValidPassCount());
    EXPECT_EQ(150, copy.GetLOD());
    EXPECT_EQ(Tag("Opaque"), copy.GetTag(Tag("RenderType")));

    // PostParse comes after AddFallback so that the copied subshader can be chosen too. Forward is
    // served by subshader 0 and vertex-lit by the copy at 1; both stay because the forward one
    // comes first.
    shader.PostParse();
    EXPECT_EQ(1, shader.GetSubShaderForPath(kShaderPathVertexLit));
    EXPECT_EQ(0, shader.GetSubShaderForPath(kShaderPathForward));
    // The active subshader is 0 and has no RenderType tag. With false the search goes on to the
    // copy and finds "Opaque"; with true it stops at the active one and gives -1.
    EXPECT_EQ(Tag("Opaque"), shader.GetTag(Tag("RenderType"), false));
    EXPECT_EQ(-1, shader.GetTag(Tag("RenderType"), true));
    EXPECT_EQ(1, shader.FindSubShaderWithTag(Tag("RenderType"), Tag("Opaque")));
    EXPECT_EQ(-1, shader.FindSubShaderWithTag(Tag("RenderType"), Tag("Transparent")));
    EXPECT_EQ(copy.GetPass(1), shader.FindPassWithLightMode(Glazework::kLightModeShadowCaster));
    EXPECT_EQ(nullptr, shader.FindPassWithLightMode(Glazework::kLightModeShadowCollector));
    gShadersByName = nullptr;
}

// With an empty map each lookup gives null. A missing shader is reported and then skipped, so the
// subshader count stays at 1.
TEST_F(ShaderModelTest, MissingFallbackAndDependencyShadersArePrinted)
{
    std::map<std::string, IntShader*> shaders;
    gShadersByName = &shaders;
    SetIntShaderLookupFunc(&FindByName);
    IntShader shader;
    shader.AddSubShader(MakeSubShader({""}));
    shader.SetFallbackName("Gone");
    shader.GetDependencies().push_back({"BaseMap", "Hidden/Gone"});
    LogCapture log;
    shader.AddFallback("Mine", nullptr, false);
    shader.ResolveDependencies("Mine", nullptr, false);
    // The searched text includes the line break, which also pins down where the message ends.
    EXPECT_NE(std::string::npos, log.Console().find("Shader 'Mine': fallback shader 'Gone' not found\n"));
    EXPECT_NE(std::string::npos,
              log.Console().find("Shader 'Mine': dependency 'BaseMap' shader 'Hidden/Gone' not found\n"));
    EXPECT_EQ(1, shader.GetSubShaderCount());
    gShadersByName = nullptr;
}

// An unsupported shadow caster stays in its subshader but is not counted as valid, an unsupported
// RGBM lightmap pass is taken out, and any other unsupported pass here costs the whole subshader.
// The four passes of kept thus become three, of which two are valid.
TEST_F(ShaderModelTest, FilteringKeepsShadowPassesAndDropsLightmapRGBMPasses)
{
    const auto unsupported = [](Pass* pass) {
        pass->GetState().unsupported = true;
        return pass;
    };
    // Supported, unsupported caster, unsupported RGBM, supported.
    SubShader* kept = new SubShader();
    kept->AddPass(MakePass("Vertex"));
    kept->AddPass(unsupported(MakePass("ShadowCaster")));
    kept->AddPass(unsupported(MakePass("VertexLMRGBM")));
    kept->AddPass(MakePass("ForwardBase"));
    kept->SetValidPassCount(4);
    SubShader* failed = MakeSubShader({"Vertex"});
    failed->AddPass(unsupported(MakePass("ForwardBase")));
    // The helper counted only its own pass, so the count is raised to include the one added
    // afterwards.
    failed->SetValidPassCount(2);

    IntShader shader;
    shader.AddSubShader(failed);
    shader.AddSubShader(kept);
    // This call does the filtering. Once the failed subshader is gone, kept moves from index 1 to
    // 0.
    shader.ResolveDependencies("Mine", nullptr, false);
    ASSERT_EQ(1, shader.GetSubShaderCount());
    const SubShader& left = shader.GetSubShader(0);
    ASSERT_EQ(3, left.GetTotalPassCount());
    EXPECT_EQ(2, left.GetValidPassCount());
    EXPECT_EQ(Tag("ShadowCaster"), left.GetPass(1)->GetTags().at(Tag("LightMode")));
    EXPECT_EQ(Tag("ForwardBase"), left.GetPass(2)->GetTags().at(Tag("LightMode")));
    // Vertex positions always, from every pass.
    EXPECT_EQ(1u, left.GetChannelNeeds());
}

// The program's only variant is keyed on the cube shadow keyword, and this is what turns the
// shadow flag on. ForwardAdd adds nothing to the pass kind flags, which stay 0.
TEST_F(ShaderModelTest, ForwardAddPassesRecordWhetherTheirProgramsUseShadows)
{
    SubShader subShader;
    Pass* add = MakePass("ForwardAdd");
    ProgramRef program(new Glazework::Program(1));
    program->AddSubProgram(MakeSubProgram(true, true), Glazework::KeywordBit(Glazework::kShaderKeywordShadowsCube));
    // SetProgram returns the channels the program reads, here 0 because the stub binds no source.
    // The state takes a reference of its own, which makes the count 2.
    EXPECT_EQ(0u, add->GetState().SetProgram(kShaderVertex, program.program));
    EXPECT_EQ(2, program.program->GetRefCount());
    subShader.AddPass(add);
    subShader.ComputePassKindFlags();
    EXPECT_TRUE(subShader.HasForwardAddPass());
    EXPECT_TRUE(subShader.GetForwardAddShadows());
    EXPECT_EQ(0u, subShader.GetPassKindFlags());
}

// No channel is bound by hand, so GetChannels derives the assignments from the state and the
// stages. Stage n has its coordinates at target 5 + n: stage 0 gets source 3, while the stages
// with generated coordinates leave targets 6 and 7 at -1.
TEST_F(ShaderModelTest, DerivedChannelsFollowLightingColorMaterialAndTexGen)
{
    SheetRef sheet;
    Glazework::TexEnv sphere(nullptr, nullptr, kTexDim2D, kTexGenSphereMap);
    Glazework::TexEnv object(nullptr, nullptr, kTexDim2D, kTexGenObject);
    sheet->AddTexEnvProperty(Glazework::PropertyNameToID("_Sphere"), sphere);
    sheet->AddTexEnvProperty(Glazework::PropertyNameToID("_Object"), object);
    // Only environments with a texture bound answer for the sheet.
    sheet->GetTexEnv(Glazework::PropertyNameToID("_Sphere"))->SetTexture(5, kTexDim2D, nullptr, nullptr);
    sheet->GetTexEnv(Glazework::PropertyNameToID("_Object"))->SetTexture(6, kTexDim2D, nullptr, nullptr);
    Glazework::TextureStage stages[3];
    stages[0].texture = Glazework::PropertyNameToID("_Main"); // not in the sheet: coordinates
    stages[1].texture = Glazework::PropertyNameToID("_Sphere");
    stages[2].texture = Glazework::PropertyNameToID("_Object");

    PassRef pass(new Pass(Pass::kNormal));
    pass->GetState().lighting = true;
    pass->GetState().colorMaterial = kColorMatAmbientAndDiffuse;
    pass->SetTextureStages(stages, 3);
    // The program's mask is added to the result without an assignment: sources 0 to 3 give 15, and
    // bit 5 makes it 47.
    pass->SetProgramChannelMask(1u << 5);
    EXPECT_EQ((1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5), pass->GetChannels(sheet.get()));
    const ChannelAssignments& channels = pass->GetChannelAssignments();
    EXPECT_EQ(0, channels.GetSourceForTarget(1));
    EXPECT_EQ(1, channels.GetSourceForTarget(3));
    EXPECT_EQ(2, channels.GetSourceForTarget(2));
    EXPECT_EQ(3, channels.GetSourceForTarget(5));
    EXPECT_EQ(-1, channels.GetSourceForTarget(6));
    EXPECT_EQ(-1, channels.GetSourceForTarget(7));
}

// The binding to target 4 stands for all stages and is replaced by one per stage, so target 4
// itself ends at -1. Only stage 1 has its texture in the sheet, so source 4 goes to target 5 + 1 =
// 6. Unlike derived channels, an explicit binding gives a stage with a missing texture nothing.
TEST_F(ShaderModelTest, ExplicitAllTexCoordBindingsSpreadOverStagesOfTheSheet)
{
    SheetRef sheet;
    Glazework::TexEnv plain(nullptr, nullptr, kTexDim2D, kTexGenDisabled);
    sheet->AddTexEnvProperty(Glazework::PropertyNameToID("_A"), plain);
    Glazework::TextureStage stages[2];
    stages[0].texture = Glazework::PropertyNameToID("_Missing");
    stages[1].texture = Glazework::PropertyNameToID("_A");
    PassRef pass(new Pass(Pass::kNormal));
    pass->SetTextureStages(stages, 2);
    pass->GetChannelAssignments().Bind(4, 4); // texcoord1 to all coordinates
    pass->GetChannelAssignments().Bind(1, 3);
    EXPECT_EQ((1u << 0) | (1u << 1) | (1u << 4), pass->GetChannels(sheet.get()));
    const ChannelAssignments& channels = pass->GetChannelAssignments();
    EXPECT_EQ(-1, channels.GetSourceForTarget(4));
    EXPECT_EQ(-1, channels.GetSourceForTarget(5));
    EXPECT_EQ(4, channels.GetSourceForTarget(6));
    // Positions were not bound above, yet source 0 is added for target 1.
    EXPECT_EQ(0, channels.GetSourceForTarget(1));
}

// Neither pass reaches the device: ApplyPass returns null instead of channel assignments, and the
// recorder stays empty.
TEST_F(ShaderModelTest, GrabPassesNeedRenderTexturesAndDrawNothingWithoutACamera)
{
    PassRef grab(new Pass(Pass::kGrab));
    gGraphicsCaps.hasRenderToTexture = false;
    EXPECT_FALSE(grab->IsSupported(nullptr));
    PassRef odd(new Pass(3));
    EXPECT_FALSE(odd->IsSupported(nullptr));
    EXPECT_EQ(nullptr, odd->ApplyPass(nullptr));
    EXPECT_EQ(nullptr, grab->ApplyPass(nullptr));
    EXPECT_EQ(nullptr, Glazework::GetSharedGrabTexture());
    EXPECT_TRUE(Device().calls.empty());
}
} // namespace

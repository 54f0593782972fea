/*
 * Checks the ES 1.1 fixed-function device against a live GL context: what it sends, what it leaves
 * out because GL already holds it, and what it refuses. Tests set state through the device, then
 * read GL back through gGLES or look at the calls counted and recorded by GLCallLayer. One device
 * serves the whole process, so the fixture invalidates its cached state before each test and
 * restores the global capabilities afterwards. Capability detection is also tested by itself, with
 * a source that answers from tables instead of from GL. The combiner tests go through a property
 * sheet: stages name properties, and the sheet binds those to textures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLCapsSource.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLExtensions.h"
#include "Runtime/Graphics/Image.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

#if HALVO_SANITIZED
// Mesa's driver modules carry dynamic TLS whose records the leak checker's tracer can misread at exit (a
// bogus DTLS range, then a fault in the tracer) once the driver compiled its fixed-function programs; the
// leak check itself stays on, only the tracking of __tls_get_addr blocks is left out.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
// What the device printed while it was made (once per process, on the live context).
std::string gCreationLog;

// The first call needs a current context and decides what gCreationLog holds; later calls return
// the same device. The capture surrounds the creation, so the log can be checked by whichever test
// asks for it, even if another test made the device.
GfxDeviceGLES& Device()
{
    static GfxDeviceGLES* s_Device = nullptr;
    if (s_Device == nullptr)
    {
        LogCapture capture;
        s_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES());
        gCreationLog = capture.Console();
        SetGraphicsDevice(s_Device);
    }
    return *s_Device;
}

// Gives each test a device without remembered state and collects what the test creates, so that
// TearDown can release it while the context still exists.
class GfxDeviceGLESTest : public GLES11Test
{
protected:
    void SetUp() override
    {
        GLES11Test::SetUp();
        // A fatal failure in the base SetUp does not leave this function by itself, and Device()
        // must not run without a context.
        if (HasFatalFailure())
            return;
        Device();
        // Taken after Device(), since creation fills gGraphicsCaps. Tests change fields of the
        // global freely and rely on TearDown to put them back.
        m_SavedCaps = gGraphicsCaps;
        // Combiner reuse is a global switch that lets the device skip a whole SetTextureCombiners
        // call. It is cleared at both ends of a test, so a test that turns it on cannot change the
        // counts of another.
        ClearCombinerReuse();
        Device().InvalidateState();
        // Resetting last keeps the calls sent by InvalidateState out of the test's counts.
        GLCallLayer::Reset();
    }
    void TearDown() override
    {
        for (TextureID texture : m_Textures)
            Device().DeleteTexture(texture);
        // The sheet is given back with Release, not delete. Most of the tests here never create
        // one, hence the null check.
        if (m_Sheet != nullptr)
            m_Sheet->Release();
        ClearCombinerReuse();
        gGraphicsCaps = m_SavedCaps;
        GLES11Test::TearDown();
    }

    // Counts go by function entry and run from the last GLCallLayer::Reset, whether or not
    // recording is on.
    static uint64_t Calls(int entry) { return GLCallLayer::CountES11(entry); }

    // A 1 x 1 RGBA texture of one colour, point-sampled and clamped.
    TextureID MakeTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const TextureID texture = Device().CreateTextureID();
        const uint8_t pixel[4] = {r, g, b, a};
        // One RGBA32 pixel is 4 bytes, the data size passed here, and the chain has a single
        // level.
        Device().UploadTexture2D(texture, kTexDim2D, pixel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        Device().SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
        m_Textures.push_back(texture);
        return texture;
    }

    // The sheet the stages read: property "_Tex<i>" bound to textures[i].
    Glazework::PropertySheet& Sheet()
    {
        // Made on first use, so a test that combines nothing has no sheet. The same sheet serves
        // the rest of the test, which matters where the device compares sheets between calls.
        if (m_Sheet == nullptr)
            m_Sheet = new Glazework::PropertySheet();
        return *m_Sheet;
    }
    static ShaderPropertyID TextureProperty(int index)
    {
        // The id is derived from the name alone, so a stage and BindProperty agree on a property
        // by using the same index.
        return Glazework::PropertyNameToID(("_Tex" + std::to_string(index)).c_str());
    }
    // Changes the sheet and nothing else: the device learns of the new texture when combiners are
    // next created or set with this sheet.
    void BindProperty(int index, TextureID texture)
    {
        Sheet().GetOrCreateTexEnvProperty(TextureProperty(index)).texEnv.SetTexture(texture, kTexDim2D, nullptr,
                                                                                     nullptr);
    }
    // Builds count stages that share one pair of combiner codes, each with its own texture. The
    // textures are kept between calls, so a second call in a test binds the same ones again and
    // causes no new upload.
    std::vector<Glazework::TextureStage> Stages(int count, uint32_t rgb, uint32_t alpha)
    {
        std::vector<Glazework::TextureStage> stages(count);
        for (int i = 0; i < count; ++i)
        {
            // The red value tells the textures apart: 0, 40, 80, 120 for the first four. From
            // index 7 on, 40 x i no longer fits a byte and wraps, 280 becoming 24.
            if (i >= static_cast<int>(m_StageTextures.size()))
                m_StageTextures.push_back(MakeTexture(static_cast<uint8_t>(40 * i), 0, 0, 255));
            BindProperty(i, m_StageTextures[i]);
            stages[i].texture = TextureProperty(i);
            stages[i].colorCombiner = rgb;
            stages[i].alphaCombiner = alpha;
        }
        return stages;
    }

    GraphicsCaps m_SavedCaps;
    std::vector<TextureID> m_Textures;
    // These ids are in m_Textures too, through MakeTexture, and are deleted from there; this list
    // just remembers which one belongs to which stage.
    std::vector<TextureID> m_StageTextures;
    Glazework::PropertySheet* m_Sheet = nullptr;
};

// Combiner codes: scale in bits 24-31, source A in 16-17, operand A in 18-23, operation in 8-15,
// source B in 0-1, operand B in 2-7. Sources: 0 previous, 1 texture, 2 constant, 3 primary colour.
uint32_t Combiner(uint32_t operation, uint32_t sourceA, uint32_t operandA, uint32_t sourceB, uint32_t operandB)
{
    // The scale is fixed at 1. Combiner(1, 1, 0, 0, 0) gives 0x01000000 | 0x00010000 | 0x00000100
    // = 0x01010100. Arguments are not masked, so a source above 3 or an operand above 63 would
    // spill into the neighbouring field.
    return (1u << 24) | (operandA << 18) | (sourceA << 16) | (operation << 8) | (operandB << 2) | sourceB;
}
// Operation 1 arrives in GL as GL_MODULATE and operation 6 as GL_DOT3_RGB. Operand 0 reads a
// source's colour and operand 1 its alpha, so the alpha codes carry 1 in both operand fields:
// 0x01050104 for texture times previous.
const uint32_t kTextureTimesPreviousRGB = Combiner(1, 1, 0, 0, 0);
const uint32_t kTextureTimesPreviousAlpha = Combiner(1, 1, 1, 0, 1);
const uint32_t kTextureTimesPrimaryRGB = Combiner(1, 1, 0, 3, 0);
const uint32_t kTextureTimesPrimaryAlpha = Combiner(1, 1, 1, 3, 1);
const uint32_t kDot3RGB = Combiner(6, 1, 0, 0, 0);

int TexEnvCalls()
{
    // Takes in the three entry points a combiner stage can be sent through, so a result of 0 means
    // that no texture environment was touched on any unit.
    return static_cast<int>(GLCallLayer::CountES11(GLES11Entry::glTexEnvi) +
                            GLCallLayer::CountES11(GLES11Entry::glTexEnvf) +
                            GLCallLayer::CountES11(GLES11Entry::glTexEnvfv));
}

// The recorded glTexEnvi calls that set pname.
int TexEnviCallsOf(GLenum pname)
{
    int count = 0;
    // The arguments are target, name and value, so the name is args[1]. Calls are found here only
    // if they were made while recording was on.
    for (const GLCall& call : GLCallLayer::GetRecordedCalls("glTexEnvi"))
        if (call.args.size() >= 2 && call.args[1].i == static_cast<int64_t>(pname))
            ++count;
    return count;
}

// ---------------------------------------------------------------------------------------------------------
// Creation and capabilities

TEST_F(GfxDeviceGLESTest, CreationLogsAndTakesItsCapabilitiesFromTheLiveContext)
{
    EXPECT_NE(std::string::npos, gCreationLog.find("Creating OpenGLES1.x graphics device\n")) << gCreationLog;
    EXPECT_EQ(kGfxRendererOpenGLES, Device().GetRenderer());
    EXPECT_TRUE(Device().UsesUprightRenderTextures());

    // The expected values are worked out from the context's own answers, so the test holds on any
    // driver instead of assuming one.
    GLint units = 0;
    gGLES.glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    const std::string extensions = reinterpret_cast<const char*>(gGLES.glGetString(GL_EXTENSIONS));
    const auto has = [&](const char* name) { return FindExtensionToken(extensions.c_str(), name); };
    // Full support for sizes that are not powers of two counts as 2, the limited kind as 1. The
    // full extensions are asked first, so a context with both kinds gets 2.
    const int npot = has("GL_OES_texture_npot") || has("GL_ARB_texture_non_power_of_two")     ? 2
                     : has("GL_APPLE_texture_2D_limited_npot") || has("GL_IMG_texture_npot") ? 1
                                                                                             : 0;
    EXPECT_EQ(6, gGraphicsCaps.shaderCaps);
    EXPECT_EQ(8, gGraphicsCaps.maxLights);
    // The unit count is held to 1 to 8: a context with 16 units gives 8, and one that reports 0
    // gives 1.
    EXPECT_EQ(units < 1 ? 1 : (units > 8 ? 8 : units), gGraphicsCaps.maxTexImageUnits);
    EXPECT_EQ(npot, gGraphicsCaps.npotSupport);
    EXPECT_EQ(0, gGraphicsCaps.maxTexUnits);
    EXPECT_EQ(2, gGraphicsCaps.maxTexCoords);
    EXPECT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[0]);
    EXPECT_FALSE(gGraphicsCaps.supportsRenderTextureFormat[1]);
    EXPECT_FALSE(Device().IsShaderActive(kShaderVertex));
}

// Answers the setup from tables; what is not in a table has no answer.
class FakeCapsSource : public GLCapsSource
{
public:
    std::map<unsigned, std::string> strings;
    std::map<unsigned, int> integers;
    // Counts the format probes, so a test can tell how many formats were tried.
    int probes = 0;

    explicit FakeCapsSource(const char* extensions, const char* renderer = "Fake Renderer")
    {
        strings[GL_RENDERER] = renderer;
        strings[GL_VENDOR] = "Fake Vendor";
        strings[GL_VERSION] = "OpenGL ES-CM 1.1 Fake";
        strings[GL_EXTENSIONS] = extensions;
    }
    const char* GetString(unsigned name) override
    {
        // The pointer belongs to the map entry and stays valid until that string changes or the
        // source goes. An unknown name gives null.
        auto it = strings.find(name);
        return it == strings.end() ? nullptr : it->second.c_str();
    }
    void GetInteger(unsigned name, int* value) override
    {
        // Without an entry *value is left alone, so whatever the caller put there stands. The
        // cases without a unit count rely on this to see the default.
        auto it = integers.find(name);
        if (it != integers.end())
            *value = it->second;
    }
    void BeginRenderTextureProbe() override {}
    // 565 completes, the others do not.
    bool ProbeRenderTextureFormat(unsigned, unsigned, unsigned type) override
    {
        ++probes;
        // The answer depends on the pixel type alone, which makes a single format succeed and
        // shows that each probe's result lands in its own slot.
        return type == GL_UNSIGNED_SHORT_5_6_5;
    }
    void EndRenderTextureProbe() override {}
    int GetPhysicalMemoryMB() override { return 1024; }
    int GetDeviceGeneration() override { return 0; }
    bool IsSystemVersionInRange(const char*, const char*) override { return false; }
};

// Fills a fresh local GraphicsCaps, so the global that the shared device reads stays as it is.
// Callers that want a value in effect copy it over themselves.
GraphicsCaps SetUpFrom(FakeCapsSource& source)
{
    LogCapture quiet;
    GraphicsCaps caps;
    caps.InitGLES11(source);
    return caps;
}

// A plain TEST without the GL fixture, since the answers come from FakeCapsSource.
TEST(GraphicsCapsGLES11Test, InjectedStringsAndLimitsDecideTheCapabilities)
{
    struct Case
    {
        const char* extensions;
        const char* renderer;
        int units; // -1: no answer
        int npot, expectedUnits;
        bool powerVR, mali, dxt1, dxt5, pvrtc, vao;
    };
    // The unit counts cover each way through the clamp: no answer keeps the default 2, 16 is cut
    // to 8, 0 is raised to 1 and 4 passes unchanged. The s3tc extension brings both DXT1 and DXT5,
    // while the dxt1 one brings DXT1 alone. The renderer name decides the PowerVR and Mali flags.
    const Case cases[] = {
        {"", "Fake Renderer", -1, 0, 2, false, false, false, false, false, false},
        {"GL_OES_texture_npot GL_EXT_texture_compression_dxt1", "Mali-400", 16, 2, 8, false, true, true, false,
         false, false},
        {"GL_IMG_texture_npot GL_IMG_texture_compression_pvrtc GL_OES_vertex_array_object", "PowerVR SGX 535", 0, 1,
         1, true, false, false, false, true, true},
        {"GL_APPLE_texture_2D_limited_npot GL_EXT_texture_compression_s3tc", "Other", 4, 1, 4, false, false, true,
         true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extensions);
        FakeCapsSource source(c.extensions, c.renderer);
        // The map entry is left out for -1, which is different from answering 0: the latter
        // overwrites the default and ends up as 1.
        if (c.units >= 0)
            source.integers[GL_MAX_TEXTURE_UNITS] = c.units;
        const GraphicsCaps caps = SetUpFrom(source);
        EXPECT_EQ(6, caps.shaderCaps);
        EXPECT_EQ(8, caps.maxLights);
        EXPECT_EQ(c.npot, caps.npotSupport);
        EXPECT_EQ(c.expectedUnits, caps.maxTexImageUnits);
        EXPECT_EQ(c.powerVR, caps.gles11IsPowerVR);
        EXPECT_EQ(c.mali, caps.gles11IsMali);
        EXPECT_EQ(c.vao, caps.gles11HasVertexArrayObject);
        EXPECT_EQ(c.dxt1, caps.supportsTextureFormat[10]);
        EXPECT_EQ(c.dxt5, caps.supportsTextureFormat[12]);
        EXPECT_EQ(c.pvrtc, caps.supportsTextureFormat[30]);
        EXPECT_TRUE(caps.supportsTextureFormat[37]);
        EXPECT_FALSE(caps.supportsTextureFormat[5]);
        // The source holds no answer for the texture size in any case, so both sizes show the
        // default of 1024.
        EXPECT_EQ(1024, caps.maxTextureSize);
        EXPECT_EQ(1024, caps.maxRenderTextureSize);
        EXPECT_EQ(0, caps.maxCubeMapSize);
        EXPECT_FALSE(caps.supportsCubeRenderTexture);
        EXPECT_FALSE(caps.hasSeparateAlphaBlend);
        EXPECT_TRUE(caps.hasBlendSrcDstColor);
        // Three formats are probed; the one with the 565 type completes and becomes format 4,
        // while 5 and 6 stay unsupported.
        EXPECT_EQ(3, source.probes);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);
        EXPECT_FALSE(caps.supportsRenderTextureFormat[5]);
        EXPECT_FALSE(caps.supportsRenderTextureFormat[6]);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Things the device cannot do

TEST_F(GfxDeviceGLESTest, ProgramsCubeAnd3DTexturesAreRefusedWithErrors)
{
    LogCapture capture;
    // Setting no program for any stage is the normal way to go to fixed function and must stay
    // silent.
    GpuProgram* const none[kShaderTypeCount] = {nullptr, nullptr, nullptr};
    Device().SetShaders(none, nullptr);
    EXPECT_FALSE(capture.HasMessage("Shaders are not supported by OpenGLES!"));
    // Only the address is used, to have a pointer that is not null. No GpuProgram lives there, so
    // SetShaders has to refuse it without reading through it.
    int placeholder = 0;
    GpuProgram* const some[kShaderTypeCount] = {nullptr, reinterpret_cast<GpuProgram*>(&placeholder), nullptr};
    Device().SetShaders(some, nullptr);
    EXPECT_EQ(1u, capture.CountMessages("Shaders are not supported by OpenGLES!"));

    // 24 bytes are six faces of one 4-byte pixel, so the cube upload is well-formed and is refused
    // for its kind, not for its size.
    const uint8_t data[24] = {};
    Device().UploadTextureCube(Device().CreateTextureID(), data, 24, 4, 1, kTexFormatRGBA32, 1, 0, 0);
    Device().UploadTexture3D(Device().CreateTextureID(), data, 4, 1, 1, 1, kTexFormatRGBA32, 1, 0);
    EXPECT_EQ(1u, capture.CountMessages("Cube textures are not supported by OpenGLES!"));
    EXPECT_EQ(1u, capture.CountMessages("3D textures are not supported by OpenGLES!"));
    // Both uploads and the program must be reported as errors; a warning among them fails the
    // test.
    for (const LogCapture::Entry& entry : capture.Entries())
        EXPECT_EQ(kLogTypeError, entry.type) << entry.message;
    EXPECT_EQ(0u, Calls(GLES11Entry::glTexImage2D));
}

// ---------------------------------------------------------------------------------------------------------
// Render state

TEST_F(GfxDeviceGLESTest, BlendFactorsMapOrTurnBlendingOffWithTheirWarnings)
{
    struct Case
    {
        int src, dst;
        bool blending;
        const char* warning;
        GLenum glSrc, glDst;
    };
    // One and zero together just copy the source, so blending is turned off without a warning. ES
    // 1.1 takes the destination colour as a source factor but not as a destination factor, and the
    // source colour the other way round, so the same constant can be valid on one side and refused
    // on the other.
    const Case cases[] = {
        {kBlendOne, kBlendZero, false, nullptr, 0, 0},
        {kBlendSrcAlpha, kBlendOneMinusSrcAlpha, true, nullptr, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {kBlendOne, kBlendDstColor, false, "Blend mode not supported by OpenGLES! Check destination factor", 0, 0},
        {kBlendOne, kBlendSrcAlphaSaturate, false, "Blend mode not supported by OpenGLES! Check destination factor",
         0, 0},
        {kBlendSrcColor, kBlendOne, false, "Blend mode not supported by OpenGLES! Check source factor", 0, 0},
        {kBlendDstColor, kBlendZero, true, nullptr, GL_DST_COLOR, GL_ZERO},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.src << " " << c.dst);
        // Each case starts without remembered state, so what it sends does not depend on the case
        // before.
        Device().InvalidateState();
        // Start from blending on, so "off" must be sent.
        gGLES.glEnable(GL_BLEND);
        GfxBlendState desc;
        desc.srcBlend = desc.srcBlendAlpha = c.src;
        desc.dstBlend = desc.dstBlendAlpha = c.dst;
        LogCapture capture;
        // Placed after the direct glEnable so that the counts cover SetBlendState alone.
        GLCallLayer::Reset();
        Device().SetBlendState(Device().CreateBlendState(desc), 0.0f);
        EXPECT_EQ(c.blending, gGLES.glIsEnabled(GL_BLEND) == GL_TRUE);
        // When blending ends up off there is no point in sending factors, so glBlendFunc must not
        // be called at all.
        EXPECT_EQ(c.blending ? 1u : 0u, Calls(GLES11Entry::glBlendFunc));
        if (c.blending)
        {
            GLint src = 0, dst = 0;
            gGLES.glGetIntegerv(GL_BLEND_SRC, &src);
            gGLES.glGetIntegerv(GL_BLEND_DST, &dst);
            EXPECT_EQ(static_cast<GLint>(c.glSrc), src);
            EXPECT_EQ(static_cast<GLint>(c.glDst), dst);
        }
        if (c.warning != nullptr)
        {
            // An ASSERT, because the lines after it read the first entry, which must exist.
            ASSERT_EQ(1u, capture.Entries().size());
            EXPECT_EQ(c.warning, capture.Entries()[0].message);
            EXPECT_EQ(kLogTypeWarning, capture.Entries()[0].type);
        }
        else
            EXPECT_TRUE(capture.Entries().empty());

        // The same state again sends nothing.
        GLCallLayer::Reset();
        // Creating a state from an equal description again must not defeat the check for unchanged
        // state, and this also holds for the factors that were refused.
        Device().SetBlendState(Device().CreateBlendState(desc), 0.0f);
        EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();
    }
}

TEST_F(GfxDeviceGLESTest, PowerVRSkipsAGreaterTestOfAlmostNothing)
{
    FakeCapsSource powerVR("", "PowerVR SGX 543MP2");
    // Just the one flag is copied to the global. The other capabilities stay those of the live
    // context, which the device still needs.
    gGraphicsCaps.gles11IsPowerVR = SetUpFrom(powerVR).gles11IsPowerVR;
    ASSERT_TRUE(gGraphicsCaps.gles11IsPowerVR);
    GfxBlendState desc;
    desc.alphaTest = kFuncGreater;
    const DeviceBlendState* state = Device().CreateBlendState(desc);

    struct Case
    {
        float reference;
        bool tested;
    };
    // The limit itself belongs to the skipped side: 0.005 and 0.01 turn the test off, 0.02 keeps
    // it. The last case also goes from tested back to untested.
    for (const Case& c : {Case{0.005f, false}, Case{0.02f, true}, Case{0.01f, false}})
    {
        SCOPED_TRACE(c.reference);
        gGLES.glEnable(GL_ALPHA_TEST);
        Device().InvalidateState();
        GLCallLayer::Reset();
        Device().SetBlendState(state, c.reference);
        EXPECT_EQ(c.tested, gGLES.glIsEnabled(GL_ALPHA_TEST) == GL_TRUE);
        // A skipped test must not send its reference either.
        EXPECT_EQ(c.tested ? 1u : 0u, Calls(GLES11Entry::glAlphaFunc));
    }

    // Elsewhere the same test is kept.
    gGraphicsCaps.gles11IsPowerVR = false;
    Device().InvalidateState();
    Device().SetBlendState(state, 0.005f);
    EXPECT_TRUE(gGLES.glIsEnabled(GL_ALPHA_TEST));
    GLfloat reference = 0.0f;
    gGLES.glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    // The tolerance leaves room for a driver that stores the reference with less precision than a
    // float.
    EXPECT_NEAR(0.005f, reference, 1e-4f);
}

TEST_F(GfxDeviceGLESTest, AppliedStateObjectsReachGLAgainAfterInvalidation)
{
    GfxBlendState blend;
    blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
    blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    GfxDepthState depth;
    depth.depthFunc = kFuncLess;
    GfxRasterState raster;
    raster.cullMode = kCullFront;
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    const DeviceBlendState* blendState = Device().CreateBlendState(blend);
    const DeviceDepthState* depthState = Device().CreateDepthState(depth);
    const DeviceRasterState* rasterState = Device().CreateRasterState(raster);
    const DeviceStencilState* stencilState = Device().CreateStencilState(stencil);
    // Equal descriptions give the same object, which lets the device recognise an unchanged state
    // by its pointer.
    EXPECT_EQ(blendState, Device().CreateBlendState(blend));

    const auto applyAll = [&]()
    {
        Device().SetBlendState(blendState, 0.0f);
        Device().SetDepthState(depthState);
        Device().SetRasterState(rasterState);
        Device().SetStencilState(stencilState, 3);
    };
    applyAll();
    // The first round brings GL to the wanted state and is not counted; the second must find
    // nothing to send.
    GLCallLayer::Reset();
    applyAll();
    EXPECT_EQ(0u, Calls(GLES11Entry::glBlendFunc) + Calls(GLES11Entry::glDepthFunc) + Calls(GLES11Entry::glCullFace) +
                      Calls(GLES11Entry::glStencilFunc));

    // A context change loses what they stand for: every one is sent again.
    Device().InvalidateState();
    // The switches are turned off directly, behind the device. If it still trusted its old record
    // after the invalidation, the checks of glIsEnabled below would fail.
    gGLES.glDisable(GL_BLEND);
    gGLES.glDisable(GL_DEPTH_TEST);
    gGLES.glDisable(GL_CULL_FACE);
    gGLES.glDisable(GL_STENCIL_TEST);
    GLCallLayer::Reset();
    applyAll();
    EXPECT_EQ(1u, Calls(GLES11Entry::glBlendFunc));
    EXPECT_EQ(1u, Calls(GLES11Entry::glDepthFunc));
    EXPECT_EQ(1u, Calls(GLES11Entry::glCullFace));
    EXPECT_EQ(1u, Calls(GLES11Entry::glStencilFunc));
    EXPECT_TRUE(gGLES.glIsEnabled(GL_BLEND));
    EXPECT_TRUE(gGLES.glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(gGLES.glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(gGLES.glIsEnabled(GL_STENCIL_TEST));
    GLint cull = 0;
    gGLES.glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(GL_FRONT, cull);
}

TEST_F(GfxDeviceGLESTest, WindingFollowsBothBackfaceFlags)
{
    struct Case
    {
        bool normalization, user;
        GLint winding;
    };
    // The two flags cancel each other: the winding is counter-clockwise when exactly one is set,
    // and clockwise when neither or both are. Dropping either flag from the decision breaks two of
    // the four rows.
    for (const Case& c : {Case{false, false, GL_CW}, Case{true, false, GL_CCW}, Case{false, true, GL_CCW},
                          Case{true, true, GL_CW}})
    {
        Device().SetNormalizationBackface(kNormalizationScale, c.normalization);
        Device().SetUserBackfaceMode(c.user);
        GLint winding = 0;
        gGLES.glGetIntegerv(GL_FRONT_FACE, &winding);
        EXPECT_EQ(c.winding, winding) << c.normalization << c.user;
    }
    // The loop leaves the scaling mode on. Scaling and full normalization are exclusive, so going
    // to the full mode must switch the first off as well as the second on.
    EXPECT_TRUE(gGLES.glIsEnabled(GL_RESCALE_NORMAL));
    EXPECT_FALSE(gGLES.glIsEnabled(GL_NORMALIZE));
    Device().SetNormalizationBackface(kNormalizationFull, true);
    EXPECT_TRUE(gGLES.glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(gGLES.glIsEnabled(GL_RESCALE_NORMAL));
}

// ---------------------------------------------------------------------------------------------------------
// Lights and fog

TEST_F(GfxDeviceGLESTest, LightPositionsAndSpotConesAsGLKeepsThem)
{
    // A view turning +y into -z, and a world matrix that must not touch the lights.
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(1, 1) = 0.0f;
    view.Get(2, 1) = -1.0f;
    view.Get(1, 2) = 1.0f;
    view.Get(2, 2) = 0.0f;
    Matrix4x4f world;
    world.SetIdentity();
    // The scale of 2 and the shift by 5 along x would show up in a light position that had been
    // sent under the world matrix.
    world.Get(0, 3) = 5.0f;
    world.Get(0, 0) = 2.0f;

    struct Case
    {
        bool withView;
        float expected[4];
    };
    // The position handed in is (0, -1, 0, 0) and w = 0 marks a directional light, for which GL
    // keeps the opposite direction, (0, 1, 0, 0). The view then turns +y into -z, giving (0, 0,
    // -1, 0).
    for (const Case& c : {Case{false, {0.0f, 1.0f, 0.0f, 0.0f}}, Case{true, {0.0f, 0.0f, -1.0f, 0.0f}}})
    {
        SCOPED_TRACE(c.withView);
        Matrix4x4f identity;
        identity.SetIdentity();
        Device().SetViewMatrix(c.withView ? view : identity);
        Device().SetWorldMatrix(world);
        GfxVertexLight light;
        light.position[0] = 0.0f;
        light.position[1] = -1.0f;
        light.position[2] = 0.0f;
        light.position[3] = 0.0f;
        // A negative angle means no cone, which in GL is the special cut-off of 180 degrees
        // checked below.
        light.spotAngle = -1.0f;
        light.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        GLCallLayer::SetRecording(true);
        Device().SetLight(0, light);
        GLCallLayer::SetRecording(false);
        bool sentPosition = false;
        // Several glLightfv calls go out for one light, so the position is looked for among them
        // by light and parameter name.
        for (const GLCall& call : GLCallLayer::GetRecordedCalls("glLightfv"))
            sentPosition |= call.args[0].i == GL_LIGHT0 && call.args[1].i == GL_POSITION;
        EXPECT_TRUE(sentPosition);
        // GL transforms a light position by the model-view matrix in force at the call and returns
        // the result. The value read back therefore tells which matrix was loaded at that moment.
        GLfloat position[4] = {};
        gGLES.glGetLightfv(GL_LIGHT0, GL_POSITION, position);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.expected[i], position[i], 1e-5f) << i;
        GLfloat cutoff = 0.0f;
        gGLES.glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
        EXPECT_EQ(180.0f, cutoff);
        GLfloat diffuse[4] = {};
        gGLES.glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        EXPECT_EQ(0.5f, diffuse[1]);
        EXPECT_TRUE(gGLES.glIsEnabled(GL_LIGHT0));
        // The model-view matrix is view x world again afterwards.
        const Matrix4x4f worldView = Device().GetWorldViewMatrix();
        // The view mixes y and z alone, so the first row of the product is the world's in both
        // cases: 2 for the scale and 5 for the shift.
        EXPECT_NEAR(c.withView ? 2.0f : 2.0f, worldView.Get(0, 0), 1e-6f);
        EXPECT_NEAR(5.0f, worldView.Get(0, 3), 1e-6f);
    }

    struct Spot
    {
        float angle, cutoff, exponent;
    };
    // A cone wider than GL takes is clamped (cut-off at most 90, exponent at least 0), not a GL error.
    for (const Spot& spot : {Spot{200.0f, 90.0f, 0.0f}, Spot{60.0f, 30.0f, 12.0f}, Spot{30.0f, 15.0f, 15.0f}})
    {
        GfxVertexLight light;
        light.position[3] = 1.0f;
        light.spotAngle = spot.angle;
        Device().SetLight(1, light);
        GLfloat cutoff = 0.0f, exponent = 0.0f;
        gGLES.glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
        gGLES.glGetLightfv(GL_LIGHT1, GL_SPOT_EXPONENT, &exponent);
        EXPECT_FLOAT_EQ(spot.cutoff, cutoff) << spot.angle;
        EXPECT_FLOAT_EQ(spot.exponent, exponent) << spot.angle;
    }
    // An unchanged cone is not sent again; disabling turns the lights off with black diffuse.
    GLCallLayer::Reset();
    // Repeats the last cone of the loop on the same light. Another order of the cases above would
    // make this cone a new one and the count of 0 wrong.
    GfxVertexLight same;
    same.position[3] = 1.0f;
    same.spotAngle = 30.0f;
    Device().SetLight(1, same);
    EXPECT_EQ(0u, Calls(GLES11Entry::glLightf));
    // The argument is the first light to turn off, so 0 reaches both lights used above.
    Device().DisableLights(0);
    EXPECT_FALSE(gGLES.glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(gGLES.glIsEnabled(GL_LIGHT1));
    GLCallLayer::Reset();
    Device().DisableLights(0);
    EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();
}

// The model-view matrix GL holds, read back directly.
Matrix4x4f ModelViewInGL()
{
    Matrix4x4f matrix;
    // GL writes 16 floats column by column straight into the matrix, so this relies on Matrix4x4f
    // storing its elements in the same order.
    gGLES.glGetFloatv(GL_MODELVIEW_MATRIX, matrix.GetPtr());
    return matrix;
}

void ExpectSameMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    // Goes through the 16 elements in storage order; a failure prints the index into that order,
    // not a row and column.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << i;
}

TEST_F(GfxDeviceGLESTest, TheWorldViewMatrixIsKeptAsGLHoldsItWithoutAskingGL)
{
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(1, 1) = 0.0f;
    view.Get(2, 1) = -1.0f;
    view.Get(1, 2) = 1.0f;
    view.Get(2, 2) = 0.0f;
    view.Get(2, 3) = -3.0f;
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 0) = 2.0f;
    world.Get(1, 3) = 4.0f;
    Matrix4x4f product;
    // View on the left, world on the right: a vertex passes through the world matrix first.
    MultiplyMatrices4x4(&view, &world, &product);

    GfxVertexLight light;
    light.position[3] = 1.0f;
    light.spotAngle = 40.0f;
    struct Step
    {
        const char* what;
        bool light;
        const Matrix4x4f* world;
        const Matrix4x4f* expected;
    };
    // A light sent under a world matrix loads the view alone for a moment, then the product again; a new
    // view makes the world matrix the identity.
    for (const Step& step : {Step{"view and world", false, &world, &product},
                             Step{"light under a world matrix", true, &world, &product},
                             Step{"view alone", false, nullptr, &view}})
    {
        SCOPED_TRACE(step.what);
        // Setting the view puts the world matrix back to the identity, so each step starts afresh.
        // The last step sets no world matrix and must therefore see the view alone, despite the
        // world set in the steps before.
        Device().SetViewMatrix(view);
        if (step.world != nullptr)
            Device().SetWorldMatrix(*step.world);
        if (step.light)
            Device().SetLight(2, light);
        GLCallLayer::Reset();
        const Matrix4x4f kept = Device().GetWorldViewMatrix();
        // The count is checked before ModelViewInGL runs, because that helper itself asks GL with
        // glGetFloatv.
        EXPECT_EQ(0u, Calls(GLES11Entry::glGetFloatv));
        ExpectSameMatrix(*step.expected, kept);
        // The kept copy is compared with GL as well as with the expected product, so a copy that
        // is right while GL holds something else still fails.
        ExpectSameMatrix(kept, ModelViewInGL());
    }

    Device().InvalidateState();
    Matrix4x4f identity;
    identity.SetIdentity();
    // Invalidation resets the kept matrix too; otherwise the old product would be reported.
    ExpectSameMatrix(identity, Device().GetWorldViewMatrix());
}

TEST_F(GfxDeviceGLESTest, TexGenModesAnswerForSampledUnitsAndEyeLinearFollowsTheWorldView)
{
    const TextureID texture = MakeTexture(10, 20, 30, 255);
    struct Case
    {
        TexGenMode mode;
        bool linear, sphere;
    };
    for (const Case& c : {Case{kTexGenDisabled, false, false}, Case{kTexGenSphereMap, false, true},
                          Case{kTexGenObject, true, false}, Case{kTexGenEyeLinear, true, false}})
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Device().InvalidateState();
        // The mode is set before any texture is bound, so the device has to remember it for the
        // unit until sampling starts.
        Device().SetTextureTransform(1, kTexDim2D, c.mode, true, nullptr);
        // A unit that samples nothing generates nothing.
        EXPECT_FALSE(Device().IsTexGenObjectOrEyeLinear(1));
        EXPECT_FALSE(Device().IsTexGenSphereMap(1));
        EXPECT_FALSE(Device().HasTexGenLinearUnits() || Device().HasTexGenSphereUnits());
        // Binding a texture makes unit 1 count as sampled, and the mode set earlier takes effect
        // without being set again.
        Device().SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 0.0f);
        EXPECT_EQ(c.linear, Device().IsTexGenObjectOrEyeLinear(1));
        EXPECT_EQ(c.sphere, Device().IsTexGenSphereMap(1));
        EXPECT_EQ(c.linear, Device().HasTexGenLinearUnits());
        EXPECT_EQ(c.sphere, Device().HasTexGenSphereUnits());
        // Unit 0 was given neither a mode nor a texture, so an answer for unit 1 must not leak
        // into it.
        EXPECT_FALSE(Device().IsTexGenObjectOrEyeLinear(0) || Device().IsTexGenSphereMap(0));
    }

    // Eye-linear coordinates: the unit's matrix times view x world.
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(0, 3) = 1.5f;
    view.Get(1, 1) = 2.0f;
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(2, 3) = -4.0f;
    world.Get(0, 0) = 3.0f;
    Matrix4x4f unitMatrix;
    unitMatrix.SetIdentity();
    // Makes the order of multiplication visible: with the unit's matrix on the left, element (0,
    // 1) of the result is 0.5 x 2 = 1. The other order would give 3 x 0.5 = 1.5.
    unitMatrix.Get(0, 1) = 0.5f;
    Device().SetViewMatrix(view);
    Device().SetWorldMatrix(world);
    // Unit 1 still samples the texture bound in the last round of the loop, which it needs for the
    // mode to have any effect.
    Device().SetTextureTransform(1, kTexDim2D, kTexGenEyeLinear, false, unitMatrix.GetPtr());
    Device().SetTexGenAndFixedFunctionState(0);
    Matrix4x4f worldView;
    MultiplyMatrices4x4(&view, &world, &worldView);
    Matrix4x4f expected;
    MultiplyMatrices4x4(&unitMatrix, &worldView, &expected);
    Matrix4x4f loaded;
    // GL_TEXTURE_MATRIX is read for the active unit, so unit 1 has to be selected first.
    gGLES.glActiveTexture(GL_TEXTURE1);
    gGLES.glGetFloatv(GL_TEXTURE_MATRIX, loaded.GetPtr());
    ExpectSameMatrix(expected, loaded);
}

TEST_F(GfxDeviceGLESTest, ImmediateDrawsLeaveOnlyThePositionArrayOnAndKnowIt)
{
    // The device uses at most 8 texture units, so the number of coordinate arrays is the smaller
    // of 8 and what the context offers.
    const int units = gGraphicsCaps.maxTexImageUnits < 8 ? gGraphicsCaps.maxTexImageUnits : 8;
    const auto drawTriangle = [] {
        Device().ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < 3; ++i)
            Device().ImmediateVertex(static_cast<float>(i), 0.0f, 0.0f);
        Device().ImmediateEnd();
    };
    // The first draw settles which arrays are on. The counts are taken from the second, which
    // starts from that known state.
    drawTriangle();
    EXPECT_EQ(1u << kClientArrayVertexGLES, GetEnabledClientArraysGLES());
    EXPECT_TRUE(gGLES.glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(gGLES.glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(gGLES.glIsEnabled(GL_COLOR_ARRAY));
    for (int unit = 0; unit < units; ++unit)
    {
        // The coordinate array switch exists once per unit and is read for the client-active one,
        // which is separate from glActiveTexture.
        gGLES.glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        EXPECT_FALSE(gGLES.glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit;
    }

    // The next draw turns on what it needs beyond the position array, and off again after.
    GLCallLayer::Reset();
    drawTriangle();
    // The two are the normal and colour arrays, to which comes one coordinate array per unit: with
    // 4 units, 6 calls to enable and 6 to disable. The position array stays on between draws and
    // is missing from both counts.
    EXPECT_EQ(static_cast<uint64_t>(2 + units), Calls(GLES11Entry::glEnableClientState));
    EXPECT_EQ(static_cast<uint64_t>(2 + units), Calls(GLES11Entry::glDisableClientState));
    EXPECT_EQ(1u, Calls(GLES11Entry::glVertexPointer));
    EXPECT_EQ(static_cast<uint64_t>(units), Calls(GLES11Entry::glTexCoordPointer));
}

TEST_F(GfxDeviceGLESTest, FogIsSentOnChangeAndInFullAfterInvalidation)
{
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.start = 2.0f;
    fog.end = 20.0f;
    fog.density = 0.5f;
    fog.color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    Device().EnableFog(fog);
    EXPECT_EQ(4u, Calls(GLES11Entry::glFogf)); // mode, start, end, density
    EXPECT_EQ(1u, Calls(GLES11Entry::glFogfv));
    EXPECT_TRUE(gGLES.glIsEnabled(GL_FOG));

    GLCallLayer::Reset();
    Device().EnableFog(fog);
    EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();
    // One changed value costs one call; the mode, start, density and colour are not repeated.
    fog.end = 30.0f;
    Device().EnableFog(fog);
    EXPECT_EQ(1u, Calls(GLES11Entry::glFogf));

    Device().InvalidateState();
    // Invalidation does not just forget the fog state but also sets GL to a known one, with fog
    // off and the hint at its best quality.
    EXPECT_FALSE(gGLES.glIsEnabled(GL_FOG));
    GLint hint = 0;
    gGLES.glGetIntegerv(GL_FOG_HINT, &hint);
    EXPECT_EQ(GL_NICEST, hint);
    GLCallLayer::Reset();
    // The parameters equal the last ones sent, yet the full set goes out, because the record they
    // would be compared with is gone.
    Device().EnableFog(fog);
    EXPECT_EQ(4u, Calls(GLES11Entry::glFogf));
    EXPECT_EQ(1u, Calls(GLES11Entry::glFogfv));
    GLfloat end = 0.0f;
    gGLES.glGetFloatv(GL_FOG_END, &end);
    EXPECT_EQ(30.0f, end);

    Device().DisableFog();
    EXPECT_FALSE(gGLES.glIsEnabled(GL_FOG));
    GLCallLayer::Reset();
    // Fog is known to be off already, so a second call has nothing to send.
    Device().DisableFog();
    EXPECT_EQ(0u, GLCallLayer::TotalCount());
}

// ---------------------------------------------------------------------------------------------------------
// Texture combiners

TEST_F(GfxDeviceGLESTest, StageListsTheDeviceCannotCombineGetNoProgram)
{
    // Lowered so that a list of three is too long on any context.
    gGraphicsCaps.maxTexImageUnits = 2;
    std::vector<Glazework::TextureStage> three = Stages(3, kTextureTimesPreviousRGB, kTextureTimesPreviousAlpha);
    EXPECT_FALSE(Device().CreateTextureCombiners(3, three.data(), &Sheet()).IsValid());
    // Uses the first two of the same three stages, which shows that the refusal came from the
    // count and not from their codes.
    TextureCombinersHandle two = Device().CreateTextureCombiners(2, three.data(), &Sheet());
    EXPECT_TRUE(two.IsValid());
    // Deleting also resets the caller's handle, so it cannot be mistaken for a live program
    // afterwards.
    Device().DeleteTextureCombiners(two);
    EXPECT_FALSE(two.IsValid());

    // A three-operand code: bit 15 set, interpolate (function 0) is fine, any other function is not.
    std::vector<Glazework::TextureStage> lerp = Stages(1, 0x01018000u | (1u << 11), kTextureTimesPreviousAlpha);
    TextureCombinersHandle interpolate = Device().CreateTextureCombiners(1, lerp.data(), &Sheet());
    EXPECT_TRUE(interpolate.IsValid());
    Device().DeleteTextureCombiners(interpolate);
    // Sets a bit of the function field while bit 15 stays, which turns the accepted interpolation
    // into a function that is refused.
    lerp[0].colorCombiner |= 1u << 13;
    EXPECT_FALSE(Device().CreateTextureCombiners(1, lerp.data(), &Sheet()).IsValid());

    // A cube texture cannot be sampled here.
    Sheet().GetOrCreateTexEnvProperty(TextureProperty(0)).texEnv.SetTexture(m_StageTextures[0], kTexDimCUBE,
                                                                            nullptr, nullptr);
    std::vector<Glazework::TextureStage> cube(1);
    cube[0].texture = TextureProperty(0);
    EXPECT_FALSE(Device().CreateTextureCombiners(1, cube.data(), &Sheet()).IsValid());
}

TEST_F(GfxDeviceGLESTest, UnchangedCombinerCodesAreNotSentAgain)
{
    std::vector<Glazework::TextureStage> stages = Stages(1, kTextureTimesPreviousRGB, kTextureTimesPreviousAlpha);
    TextureCombinersHandle program = Device().CreateTextureCombiners(1, stages.data(), &Sheet());
    ASSERT_TRUE(program.IsValid());
    GLCallLayer::Reset();
    GLCallLayer::SetRecording(true);
    Device().SetTextureCombiners(program, &Sheet());
    GLCallLayer::SetRecording(false);
    // On a device without remembered state the environment mode and both combine functions are
    // sent, each exactly once for the single stage.
    EXPECT_EQ(1, TexEnviCallsOf(GL_TEXTURE_ENV_MODE));
    EXPECT_EQ(1, TexEnviCallsOf(GL_COMBINE_RGB));
    EXPECT_EQ(1, TexEnviCallsOf(GL_COMBINE_ALPHA));
    GLint value = 0;
    gGLES.glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &value);
    EXPECT_EQ(GL_MODULATE, value);
    gGLES.glGetTexEnviv(GL_TEXTURE_ENV, GL_SRC0_RGB, &value);
    // Source A of the code becomes GL's source 0 and source B its source 1, so texture times
    // previous reads back as GL_TEXTURE and GL_PREVIOUS.
    EXPECT_EQ(GL_TEXTURE, value);
    gGLES.glGetTexEnviv(GL_TEXTURE_ENV, GL_SRC1_RGB, &value);
    EXPECT_EQ(GL_PREVIOUS, value);
    gGLES.glGetTexEnviv(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, &value);
    EXPECT_EQ(GL_SRC_ALPHA, value);

    // The next draw with the same codes: nothing at all, textures included.
    GLCallLayer::Reset();
    Device().SetTextureCombiners(program, &Sheet());
    EXPECT_EQ(0, TexEnvCalls());
    EXPECT_EQ(0u, Calls(GLES11Entry::glBindTexture));
    Device().DeleteTextureCombiners(program);
}

TEST_F(GfxDeviceGLESTest, Dot3LeavesTheAlphaEnvironmentAlone)
{
    // An ordinary stage comes first, so that the alpha environment holds known values which the
    // dot3 stage could disturb.
    std::vector<Glazework::TextureStage> stages = Stages(1, kTextureTimesPreviousRGB, kTextureTimesPreviousAlpha);
    TextureCombinersHandle program = Device().CreateTextureCombiners(1, stages.data(), &Sheet());
    Device().SetTextureCombiners(program, &Sheet());
    // The alpha code given here, 0x01070004, asks for the primary colour's alpha. It differs from
    // the one in force, so leaving GL alone is not simply a case of equal codes.
    std::vector<Glazework::TextureStage> dot3 = Stages(1, kDot3RGB, Combiner(0, 3, 1, 0, 1));
    TextureCombinersHandle dot3Program = Device().CreateTextureCombiners(1, dot3.data(), &Sheet());
    GLCallLayer::Reset();
    GLCallLayer::SetRecording(true);
    Device().SetTextureCombiners(dot3Program, &Sheet());
    GLCallLayer::SetRecording(false);
    EXPECT_EQ(1, TexEnviCallsOf(GL_COMBINE_RGB));
    EXPECT_EQ(0, TexEnviCallsOf(GL_COMBINE_ALPHA));
    EXPECT_EQ(0, TexEnviCallsOf(GL_SRC0_ALPHA));
    GLint value = 0;
    gGLES.glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &value);
    EXPECT_EQ(GL_DOT3_RGB, value);
    // GL still has the first program's alpha settings, modulate with the texture as source 0,
    // although the dot3 stage named others.
    gGLES.glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &value);
    EXPECT_EQ(GL_MODULATE, value);
    gGLES.glGetTexEnviv(GL_TEXTURE_ENV, GL_SRC0_ALPHA, &value);
    EXPECT_EQ(GL_TEXTURE, value);
    // The cache holds the dot3 stage's alpha code, so going back to it sends nothing for alpha.
    EXPECT_EQ(static_cast<int>(Combiner(0, 3, 1, 0, 1)), Device().GetState().textures[0].alphaCombiner);
    Device().DeleteTextureCombiners(program);
    Device().DeleteTextureCombiners(dot3Program);
}

TEST_F(GfxDeviceGLESTest, ClearingTheCombinerCacheBindsTexturesAgainButKeepsCodes)
{
    std::vector<Glazework::TextureStage> stages = Stages(1, kTextureTimesPreviousRGB, kTextureTimesPreviousAlpha);
    TextureCombinersHandle program = Device().CreateTextureCombiners(1, stages.data(), &Sheet());
    const TextureID other = MakeTexture(9, 9, 9, 9);
    BindProperty(0, m_StageTextures[0]);
    // Without reuse the device would look at the sheet again and notice the new texture. TearDown
    // switches reuse off again.
    SetCombinerReuse();
    Device().SetTextureCombiners(program, &Sheet());
    // The sheet's texture changes behind the device's back: with reuse the same program and sheet are
    // skipped whole.
    BindProperty(0, other);
    GLCallLayer::Reset();
    Device().SetTextureCombiners(program, &Sheet());
    EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();

    // Drops the memory of which program and sheet were applied last, but not the codes held for
    // each unit. The next call therefore reads the sheet, finds the other texture and binds it,
    // with no texture environment call.
    Device().ClearTextureCombinerCache();
    GLCallLayer::Reset();
    Device().SetTextureCombiners(program, &Sheet());
    EXPECT_EQ(1u, Calls(GLES11Entry::glBindTexture));
    EXPECT_EQ(0, TexEnvCalls());
    EXPECT_EQ(other, Device().GetState().textures[0].texID);
    Device().DeleteTextureCombiners(program);
}

TEST_F(GfxDeviceGLESTest, FewerStagesDisableTheUnitsLeftOver)
{
    GLint units = 0;
    gGLES.glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Asks GL and not gGraphicsCaps, because raising the capability below cannot add units to the
    // context.
    if (units < 4)
        GTEST_SKIP() << "the context has " << units << " texture units";
    gGraphicsCaps.maxTexImageUnits = 4;
    std::vector<Glazework::TextureStage> four = Stages(4, kTextureTimesPreviousRGB, kTextureTimesPreviousAlpha);
    TextureCombinersHandle fourProgram = Device().CreateTextureCombiners(4, four.data(), &Sheet());
    // Made from the first two of the four stages, so units 0 and 1 need no change and the calls
    // seen come from the units left over.
    TextureCombinersHandle twoProgram = Device().CreateTextureCombiners(2, four.data(), &Sheet());
    Device().SetTextureCombiners(fourProgram, &Sheet());
    for (int unit = 0; unit < 4; ++unit)
        EXPECT_TRUE(Device().GetState().textures[unit].enabled) << unit;

    GLCallLayer::Reset();
    GLCallLayer::SetRecording(true);
    Device().SetTextureCombiners(twoProgram, &Sheet());
    GLCallLayer::SetRecording(false);
    // One call each for units 2 and 3. The recorded arguments make sure that texturing was
    // switched off and not some other state.
    EXPECT_EQ(2u, Calls(GLES11Entry::glDisable));
    for (const GLCall& call : GLCallLayer::GetRecordedCalls("glDisable"))
        EXPECT_EQ(GL_TEXTURE_2D, call.args[0].i);
    for (int unit = 0; unit < 4; ++unit)
    {
        // GL_TEXTURE_2D is a switch per unit, read for the active one. These direct calls do not
        // reach the device's own record.
        gGLES.glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(unit < 2, gGLES.glIsEnabled(GL_TEXTURE_2D) == GL_TRUE) << unit;
        EXPECT_EQ(unit < 2, Device().GetState().textures[unit].enabled) << unit;
    }
    // The device believes unit 0 is active, so GL is put back to it; otherwise the device's next
    // calls could land on unit 3.
    gGLES.glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(0, Device().GetState().activeTextureUnit);
    Device().DeleteTextureCombiners(fourProgram);
    Device().DeleteTextureCombiners(twoProgram);
}

// ---------------------------------------------------------------------------------------------------------
// Textures and immediate mode

TEST_F(GfxDeviceGLESTest, RebindingTheBoundTextureSendsNothingNotEvenTheBias)
{
    // The first bind happens without bias support, so no bias has been sent. Turning support on
    // afterwards gives the second bind a reason to send one, which the check for the same texture
    // must win.
    gGraphicsCaps.hasMipLevelBias = false;
    const TextureID texture = MakeTexture(1, 2, 3, 4);
    Device().SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 0.0f);
    gGraphicsCaps.hasMipLevelBias = true;
    GLCallLayer::Reset();
    Device().SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 2.0f);
    EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();
    EXPECT_TRUE(Device().GetState().textures[1].enabled);

    // Deleting it resets every unit that held it.
    Device().DeleteTexture(texture);
    // The texture is deleted already, so it is taken off the list to keep TearDown from deleting
    // it again.
    m_Textures.clear();
    // Without this reset a later texture given the same id would look as if it were bound already
    // and would never reach GL.
    EXPECT_EQ(-1, Device().GetState().textures[1].texID);
    EXPECT_FALSE(Device().GetState().textures[1].enabled);
    EXPECT_EQ(1000000.0f, Device().GetState().textures[1].bias);
}

TEST_F(GfxDeviceGLESTest, ImmediateStripsGoOnAcrossBatches)
{
    Device().ImmediateBegin(kPrimitiveTriangleStrip);
    // Two columns of points that climb slowly, so each vertex from the third on adds a triangle to
    // the strip.
    for (int i = 0; i < 300; ++i)
        Device().ImmediateVertex(static_cast<float>(i % 2), static_cast<float>(i / 2) * 0.001f, 0.0f);
    // The first batch has gone out by now, so the recording holds the last draw alone, while the
    // plain counts cover both.
    GLCallLayer::SetRecording(true);
    Device().ResetFrameStats();
    Device().ImmediateEnd();
    GLCallLayer::SetRecording(false);
    // 252 vertices went out on the way; the rest continues from the last two of them.
    EXPECT_EQ(2u, Calls(GLES11Entry::glDrawArrays));
    const std::vector<GLCall> draws = GLCallLayer::GetRecordedCalls("glDrawArrays");
    ASSERT_EQ(1u, draws.size());
    // 300 - 252 leaves 48 vertices, and the two repeated ones make 50. Without them the triangles
    // that join the batches would be missing.
    EXPECT_EQ(50, draws[0].args[2].i);
    // The statistics were reset after the first batch, so they hold its remainder: the full strip
    // has 298 triangles and the first 252 vertices make 250, which leaves 48.
    EXPECT_EQ(298 - 250, Device().GetFrameStats().triangles);

    LogCapture capture;
    // Units run from 0 to 7, so 8 is the first invalid one.
    Device().ImmediateTexCoord(8, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(capture.HasMessage("Invalid unit for texcoord"));
}

TEST_F(GfxDeviceGLESTest, TextureModulatedByThePrimaryColourReadsBackTheProduct)
{
    const TextureID texture = MakeTexture(200, 100, 50, 255);
    BindProperty(0, texture);
    std::vector<Glazework::TextureStage> stages(1);
    stages[0].texture = TextureProperty(0);
    // Here source B is the primary colour, so the vertex colour takes part; with the
    // previous-stage codes the test would not name it directly.
    stages[0].colorCombiner = kTextureTimesPrimaryRGB;
    stages[0].alphaCombiner = kTextureTimesPrimaryAlpha;
    TextureCombinersHandle program = Device().CreateTextureCombiners(1, stages.data(), &Sheet());
    ASSERT_TRUE(program.IsValid());

    Matrix4x4f identity;
    identity.SetIdentity();
    Device().SetProjectionMatrix(identity);
    Device().SetViewMatrix(identity);
    Device().SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    GfxDepthState noDepth;
    // Depth test, culling, blending and lighting are all off, so the pixel read back is the
    // combiner's result and nothing else.
    noDepth.depthFunc = kFuncDisabled;
    Device().SetDepthState(Device().CreateDepthState(noDepth));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    Device().SetRasterState(Device().CreateRasterState(noCull));
    Device().SetBlendState(Device().CreateBlendState(GfxBlendState()), 0.0f);
    Device().SetFFLighting(false, false, kColorMatDisabled);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Device().Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    Device().SetTextureCombiners(program, &Sheet());

    Device().ImmediateBegin(kPrimitiveQuads);
    Device().ImmediateColor(0.5f, 1.0f, 0.25f, 1.0f);
    // With identity matrices these corners cover the whole viewport, so the centre pixel is well
    // inside the quad.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
    {
        // Coordinates are set before the vertex because ImmediateVertex takes the current ones
        // with it. The texture has one pixel, so its centre serves for all four corners.
        Device().ImmediateTexCoordAll(0.5f, 0.5f, 0.0f);
        Device().ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    Device().ImmediateEnd();

    // Colour bytes are truncated (127, 255, 63), then GL multiplies: 200 x 127 / 255 and so on.
    const GLTest::Pixel pixel = GLTest::ReadPixel(GLTest::kSurfaceSize / 2, GLTest::kSurfaceSize / 2);
    // Red is 200 x 127 / 255 = 99.6 and blue 50 x 63 / 255 = 12.4; green and alpha are multiplied
    // by 255 / 255 and stay. The tolerance of 1 takes in the rounding to whole bytes.
    EXPECT_NEAR(200 * 127 / 255.0, pixel.r, 1.0);
    EXPECT_NEAR(100.0, pixel.g, 1.0);
    EXPECT_NEAR(50 * 63 / 255.0, pixel.b, 1.0);
    EXPECT_NEAR(255.0, pixel.a, 1.0);
    Device().DeleteTextureCombiners(program);
}
} // namespace

/*
 * Checks how GraphicsCaps::InitGLES20 turns a driver's answers into capability fields, and how the
 * helpers EstimateVideoMemoryMB and FindExtensionToken treat edge values. Most tests fill the
 * tables of a FakeCapsSource, pass it through RunSetup and compare fields of the returned record,
 * so they need no GL context. The LiveCapsTest cases at the end work on a real context instead:
 * they call Device() first, then use the function table gGL and compare the record with what the
 * driver itself reports. Texture and render-texture formats appear as bare ids that index the two
 * support arrays, so renumbering those ids means changing the expectations here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLCapsSource.h"
#include "Runtime/GfxDevice/opengles20/GLExtensions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
// Answers the setup from tables; what is not in a table has no answer.
class FakeCapsSource : public GLCapsSource
{
public:
    // Keyed by the GL enum. Removing a key makes GetString return null, which is how a driver
    // without that string is imitated.
    std::map<unsigned, std::string> strings;
    std::map<unsigned, int> integers;
    // Answers by order of the probe calls, not by format. A call past the end of the vector is
    // answered with false.
    std::vector<bool> probeResults = {true, true, true};
    int physicalMemoryMB = 2048;
    int deviceGeneration = 0;
    bool versionInRange = false;
    // Records the probe calls in order and doubles as the counter that picks the next entry of
    // probeResults. It is not cleared between setups, so a source used for a second setup answers
    // its probes with false: after five entries and a new "begin", the next index is 5, past the
    // three results.
    std::vector<std::string> probeLog;

    FakeCapsSource()
    {
        strings[GL_RENDERER] = "Fake Renderer";
        strings[GL_VENDOR] = "Fake Vendor";
        strings[GL_VERSION] = "OpenGL ES 2.0 Fake";
        strings[GL_EXTENSIONS] = "";
    }
    // The pointer belongs to the map entry, so it holds until that string is changed or removed or
    // the source goes away.
    const char* GetString(unsigned name) override
    {
        auto it = strings.find(name);
        return it == strings.end() ? nullptr : it->second.c_str();
    }
    // With no entry the caller's variable is left untouched, so whatever it held before the call
    // survives. The tests for unanswered limits depend on this: writing 0 here would hide the
    // starting values of the setup.
    void GetInteger(unsigned name, int* value) override
    {
        auto it = integers.find(name);
        if (it != integers.end())
            *value = it->second;
    }
    void BeginRenderTextureProbe() override { probeLog.push_back("begin"); }
    bool ProbeRenderTextureFormat(unsigned internalFormat, unsigned format, unsigned type) override
    {
        // Taken before the push below. The log already holds "begin", so the size less one is the
        // number of earlier probes: 1 entry gives index 0, 3 entries give index 2. If "begin" were
        // left out, the first subtraction would wrap to the largest size_t and the bounds check
        // would answer false.
        const size_t index = probeLog.size() - 1;
        probeLog.push_back(std::to_string(internalFormat) + "/" + std::to_string(format) + "/" +
                           std::to_string(type));
        return index < probeResults.size() && probeResults[index];
    }
    void EndRenderTextureProbe() override { probeLog.push_back("end"); }
    int GetPhysicalMemoryMB() override { return physicalMemoryMB; }
    int GetDeviceGeneration() override { return deviceGeneration; }
    // Compares the bounds as well as the switch, so a setup that asked about another range would
    // get false even with versionInRange set.
    bool IsSystemVersionInRange(const char* lower, const char* upper) override
    {
        return versionInRange && std::string(lower) == "4.3" && std::string(upper) == "5.0";
    }
};

// Starts from a new record for each call, so nothing carries over between cases except what the
// source itself keeps. The setup writes the driver strings to the log, hence the LogCapture around
// it; a test that checks that text makes its own capture and calls InitGLES20 directly.
GraphicsCaps RunSetup(FakeCapsSource& source)
{
    LogCapture quiet;
    GraphicsCaps caps;
    caps.InitGLES20(source);
    return caps;
}

// Pins the values of a record that was not set up. They matter after a setup too: a size limit the
// driver does not answer keeps the value from here, so 256 for maxTextureSize turns up again in
// the next test.
TEST(GraphicsCapsTest, DefaultsBeforeAnySetup)
{
    const GraphicsCaps caps;
    EXPECT_EQ(5, caps.shaderCaps);
    EXPECT_FLOAT_EQ(16.0f, caps.videoMemoryMB);
    EXPECT_EQ(8, caps.maxLights);
    EXPECT_EQ(1, caps.maxTexUnits);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(64, caps.maxCubeMapSize);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_TRUE(caps.hasFixedFunction);
    EXPECT_TRUE(caps.hasScreenSpaceShadows);
    EXPECT_TRUE(caps.supportsRGBMLightmaps);
    // Ids 0 to 13 start as supported, so for these the setup has to switch off what the driver
    // lacks, while the higher ids have to be switched on.
    for (int id = 0; id < kTextureFormatCount; ++id)
        EXPECT_EQ(id <= 13, caps.supportsTextureFormat[id]) << "texture format " << id;
    for (int id = 0; id < kRenderTextureFormatCount; ++id)
        EXPECT_EQ(id == 7 || id == 9, caps.supportsRenderTextureFormat[id]) << "render-texture format " << id;
    EXPECT_TRUE(caps.rendererString.empty());
}

// The source answers the strings but no integer limit, so this shows what the setup writes by
// itself and what it leaves alone.
TEST(GraphicsCapsTest, SetupFixesTheES2ConstantsAndLogsTheStrings)
{
    FakeCapsSource source;
    source.strings[GL_EXTENSIONS] = "GL_A GL_B";
    LogCapture log;
    GraphicsCaps caps;
    caps.InitGLES20(source);
    // The whole log text is compared, including the padding after the labels and the order of the
    // lines, so one extra message from the setup fails the test. The extension list is logged as
    // it came, on a line of its own.
    EXPECT_EQ("Renderer: Fake Renderer\nVendor:   Fake Vendor\nVersion:  OpenGL ES 2.0 Fake\nGL_A GL_B\n",
              log.Console());
    EXPECT_EQ("Fake Renderer", caps.rendererString);
    EXPECT_EQ("Fake Vendor", caps.vendorString);
    EXPECT_EQ("OpenGL ES 2.0 Fake", caps.driverVersionString);
    EXPECT_EQ(caps.driverVersionString, caps.fixedFunctionVersionString);
    EXPECT_TRUE(caps.extraString.empty());
    EXPECT_EQ(30, caps.shaderCaps);
    EXPECT_EQ(4, caps.maxLights);
    EXPECT_TRUE(caps.hasProgrammablePipeline);
    EXPECT_TRUE(caps.hasGLSL);
    EXPECT_TRUE(caps.hasBlendSrcDstColor);
    EXPECT_TRUE(caps.hasSeparateAlphaBlend);
    EXPECT_TRUE(caps.hasBlendSub);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_TRUE(caps.hasRenderToCubemap);
    EXPECT_FALSE(caps.hasSRGBReadWrite);
    // This flag and supportsRGBMLightmaps are true in a new record, so the setup must clear them;
    // leaving them alone would not pass.
    EXPECT_FALSE(caps.hasScreenSpaceShadows);
    EXPECT_FALSE(caps.supportsRGBMLightmaps);
    EXPECT_TRUE(caps.useClientMemoryDynamicData);
    EXPECT_FALSE(caps.useMappedDynamicBuffers);
    EXPECT_TRUE(caps.DisableSoftShadows());
    EXPECT_EQ(1, caps.npotSupport);
    EXPECT_EQ(1, caps.maxAnisoLevel);
    // No answers for the limits: the unit count starts from 8, the sizes keep their defaults.
    EXPECT_EQ(8, caps.maxTexUnits);
    EXPECT_EQ(256, caps.maxTextureSize);
    // The attribute count also has a starting value of its own when the driver gives no answer,
    // whereas the varying count stays at 0.
    EXPECT_EQ(16, caps.maxVertexAttribs);
    EXPECT_EQ(0, caps.maxVaryingVectors);
    // 5, 8 and 9 are converted on upload and 10-12 need their extensions; the rest of 0-13 stay.
    for (int id = 0; id <= 13; ++id)
        EXPECT_EQ(id != 5 && id != 8 && id != 9 && (id < 10 || id > 12), caps.supportsTextureFormat[id])
            << id;
}

TEST(GraphicsCapsTest, ExtensionsSetTheirFlagsAndNothingElse)
{
    struct Case
    {
        const char* extension;
        // A pointer to member lets one loop read a different field for each row, as in
        // caps.*c.flag.
        bool GraphicsCaps::*flag;
    };
    // The table is not one to one. GL_OES_packed_depth_stencil has two rows because it sets two
    // flags, and hasNativeDepthTexture has two rows because either of two names is enough for it.
    const Case cases[] = {
        {"GL_EXT_texture_filter_anisotropic", &GraphicsCaps::hasAnisoFilter},
        {"GL_EXT_texture_lod_bias", &GraphicsCaps::hasMipLevelBias},
        {"GL_APPLE_texture_max_level", &GraphicsCaps::hasMipMaxLevel},
        {"GL_APPLE_framebuffer_multisample", &GraphicsCaps::hasMultiSampleRT},
        {"GL_EXT_blend_minmax", &GraphicsCaps::hasBlendMinMax},
        {"GL_OES_packed_depth_stencil", &GraphicsCaps::hasPackedDepthStencil},
        {"GL_OES_packed_depth_stencil", &GraphicsCaps::hasTwoSidedStencil},
        {"GL_OES_depth_texture", &GraphicsCaps::hasNativeDepthTexture},
        {"GL_GOOGLE_depth_texture", &GraphicsCaps::hasNativeDepthTexture},
        {"GL_OES_vertex_half_float", &GraphicsCaps::hasVertexHalfFloat},
        {"GL_OES_depth24", &GraphicsCaps::hasDepth24},
        {"GL_OES_vertex_array_object", &GraphicsCaps::hasVertexArrayObject},
        {"GL_OES_mapbuffer", &GraphicsCaps::hasMapBuffer},
        {"GL_EXT_map_buffer_range", &GraphicsCaps::hasMapBufferRange},
        {"GL_EXT_debug_marker", &GraphicsCaps::hasDebugMarker},
        {"GL_EXT_discard_framebuffer", &GraphicsCaps::hasDiscardFramebuffer},
    };
    // The baseline without these extensions. Checking that the flag is false here first means that
    // a flag which is simply true by default cannot pass.
    FakeCapsSource bare;
    const GraphicsCaps without = RunSetup(bare);
    for (const Case& c : cases)
    {
        EXPECT_FALSE(without.*c.flag) << c.extension;
        FakeCapsSource source;
        // The neighbours on both sides put the name in the middle of the list, so it has to be
        // found with a blank before and after it.
        source.strings[GL_EXTENSIONS] = std::string("GL_X ") + c.extension + " GL_Y";
        const GraphicsCaps caps = RunSetup(source);
        EXPECT_TRUE(caps.*c.flag) << c.extension;
    }
    // Depth textures and packed depth-stencil together give stencil in depth textures, and depth
    // render textures.
    FakeCapsSource both;
    // Neither extension is enough for hasStencilInDepthTexture in the setup's terms: the flag
    // needs a combination, so both names go into one list here.
    both.strings[GL_EXTENSIONS] = "GL_OES_depth_texture GL_OES_packed_depth_stencil";
    const GraphicsCaps caps = RunSetup(both);
    EXPECT_TRUE(caps.hasStencilInDepthTexture);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[1]);
    EXPECT_FALSE(without.hasStencilInDepthTexture);
    EXPECT_FALSE(without.supportsRenderTextureFormat[1]);
}

TEST(GraphicsCapsTest, CompressedFormatsAndNpotFollowTheirExtensions)
{
    struct Case
    {
        const char* extensions;
        std::vector<int> formats; // compressed ids 10-12 and 30-37 that must be set; the others clear
        int npot;
    };
    // The rows overlap on purpose. The s3tc name gives 10, 11 and 12 at once, dxt1 gives 10 alone,
    // and the two CHROMIUM names add 11 and 12. The AMD and ATI names lead to the same pair, 35
    // and 36, and either of the last two names raises npotSupport from 1 to 2.
    const Case cases[] = {
        {"", {}, 1},
        {"GL_EXT_texture_compression_s3tc", {10, 11, 12}, 1},
        {"GL_EXT_texture_compression_dxt1", {10}, 1},
        {"GL_CHROMIUM_texture_compression_dxt3 GL_CHROMIUM_texture_compression_dxt5", {11, 12}, 1},
        {"GL_IMG_texture_compression_pvrtc", {30, 31, 32, 33}, 1},
        {"GL_OES_compressed_ETC1_RGB8_texture", {34}, 1},
        {"GL_AMD_compressed_ATC_texture", {35, 36}, 1},
        {"GL_ATI_texture_compression_atitc", {35, 36}, 1},
        {"GL_APPLE_texture_format_BGRA8888", {37}, 1},
        {"GL_OES_texture_npot", {}, 2},
        {"GL_ARB_texture_non_power_of_two", {}, 2},
    };
    // The full list is checked for each row, so an extension that sets too much is noticed as
    // well. With dxt1, for example, 10 must be set while 11 and 12 must be clear, although both of
    // those start as true in a new record.
    const int compressed[] = {10, 11, 12, 30, 31, 32, 33, 34, 35, 36, 37};
    for (const Case& c : cases)
    {
        FakeCapsSource source;
        source.strings[GL_EXTENSIONS] = c.extensions;
        const GraphicsCaps caps = RunSetup(source);
        for (int id : compressed)
        {
            const bool expected = std::find(c.formats.begin(), c.formats.end(), id) != c.formats.end();
            EXPECT_EQ(expected, caps.supportsTextureFormat[id]) << "\"" << c.extensions << "\" format " << id;
        }
        EXPECT_EQ(c.npot, caps.npotSupport) << c.extensions;
    }
}

// The flags are derived from words inside the renderer string; the vendor string stays the same in
// all the cases.
TEST(GraphicsCapsTest, VendorFlagsComeFromTheRendererText)
{
    struct Case
    {
        const char* renderer;
        bool powerVROrAdreno, powerVRAdrenoOrMali, adreno, mali;
    };
    // The two combined flags nest: Adreno and PowerVR set both, Mali sets the wider one alone.
    // PowerVR has no flag of its own in this table, and a renderer that names none of the three
    // leaves them all false.
    const Case cases[] = {
        {"Adreno (TM) 320", true, true, true, false},
        {"PowerVR SGX 543", true, true, false, false},
        {"Mali-400 MP", false, true, false, true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, false, false, false},
        {"adreno", false, false, false, false}, // the search is case-sensitive
    };
    for (const Case& c : cases)
    {
        FakeCapsSource source;
        source.strings[GL_RENDERER] = c.renderer;
        const GraphicsCaps caps = RunSetup(source);
        EXPECT_EQ(c.powerVROrAdreno, caps.isPowerVROrAdreno) << c.renderer;
        EXPECT_EQ(c.powerVRAdrenoOrMali, caps.isPowerVRAdrenoOrMali) << c.renderer;
        EXPECT_EQ(c.adreno, caps.isAdreno) << c.renderer;
        EXPECT_EQ(c.mali, caps.isMali) << c.renderer;
        // isMaliToo is a second field that must carry the same answer as isMali, so a change to
        // the Mali test has to reach both.
        EXPECT_EQ(c.mali, caps.isMaliToo) << c.renderer;
    }
}

TEST(GraphicsCapsTest, LimitsAreQueriedAndTextureUnitsClamped)
{
    struct Case
    {
        int reportedUnits; // -1: no answer
        int units;
    };
    // The count is clamped to 1 through 8: 16 becomes 8, 0 and -5 become 1, and 4 passes
    // unchanged. The last row does not report -1; it leaves the query unanswered, so the starting
    // value 8 stays.
    const Case cases[] = {{16, 8}, {0, 1}, {-5, 1}, {4, 4}, {8, 8}, {-1, 8}};
    for (const Case& c : cases)
    {
        FakeCapsSource source;
        if (c.reportedUnits != -1)
            source.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = c.reportedUnits;
        const GraphicsCaps caps = RunSetup(source);
        EXPECT_EQ(c.units, caps.maxTexUnits) << c.reportedUnits;
        // The clamped count is stored in three fields, and they must agree.
        EXPECT_EQ(c.units, caps.maxTexCoords) << c.reportedUnits;
        EXPECT_EQ(c.units, caps.maxTexImageUnits) << c.reportedUnits;
    }

    // The sizes and the attribute count lie below their starting values, 64 against 256 for
    // textures and 8 against 16 for attributes. This shows that the driver's answer replaces the
    // starting value even when it is smaller, and is not merely used to raise it.
    FakeCapsSource small;
    small.strings[GL_EXTENSIONS] = "GL_EXT_texture_filter_anisotropic";
    small.integers = {{GL_MAX_TEXTURE_SIZE, 64},      {GL_MAX_CUBE_MAP_TEXTURE_SIZE, 16},
                      {GL_MAX_RENDERBUFFER_SIZE, 32}, {GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 2},
                      {GL_MAX_VERTEX_ATTRIBS, 8},     {GL_MAX_VARYING_VECTORS, 4}};
    const GraphicsCaps caps = RunSetup(small);
    EXPECT_EQ(64, caps.maxTextureSize);
    EXPECT_EQ(16, caps.maxCubeMapSize);
    EXPECT_EQ(32, caps.maxRenderTextureSize);
    EXPECT_EQ(2, caps.maxAnisoLevel);
    EXPECT_EQ(8, caps.maxVertexAttribs);
    EXPECT_EQ(4, caps.maxVaryingVectors);
    // Without the extension the anisotropy limit is not asked for.
    small.strings[GL_EXTENSIONS] = "";
    // The table still holds 2 for the anisotropy limit, so a 1 shows that this answer had no
    // effect. It is also the second setup on this source, whose probe log goes on from the first,
    // so only fields that do not depend on the probe can be checked here.
    EXPECT_EQ(1, RunSetup(small).maxAnisoLevel);
}

TEST(GraphicsCapsTest, VideoMemoryEstimate)
{
    struct Case
    {
        int physical;
        float estimate;
    };
    // 2048: p 2048, difference 0, quarter 512, sixteenth 128. 1000: p 1024, 24, raised to 62.
    // 0 means the memory could not be read: the default stays.
    const Case cases[] = {{2048, 128.0f},
                          {1000, 62.0f},
                          {0, 16.0f},
                          {-3, 16.0f},
                          {1, 0.0f},
                          {3000, 1024.0f},
                          {0x7fffffff, 134217727.0f}};
    // The rows with 0 and -3 keep 16. A machine with 1 MB gives 0, since a sixteenth of 1 rounds
    // down to 0. For 3000 the result follows the same steps: p 4096, difference 1096, cut to the
    // quarter of p, 1024. The largest int guards the arithmetic near the limit, because the next
    // power of two, 2^31, no longer fits an int; a sixteenth of it rounded down is 134217727.
    for (const Case& c : cases)
    {
        // Checked first on the function and then through the setup, so that a setup which stored
        // something other than the estimate would fail too.
        EXPECT_FLOAT_EQ(c.estimate, EstimateVideoMemoryMB(c.physical)) << c.physical;
        FakeCapsSource source;
        source.physicalMemoryMB = c.physical;
        EXPECT_FLOAT_EQ(c.estimate, RunSetup(source).videoMemoryMB) << c.physical;
    }
}

TEST(GraphicsCapsTest, RenderTextureFormatsFollowTheProbe)
{
    struct Case
    {
        std::vector<bool> results;
    };
    // The three results belong to ids 4, 5 and 6 in this order. The mixed row would expose answers
    // that were shifted by one or shared between the formats.
    const Case cases[] = {{{true, true, true}}, {{false, true, false}}, {{false, false, false}}};
    for (const Case& c : cases)
    {
        FakeCapsSource source;
        source.probeResults = c.results;
        const GraphicsCaps caps = RunSetup(source);
        EXPECT_EQ(c.results[0], caps.supportsRenderTextureFormat[4]);
        EXPECT_EQ(c.results[1], caps.supportsRenderTextureFormat[5]);
        EXPECT_EQ(c.results[2], caps.supportsRenderTextureFormat[6]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[7]);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[9]);
        // These ids stay off even when all three probes succeed. Id 1 is left out because it
        // depends on the depth texture extensions and not on the probe.
        for (int id : {2, 3, 8, 10, 11, 19})
            EXPECT_FALSE(caps.supportsRenderTextureFormat[id]) << id;
        // The same five entries are expected in each case, so a format that fails neither stops
        // the later probes nor skips the closing call. The order is fixed as well, because the
        // results are matched to the formats by position.
        const std::vector<std::string> expected = {"begin",
                                                   std::to_string(GL_RGB) + "/" + std::to_string(GL_RGB) +
                                                       "/" + std::to_string(GL_UNSIGNED_SHORT_5_6_5),
                                                   std::to_string(GL_RGBA) + "/" + std::to_string(GL_RGBA) +
                                                       "/" + std::to_string(GL_UNSIGNED_SHORT_4_4_4_4),
                                                   std::to_string(GL_RGBA) + "/" + std::to_string(GL_RGBA) +
                                                       "/" + std::to_string(GL_UNSIGNED_SHORT_5_5_5_1),
                                                   "end"};
        EXPECT_EQ(expected, source.probeLog);
    }
}

TEST(GraphicsCapsTest, MissingStringsAreUnknownAndMissingExtensionsAreAllFalse)
{
    FakeCapsSource source;
    // Drops the entries made by the constructor, so each GetString call returns null.
    source.strings.clear();
    LogCapture log;
    GraphicsCaps caps;
    caps.InitGLES20(source);
    EXPECT_EQ("<unknown>", caps.rendererString);
    EXPECT_EQ("<unknown>", caps.vendorString);
    EXPECT_EQ("<unknown>", caps.driverVersionString);
    EXPECT_EQ("<unknown>", caps.fixedFunctionVersionString);
    // The failure message takes the place of the extension list, and the setup still runs to its
    // end with the flags below at false.
    EXPECT_EQ("Renderer: <unknown>\nVendor:   <unknown>\nVersion:  <unknown>\n"
              "glGetString(GL_EXTENSIONS) - failure\n",
              log.Console());
    EXPECT_FALSE(caps.hasVertexArrayObject);
    EXPECT_FALSE(caps.hasPackedDepthStencil);
    EXPECT_EQ(1, caps.npotSupport);
    EXPECT_FALSE(caps.isAdreno);
}

TEST(GraphicsCapsTest, ColorMaskWorkaroundNeedsGeneration10AndTheVersionRange)
{
    struct Case
    {
        int generation;
        bool inRange;
        bool workaround;
    };
    // Both conditions are needed. The rows with 0 and 11 show that the generation is compared for
    // equality with 10, not as a lower limit. The first row also proves the bounds, since the fake
    // answers true just for "4.3" and "5.0".
    const Case cases[] = {{10, true, true}, {10, false, false}, {0, true, false}, {11, true, false}};
    for (const Case& c : cases)
    {
        FakeCapsSource source;
        source.deviceGeneration = c.generation;
        source.versionInRange = c.inRange;
        EXPECT_EQ(c.workaround, RunSetup(source).needsColorMaskWorkaround)
            << c.generation << " " << c.inRange;
    }
}

TEST(ExtensionTokenTest, OnlyWholeWordsMatch)
{
    struct Case
    {
        const char* text;
        const char* name;
        bool found;
    };
    // In the first row the name is the beginning of both words but equals neither. The fourth row
    // has such a partial hit before the real one, so the search must go on after a hit that fails.
    // A hit must also start a word, which rules out XGL_OES_depth, and null is accepted for either
    // argument.
    const Case cases[] = {
        {"GL_OES_depth24 GL_OES_depth_texture", "GL_OES_depth", false},
        {"GL_OES_depth24 GL_OES_depth_texture", "GL_OES_depth24", true},
        {"GL_OES_depth24 GL_OES_depth_texture", "GL_OES_depth_texture", true},
        {"GL_OES_depth_texture GL_OES_depth", "GL_OES_depth", true},
        {"GL_OES_depth", "GL_OES_depth", true},
        {"XGL_OES_depth GL_A", "GL_OES_depth", false},
        {"GL_A GL_B ", "GL_B", true},
        {"GL_A GL_B", "GL_A GL_B", false}, // a name with a blank is never found
        {"GL_A", "", false},
        {"GL_A", nullptr, false},
        {nullptr, "GL_A", false},
        {"", "GL_A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, FindExtensionToken(c.text, c.name))
            << (c.text ? c.text : "(null)") << " / " << (c.name ? c.name : "(null)");
}
// The live record, filled when the fixture made its device; expectations come from the live strings.
using LiveCapsTest = GLES20DeviceTest;

// Uses the same "<unknown>" as the setup for a null string, so the comparisons hold for such a
// driver too. For the extension list that text contains no extension name, and the lookups then
// answer false.
std::string LiveString(GLenum name)
{
    const GLubyte* text = gGL.glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "<unknown>";
}

// Compares the global record with fresh queries on the same context, so it checks that the real
// source passes on the driver's answers, which the fake cannot show.
TEST_F(LiveCapsTest, TheLiveRecordMatchesTheContext)
{
    Device();
    const GraphicsCaps& caps = gGraphicsCaps;
    EXPECT_EQ(LiveString(GL_RENDERER), caps.rendererString);
    EXPECT_EQ(LiveString(GL_VENDOR), caps.vendorString);
    EXPECT_EQ(LiveString(GL_VERSION), caps.driverVersionString);
    EXPECT_EQ(30, caps.shaderCaps);
    EXPECT_EQ(4, caps.maxLights);
    GLint units = 0;
    gGL.glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // Repeats the clamp of the setup on the live number: a driver that reports 32 units is
    // expected to give 8.
    const int expectedUnits = units > 8 ? 8 : (units < 1 ? 1 : units);
    EXPECT_EQ(expectedUnits, caps.maxTexUnits);
    EXPECT_EQ(expectedUnits, caps.maxTexCoords);
    EXPECT_EQ(expectedUnits, caps.maxTexImageUnits);
    GLint size = 0;
    gGL.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    EXPECT_EQ(size, caps.maxTextureSize);
    gGL.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &size);
    EXPECT_EQ(size, caps.maxRenderTextureSize);
    gGL.glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &size);
    EXPECT_EQ(size, caps.maxVertexAttribs);

    // The lookups below use FindExtensionToken, whose matching has its own test above, so a
    // failure here points to how names are mapped to flags.
    const std::string extensions = LiveString(GL_EXTENSIONS);
    auto has = [&](const char* name) { return FindExtensionToken(extensions.c_str(), name); };
    EXPECT_EQ(has("GL_OES_vertex_array_object"), caps.hasVertexArrayObject);
    EXPECT_EQ(has("GL_OES_packed_depth_stencil"), caps.hasTwoSidedStencil);
    EXPECT_EQ(has("GL_EXT_blend_minmax"), caps.hasBlendMinMax);
    EXPECT_EQ(has("GL_OES_depth_texture") || has("GL_GOOGLE_depth_texture"),
              caps.supportsRenderTextureFormat[1]);
    EXPECT_EQ(has("GL_OES_texture_npot") ? 2 : 1, caps.npotSupport);
    // HasGLExtension must agree with the whole-word search. The shorter name in the next check
    // matters where the driver lists GL_OES_depth24 but not GL_OES_depth, since a plain substring
    // search would then say yes.
    EXPECT_EQ(HasGLExtension("GL_OES_depth24"), has("GL_OES_depth24"));
    EXPECT_EQ(HasGLExtension("GL_OES_depth"), has("GL_OES_depth"));
    // This machine's Mesa: the probed formats render, depth textures exist.
    for (int id = 0; id < kRenderTextureFormatCount; ++id)
    {
        // Ids 4, 5 and 6 come from the probe, 1 from the depth texture extensions, and 0, 7 and 9
        // are set without either. On another driver the first four may rightly differ, and this
        // list would have to change with it.
        const bool expected = id == 0 || id == 1 || id == 4 || id == 5 || id == 6 || id == 7 || id == 9;
        EXPECT_EQ(expected, caps.supportsRenderTextureFormat[id]) << "render-texture format " << id;
    }
    EXPECT_FALSE(caps.hasSRGBReadWrite);
    EXPECT_GT(caps.videoMemoryMB, 0.0f);
}

// The probe has to bind objects of its own, so running the setup in the middle of other work must
// not change what the caller had bound.
TEST_F(LiveCapsTest, TheProbeRestoresTheBindingsAndLeavesNoError)
{
    Device();
    GLuint framebuffer = 0, renderbuffer = 0;
    gGL.glGenFramebuffers(1, &framebuffer);
    gGL.glGenRenderbuffers(1, &renderbuffer);
    // Both bindings are given real objects first. With 0 bound, a probe that just unbinds at its
    // end would look the same as one that restores.
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Placed after the calls above and right before the setup, so the counts below cover the setup
    // alone.
    GLCallLayer::Reset();
    GraphicsCaps caps;
    {
        LogCapture quiet;
        caps.InitGLES20();
    }
    // One status check for each of the three probed formats. The delete counts are numbers of
    // calls, not of objects, and one call of each kind is expected for the whole probe.
    EXPECT_EQ(3u, GLCallLayer::CountES2(GLES2Entry::glCheckFramebufferStatus));
    EXPECT_EQ(1u, GLCallLayer::CountES2(GLES2Entry::glDeleteFramebuffers));
    EXPECT_EQ(1u, GLCallLayer::CountES2(GLES2Entry::glDeleteTextures));
    GLint bound = 0;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLint>(framebuffer), bound);
    gGL.glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLint>(renderbuffer), bound);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gGL.glDeleteFramebuffers(1, &framebuffer);
    gGL.glDeleteRenderbuffers(1, &renderbuffer);
}
} // namespace

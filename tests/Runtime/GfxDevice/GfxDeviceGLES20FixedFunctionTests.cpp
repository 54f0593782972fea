/*
 * Checks how the ES 2.0 device turns fixed-function state into shader inputs, programs and draws.
 * The tests set lights, fog, material or texture units on the shared device, then either call
 * SetTexGenAndFixedFunctionState to prepare a draw without issuing one, or draw with Quad. They
 * compare the builtin vectors, the fixed-function key, the frame statistics, the GL call counts or
 * the pixels with values worked out by hand. The fixture sets a plain unlit, opaque state first
 * and zeroes the counts last, so a test sees only its own work.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

#if HALVO_SANITIZED
// Mesa's driver modules carry dynamic TLS whose records the leak checker's tracer can misread at exit
// (a bogus DTLS range, then a fault in the tracer) once shaders were compiled; the leak check itself
// stays on, only the tracking of __tls_get_addr blocks is left out.
extern "C" const char* __asan_default_options()
{
    // The sanitizer runtime finds this function by its exact C name at start-up. Options given in
    // the environment are read after it and override it.
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
using GLTest::Pixel;
using GLTest::ReadPixel;

const float kPi = 3.1415927f;

uint64_t Calls(int entry)
{
    return GLCallLayer::CountES2(entry);
}

void ExpectVector(const Vector4f& actual, float x, float y, float z, float w, const char* what)
{
    // The tolerance is absolute and applies to each component, which suits the small values
    // compared here; what names the vector in the failure text.
    EXPECT_NEAR(actual.x, x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, z, 1e-5f) << what;
    EXPECT_NEAR(actual.w, w, 1e-5f) << what;
}

bool Near(const Pixel& a, const Pixel& b, int tolerance)
{
    // The bytes are promoted to int before the subtraction, so 3 - 5 gives -2 and not a wrapped
    // 254.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string Describe(const Pixel& p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

uint8_t ToByte(float value)
{
    // Clamped before the conversion, as a value outside 0 to 255 would not fit the byte. This
    // rounds to nearest, so 0.5 gives 128, while the device's immediate colours truncate to 127.
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

// Draw-preparation suites: opaque, no depth test, no culling, identity transforms, nothing lit.
class GLES20FixedFunctionTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        // The device is shared by the whole process, so the state a test depends on is set again
        // here instead of being taken as a default.
        BuildBuiltinParamTables();
        GfxDeviceGLES20& device = Device();
        device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
        GfxDepthState depth;
        depth.depthFunc = kFuncAlways;
        depth.depthWrite = 0;
        device.SetDepthState(device.CreateDepthState(depth));
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        device.SetProjectionMatrix(Matrix4x4f::identity());
        device.SetViewMatrix(Matrix4x4f::identity());
        device.SetFFLighting(false, false, kColorMatDisabled);
        device.DisableFog();
        device.SetFixedFunctionUnitCount(0);
        device.SetBuiltinParamIndices(1, nullptr);
        const float black[4] = {0, 0, 0, 1};
        // Alpha is cleared to 1, so an untouched pixel reads (0, 0, 0, 255). The clear comes
        // before the resets to stay out of the counts.
        device.Clear(kGfxClearColor, black, 1.0f, 0);
        device.ResetFrameStats();
        GLCallLayer::Reset();
    }

    void TearDown() override
    {
        // The driver's threads are idle before the process's leak check runs.
        Device().FinishRendering();
        GLES20DeviceTest::TearDown();
    }

    // The corners go round the quad, starting at (x0, y0). z0 is the depth of the edge at x0 and
    // z1 that of the edge at x1, so the quad can slope away from the viewer. No colour is set: the
    // vertices take the current immediate colour.
    void Quad(float x0, float y0, float x1, float y1, float z0 = 0.0f, float z1 = 0.0f)
    {
        GfxDeviceGLES20& device = Device();
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateNormal(0, 0, 1);
        device.ImmediateVertex(x0, y0, z0);
        device.ImmediateVertex(x1, y0, z1);
        device.ImmediateVertex(x1, y1, z1);
        device.ImmediateVertex(x0, y1, z0);
        device.ImmediateEnd();
    }
};
} // namespace

TEST_F(GLES20FixedFunctionTest, SetLightSendsEyeSpaceVectorsAndSpotAttenuation)
{
    GfxDeviceGLES20& device = Device();
    // A view that turns x into y: eye-space vectors show it.
    Matrix4x4f view;
    view.SetIdentity();
    // Get takes the row, then the column. The matrix maps (x, y, z) to (-y, x, z - 5), so a vector
    // that was not transformed, or was transformed the wrong way round, gives different numbers.
    view.Get(0, 0) = 0.0f;
    view.Get(1, 0) = 1.0f;
    view.Get(0, 1) = -1.0f;
    view.Get(1, 1) = 0.0f;
    view.Get(2, 3) = -5.0f;
    device.SetViewMatrix(view);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();

    GfxVertexLight spot;
    spot.type = 0;
    spot.position[0] = 1.0f;
    spot.position[1] = 2.0f;
    spot.position[2] = 3.0f;
    spot.spotDirection[0] = 1.0f;
    spot.spotDirection[1] = 0.0f;
    spot.spotDirection[2] = 0.0f;
    spot.color = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    spot.range = 3.0f;
    spot.quadAtten = 0.7f;
    spot.spotAngle = 90.0f;
    device.SetLight(1, spot);
    EXPECT_EQ(device.GetLightType(1), 0);
    // The cone is described by the cosines of half and of a quarter of the spot angle: 45 and 22.5
    // degrees for 90. That makes about 0.7071 and 0.9239, and a falloff scale of 1 / 0.2168, about
    // 4.61. The last component is the squared range, 3 * 3 = 9.
    const float outer = std::cos(45.0f / 180.0f * kPi);
    const float inner = std::cos(22.5f / 180.0f * kPi);
    ExpectVector(values.GetVectorParam(kShaderVecLightAtten0 + 1), outer, 1.0f / (inner - outer), 0.7f, 9.0f,
                 "spot attenuation");
    // The direction (1, 0, 0) turns into (0, 1, 0) in eye space and is stored negated. The view's
    // translation must not affect it.
    ExpectVector(values.GetVectorParam(kShaderVecLightSpotDirection0 + 1), 0.0f, -1.0f, 0.0f, 0.0f,
                 "spot direction");
    // The position (1, 2, 3) becomes (-2, 1, 3 - 5), with w = 1 because the light has a place.
    ExpectVector(values.GetVectorParam(kShaderVecLightPosition0 + 1), -2.0f, 1.0f, -2.0f, 1.0f, "point position");
    ExpectVector(values.GetVectorParam(kShaderVecLightColor0 + 1), 0.5f, 0.25f, 1.0f, 1.0f, "colour");

    // Type 1 has a direction in place of a position. (0, 1, 0) turns into (-1, 0, 0) and is stored
    // negated with w = 0, so it points back towards the light.
    GfxVertexLight directional;
    directional.type = 1;
    directional.position[0] = 0.0f;
    directional.position[1] = 1.0f;
    directional.position[2] = 0.0f;
    directional.position[3] = 0.0f;
    // A negative angle means no cone. The attenuation then starts with -1 and 1 instead of
    // cosines, and the spot direction is a fixed (0, 0, 1).
    directional.spotAngle = -1.0f;
    directional.range = 2.0f;
    directional.quadAtten = 0.1f;
    device.SetLight(0, directional);
    ExpectVector(values.GetVectorParam(kShaderVecLightPosition0), 1.0f, 0.0f, 0.0f, 0.0f, "direction");
    ExpectVector(values.GetVectorParam(kShaderVecLightSpotDirection0), 0.0f, 0.0f, 1.0f, 0.0f, "no cone");
    ExpectVector(values.GetVectorParam(kShaderVecLightAtten0), -1.0f, 1.0f, 0.1f, 4.0f, "no cone attenuation");

    // Index 4 is past the four lights the programs take: nothing moves.
    const BuiltinShaderParamValues before = values;
    spot.type = 2;
    device.SetLight(4, spot);
    // For an index past the last light the type reads as 1, not the 2 that was just passed in.
    EXPECT_EQ(device.GetLightType(4), 1);
    for (int i = 0; i < kShaderVecLightModelAmbient; ++i)
        ExpectVector(values.GetVectorParam(i), before.GetVectorParam(i).x, before.GetVectorParam(i).y,
                     before.GetVectorParam(i).z, before.GetVectorParam(i).w, "light vectors");
}

TEST_F(GLES20FixedFunctionTest, DisableLightsBlackensOnlyTheLightsFromTheFirstIndex)
{
    GfxDeviceGLES20& device = Device();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    GfxVertexLight light;
    light.type = 2;
    light.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    light.spotAngle = 30.0f;
    for (int i = 0; i < 4; ++i)
        device.SetLight(i, light);
    // The argument is the first index to switch off, which makes it the number of lights left on:
    // 0 and 1 stay, 2 and 3 go dark.
    device.DisableLights(2);
    EXPECT_EQ(device.GetEnabledLightCount(), 2);
    for (int i = 0; i < 4; ++i)
    {
        const bool off = i >= 2;
        ExpectVector(values.GetVectorParam(kShaderVecLightColor0 + i), off ? 0.0f : 1.0f, off ? 0.0f : 1.0f,
                     off ? 0.0f : 1.0f, off ? 0.0f : 1.0f, "colour");
        if (off)
            ExpectVector(values.GetVectorParam(kShaderVecLightPosition0 + i), 0.0f, 0.0f, 1.0f, 0.0f, "position");
        else
            ExpectVector(values.GetVectorParam(kShaderVecLightPosition0 + i), 0.0f, 0.0f, 0.0f, 1.0f, "position");
        // Cones are left as they were.
        EXPECT_NEAR(values.GetVectorParam(kShaderVecLightAtten0 + i).x, std::cos(15.0f / 180.0f * kPi), 1e-5f);
    }
    // A first index past the end switches nothing off, and the count is held at the four lights
    // there are.
    device.DisableLights(9);
    EXPECT_EQ(device.GetEnabledLightCount(), 4);
}

TEST_F(GLES20FixedFunctionTest, FogAndAlphaReferenceReachTheBuiltinsBeforeADraw)
{
    GfxDeviceGLES20& device = Device();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    struct Case
    {
        int mode;
        float start, end, density;
        float z, w;
    };
    // For linear fog z is -1 / (end - start) and w is end / (end - start). With 2 and 6 that is
    // -0.25 and 1.5, so the factor z * distance + w falls from 1 at distance 2 to 0 at distance 6.
    // When start and end are equal or nearly so, both become 0 instead of a huge quotient. The
    // exponential modes leave both at 0.
    const Case cases[] = {
        {kFogLinear, 2.0f, 6.0f, 0.5f, -0.25f, 1.5f},
        {kFogLinear, 4.0f, 4.0f, 0.5f, 0.0f, 0.0f},
        {kFogLinear, 4.0f, 4.00005f, 0.5f, 0.0f, 0.0f},
        {kFogExp, 2.0f, 6.0f, 0.25f, 0.0f, 0.0f},
        {kFogExp2, 2.0f, 6.0f, 2.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        GfxFogParams fog;
        fog.mode = c.mode;
        fog.color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        fog.start = c.start;
        fog.end = c.end;
        fog.density = c.density;
        device.EnableFog(fog);
        device.SetTexGenAndFixedFunctionState(0);
        // The first two components follow the density in the linear mode too, where only z and w
        // describe the range.
        ExpectVector(values.GetVectorParam(kShaderVecFFFogParams), c.density * 1.2011224f, c.density * 1.442695f,
                     c.z, c.w, "fog parameters");
        ExpectVector(values.GetVectorParam(kShaderVecFFFogColor), 0.1f, 0.2f, 0.3f, 0.4f, "fog colour");
        EXPECT_EQ(device.GetLastFixedFunctionState().fogMode, c.mode);
    }
    device.DisableFog();
    EXPECT_EQ(device.GetFogParams().mode, kFogDisabled);

    GfxBlendState alphaTested;
    alphaTested.alphaTest = kFuncGreater;
    device.SetBlendState(device.CreateBlendState(alphaTested), 0.25f);
    device.SetTexGenAndFixedFunctionState(0);
    // The one reference value is copied into all four components.
    ExpectVector(values.GetVectorParam(kShaderVecFFAlphaTestRef), 0.25f, 0.25f, 0.25f, 0.25f, "alpha reference");
    EXPECT_EQ(device.GetLastFixedFunctionState().alphaTest, kFuncGreater);
    EXPECT_EQ(device.GetLastFixedFunctionState().fogMode, 0);
    GfxBlendState always;
    always.alphaTest = kFuncAlways;
    device.SetBlendState(device.CreateBlendState(always), 0.25f);
    device.SetTexGenAndFixedFunctionState(0);
    // A test that passes everything enters the key as 0, the same as no test, so the two states
    // share one key.
    EXPECT_EQ(device.GetLastFixedFunctionState().alphaTest, 0);
}

TEST_F(GLES20FixedFunctionTest, LightingFillsTheKeyAndTheMaterialBuiltins)
{
    GfxDeviceGLES20& device = Device();
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.5f};
    const float diffuse[4] = {0.4f, 0.5f, 0.6f, 0.5f};
    const float specular[4] = {0.7f, 0.8f, 0.9f, 0.5f};
    const float emission[4] = {0.01f, 0.02f, 0.03f, 0.5f};
    device.SetMaterial(ambient, diffuse, specular, emission, 0.25f);
    device.SetFFLighting(true, true, kColorMatAmbientAndDiffuse);
    GfxVertexLight light;
    light.type = 1;
    device.SetLight(0, light);
    light.type = 2;
    device.SetLight(1, light);
    device.DisableLights(2);
    device.SetTexGenAndFixedFunctionState(0);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Only the diffuse colour keeps its own alpha of 0.5; the other three are stored with alpha 1.
    ExpectVector(values.GetVectorParam(kShaderVecFFMatAmbient), 0.1f, 0.2f, 0.3f, 1.0f, "ambient");
    ExpectVector(values.GetVectorParam(kShaderVecFFMatDiffuse), 0.4f, 0.5f, 0.6f, 0.5f, "diffuse");
    ExpectVector(values.GetVectorParam(kShaderVecFFMatSpecular), 0.7f, 0.8f, 0.9f, 1.0f, "specular");
    ExpectVector(values.GetVectorParam(kShaderVecFFMatEmission), 0.01f, 0.02f, 0.03f, 1.0f, "emission");
    // Shininess comes in as 0 to 1 and is scaled by 128: 0.25 * 128 = 32.
    ExpectVector(values.GetVectorParam(kShaderVecFFMatShininess), 32.0f, 32.0f, 32.0f, 32.0f, "shininess");
    const FixedFunctionStateGLES20& key = device.GetLastFixedFunctionState();
    EXPECT_EQ(key.lightingEnabled, 1);
    EXPECT_EQ(key.specularEnabled, 1);
    // One point light among two: rounded up to four spot-light slots.
    EXPECT_EQ(key.onlyDirectionalLights, 0);
    EXPECT_EQ(key.lightCount, 4);
    EXPECT_EQ(key.useVertexColorAsAmbientAndDiffuse, 1);
    EXPECT_EQ(key.useVertexColorAsEmission, 0);

    // Only the directional light at index 0 is left. With no other type among the lights the count
    // is not rounded up, so the key says 1.
    device.DisableLights(1);
    device.SetFFLighting(true, false, kColorMatEmission);
    device.SetTexGenAndFixedFunctionState(0);
    EXPECT_EQ(device.GetLastFixedFunctionState().onlyDirectionalLights, 1);
    EXPECT_EQ(device.GetLastFixedFunctionState().lightCount, 1);
    EXPECT_EQ(device.GetLastFixedFunctionState().useVertexColorAsEmission, 1);

    // The capture covers both the setter and the preparation, so the check does not depend on
    // which of them reports the mode.
    LogCapture capture;
    device.SetFFLighting(true, false, static_cast<ColorMaterialMode>(5));
    device.SetTexGenAndFixedFunctionState(0);
    EXPECT_TRUE(capture.HasMessage("Unsupported color material mode"));
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.SetTexGenAndFixedFunctionState(0);
    EXPECT_EQ(device.GetLastFixedFunctionState().lightingEnabled, 0);
    // Light 0 is still enabled, but with lighting off the count in the key drops to 0, so unused
    // lights do not make separate keys.
    EXPECT_EQ(device.GetLastFixedFunctionState().lightCount, 0);
}

TEST_F(GLES20FixedFunctionTest, ImmediateVerticesCarryTheCurrentAttributes)
{
    GfxDeviceGLES20& device = Device();
    device.ImmediateBegin(kPrimitiveTriangles);
    // The colour is clamped before it becomes bytes: 1.5 gives 255 and -0.2 gives 0.
    device.ImmediateColor(1.5f, -0.2f, 0.5f, 1.0f);
    device.ImmediateNormal(0.0f, 1.0f, 0.0f);
    device.ImmediateTexCoordAll(0.25f, 0.5f, 0.75f);
    // Overrides one unit after all of them were set together, so unit 2 differs from the others in
    // the stored vertex.
    device.ImmediateTexCoord(2, 1.0f, 2.0f, 3.0f);
    {
        LogCapture capture;
        // Units 8 and -1 are outside the eight there are. Each call is reported and dropped, and
        // the value 9, used nowhere else, must not turn up in the vertex.
        device.ImmediateTexCoord(8, 9.0f, 9.0f, 9.0f);
        device.ImmediateTexCoord(-1, 9.0f, 9.0f, 9.0f);
        EXPECT_EQ(capture.CountMessages("Invalid unit for texcoord"), 2u);
    }
    device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    const ImmediateVertexGLES20& vertex = device.GetImmediateVertices()[0];
    // Truncated: 0.5 gives 127.
    EXPECT_EQ(vertex.color[0], 255);
    EXPECT_EQ(vertex.color[1], 0);
    EXPECT_EQ(vertex.color[2], 127);
    EXPECT_EQ(vertex.color[3], 255);
    EXPECT_EQ(vertex.vertex[2], 3.0f);
    EXPECT_EQ(vertex.normal[1], 1.0f);
    EXPECT_EQ(vertex.texCoords[0][1], 0.5f);
    EXPECT_EQ(vertex.texCoords[2][2], 3.0f);
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_NE(vertex.texCoords[unit][0], 9.0f);
    // A new Begin throws away pending vertices without drawing them, which also ends the use of
    // the reference above. The End that follows has nothing to send and issues no draw.
    device.ImmediateBegin(kPrimitiveTriangles);
    EXPECT_TRUE(device.GetImmediateVertices().empty());
    device.ImmediateEnd();
    EXPECT_EQ(device.GetFrameStats().drawCalls, 0);

    const float color[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    // SetColor feeds the same current colour as ImmediateColor: 0.4 * 255 = 102.
    device.SetColor(color);
    device.ImmediateVertex(0, 0, 0);
    EXPECT_EQ(device.GetImmediateVertices()[0].color[1], 102);
}

TEST_F(GLES20FixedFunctionTest, ImmediateBatchesAreCutAtWholePrimitives)
{
    struct Case
    {
        GfxPrimitiveType mode;
        int firstFlushAt; // the vertex whose arrival draws the first batch
        int primitivesOfFirstBatch;
    };
    // The first batch holds one vertex less than firstFlushAt. 2046 vertices make 682 triangles;
    // 2044 make 511 quads, counted as 1022 triangles, or 1022 lines, or a strip of 2042 triangles.
    // Both sizes divide evenly by the vertices of their primitive, so no primitive is split
    // between batches.
    const Case cases[] = {
        {kPrimitiveTriangles, 2047, 682},
        {kPrimitiveQuads, 2045, 1022},
        {kPrimitiveLines, 2045, 1022},
        {kPrimitiveTriangleStrip, 2045, 2042},
    };
    GfxDeviceGLES20& device = Device();
    for (const Case& c : cases)
    {
        device.ResetFrameStats();
        device.ImmediateBegin(c.mode);
        // Stops one vertex short of the flush: a full batch waits until another vertex arrives.
        for (int i = 1; i < c.firstFlushAt; ++i)
            device.ImmediateVertex(static_cast<float>(i), 0.0f, 0.0f);
        EXPECT_EQ(device.GetFrameStats().drawCalls, 0) << c.mode;
        device.ImmediateVertex(static_cast<float>(c.firstFlushAt), 0.0f, 0.0f);
        EXPECT_EQ(device.GetFrameStats().drawCalls, 1) << c.mode;
        EXPECT_EQ(device.GetFrameStats().vertices, c.firstFlushAt - 1) << c.mode;
        EXPECT_EQ(device.GetFrameStats().triangles, c.primitivesOfFirstBatch) << c.mode;
        // Sends the one vertex or so left over; the reset at the top of the loop keeps that out of
        // the next case.
        device.ImmediateEnd();
    }
}

TEST_F(GLES20FixedFunctionTest, ImmediateStripsGoOnFromTheirLastTwoVertices)
{
    GfxDeviceGLES20& device = Device();
    device.ImmediateBegin(kPrimitiveTriangleStrip);
    const int total = 3000;
    // x carries the index of the vertex, so the pending list shows which vertices were kept.
    for (int i = 0; i < total; ++i)
        device.ImmediateVertex(static_cast<float>(i), static_cast<float>(i % 2), 0.0f);
    // 2044 went out; the batch going on starts with the two before the cut.
    const dynamic_array<ImmediateVertexGLES20>& pending = device.GetImmediateVertices();
    // 3000 - 2044 + 2 = 958 vertices are pending. The batch restarts at vertex 2042, an even
    // index, so the alternating winding of the strip goes on unchanged.
    ASSERT_EQ(pending.size(), static_cast<size_t>(total - 2044 + 2));
    EXPECT_EQ(pending[0].vertex[0], 2042.0f);
    EXPECT_EQ(pending[1].vertex[0], 2043.0f);
    EXPECT_EQ(pending[2].vertex[0], 2044.0f);
    device.ImmediateEnd();
    // Every triangle of the strip is drawn once, with none lost at the cut.
    EXPECT_EQ(device.GetFrameStats().drawCalls, 2);
    // 2042 triangles from the first batch and 958 - 2 = 956 from the second make 2998, which is
    // 3000 - 2.
    EXPECT_EQ(device.GetFrameStats().triangles, total - 2);
}

TEST_F(GLES20FixedFunctionTest, QuadIndexListAndItsBufferMadeOnce)
{
    const uint16_t* indices = GetSharedQuadIndices();
    // Each quad uses the pattern 1, 2, 0, 2, 3, 0, moved up by 4 for the next quad.
    const uint16_t first[12] = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(indices[i], first[i]);
    const int last = (kImmediateUploadedQuadsGLES20 - 1) * 6;
    // The fifth index of the last quad is the highest vertex number in the list, and has to fit in
    // 16 bits.
    EXPECT_EQ(indices[last + 4], (kImmediateUploadedQuadsGLES20 - 1) * 4 + 3);

    // Earlier tests may already have made the index buffer. After the release the first quad has
    // to make it again, and the second must reuse it.
    Device().ReleaseAllResources();
    GLCallLayer::Reset();
    Quad(-1, -1, 1, 1);
    Quad(-1, -1, 1, 1);
    EXPECT_EQ(Calls(GLES2Entry::glGenBuffers), 1u);
    EXPECT_EQ(Calls(GLES2Entry::glDrawElements), 2u);
    EXPECT_EQ(Device().GetFrameStats().triangles, 4);
}

TEST_F(GLES20FixedFunctionTest, TheMVPPutsAQuadAtTheComputedPixels)
{
    GfxDeviceGLES20& device = Device();
    // Projection halves and shifts; the world moves by (0.25, 0); the view is identity.
    Matrix4x4f projection;
    projection.SetIdentity();
    // Only this matrix and the world matrix move the quad. A swapped order of multiplication would
    // shift it by a different amount and miss the pixels below.
    projection.Get(0, 0) = 0.5f;
    projection.Get(1, 1) = 0.5f;
    projection.Get(0, 3) = -0.25f;
    device.SetProjectionMatrix(projection);
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = 0.25f;
    device.SetWorldMatrix(world);
    device.ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
    Quad(-1, -1, 1, 1);
    // x: 0.5 * (x + 0.25) - 0.25 → clip x from -0.625 to 0.375; y from -0.5 to 0.5.
    const auto toPixel = [](float clip) { return (clip + 1.0f) * 0.5f * GLTest::kSurfaceSize; };
    const Pixel green = {0, 255, 0, 255};
    const Pixel black = {0, 0, 0, 255};
    // On the 64 pixel surface the edges fall at x = 12 and 44 and at y = 16 and 48, for example
    // (-0.625 + 1) * 0.5 * 64 = 12. The samples stay at least one pixel away from an edge where
    // the rounding could matter.
    const int left = static_cast<int>(toPixel(-0.625f));
    const int right = static_cast<int>(toPixel(0.375f));
    const int bottom = static_cast<int>(toPixel(-0.5f));
    const int top = static_cast<int>(toPixel(0.5f));
    EXPECT_EQ(ReadPixel(left + 1, bottom + 1), green);
    EXPECT_EQ(ReadPixel(right - 1, top - 1), green);
    EXPECT_EQ(ReadPixel(left - 2, 32), black);
    EXPECT_EQ(ReadPixel(right + 1, 32), black);
    EXPECT_EQ(ReadPixel(32, top + 1), black);
    EXPECT_EQ(ReadPixel(32, bottom - 2), black);
}

TEST_F(GLES20FixedFunctionTest, ConstantColourCombinerDrawsMagenta)
{
    GfxDeviceGLES20& device = Device();
    const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    // Replace by the unit's constant colour, on both sides.
    const uint32_t replaceConstant = 2u << 16 | 1u << 24;
    device.SetFixedFunctionUnitCount(1);
    device.SetFixedFunctionUnit(0, kTexDim2D, replaceConstant, replaceConstant, magenta);
    // Green must not show in the result, since the combiner replaces the vertex colour.
    device.ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
    Quad(-1, -1, 1, 1);
    EXPECT_EQ(ReadPixel(32, 32), (Pixel{255, 0, 255, 255}));
    EXPECT_EQ(ReadPixel(1, 62), (Pixel{255, 0, 255, 255}));
    EXPECT_EQ(device.GetLastFixedFunctionState().texUnitCount, 1);
    EXPECT_EQ(device.GetLastFixedFunctionState().texUnitCombColor[0], replaceConstant);
}

TEST_F(GLES20FixedFunctionTest, LitFoggedQuadMatchesItsReferenceImage)
{
    GfxDeviceGLES20& device = Device();
    // Clip z kept small; x, y pass through, so eye space is world space.
    Matrix4x4f projection;
    projection.SetIdentity();
    // Depths of -0.5 and -2 become -0.05 and -0.2, inside the clip range. w stays 1, so there is
    // no perspective and values run linearly across the screen.
    projection.Get(2, 2) = 0.1f;
    device.SetProjectionMatrix(projection);

    const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float diffuse[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    const float specular[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const float emission[4] = {0.1f, 0.0f, 0.0f, 1.0f};
    // The ambient colour is black, so no ambient light has to be added to the reference. The
    // shininess does not matter either: the highlight is at its peak of 1, and 1 to any power is
    // 1.
    device.SetMaterial(ambient, diffuse, specular, emission, 0.5f);
    device.SetFFLighting(true, true, kColorMatDisabled);
    GfxVertexLight light;
    light.type = 1;
    light.position[0] = 0.0f;
    light.position[1] = 0.0f;
    light.position[2] = -1.0f; // shining down -z, towards the quad's front
    light.position[3] = 0.0f;
    light.color = ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f);
    light.spotAngle = -1.0f;
    device.SetLight(0, light);
    device.DisableLights(1);
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.color = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    // A range of 1 to 3 gives the factor -0.5 * distance + 1.5 that the reference uses below.
    fog.start = 1.0f;
    fog.end = 3.0f;
    device.EnableFog(fog);

    // Left edge at z = -0.5 and right edge at z = -2: the fog factor depends on x alone, so its
    // interpolation is exact on both triangles.
    const float zLeft = -0.5f;
    const float zRight = -2.0f;
    Quad(-1, -1, 1, 1, zLeft, zRight);

    // Reference: emission + clamp(N.L * diffuse * light + specular * light) (N.L = H.N = 1), fogged
    // linearly by the eye distance of the edges.
    float lit[3];
    for (int c = 0; c < 3; ++c)
    {
        const float lightColor = c == 0 ? 0.8f : (c == 1 ? 0.6f : 0.4f);
        float term = diffuse[c] * lightColor + specular[c] * lightColor;
        // The light's share is clamped before the emission is added. Red gives 0.5 * 0.8 + 0.1 *
        // 0.8 = 0.48, plus 0.1 makes 0.58.
        term = term > 1.0f ? 1.0f : term;
        lit[c] = emission[c] + term;
    }
    const auto fogFactor = [](float z)
    {
        // The corners have x and y of 1 or -1, which adds 2 to the squared distance. The left edge
        // is sqrt(2.25) = 1.5 away and gets 0.75; the right edge is sqrt(6), about 2.45, away and
        // gets about 0.28.
        const float distance = std::sqrt(2.0f + z * z);
        const float f = -0.5f * distance + 1.5f;
        return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    };
    const float fogLeft = fogFactor(zLeft);
    const float fogRight = fogFactor(zRight);
    std::vector<uint8_t> image(GLTest::kSurfaceSize * GLTest::kSurfaceSize * 4);
    ASSERT_TRUE(device.ReadbackPixels(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize, image.data()));
    int mismatches = 0;
    for (int y = 0; y < GLTest::kSurfaceSize; ++y)
        for (int x = 0; x < GLTest::kSurfaceSize; ++x)
        {
            // Pixels are sampled at their centres, hence the half: column 0 lies at 0.5 / 64 of
            // the way across.
            const float t = (x + 0.5f) / GLTest::kSurfaceSize;
            const float f = fogLeft + (fogRight - fogLeft) * t;
            // A factor of 1 gives the lit colour and 0 the fog colour, mixed separately for each
            // channel.
            const Pixel expected = {ToByte(fog.color.r + (lit[0] - fog.color.r) * f),
                                    ToByte(fog.color.g + (lit[1] - fog.color.g) * f),
                                    ToByte(fog.color.b + (lit[2] - fog.color.b) * f), 255};
            const uint8_t* p = &image[(y * GLTest::kSurfaceSize + x) * 4];
            const Pixel actual = {p[0], p[1], p[2], p[3]};
            // Two steps of tolerance allow for rounding in the driver. The counter goes up for
            // each bad pixel, but only the first five are described, so a broken image does not
            // flood the log.
            if (!Near(actual, expected, 2) && mismatches++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Describe(actual) << ", expected "
                              << Describe(expected);
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(GLES20FixedFunctionTest, ProgramsAreCachedAndShareTheUnchangedStage)
{
    GfxDeviceGLES20& device = Device();
    // The cached programs outlast a test, so they are dropped first; otherwise the compile counts
    // would depend on which tests ran before.
    device.ReleaseAllResources();
    EXPECT_EQ(GfxDeviceGLES20::GetCachedFixedFunctionProgramCount(), 0u);
    GLCallLayer::Reset();
    Quad(-1, -1, 1, 1);
    EXPECT_EQ(GfxDeviceGLES20::GetCachedFixedFunctionProgramCount(), 1u);
    EXPECT_EQ(Calls(GLES2Entry::glCompileShader), 2u);
    EXPECT_EQ(Calls(GLES2Entry::glLinkProgram), 1u);

    // The same state again: a cache hit, and the program is already current.
    GLCallLayer::Reset();
    Quad(-1, -1, 1, 1);
    EXPECT_EQ(Calls(GLES2Entry::glCompileShader), 0u);
    EXPECT_EQ(Calls(GLES2Entry::glUseProgram), 0u);

    // Only the alpha test differs: a new fragment shader, the same vertex shader.
    GfxBlendState alphaTested;
    alphaTested.alphaTest = kFuncLess;
    device.SetBlendState(device.CreateBlendState(alphaTested), 0.5f);
    GLCallLayer::Reset();
    Quad(-1, -1, 1, 1);
    EXPECT_EQ(Calls(GLES2Entry::glCompileShader), 1u);
    EXPECT_EQ(GfxDeviceGLES20::GetCachedFixedFunctionProgramCount(), 2u);
    // The argument picks the stage: true counts vertex shaders, false fragment shaders.
    EXPECT_EQ(GfxDeviceGLES20::GetCachedFixedFunctionShaderCount(true), 1u);
    EXPECT_EQ(GfxDeviceGLES20::GetCachedFixedFunctionShaderCount(false), 2u);

    // Only lighting differs: a new vertex shader, the fragment shader shared.
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.SetFFLighting(true, false, kColorMatDisabled);
    GLCallLayer::Reset();
    Quad(-1, -1, 1, 1);
    EXPECT_EQ(Calls(GLES2Entry::glCompileShader), 1u);
    EXPECT_EQ(GfxDeviceGLES20::GetCachedFixedFunctionShaderCount(true), 2u);
    EXPECT_EQ(GfxDeviceGLES20::GetCachedFixedFunctionShaderCount(false), 2u);

    device.ReleaseAllResources();
    EXPECT_EQ(GfxDeviceGLES20::GetCachedFixedFunctionProgramCount(), 0u);
    EXPECT_EQ(GfxDeviceGLES20::GetCachedFixedFunctionShaderCount(true), 0u);
    EXPECT_EQ(GfxDeviceGLES20::GetCachedFixedFunctionShaderCount(false), 0u);
}

TEST_F(GLES20FixedFunctionTest, AProgramTheCallerBoundGetsOnlyItsBuiltins)
{
    GfxDeviceGLES20& device = Device();
    GLTest::FlatColorProgram program;
    BuiltinShaderParamIndices indices;
    BuildBuiltinParamTables();
    // The table ties only the matrix uniform to a builtin, which is why exactly one matrix upload
    // is expected below.
    SetBuiltinInstanceMatrixIndex(indices, "glstate_matrix_mvp", program.MvpLocation(), 4, 4);
    // The constructor made the program current directly in GL. This call tells the device as well,
    // so the preparation that follows finds it current and does not switch.
    UseProgramGLES20(program.Name());
    device.SetBuiltinParamIndices(1, &indices);
    GLCallLayer::Reset();
    device.SetTexGenAndFixedFunctionState(0);
    EXPECT_EQ(Calls(GLES2Entry::glUseProgram), 0u);
    EXPECT_EQ(Calls(GLES2Entry::glUniformMatrix4fv), 1u);
    EXPECT_EQ(Calls(GLES2Entry::glCompileShader), 0u);
    EXPECT_EQ(device.GetCurrentGLProgram(), static_cast<int>(program.Name()));

    // Back to the default table: drawing is fixed-function again.
    device.SetBuiltinParamIndices(1, nullptr);
    device.SetTexGenAndFixedFunctionState(0);
    EXPECT_NE(device.GetCurrentGLProgram(), static_cast<int>(program.Name()));
    // Unbound through the device before the destructor deletes the program, so the device does not
    // go on taking a deleted name as current.
    UseProgramGLES20(0);
}

TEST_F(GLES20FixedFunctionTest, AParameterBlockServesOneDraw)
{
    GfxDeviceGLES20& device = Device();
    // One vector of four floats and one 4 x 4 matrix: 4 + 16 = 20 values in the block.
    const GpuParamRecordGLES20 records[2] = {{7, 1, 0}, {8, 4, 4}};
    float values[20] = {};
    const GpuProgramParameterBlockGLES20 block = {records, 2, values, 20};
    device.SetGpuProgramParameterBlock(reinterpret_cast<const uint8_t*>(&block));
    EXPECT_EQ(device.GetPendingGpuParamCount(), 2u);
    device.SetTexGenAndFixedFunctionState(0);
    // The first preparation uses the block up, even though no user program is there to receive it.
    EXPECT_EQ(device.GetPendingGpuParamCount(), 0u);
    device.SetTexGenAndFixedFunctionState(0);
    EXPECT_EQ(device.GetPendingGpuParamCount(), 0u);
}

TEST_F(GLES20FixedFunctionTest, UnitsAndTheirGenerationModes)
{
    GfxDeviceGLES20& device = Device();
    const float white[4] = {1, 1, 1, 1};
    device.SetFixedFunctionUnitCount(3);
    for (int unit = 0; unit < 3; ++unit)
        device.SetFixedFunctionUnit(unit, unit == 1 ? kTexDimCUBE : kTexDim2D, 0x01010001u, 0x01000001u, white);
    device.SetTextureTransform(0, kTexDim2D, kTexGenObject, false, Matrix4x4f::identity().GetPtr());
    device.SetTextureTransform(1, kTexDimCUBE, kTexGenCubeReflect, true, nullptr);
    device.SetTextureTransform(2, kTexDim2D, kTexGenDisabled, true, nullptr);
    EXPECT_TRUE(device.IsTexGenObjectOrEyeLinear(0));
    // The cube reflection mode answers to the sphere map query; the device keeps two groups, and
    // object linear belongs to the other one.
    EXPECT_TRUE(device.IsTexGenSphereMap(1));
    EXPECT_FALSE(device.IsTexGenObjectOrEyeLinear(2));
    EXPECT_TRUE(device.HasTexGenLinearUnits());
    EXPECT_TRUE(device.HasTexGenSphereUnits());
    device.SetTexGenAndFixedFunctionState(0);
    const FixedFunctionStateGLES20& key = device.GetLastFixedFunctionState();
    EXPECT_EQ(key.texUnitCount, 3);
    EXPECT_EQ(key.texUnitCube[1], 1);
    EXPECT_EQ(key.texUnitGen[0], kTexGenObject);
    EXPECT_EQ(key.texUnitGen[1], kTexGenCubeReflect);
    EXPECT_EQ(key.texUnitCombColor[2], 0x01010001u);
    EXPECT_EQ(key.texUnitCombAlpha[2], 0x01000001u);

    // Units beyond the count in use drop out of the masks and the queries.
    device.SetFixedFunctionUnitCount(0);
    EXPECT_FALSE(device.IsTexGenObjectOrEyeLinear(0));
    EXPECT_FALSE(device.HasTexGenLinearUnits());
    EXPECT_FALSE(device.HasTexGenSphereUnits());
    EXPECT_EQ(device.GetState().activeTextureUnit, 0);
}

TEST_F(GLES20FixedFunctionTest, CombinersNeedAnAttributePerStage)
{
    GfxDeviceGLES20& device = Device();
    const int limit = gGraphicsCaps.maxVertexAttribs;
    // Four attributes are kept back from the stages. With a limit of 16, 12 stages fit and 13 are
    // refused with an invalid handle.
    TextureCombinersHandle fits = device.CreateTextureCombiners(limit - 4, nullptr, nullptr);
    EXPECT_TRUE(fits.IsValid());
    EXPECT_FALSE(device.CreateTextureCombiners(limit - 3, nullptr, nullptr).IsValid());
    device.SetTextureCombiners(fits, nullptr);
    // The units in use are also held to the image units and to 8, so 12 stages with 16 image units
    // still give 8.
    EXPECT_EQ(device.GetState().textureUnitCount,
              std::min(limit - 4, std::min(gGraphicsCaps.maxTexImageUnits, 8)));
    device.DeleteTextureCombiners(fits);
    // The delete also resets the caller's handle, so it cannot be used again by mistake.
    EXPECT_FALSE(fits.IsValid());
}

TEST_F(GLES20FixedFunctionTest, AUserProgramTakesTheParameterBlockForOneDrawOnly)
{
    GfxDeviceGLES20& device = Device();
    const char* const text = "!!GLES\n"
                             "uniform lowp vec4 _Tint;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "void main() { gl_FragColor = _Tint; }\n"
                             "#endif\n";
    ShaderErrors errors;
    SubProgram sub;
    sub.Create(text, nullptr, &errors);
    GlslGpuProgramGLES20* program = static_cast<GlslGpuProgramGLES20*>(sub.GetGpuProgram());
    ASSERT_NE(program, nullptr);
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program, nullptr};
    device.SetShaders(programs, nullptr);
    const float white[4] = {1, 1, 1, 1};
    device.SetFixedFunctionUnitCount(1);
    device.SetFixedFunctionUnit(0, kTexDim2D, 0x01010001u, 0x01010001u, white);
    // Set on purpose while a user program is active: the mode is given, yet the queries below must
    // answer no.
    device.SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, nullptr);
    // The program computes its own coordinates.
    EXPECT_FALSE(device.IsTexGenSphereMap(0));
    EXPECT_FALSE(device.HasTexGenSphereUnits());

    // The second record names a property the program does not have. It must add no upload, which
    // the count of two vector uploads below confirms.
    const GpuParamRecordGLES20 records[2] = {{Glazework::PropertyNameToID("_Tint"), 1, 0},
                                             {Glazework::PropertyNameToID("_NotInTheProgram"), 1, 0}};
    const float values[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    const GpuProgramParameterBlockGLES20 block = {records, 2, values, 4};
    device.SetGpuProgramParameterBlock(reinterpret_cast<const uint8_t*>(&block));
    GLCallLayer::Reset();
    Quad(-1, -1, 1, 1);
    EXPECT_EQ(ReadPixel(32, 32), (Pixel{255, 0, 255, 255}));
    // The sheet's value, then the block's.
    EXPECT_EQ(Calls(GLES2Entry::glUniform4fv), 2u);
    EXPECT_EQ(Calls(GLES2Entry::glUniformMatrix4fv), 1u);
    EXPECT_EQ(Calls(GLES2Entry::glCompileShader), 0u);

    // Not given again: only the sheet's value (none set: zero) reaches the program.
    GLCallLayer::Reset();
    Quad(-1, -1, 1, 1);
    EXPECT_EQ(Calls(GLES2Entry::glUniform4fv), 1u);
    // Alpha is 0 as well, unlike the 255 of the clear, so the quad really was drawn with a zero
    // tint.
    EXPECT_EQ(ReadPixel(32, 32), (Pixel{0, 0, 0, 0}));
    // The device must drop the program before sub, its owner, is destroyed at the end of the test.
    device.SetShaders(nullptr, nullptr);
}

TEST_F(GLES20FixedFunctionTest, AnUnknownGenerationModeIsReportedWhenItsMatrixIsSent)
{
    GfxDeviceGLES20& device = Device();
    const float white[4] = {1, 1, 1, 1};
    device.SetFixedFunctionUnitCount(1);
    device.SetFixedFunctionUnit(0, kTexDim2D, 0x01010001u, 0x01010001u, white);
    device.SetTextureTransform(0, kTexDim2D, static_cast<TexGenMode>(7), false, Matrix4x4f::identity().GetPtr());
    // Opened after the mode was set, so the message has to come from the draw and not from the
    // setter.
    LogCapture capture;
    Quad(-1, -1, 1, 1);
    EXPECT_TRUE(capture.HasMessage("Unknown TexGen mode 7"));
    // The generator draws it as a unit without generation.
    EXPECT_EQ(device.GetFrameStats().drawCalls, 1);
}

/*
 * Checks the arithmetic behind shadow maps, mostly with tables of inputs and expected results: map
 * size, cascade count, split distances and resolution shift. The size functions read the global
 * gGraphicsCaps, so tests that change it hold a CapsScope, which puts the old record back. The
 * fixture tests at the end cover stored light settings that are out of range and two cases where
 * there is no work to do: empty receivers, and a blur whose shaders cannot be found.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

namespace
{
// Keeps and restores the capability record the tests change.
class CapsScope
{
public:
    // Copies the whole record and restores it in the destructor, so it also comes back when a
    // failed ASSERT leaves the test early. Create it before the first change.
    CapsScope() : m_Saved(gGraphicsCaps) {}
    ~CapsScope() { gGraphicsCaps = m_Saved; }

private:
    GraphicsCaps m_Saved;
};

// Also switches native shadow maps off. A test that wants them has to set that flag after this
// call.
void SetDeviceLimits(float videoMemoryMB, int maxRenderTexture, int maxCube, bool cubeTargets)
{
    gGraphicsCaps.videoMemoryMB = videoMemoryMB;
    gGraphicsCaps.maxRenderTextureSize = maxRenderTexture;
    gGraphicsCaps.maxCubeMapSize = maxCube;
    gGraphicsCaps.hasRenderToCubemap = cubeTargets;
    gGraphicsCaps.hasNativeShadowMap = false;
}
} // namespace

TEST(ShadowMapSize, FollowsLightFootprintQualityAndDeviceLimits)
{
    CapsScope caps;
    struct Case
    {
        const char* name;
        int lightType;
        Rectf rect;
        float viewportWidth, viewportHeight;
        int shift;
        int cascades;
        float videoMemoryMB;
        int maxRenderTexture;
        int width, height;
    };
    // Half the width and half the height, so a quarter of the area.
    const Rectf quarter(0.25f, 0.25f, 0.5f, 0.5f);
    const Rectf full(0, 0, 1, 1);
    // A spot on half of 1024 pixels gives 2 x 512 = 1024, and shift 3 turns that into 1024 / 8 =
    // 128. A directional light on 480 pixels gives 480 x 3.8 = 1824, rounded up to 2048. In the
    // memory row the budget is about 293 kB: 256 x 256 texels at 6 bytes need 384 kB and do not
    // fit, while 128 x 128 need 96 kB and do.
    const Case cases[] = {
        {"spot on a quarter of 1024x768", Light::kLightSpot, quarter, 1024, 768, 0, 1, 256, 4096, 1024, 1024},
        {"spot, limit 2048 with big memory", Light::kLightSpot, full, 1024, 768, 0, 1, 512, 4096, 2048, 2048},
        {"spot, resolution 0", Light::kLightSpot, quarter, 1024, 768, 3, 1, 256, 4096, 128, 128},
        {"spot, minimum 16", Light::kLightSpot, Rectf(0, 0, 0.001f, 0.001f), 1024, 768, 3, 1, 256, 4096, 16, 16},
        {"directional on 480x320", Light::kLightDirectional, full, 480, 320, 0, 1, 256, 4096, 2048, 2048},
        {"directional, device cap", Light::kLightDirectional, full, 480, 320, 0, 1, 256, 1024, 1024, 1024},
        {"directional, two cascades", Light::kLightDirectional, full, 480, 320, 0, 2, 256, 4096, 2048, 1024},
        {"directional, four cascades", Light::kLightDirectional, full, 480, 320, 0, 4, 256, 4096, 2048, 2048},
        {"directional, minimum 32", Light::kLightDirectional, full, 2, 2, 3, 1, 256, 4096, 32, 32},
        {"point, limit 512", Light::kLightPoint, full, 1024, 768, 0, 1, 256, 4096, 512, 512},
        {"point on a quarter", Light::kLightPoint, quarter, 1024, 768, 1, 1, 256, 4096, 256, 256},
        {"area light", Light::kLightArea, full, 1024, 768, 0, 1, 256, 4096, 128, 128},
        // 0.3 x (1024 - 48) kB leaves room for 128 x 128 at 6 bytes a texel.
        {"memory budget halves", Light::kLightSpot, quarter, 1024, 768, 0, 1, 1, 4096, 128, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetDeviceLimits(c.videoMemoryMB, c.maxRenderTexture, 4096, true);
        ShadowMapSize size;
        ASSERT_TRUE(CalculateShadowMapSize(c.lightType, c.rect, c.viewportWidth, c.viewportHeight, c.shift,
                                           c.cascades, size));
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        // Of the types in the table, only point lights use a cube map, and with it format 0.
        EXPECT_EQ(size.cube, c.lightType == Light::kLightPoint);
        EXPECT_EQ(size.format, c.lightType == Light::kLightPoint ? 0 : 1);
    }
}

TEST(ShadowMapSize, NativeShadowMapsAndMissingTargets)
{
    CapsScope caps;
    SetDeviceLimits(256, 4096, 4096, false);
    ShadowMapSize size;
    // A point light needs a cube target, so without one the calculation fails and does not fall
    // back to a flat map.
    EXPECT_FALSE(CalculateShadowMapSize(Light::kLightPoint, Rectf(0, 0, 1, 1), 1024, 768, 0, 1, size));

    // Set after SetDeviceLimits, which clears it. The format then changes from 1 to 3.
    gGraphicsCaps.hasNativeShadowMap = true;
    ASSERT_TRUE(CalculateShadowMapSize(Light::kLightSpot, Rectf(0, 0, 1, 1), 1024, 768, 0, 1, size));
    EXPECT_EQ(size.format, 3);

    // Too little memory for even a small map.
    gGraphicsCaps.videoMemoryMB = 0.001f;
    EXPECT_FALSE(CalculateShadowMapSize(Light::kLightSpot, Rectf(0, 0, 1, 1), 1024, 768, 0, 1, size));
}

TEST(ShadowCascades, CountsFollowTheDeviceAndTheQuality)
{
    struct Case
    {
        int renderer;
        int quality;
        int expected;
    };
    const int other = kGfxRendererOpenGLES;
    const Case cases[] = {{kGfxRendererOpenGLES20Mobile, 4, 1}, {kGfxRendererOpenGLES20Mobile, 2, 1},
                          {other, 1, 1}, {other, 2, 2}, {other, 4, 4},
                          // Counts without a layout of their own take the next smaller one.
                          {other, 3, 2}, {other, 7, 4}, {other, 0, 1}, {other, -5, 1}};
    // The layouts are 1, 2 and 4 cascades, so 3 becomes 2, 7 becomes 4, and 0 or less becomes 1.
    // The ES 2.0 mobile renderer gets 1 whatever the quality asks for.
    for (const Case& c : cases)
        EXPECT_EQ(CalculateShadowCascadeCount(c.renderer, c.quality), c.expected)
            << "renderer " << c.renderer << " quality " << c.quality;
}

TEST(ShadowCascades, SplitDistancesAndFractions)
{
    float distances[5] = {};
    float fractions[5] = {};
    // Each cascade is twice as long as the one before: weights 1, 2, 4 and 8 add up to 15, and the
    // running sums 1, 3, 7 and 15 over 15 are the fractions. On the range from 1 to 31 the splits
    // fall at 1, 3, 7, 15 and 31.
    CalculateShadowSplitDistances(1.0f, 31.0f, 4, distances, fractions);
    const float expectedFractions[5] = {0.0f, 1.0f / 15, 3.0f / 15, 7.0f / 15, 1.0f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(fractions[i], expectedFractions[i], 1e-6f) << i;
        EXPECT_NEAR(distances[i], 1.0f + 30.0f * expectedFractions[i], 1e-5f) << i;
    }

    // Weights 1 and 2 put the split at a third of 19.5, so at 0.5 + 6.5 = 7. The arrays are
    // reused, and only the entries up to the cascade count are checked.
    CalculateShadowSplitDistances(0.5f, 20.0f, 2, distances, fractions);
    EXPECT_FLOAT_EQ(fractions[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(fractions[2], 1.0f);
    EXPECT_FLOAT_EQ(distances[0], 0.5f);
    EXPECT_NEAR(distances[1], 0.5f + 19.5f / 3, 1e-5f);
    EXPECT_FLOAT_EQ(distances[2], 20.0f);

    CalculateShadowSplitDistances(0.3f, 50.0f, 1, distances, fractions);
    EXPECT_FLOAT_EQ(distances[0], 0.3f);
    EXPECT_FLOAT_EQ(distances[1], 50.0f);
    EXPECT_FLOAT_EQ(fractions[0], 0.0f);
    EXPECT_FLOAT_EQ(fractions[1], 1.0f);
}

class ShadowMapsTest : public CameraFixture
{
protected:
    ShadowMapsTest()
        : CameraFixture(
              {{CLASS_QualitySettings, &RegisterClass_QualitySettings}, {CLASS_Light, &RegisterClass_Light}})
    {
    }

    // The light gets no game object; these tests need only its type and shadow settings. Reset
    // comes before SetType so that the type given here is the one that stays.
    Light* MakeLight(int type)
    {
        Light* light = Make<Light>(CLASS_Light);
        m_Loose.push_back(light);
        light->Reset();
        light->SetType(type);
        return light;
    }
};

TEST_F(ShadowMapsTest, StoredResolutionsOutsideTheRangeStillGiveASize)
{
    CapsScope caps;
    SetDeviceLimits(256, 4096, 4096, true);
    Light* light = MakeLight(Light::kLightSpot);
    struct Case
    {
        int stored;
        int shift;
        int width;
    };
    // The shift is 3 minus the resolution, with the resolution held within 0 to 3. A stored 7
    // therefore acts like 3 and -9 like 0, and the width is 1024 divided by 2 to the power of the
    // shift.
    const Case cases[] = {{7, 0, 1024}, {3, 0, 1024}, {1, 2, 256}, {0, 3, 128}, {-9, 3, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Written straight into the settings, the way a value outside the range could arrive from
        // stored data.
        light->GetWritableShadows().m_Resolution = c.stored;
        const int shift = CalculateShadowResolutionShift(light->GetShadowResolution());
        EXPECT_EQ(shift, c.shift);
        ShadowMapSize size;
        ASSERT_TRUE(CalculateShadowMapSize(Light::kLightSpot, Rectf(0.25f, 0.25f, 0.5f, 0.5f), 1024, 768, shift, 1,
                                           size));
        EXPECT_EQ(size.width, c.width);
    }
}

TEST_F(ShadowMapsTest, EmptyReceiversGiveNoMap)
{
    Camera* camera = MakePlacedCamera(Vector3f(0, 0, 0));
    ShadowCullData cullData;
    SetupShadowCullData(*camera, camera->GetPosition(), cullData);
    Light* light = MakeLight(Light::kLightDirectional);
    Matrix4x4f matrices[4];
    // Nothing has been added to these bounds, so there is no receiver for a shadow to fall on.
    MinMaxAABB empty;
    EXPECT_EQ(RenderShadowMap(cullData, empty, false, *light, matrices), nullptr);
}

TEST_F(ShadowMapsTest, BlurWithoutEitherBlurShaderKeepsTheSource)
{
    // The device is a local object, so the pool is cleaned up and the global device pointer
    // cleared before it goes out of scope.
    HeadlessGfxDevice device(64, 64);
    SetGraphicsDevice(&device);
    InitRenderBufferManager();
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    ASSERT_NE(buffers, nullptr);
    RenderTexture* source = buffers->AcquireTemporaryBuffer(64, 64, kTempBufferNoDepth, 0, 0, kTempBufferReadWriteDefault);
    ASSERT_NE(source, nullptr);
    {
        // The missing shaders must pass without a log message, and getting the same pointer back
        // tells the caller to go on with the unblurred map.
        LogCapture log;
        // No shader library here: neither blur shader can be found.
        EXPECT_EQ(BlurScreenShadowMap(source, kShadowSoft, 100.0f, 4.0f, 1.0f), source);
        EXPECT_TRUE(log.Entries().empty()) << log.Console();
    }
    // Still the caller's to give back, and nothing else was taken from the pool.
    EXPECT_TRUE(buffers->IsTaken(source));
    // One pooled buffer is the source itself; a temporary target for the blur would have raised
    // the count.
    EXPECT_EQ(buffers->GetPooledCount(), 1);
    buffers->ReleaseTemporaryBuffer(source);
    CleanupRenderBufferManager();
    SetGraphicsDevice(nullptr);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "core-math/ColorSpace.h"
#include "tests/ManagerTest.h"

namespace
{
// The headless device, also keeping what the property-resolving setters hand on.
class RecordingDevice : public HeadlessGfxDevice
{
public:
    RecordingDevice() : HeadlessGfxDevice(4, 4) {}

    // Only records; the values are not passed on to the headless device.
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                     const float emissive[4], float shininess) override
    {
        // The size is taken from the destination row, which is 16 bytes. The parameters are really
        // pointers, so sizeof on them would give the pointer's size.
        std::memcpy(material[0], ambient, sizeof(material[0]));
        std::memcpy(material[1], diffuse, sizeof(material[1]));
        std::memcpy(material[2], specular, sizeof(material[2]));
        std::memcpy(material[3], emissive, sizeof(material[3]));
        materialShininess = shininess;
    }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override
    {
        normalizationCalls.push_back(std::make_pair(static_cast<int>(mode), backface));
        // Passed on after recording, so the headless device's own handling still runs.
        HeadlessGfxDevice::SetNormalizationBackface(mode, backface);
    }

    // Lets a test choose the limit that IsRenderTargetSizeSupported compares against.
    void SetMaxSize(int size) { SetMaxRenderBufferSize(size); }

    float material[4][4] = {};
    // A negative start value tells a call that never came from one that set a real shininess.
    float materialShininess = -1.0f;
    std::vector<std::pair<int, bool>> normalizationCalls;
};

// A buffer that notes the order it is re-created in.
class CountingBuffer : public GfxRecreatableBuffer
{
public:
    // The log is held by reference and shared between buffers, so it must outlive them. The tags
    // in it then show the order across all of them.
    CountingBuffer(int tag, std::vector<int>& log) : m_Tag(tag), m_Log(log) {}
    void Recreate() override { m_Log.push_back(m_Tag); }

private:
    int m_Tag;
    std::vector<int>& m_Log;
};

// Compares with gtest's float tolerance. A failure is reported at these lines, not at the
// caller's, so the caller has to be found from the test's name.
void ExpectVector(const float* actual, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(actual[0], x);
    EXPECT_FLOAT_EQ(actual[1], y);
    EXPECT_FLOAT_EQ(actual[2], z);
    EXPECT_FLOAT_EQ(actual[3], w);
}
} // namespace

// The counter is process-wide, so the first id is checked here and nowhere else in this suite.
TEST(GfxDeviceTextureIDTest, StartsAtElevenAndIsUniqueAcrossThreads)
{
    RecordingDevice device;
    EXPECT_EQ(device.CreateTextureID(), 11);
    EXPECT_EQ(device.CreateTextureID(), 12);

    const int kThreads = 8;
    const int kCalls = 10000;
    std::vector<std::vector<TextureID>> ids(kThreads);
    // Holds the threads back until all have been started, so that they compete for ids instead of
    // the first finishing before the last begins.
    std::atomic<bool> go(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The index is captured by value because the loop changes it while the threads run. The
        // rest is by reference, which is sound because the threads are joined before those locals
        // go.
        threads.emplace_back([&, t]() {
            ids[t].reserve(kCalls);
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kCalls; ++i)
                ids[t].push_back(device.CreateTextureID());
        });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();

    std::vector<TextureID> all;
    for (const std::vector<TextureID>& list : ids)
    {
        // Each thread sees its own ids rising.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end());
    // std::unique returns the end only if it found no neighbouring duplicates, which in a sorted
    // list means none at all.
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kCalls));
    // No gaps either: exactly the next 80,000 ids.
    EXPECT_EQ(all.front(), 13);
    // 13 + 80000 - 1 = 80012. With the count and the distinctness checked above, these two ends
    // leave no room for a gap.
    EXPECT_EQ(all.back(), 13 + kThreads * kCalls - 1);
}

TEST(GfxDeviceTest, WorldMatrixAndTypeDecodesScaleKindAndOddNegativeBit)
{
    struct Case
    {
        uint32_t type;
        int mode;
        bool backface;
    };
    // The low two bits give the normalisation mode and bit 2 gives the backface flag. So 5 = 4 | 1
    // is mode 1 with backface, and 9 = 8 | 1 is mode 1 without it.
    const Case cases[] = {
        {0, 0, false}, {1, 1, false}, {2, 2, false}, {4, 0, true}, {5, 1, true}, {6, 2, true},
        // Bits above 2 carry no meaning for the device.
        {8 | 1, 1, false},
    };
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    for (const Case& c : cases)
    {
        // A new device for each case keeps the recorded list to that case's calls, so a size of 1
        // shows the setter ran exactly once.
        RecordingDevice device;
        device.SetWorldMatrixAndType(matrix, static_cast<TransformType>(c.type));
        EXPECT_EQ(device.GetWorldMatrix().GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
        ASSERT_EQ(device.normalizationCalls.size(), 1u) << c.type;
        EXPECT_EQ(device.normalizationCalls[0].first, c.mode) << c.type;
        EXPECT_EQ(device.normalizationCalls[0].second, c.backface) << c.type;
    }
}

TEST(GfxDeviceTest, ConstructionSetsLightPositionsStatsSettingsAndDefaultIndices)
{
    RecordingDevice device;
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        // The four light positions are consecutive and start as (1, 0, 0, 0); every other vector
        // starts at zero.
        const float x = (i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 4) ? 1.0f : 0.0f;
        ExpectVector(values.GetVectorParam(i).GetPtr(), x, 0.0f, 0.0f, 0.0f);
    }
    // Matrices start zero, not identity.
    for (int i = 0; i < kShaderMatCount; ++i)
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(values.GetMatrixParam(i)[e], 0.0f);

    const int32_t settings[8] = {64, 64, 4, 4, 4, 0, 49152, 0};
    EXPECT_EQ(std::memcmp(device.GetFrameStats().settings, settings, sizeof(settings)), 0);
    // The saved copy gets its settings at construction too. Saving later does not copy them, so
    // this is where they come from.
    EXPECT_EQ(std::memcmp(device.GetSavedFrameStats().settings, settings, sizeof(settings)), 0);

    // Compares addresses: an unassigned slot points at the device's own default object, not at a
    // copy of it.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(device.GetBuiltinParamIndices(slot), &device.GetDefaultBuiltinParamIndices());
    const BuiltinShaderParamIndices& indices = device.GetDefaultBuiltinParamIndices();
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
    {
        EXPECT_EQ(indices.mat[i].gpuIndex, -1);
        EXPECT_EQ(indices.mat[i].rows, 0);
        EXPECT_EQ(indices.mat[i].cols, 0);
    }
    EXPECT_EQ(indices.vec[0].gpuIndex, -1);
    EXPECT_EQ(indices.vec[0].dim, 0);

    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(device.GetActiveRenderTexture(), nullptr);
    EXPECT_TRUE(device.UsesUprightRenderTextures());

    // The argument ends up in w of the scale vector, and x, y and z stay zero. The values
    // reference taken at the top sees the change.
    device.ResetTransformStateA(0.5f);
    ExpectVector(values.GetInstanceVectorParam(kShaderInstanceVecScale).GetPtr(), 0.0f, 0.0f, 0.0f, 0.5f);
}

TEST(GfxDeviceTest, ResetCommonStateRestoresTheSharedState)
{
    RecordingDevice device;
    BuiltinShaderParamIndices programIndices;
    // From here to the reset each step moves one piece of shared state away from its default, so
    // that every check afterwards has something to detect.
    device.SetBuiltinParamIndices(1, &programIndices);
    device.BeginFrame();
    // Only a non-null pointer is needed. It does not point at a render texture, so nothing may
    // read through it.
    device.SetActiveRenderTexture(reinterpret_cast<RenderTexture*>(&programIndices));
    device.GetFrameStats().drawCalls = 5;
    // Puts the 5 draw calls into the saved copy as well, so the zero expected there later proves
    // that the reset clears both.
    device.SaveFrameStats();
    std::vector<int> log;
    CountingBuffer buffer(1, log);
    device.RegisterVBO(&buffer);

    device.ResetCommonState();
    EXPECT_EQ(device.GetBuiltinParamIndices(1), &device.GetDefaultBuiltinParamIndices());
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(device.GetActiveRenderTexture(), nullptr);
    EXPECT_EQ(device.GetFrameStats().drawCalls, 0);
    EXPECT_EQ(device.GetSavedFrameStats().drawCalls, 0);
    EXPECT_EQ(device.GetRegisteredVBOCount(), 0);
    // The reset unlinks the buffer itself rather than just dropping the count, so the buffer can
    // be destroyed or registered again later.
    EXPECT_FALSE(buffer.m_DeviceListNode.IsInList());
    // The settings survive the reset, or are filled in again, with their construction values.
    EXPECT_EQ(device.GetFrameStats().settings[6], 49152);
}

TEST(GfxDeviceTest, ResetSaveAndRestoreTouchOnlyCountersAndFrameTime)
{
    RecordingDevice device;
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.renderTargetChanges = 1;
    stats.drawCalls = 3;
    // Needs 33 bits, so storing or copying it through a 32-bit field would lose the top bit and
    // fail the checks below.
    stats.drawTime = 0x1FFFFFFFFull;
    stats.clearTime = 77;
    stats.shadowCasters = 4;
    stats.frameStart = 2.5;
    stats.frameTime = 0.25f;
    stats.timing = 1;
    // Differs from the construction value of 64, which shows below that neither saving, resetting
    // nor restoring touches the settings.
    stats.settings[0] = 99;

    device.SaveFrameStats();
    const GfxDeviceStats& saved = device.GetSavedFrameStats();
    EXPECT_EQ(saved.drawCalls, 3);
    EXPECT_EQ(saved.drawTime, 0x1FFFFFFFFull);
    EXPECT_EQ(saved.clearTime, 77u);
    EXPECT_FLOAT_EQ(saved.frameTime, 0.25f);
    // Settings, frame start and the timing flag are not saved.
    EXPECT_EQ(saved.settings[0], 64);
    EXPECT_EQ(saved.frameStart, 0.0);
    EXPECT_EQ(saved.timing, 0);

    // Clears counters and the draw and clear times, but leaves the settings, frame start, frame
    // time and timing flag alone.
    device.ResetFrameStats();
    EXPECT_EQ(stats.renderTargetChanges, 0);
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_EQ(stats.drawTime, 0u);
    EXPECT_EQ(stats.clearTime, 0u);
    EXPECT_EQ(stats.shadowCasters, 0);
    EXPECT_EQ(stats.settings[0], 99);
    EXPECT_EQ(stats.frameStart, 2.5);
    EXPECT_FLOAT_EQ(stats.frameTime, 0.25f);
    EXPECT_EQ(stats.timing, 1);

    // Makes the live values differ from the saved ones, so the restore has to overwrite them: draw
    // calls go from 1 to 3, and triangles from 4 back to the saved 0.
    stats.AddDrawCall(4, 12);
    stats.frameTime = 9.0f;
    device.RestoreFrameStats();
    EXPECT_EQ(stats.drawCalls, 3);
    EXPECT_EQ(stats.triangles, 0);
    EXPECT_EQ(stats.vertices, 0);
    EXPECT_EQ(stats.drawTime, 0x1FFFFFFFFull);
    EXPECT_FLOAT_EQ(stats.frameTime, 0.25f);
    EXPECT_EQ(stats.settings[0], 99);
}

TEST(GfxDeviceTest, FrameStatsTimingAndBatchingStats)
{
    RecordingDevice device;
    GfxDeviceStats& stats = device.GetFrameStats();
    device.BeginFrameStats();
    EXPECT_EQ(stats.timing, 1);
    // Copied by value, because stats refers to the live object and the second BeginFrameStats
    // writes a new start into it.
    const double start = stats.frameStart;
    device.EndFrameStats();
    EXPECT_EQ(stats.timing, 0);
    // Not strictly greater, since the clock may read the same at both ends of so short a frame.
    EXPECT_GE(stats.frameTime, 0.0f);
    const float first = stats.frameTime;
    device.BeginFrameStats();
    EXPECT_GE(stats.frameStart, start);
    device.EndFrameStats();
    // Accumulated, not replaced.
    EXPECT_GE(stats.frameTime, first);

    // Arguments are primitives, vertices and objects, and each call counts as one batch. The sums
    // are 10 + 2 = 12, 30 + 4 = 34 and 3 + 1 = 4.
    device.AddBatchingStats(10, 30, 3);
    device.AddBatchingStats(2, 4, 1);
    EXPECT_EQ(stats.batches, 2);
    EXPECT_EQ(stats.batchedPrimitives, 12);
    EXPECT_EQ(stats.batchedVertices, 34);
    EXPECT_EQ(stats.batchedObjects, 4);

    // The first argument is added to both triangles and primitives, so both read 5.
    stats.AddDrawCall(5, 9);
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.triangles, 5);
    EXPECT_EQ(stats.primitives, 5);
    EXPECT_EQ(stats.vertices, 9);
}

TEST(GfxDeviceTest, PrimitiveCountByTopology)
{
    struct Case
    {
        int indices;
        GfxPrimitiveType topology;
        int primitives;
    };
    // Incomplete primitives are dropped: 13 indices make 4 triangles and 7 make 3 lines. A
    // triangle strip gives two fewer than its indices and a line strip one fewer. Quads count as
    // two triangles each, but only whole quads, so 10 indices are 2 quads and 4 primitives, not 5.
    // An unknown topology gives 0.
    const Case cases[] = {
        {12, kPrimitiveTriangles, 4},   {13, kPrimitiveTriangles, 4}, {6, kPrimitiveTriangleStrip, 4},
        {8, kPrimitiveQuads, 4},        {10, kPrimitiveQuads, 4},     {7, kPrimitiveLines, 3},
        {5, kPrimitiveLineStrip, 4},    {9, kPrimitivePoints, 9},
        {9, static_cast<GfxPrimitiveType>(6), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrimitiveCount(c.indices, c.topology), c.primitives) << c.indices << " " << c.topology;
}

TEST(GfxDeviceTest, FogDisableAndInvalidate)
{
    RecordingDevice device;
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    fog.start = 1.0f;
    fog.end = 5.0f;
    fog.density = 0.7f;
    device.EnableFog(fog);
    EXPECT_EQ(device.GetFogParams().mode, kFogLinear);

    // Turning fog off resets only the mode and density; the distances stay as they were set.
    device.DisableFog();
    EXPECT_EQ(device.GetFogParams().mode, kFogDisabled);
    EXPECT_EQ(device.GetFogParams().density, 0.0f);
    EXPECT_EQ(device.GetFogParams().end, 5.0f);

    // Already off: nothing changes, not even a density set meanwhile.
    EXPECT_FALSE(device.DisableFogParams());

    // Every field gets a value that no ordinary fog setting has, so whatever is set next differs
    // from the stored state.
    device.InvalidateState();
    const GfxFogParams& invalid = device.GetFogParams();
    EXPECT_EQ(invalid.mode, kFogUnknown);
    // Reads the colour as four consecutive floats starting at r.
    ExpectVector(&invalid.color.r, -1.0f, -1.0f, -1.0f, -1.0f);
    EXPECT_EQ(invalid.start, -1.0f);
    EXPECT_EQ(invalid.end, -1.0f);
    EXPECT_EQ(invalid.density, -1.0f);

    // Unknown does not count as off, so this call does take effect. It sets the mode and density
    // but leaves start at -1.
    device.DisableFog();
    EXPECT_EQ(device.GetFogParams().mode, kFogDisabled);
    EXPECT_EQ(device.GetFogParams().density, 0.0f);
    EXPECT_EQ(device.GetFogParams().start, -1.0f);
}

TEST(GfxDeviceTest, PropertySettersResolveLiteralsAndBuiltinVectors)
{
    RecordingDevice device;
    SetGraphicsDevice(&device);
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecFogColor, Vector4f(0.5f, 0.6f, 0.7f, 0.8f));
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecFogStart, Vector4f(3.0f, 0.0f, 0.0f, 0.0f));

    VectorVal fogColor;
    fogColor.propertyID = MakeBuiltinVectorPropertyID(kShaderVecFogColor);
    // The start carries 0 along with a built-in's id and comes out as 3, the x of that vector, so
    // a built-in id wins over the carried value. The end and density have no id and are used as
    // given.
    device.SetFogFromProperties(kFogExp2, fogColor, FloatVal(0.0f, MakeBuiltinVectorPropertyID(kShaderVecFogStart)),
                                FloatVal(9.0f), FloatVal(0.125f), nullptr);
    const GfxFogParams& fog = device.GetFogParams();
    EXPECT_EQ(fog.mode, kFogExp2);
    ExpectVector(&fog.color.r, 0.5f, 0.6f, 0.7f, 0.8f);
    EXPECT_EQ(fog.start, 3.0f);
    EXPECT_EQ(fog.end, 9.0f);
    EXPECT_EQ(fog.density, 0.125f);

    // Per-component references: a built-in's x, a literal, a non-built-in's carried value.
    VectorVal color(0.0f, 0.25f, 0.0f, 1.0f);
    color.x.propertyID = MakeBuiltinVectorPropertyID(kShaderVecFogColor);
    // With null passed as the last argument this id cannot be looked up, so the component keeps
    // the 0 it carries.
    color.z = FloatVal(0.0f, 12345);
    device.SetColorFromProperty(color, nullptr);
    ExpectVector(device.GetColor(), 0.5f, 0.25f, 0.0f, 1.0f);

    // Sixteen different values, so a swapped vector or component would be noticed.
    device.SetMaterialFromProperties(VectorVal(1, 2, 3, 4), VectorVal(5, 6, 7, 8), VectorVal(9, 10, 11, 12),
                                     VectorVal(13, 14, 15, 16), FloatVal(0.75f), nullptr);
    ExpectVector(device.material[0], 1, 2, 3, 4);
    ExpectVector(device.material[1], 5, 6, 7, 8);
    ExpectVector(device.material[2], 9, 10, 11, 12);
    ExpectVector(device.material[3], 13, 14, 15, 16);
    EXPECT_EQ(device.materialShininess, 0.75f);

    GfxBlendState blend;
    const DeviceBlendState* state = device.CreateBlendState(blend);
    device.SetBlendStateFromProperties(state, FloatVal(0.3f), nullptr);
    // The applied state must be the very object CreateBlendState returned, since the check is on
    // the pointer.
    EXPECT_EQ(device.GetAppliedBlendState(), state);
    EXPECT_FLOAT_EQ(device.GetAlphaRef(), 0.3f);
    // The device lives on this test's stack, so the global pointer has to be cleared before the
    // device is destroyed.
    SetGraphicsDevice(nullptr);
}

TEST(GfxDeviceTest, RenderTargetSizeIsLimitedByTheLargestRenderBuffer)
{
    RecordingDevice device;
    device.SetMaxSize(2048);
    struct Case
    {
        int width;
        int height;
        bool supported;
    };
    // The limit is inclusive and applies to each side separately: 2048 passes and 2049 fails on
    // either side. There is no lower limit, so 0 x 0 passes.
    const Case cases[] = {{2048, 2048, true}, {1, 2048, true}, {2049, 16, false}, {16, 2049, false}, {0, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(device.IsRenderTargetSizeSupported(c.width, c.height), c.supported) << c.width << "x" << c.height;
}

TEST(GfxDeviceTest, VertexBufferRegistryKeepsOrderAndUnlinks)
{
    RecordingDevice device;
    std::vector<int> log;
    // Buffers are declared after the device and the log, so they are destroyed first and can
    // unlink themselves while both still exist.
    CountingBuffer a(1, log);
    CountingBuffer b(2, log);
    // Never registered, only handed to RecreateAllVBOs, which re-creates it after the registered
    // ones.
    CountingBuffer dynamicBuffer(9, log);
    {
        CountingBuffer c(3, log);
        device.RegisterVBO(&a);
        device.RegisterVBO(&b);
        device.RegisterVBO(&c);
        device.RegisterVBO(nullptr);
        // The null registration just before added nothing.
        EXPECT_EQ(device.GetRegisteredVBOCount(), 3);
        EXPECT_EQ(device.GetRegisteredVBO(0), &a);
        EXPECT_EQ(device.GetRegisteredVBO(2), &c);
        // An index equal to the count gives null instead of reaching past the list.
        EXPECT_EQ(device.GetRegisteredVBO(3), nullptr);
    }
    // A destroyed buffer leaves the registry by itself.
    EXPECT_EQ(device.GetRegisteredVBOCount(), 2);

    // Registering again moves it to the newest place instead of linking it twice.
    device.RegisterVBO(&a);
    EXPECT_EQ(device.GetRegisteredVBOCount(), 2);
    device.RecreateAllVBOs(dynamicBuffer);
    // Registering the first buffer again put it behind the second, so the order is 2, 1, then the
    // separate buffer's 9.
    EXPECT_EQ(log, (std::vector<int>{2, 1, 9}));

    device.UnregisterVBO(&b);
    // Unregistering a buffer that is no longer linked does nothing, so the count drops by one and
    // not two.
    device.UnregisterVBO(&b);
    device.UnregisterVBO(nullptr);
    EXPECT_EQ(device.GetRegisteredVBOCount(), 1);
    // Deleting a null buffer is ignored.
    device.DeleteVBO(nullptr);
}

TEST(GfxDeviceTest, BaseDefaultAnswers)
{
    RecordingDevice device;
    GfxDevice& base = device;
    EXPECT_TRUE(base.HandleInvalidState());
    EXPECT_TRUE(base.ReturnsTrue99());
    EXPECT_FALSE(base.ReturnsFalse132());
    EXPECT_FALSE(base.ReturnsFalse141());
    EXPECT_EQ(base.BeginBufferUpdateGroup(), 0);
    EXPECT_EQ(base.EndBufferUpdateGroup(), 0);
    // Naming the class switches off virtual dispatch, so this reads GfxDevice's own answer even
    // where a derived device overrides it.
    EXPECT_EQ(base.GfxDevice::GetDefaultRTFormat(), 0);
    EXPECT_EQ(base.GetDefaultHDRRTFormat(), 2);
    EXPECT_EQ(base.GfxDevice::GetNativeTextureFormat(4), 0);
    EXPECT_EQ(base.CreateGpuProgram(nullptr, "", nullptr), nullptr);
    // A negative number comes back unchanged, so the flag is stored as a signed integer and not
    // reduced to true or false.
    base.SetStateFlagA(-3);
    EXPECT_EQ(base.GetStateFlagA(), -3);
}

namespace
{
// Remembers the last device made so that tests can compare addresses. It is not an owner: the
// tests never delete through it and leave that to DestroyGraphicsDevice.
GfxDevice* gMadeDevice = nullptr;
GfxDevice* MakeDevice()
{
    gMadeDevice = new RecordingDevice();
    return gMadeDevice;
}
// Plays a platform that has a factory but cannot make a device.
GfxDevice* MakeNoDevice()
{
    return nullptr;
}
} // namespace

// Starts each test with no colour space chosen and no factory installed, so a test sets its own.
// The teardown destroys the device before clearing the factory, and has to cope with tests that
// never got a device.
class GraphicsDeviceStartupTest : public ManagerTest
{
protected:
    GraphicsDeviceStartupTest() : ManagerTest({&RegisterClassCallbacks_PlayerSettings}, ClassStage::kInitialized) {}

    void SetUp() override
    {
        ManagerTest::SetUp();
        SetActiveColorSpace(kUninitializedColorSpace);
    }
    void TearDown() override
    {
        DestroyGraphicsDevice();
        SetCreatePlatformGfxDeviceFunc(nullptr);
        SetActiveColorSpace(kUninitializedColorSpace);
        ManagerTest::TearDown();
    }
};

TEST_F(GraphicsDeviceStartupTest, NoContextLeavesNoDevice)
{
    // Fails because no factory is set. The second attempt has one that returns null, and both must
    // end in the same state.
    EXPECT_FALSE(InitializeGraphicsDevice());
    EXPECT_FALSE(HasGraphicsDevice());

    SetCreatePlatformGfxDeviceFunc(&MakeNoDevice);
    EXPECT_FALSE(InitializeGraphicsDevice());
    EXPECT_FALSE(HasGraphicsDevice());
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetGraphicsDevice(), nullptr);
}

TEST_F(GraphicsDeviceStartupTest, KeepsTheDeviceAndSetsGammaWithoutSRGB)
{
    PlayerSettings* settings = MakeManager<PlayerSettings>(CLASS_PlayerSettings);
    ASSERT_NE(settings, nullptr);
    // Goes into the table before the start-up, so that the settings are there while the device is
    // initialised.
    SetManagerInTable(ManagerTable::kPlayerSettings, settings);

    SetCreatePlatformGfxDeviceFunc(&MakeDevice);
    EXPECT_TRUE(InitializeGraphicsDevice());
    EXPECT_TRUE(HasGraphicsDevice());
    EXPECT_EQ(GetGraphicsDevice(), gMadeDevice);
    // With no wrapping device in between, all three accessors return the one object the factory
    // made.
    EXPECT_EQ(GetGraphicsDeviceForTextures(), gMadeDevice);
    EXPECT_EQ(GetRealGraphicsDevice(), gMadeDevice);
    // SetUp left the colour space uninitialised, so gamma was chosen during
    // InitializeGraphicsDevice.
    EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);

    // TearDown destroys again, so a second call without a device must be harmless.
    DestroyGraphicsDevice();
    EXPECT_FALSE(HasGraphicsDevice());
    // Takes the settings out of the table, so the entry does not outlast this test.
    SetManagerInTable(ManagerTable::kPlayerSettings, nullptr);
}

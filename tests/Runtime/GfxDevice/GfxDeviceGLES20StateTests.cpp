/*
 * Runs the GLES 2.0 device's state setters in a live GL context and checks that they send GL what
 * is needed and skip what is already set. A typical test builds a state object through Device(),
 * applies it, then looks at up to four places: the call counts and recorded arguments in
 * GLCallLayer, GL's own state through gGL queries, the device's cached record from GetState(), and
 * pixels read back. Counts add up from the last GLCallLayer::Reset, so where a Reset stands
 * between setters decides what a later number means. Tests that expect exact counts without a
 * Reset rely on the counters being at zero when the test body starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
using GLTest::Pixel;
using GLTest::ReadPixel;
using Count = uint64_t;

// Gives the running total for one ES2 entry point, not the calls made by the last setter. A test
// that cares about a single step has to call GLCallLayer::Reset just before it.
Count Calls(int entry)
{
    return GLCallLayer::CountES2(entry);
}

// A capability flag changed for one test and put back after it.
class CapsOverride
{
public:
    // The old value is read in the initializer list, before the body writes the new one. Swapping
    // the two would save the override itself and leave the capability changed for later tests.
    CapsOverride(bool GraphicsCaps::*flag, bool value) : m_Flag(flag), m_Saved(gGraphicsCaps.*flag)
    {
        gGraphicsCaps.*flag = value;
    }
    // Putting the flag back in the destructor also covers a failed ASSERT_*, which returns from
    // the test body early. The override lasts exactly as long as the enclosing block, so tests use
    // braces to limit its reach.
    ~CapsOverride() { gGraphicsCaps.*m_Flag = m_Saved; }

private:
    // A pointer to member lets this one class serve any bool field of GraphicsCaps.
    bool GraphicsCaps::*m_Flag;
    bool m_Saved;
};

// Sets the factors and equations and leaves the other fields, such as the write mask, alpha test
// and alpha-to-mask, at the defaults of GfxBlendState. The factor order is colour source, colour
// destination, alpha source, alpha destination, and both equations are add unless given.
GfxBlendState Blend(int src, int dst, int srcAlpha, int dstAlpha, int op = kBlendOpAdd,
                    int opAlpha = kBlendOpAdd)
{
    GfxBlendState state;
    state.srcBlend = src;
    state.dstBlend = dst;
    state.srcBlendAlpha = srcAlpha;
    state.dstBlendAlpha = dstAlpha;
    state.blendOp = op;
    state.blendOpAlpha = opAlpha;
    return state;
}

GfxDepthState Depth(int func, bool write)
{
    GfxDepthState state;
    state.depthFunc = func;
    state.depthWrite = write ? 1 : 0;
    return state;
}

// Reads back as {0, 0, 255, 255}. Tests clear to it first so that a draw that writes no colour
// shows up as blue instead of the drawn colour. Where only depth is cleared it is passed just to
// fill the argument.
const float kClearBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

using GLES20StateTest = GLES20DeviceTest;

// ---------------------------------------------------------------------------------------------------------
// State objects

TEST_F(GLES20StateTest, EqualDescriptionsShareOneObject)
{
    // Sharing is checked by pointer: an equal description must give back the very same object, and
    // a change in one field must give another. The setters compare objects by pointer to skip
    // repeated work, so two objects for one description would cost needless GL calls.
    const GfxBlendState a = Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOne, kBlendZero);
    GfxBlendState masked = a;
    masked.alphaToMask = 1;
    DeviceBlendState* first = Device().CreateBlendState(a);
    EXPECT_EQ(first, Device().CreateBlendState(a));
    EXPECT_NE(first, Device().CreateBlendState(masked));
    EXPECT_EQ(Device().CreateBlendState(masked), Device().CreateBlendState(masked));

    EXPECT_EQ(Device().CreateDepthState(Depth(kFuncLess, true)),
              Device().CreateDepthState(Depth(kFuncLess, true)));
    EXPECT_NE(Device().CreateDepthState(Depth(kFuncLess, true)),
              Device().CreateDepthState(Depth(kFuncLess, false)));
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    GfxStencilState other = stencil;
    other.readMask = 7;
    EXPECT_EQ(Device().CreateStencilState(stencil), Device().CreateStencilState(stencil));
    EXPECT_NE(Device().CreateStencilState(stencil), Device().CreateStencilState(other));
    GfxRasterState raster;
    GfxRasterState biased = raster;
    biased.depthBias = 1.0f;
    EXPECT_EQ(Device().CreateRasterState(raster), Device().CreateRasterState(raster));
    EXPECT_NE(Device().CreateRasterState(raster), Device().CreateRasterState(biased));
    // Creating objects talks to no GL.
    EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();
}

// Bad ids are caught when the object is created, before anything is applied. The replacement
// depends on the slot: a bad source factor becomes kBlendOne and a bad destination factor becomes
// kBlendZero, which together mean no blending.
TEST_F(GLES20StateTest, BadIdsInADescriptionAreLoggedAndReplaced)
{
    LogCapture log;
    DeviceBlendState* blend = Device().CreateBlendState(Blend(99, -1, kBlendOne, kBlendZero, 7, kBlendOpAdd));
    EXPECT_TRUE(log.HasMessage("Invalid blend factor 99 in a render state; using 1"));
    EXPECT_TRUE(log.HasMessage("Invalid blend factor -1 in a render state; using 0"));
    EXPECT_TRUE(log.HasMessage("Invalid blend operation 7 in a render state; using 0"));
    // sourceState holds the description after the replacements, so 99 and -1 can no longer be seen
    // here.
    EXPECT_EQ(kBlendOne, blend->sourceState.srcBlend);
    EXPECT_EQ(kBlendZero, blend->sourceState.dstBlend);
    DeviceDepthState* depth = Device().CreateDepthState(Depth(42, true));
    EXPECT_TRUE(log.HasMessage("Invalid depth function 42 in a render state; using 0"));
    GfxRasterState raster;
    // Only the cull mode is wrong in this description, so the message can come from no other
    // field. The stencil description below does the same with one operation of the back side.
    raster.cullMode = 5;
    DeviceRasterState* rasterState = Device().CreateRasterState(raster);
    EXPECT_TRUE(log.HasMessage("Invalid cull mode 5 in a render state; using 0"));
    GfxStencilState stencil;
    stencil.passOpBack = 12;
    Device().CreateStencilState(stencil);
    EXPECT_TRUE(log.HasMessage("Invalid stencil operation 12 in a render state; using 0"));
    // The objects apply as their replacements (no blending, no depth test, no culling), without errors.
    Device().SetBlendState(blend, 0.0f);
    Device().SetDepthState(depth);
    Device().SetRasterState(rasterState);
    EXPECT_FALSE(gGL.glIsEnabled(GL_BLEND));
    EXPECT_FALSE(gGL.glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(gGL.glIsEnabled(GL_CULL_FACE));
}

// ---------------------------------------------------------------------------------------------------------
// Blend

TEST_F(GLES20StateTest, OneZeroOneZeroTurnsBlendingOffWithoutSendingFactors)
{
    // Goes through each blend operation to show that the factors alone decide: with one/zero for
    // both colour and alpha the device turns blending off whatever the equation is, and sends
    // neither factors nor equation.
    for (int op = kBlendOpAdd; op < kBlendOpCount; ++op)
    {
        // Blending on first, so turning it off shows as one glDisable.
        Device().SetBlendState(
            Device().CreateBlendState(Blend(kBlendSrcAlpha, kBlendOne, kBlendOne, kBlendOne)), 0.0f);
        // Drops the calls made by switching blending on, so the counts below cover only the switch
        // to one/zero. Recording is stopped again at the end of the round, which keeps the next
        // round's set-up out of the record.
        GLCallLayer::Reset();
        GLCallLayer::SetRecording(true);
        Device().SetBlendState(
            Device().CreateBlendState(Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero, op, op)), 0.0f);
        EXPECT_EQ(0u, Calls(GLES2Entry::glBlendFuncSeparate)) << op;
        EXPECT_EQ(0u, Calls(GLES2Entry::glBlendEquationSeparate)) << op;
        const std::vector<GLCall> disables = GLCallLayer::GetRecordedCalls("glDisable");
        ASSERT_EQ(1u, disables.size()) << op;
        EXPECT_EQ(GL_BLEND, disables[0].args[0].i);
        // 0 means known to be off. That differs from -1, which the record holds after an
        // invalidation and which makes the next setter send its state.
        EXPECT_EQ(0, Device().GetState().blending);
        GLCallLayer::SetRecording(false);
    }
    EXPECT_FALSE(gGL.glIsEnabled(GL_BLEND));
}

TEST_F(GLES20StateTest, BlendingSendsFactorsEquationsAndEnableOnce)
{
    // The colour and alpha halves differ in both factors and equations, so swapping the two halves
    // on the way to GL would fail the argument checks. The equations here are subtract for colour
    // and reverse subtract for alpha.
    const DeviceBlendState* additive = Device().CreateBlendState(
        Blend(kBlendSrcAlpha, kBlendOne, kBlendOne, kBlendOneMinusSrcAlpha, kBlendOpSub, kBlendOpRevSub));
    GLCallLayer::SetRecording(true);
    Device().SetBlendState(additive, 0.5f);
    const std::vector<GLCall> funcs = GLCallLayer::GetRecordedCalls("glBlendFuncSeparate");
    ASSERT_EQ(1u, funcs.size());
    EXPECT_EQ(GL_SRC_ALPHA, funcs[0].args[0].i);
    EXPECT_EQ(GL_ONE, funcs[0].args[1].i);
    EXPECT_EQ(GL_ONE, funcs[0].args[2].i);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, funcs[0].args[3].i);
    const std::vector<GLCall> equations = GLCallLayer::GetRecordedCalls("glBlendEquationSeparate");
    ASSERT_EQ(1u, equations.size());
    EXPECT_EQ(GL_FUNC_SUBTRACT, equations[0].args[0].i);
    EXPECT_EQ(GL_FUNC_REVERSE_SUBTRACT, equations[0].args[1].i);
    EXPECT_EQ(1u, Calls(GLES2Entry::glEnable));
    EXPECT_TRUE(gGL.glIsEnabled(GL_BLEND));

    // The same object and reference again: nothing at all.
    GLCallLayer::Reset();
    // Two levels of caching are at work. The same object with the same reference ends the setter
    // at once. A changed reference gets past that first check, but each field is then compared
    // with the cached record and nothing differs.
    Device().SetBlendState(additive, 0.5f);
    EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();
    // A new reference re-runs the setter, but every field is cached.
    Device().SetBlendState(additive, 0.25f);
    EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();
    // The reference is kept in the device's record only. OpenGL ES 2.0 has no fixed-function alpha
    // test, so there is no GL call to send it with.
    EXPECT_FLOAT_EQ(0.25f, Device().GetState().alphaValue);
}

TEST_F(GLES20StateTest, MinMaxWithoutTheExtensionSendsNoEquation)
{
    // The objects are made once, outside both overrides, and then applied under each. The same
    // minimum object sends no equation in the first block and GL_MIN_EXT in the second, so the
    // capability has to be read when the state is applied, not when the object is created.
    const DeviceBlendState* plain =
        Device().CreateBlendState(Blend(kBlendSrcAlpha, kBlendOne, kBlendOne, kBlendOne));
    const DeviceBlendState* minimum = Device().CreateBlendState(
        Blend(kBlendSrcAlpha, kBlendOne, kBlendOne, kBlendOne, kBlendOpMin, kBlendOpAdd));
    const DeviceBlendState* maximum = Device().CreateBlendState(
        Blend(kBlendSrcAlpha, kBlendOne, kBlendOne, kBlendOne, kBlendOpAdd, kBlendOpMax));
    {
        CapsOverride noMinMax(&GraphicsCaps::hasBlendMinMax, false);
        // Applying the plain object first gives the record a known equation, and the two values
        // read next are what it must still hold after the min and max objects.
        Device().SetBlendState(plain, 0.0f);
        const int op = Device().GetState().blendOp;
        const int opAlpha = Device().GetState().blendOpAlpha;
        GLCallLayer::Reset();
        Device().SetBlendState(minimum, 0.0f);
        Device().SetBlendState(maximum, 0.0f);
        EXPECT_EQ(0u, Calls(GLES2Entry::glBlendEquationSeparate));
        // The record must keep describing what GL really has. Had it taken over the min or max
        // operation without a call being sent, a later setter would find the equation already
        // cached and skip a call that is needed.
        EXPECT_EQ(op, Device().GetState().blendOp);
        EXPECT_EQ(opAlpha, Device().GetState().blendOpAlpha);
    }
    {
        CapsOverride minMax(&GraphicsCaps::hasBlendMinMax, true);
        GLCallLayer::SetRecording(true);
        // The maximum object was applied last, so this is a change of object and is not skipped as
        // a repeat. Only the colour equation becomes min; the alpha half of this description is
        // still add.
        Device().SetBlendState(minimum, 0.0f);
        const std::vector<GLCall> equations = GLCallLayer::GetRecordedCalls("glBlendEquationSeparate");
        ASSERT_EQ(1u, equations.size());
        EXPECT_EQ(GL_MIN_EXT, equations[0].args[0].i);
        EXPECT_EQ(GL_FUNC_ADD, equations[0].args[1].i);
    }
}

TEST_F(GLES20StateTest, AColourClearMakesTheNextBlendStateApplyAgain)
{
    // One/zero factors keep blending off, so the test is about the colour mask alone. The write
    // mask leaves out alpha, which makes it differ from the full mask that a clear needs.
    GfxBlendState desc = Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero);
    desc.renderTargetWriteMask = kColorWriteR | kColorWriteG | kColorWriteB;
    const DeviceBlendState* noAlpha = Device().CreateBlendState(desc);
    Device().SetBlendState(noAlpha, 0.0f);
    EXPECT_EQ(1u, Calls(GLES2Entry::glColorMask));
    Device().SetBlendState(noAlpha, 0.0f);
    EXPECT_EQ(1u, Calls(GLES2Entry::glColorMask));

    Device().Clear(kGfxClearColor, kClearBlue, 1.0f, 0);
    EXPECT_EQ(2u, Calls(GLES2Entry::glColorMask)); // all channels for the clear
    // glClear obeys the colour mask, so the device has to open all channels first, and GL then no
    // longer matches the object applied before. Forgetting the current object defeats the
    // same-object shortcut. Without that, the next call would return early and alpha would stay
    // writable.
    EXPECT_EQ(nullptr, Device().GetCurrentBlendState());
    Device().SetBlendState(noAlpha, 0.0f);
    EXPECT_EQ(3u, Calls(GLES2Entry::glColorMask)); // and the object's mask again
    GLboolean mask[4] = {};
    gGL.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2]);
    EXPECT_FALSE(mask[3]);
}

TEST_F(GLES20StateTest, LeavingADepthOnlyTargetLetsTheSameBlendStateWriteColourAgain)
{
    // A shadow map is a depth-only target: colour is masked off there. Back on a colour target the very same
    // blend state must turn the mask on again, or the next draws write no colour.
    GLTest::FlatColorProgram program;
    Device().SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    // The surface starts out blue, so if the colour mask were still off at the end, the red quad
    // would leave blue behind and the pixel check would fail.
    Device().Clear(kGfxClearColor, kClearBlue, 1.0f, 0);
    // Depth testing must not decide the result: kFuncAlways lets the quad through whatever the
    // depth buffer holds, and nothing is written to it.
    Device().SetDepthState(Device().CreateDepthState(Depth(kFuncAlways, false)));
    const DeviceBlendState* opaque = Device().CreateBlendState(Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero));
    RenderSurfaceHandle depthColor = Device().CreateRenderColorSurface(0, 16, 16, kTexDim2D, 0, 1);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(0, 16, 16, 1);
    ASSERT_TRUE(depth.IsValid());
    ASSERT_TRUE(Device().SetRenderTargets(depthColor, depth, 0, 0));
    // The order matters: the target is bound first and the blend state applied after it, because
    // the mask depends on the kind of target as well as on the object. The object asks for all
    // channels, yet on this target GL must end up with none.
    Device().SetBlendState(opaque, 0.0f);
    // Starts with all channels on, so a query that wrote nothing could not pass for a mask that is
    // off.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    gGL.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);

    // Default-constructed handles bring back the surface that the test draws to and reads from.
    // The viewport is then set again so that the quad covers that surface.
    Device().SetRenderTargets(RenderSurfaceHandle(), RenderSurfaceHandle(), 0, -1);
    Device().SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    // This is the same pointer and reference as before the change of target. It reaches GL only if
    // changing the target made the device drop its shortcut, which is the point of this test.
    Device().SetBlendState(opaque, 0.0f);
    gGL.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    // Six vertices of three floats each, two triangles that cover the surface.
    float quad[18];
    GLTest::FullScreenQuad(0.0f, quad);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    program.Draw(quad, 6, red, identity);
    EXPECT_EQ(Pixel({255, 0, 0, 255}), ReadPixel(10, 20));
    Device().DestroyRenderSurface(depthColor);
    Device().DestroyRenderSurface(depth);
}

// With the isPowerVROrAdreno capability set, a greater-than alpha test with a tiny reference is
// stored as disabled. The cases fix the boundary: 0.0 and 0.01 are dropped and 0.02 is kept. With
// the capability off, 0.01 is kept too.
TEST_F(GLES20StateTest, AlphaTestQuirkOfTileRenderersDropsGreaterThanAlmostNothing)
{
    struct Case
    {
        bool quirk;
        float reference;
        int stored;
    };
    const Case cases[] = {{true, 0.01f, kFuncDisabled},
                          {true, 0.0f, kFuncDisabled},
                          {true, 0.02f, kFuncGreater},
                          {false, 0.01f, kFuncGreater},
                          {false, 0.5f, kFuncGreater}};
    GfxBlendState desc;
    desc.alphaTest = kFuncGreater;
    const DeviceBlendState* greater = Device().CreateBlendState(desc);
    desc.alphaTest = kFuncLess;
    const DeviceBlendState* less = Device().CreateBlendState(desc);
    for (const Case& c : cases)
    {
        // Built and destroyed once per case, so each round starts from the machine's real
        // capability. The flag has to be read inside SetBlendState, since both objects were
        // created before the loop.
        CapsOverride quirk(&GraphicsCaps::isPowerVROrAdreno, c.quirk);
        Device().SetBlendState(greater, c.reference);
        EXPECT_EQ(c.stored, Device().GetState().alphaFunc) << c.quirk << " " << c.reference;
        // The reference is recorded as given even when the function itself was dropped.
        EXPECT_FLOAT_EQ(c.reference, Device().GetState().alphaValue);
        // Besides checking the other function, this makes the greater object a change again in the
        // next round, so it is worked out anew and not skipped as a repeat.
        Device().SetBlendState(less, c.reference); // other functions are never changed
        EXPECT_EQ(kFuncLess, Device().GetState().alphaFunc);
    }
}

TEST_F(GLES20StateTest, BlendArithmeticReadsBack)
{
    GLTest::FlatColorProgram program;
    Device().SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    // Opaque background whose channels all differ, so a channel mix-up shows. With a source alpha
    // of 0.5 the expected result is red 1.0 * 0.5 + 0.2 * 0.5 = 0.6, green 0.4 * 0.5 = 0.2 and
    // blue 0.6 * 0.5 = 0.3.
    const float background[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    Device().Clear(kGfxClearColor, background, 1.0f, 0);
    Device().SetBlendState(
        Device().CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOne, kBlendZero)),
        0.0f);
    float quad[18];
    GLTest::FullScreenQuad(0.0f, quad);
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    program.Draw(quad, 6, red, identity);
    // colour: red * 0.5 + background * 0.5; alpha: 0.5 * 1 + 1 * 0.
    const Pixel pixel = ReadPixel(10, 20);
    // The tolerance of one step covers rounding to 8 bits: blue comes to 76.5 and alpha to 127.5,
    // and either neighbour is a fair result.
    EXPECT_NEAR(0.6 * 255, pixel.r, 1.0);
    EXPECT_NEAR(0.2 * 255, pixel.g, 1.0);
    EXPECT_NEAR(0.3 * 255, pixel.b, 1.0);
    EXPECT_NEAR(0.5 * 255, pixel.a, 1.0);
}

// ---------------------------------------------------------------------------------------------------------
// Depth, stencil, raster, winding

TEST_F(GLES20StateTest, DepthFunctionsAndTheNeverTest)
{
    struct Case
    {
        int func;
        bool testOn;
        GLenum glFunc;
    };
    // The disabled case has no GL function; its 0 is a filler that the loop does not look at.
    const Case cases[] = {{kFuncDisabled, false, 0},      {kFuncNever, true, GL_NEVER},
                          {kFuncLess, true, GL_LESS},     {kFuncLEqual, true, GL_LEQUAL},
                          {kFuncAlways, true, GL_ALWAYS}, {kFuncGEqual, true, GL_GEQUAL}};
    for (const Case& c : cases)
    {
        // Without this, going from one enabled function to the next would send no glEnable, as the
        // test would already be on in the cache. Invalidating makes each case start from unknown
        // state. The Reset has to follow it, because invalidation makes GL calls of its own.
        Device().InvalidateState();
        GLCallLayer::Reset();
        GLCallLayer::SetRecording(true);
        Device().SetDepthState(Device().CreateDepthState(Depth(c.func, true)));
        EXPECT_EQ(c.testOn, gGL.glIsEnabled(GL_DEPTH_TEST) == GL_TRUE) << c.func;
        const std::vector<GLCall> funcs = GLCallLayer::GetRecordedCalls("glDepthFunc");
        if (c.testOn)
        {
            ASSERT_EQ(1u, funcs.size()) << c.func;
            EXPECT_EQ(static_cast<int64_t>(c.glFunc), funcs[0].args[0].i);
            EXPECT_EQ(1u, Calls(GLES2Entry::glEnable));
        }
        else
        {
            // When depth testing is off the function has no effect, so the device sends the
            // glDisable and leaves glDepthFunc alone.
            EXPECT_EQ(0u, funcs.size());
            EXPECT_EQ(1u, Calls(GLES2Entry::glDisable));
        }
        GLCallLayer::SetRecording(false);
    }
}

TEST_F(GLES20StateTest, ZTestNeverDrawsNothingAndAlwaysDrawsEverything)
{
    GLTest::FlatColorProgram program;
    Device().SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    float quad[18];
    GLTest::FullScreenQuad(0.0f, quad);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct Case
    {
        int func;
        Pixel expected;
    };
    // Only kFuncNever may keep the blue of the clear. kFuncLess passes because the depth buffer
    // was just cleared to 1.0, the far end, and the quad lies in front of it.
    const Case cases[] = {{kFuncNever, {0, 0, 255, 255}},
                          {kFuncAlways, {0, 255, 0, 255}},
                          {kFuncDisabled, {0, 255, 0, 255}},
                          {kFuncLess, {0, 255, 0, 255}}};
    for (const Case& c : cases)
    {
        // Cleared in each round so that green from the case before cannot pass for a draw in this
        // one. Clearing depth also makes the device forget its depth object, so the next
        // SetDepthState is applied in full.
        Device().Clear(kGfxClearColor | kGfxClearDepth, kClearBlue, 1.0f, 0);
        Device().SetDepthState(Device().CreateDepthState(Depth(c.func, false)));
        program.Draw(quad, 6, green, identity);
        EXPECT_EQ(c.expected, ReadPixel(32, 32)) << "depth function " << c.func;
    }
}

TEST_F(GLES20StateTest, DepthWriteIsCachedAndAClearForgetsTheDepthObject)
{
    const DeviceDepthState* readOnly = Device().CreateDepthState(Depth(kFuncLEqual, false));
    Device().SetDepthState(readOnly);
    EXPECT_EQ(1u, Calls(GLES2Entry::glDepthMask));
    Device().SetDepthState(readOnly);
    // A different object gets past the same-object check, but its fields are still compared one by
    // one. The function changes from less-equal to less and is sent, while the write flag is off
    // in both and is not.
    Device().SetDepthState(Device().CreateDepthState(Depth(kFuncLess, false)));
    EXPECT_EQ(1u, Calls(GLES2Entry::glDepthMask)); // write unchanged
    EXPECT_EQ(2u, Calls(GLES2Entry::glDepthFunc));

    Device().Clear(kGfxClearDepth, kClearBlue, 1.0f, 0);
    EXPECT_EQ(2u, Calls(GLES2Entry::glDepthMask)); // on for the clear
    // Clearing depth needs depth writes on, because glClear obeys the depth mask. GL then no
    // longer matches the last object, so it is forgotten and the read-only object has to send its
    // mask again.
    EXPECT_EQ(nullptr, Device().GetCurrentDepthState());
    Device().SetDepthState(readOnly);
    EXPECT_EQ(3u, Calls(GLES2Entry::glDepthMask)); // off again
    // Starts as GL_TRUE, so the check passes only if GL really reported writes as off.
    GLboolean write = GL_TRUE;
    gGL.glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    EXPECT_FALSE(write);
}

// The two sides get different functions and operations, and the read mask 0x0F differs from the
// write mask 0x3C, so a mix-up of sides or masks would show in the recorded arguments.
TEST_F(GLES20StateTest, StencilIsSentEachTimeItChangesOnOneOrBothSides)
{
    GfxStencilState desc;
    desc.stencilEnable = 1;
    desc.readMask = 0x0F;
    desc.writeMask = 0x3C;
    desc.stencilFuncFront = kFuncEqual;
    desc.passOpFront = kStencilOpReplace;
    desc.stencilFuncBack = kFuncNotEqual;
    desc.stencilFailOpBack = kStencilOpInvert;
    const DeviceStencilState* stencil = Device().CreateStencilState(desc);
    {
        CapsOverride twoSided(&GraphicsCaps::hasTwoSidedStencil, true);
        GLCallLayer::SetRecording(true);
        Device().SetStencilState(stencil, 3);
        // The front side is sent first and the back side second; the indices below depend on that
        // order. Both sides share the reference and the read mask of the description.
        const std::vector<GLCall> funcs = GLCallLayer::GetRecordedCalls("glStencilFuncSeparate");
        ASSERT_EQ(2u, funcs.size());
        EXPECT_EQ(GL_FRONT, funcs[0].args[0].i);
        EXPECT_EQ(GL_EQUAL, funcs[0].args[1].i);
        EXPECT_EQ(3, funcs[0].args[2].i);
        EXPECT_EQ(0x0F, funcs[0].args[3].i);
        EXPECT_EQ(GL_BACK, funcs[1].args[0].i);
        EXPECT_EQ(GL_NOTEQUAL, funcs[1].args[1].i);
        const std::vector<GLCall> ops = GLCallLayer::GetRecordedCalls("glStencilOpSeparate");
        ASSERT_EQ(2u, ops.size());
        // The arguments of glStencilOpSeparate are face, stencil fail, depth fail and pass. Index
        // 3 is therefore the front pass operation, and index 1 the back stencil-fail operation.
        EXPECT_EQ(GL_REPLACE, ops[0].args[3].i);
        EXPECT_EQ(GL_INVERT, ops[1].args[1].i);
        EXPECT_EQ(1u, Calls(GLES2Entry::glStencilMask));
        EXPECT_TRUE(gGL.glIsEnabled(GL_STENCIL_TEST));
        GLCallLayer::SetRecording(false);

        GLCallLayer::Reset();
        // The same object with the same reference is the only thing skipped here. Unlike the blend
        // state there is no comparison field by field, so the new reference 4 below repeats even
        // the glEnable, which changes nothing in GL.
        Device().SetStencilState(stencil, 3);
        EXPECT_EQ(0u, GLCallLayer::TotalCount());
        Device().SetStencilState(stencil, 4); // a new reference sends everything again
        EXPECT_EQ(2u, Calls(GLES2Entry::glStencilFuncSeparate));
        EXPECT_EQ(1u, Calls(GLES2Entry::glEnable));
    }
    {
        CapsOverride oneSided(&GraphicsCaps::hasTwoSidedStencil, false);
        GLCallLayer::Reset();
        // The reference must differ from the last one, 4, or the call would be skipped as a repeat
        // and the one-sided path would not run. glStencilFunc and glStencilOp set both faces at
        // once, so one call of each is enough.
        Device().SetStencilState(stencil, 5);
        EXPECT_EQ(0u, Calls(GLES2Entry::glStencilFuncSeparate));
        EXPECT_EQ(1u, Calls(GLES2Entry::glStencilFunc));
        EXPECT_EQ(1u, Calls(GLES2Entry::glStencilOp));
        EXPECT_EQ(5, Device().GetState().stencilRef);
    }
    // A null object changes nothing, not even the reference.
    GLCallLayer::Reset();
    Device().SetStencilState(nullptr, 9);
    EXPECT_EQ(0u, GLCallLayer::TotalCount());
    EXPECT_EQ(5, Device().GetState().stencilRef);
}

TEST_F(GLES20StateTest, RasterStateCullsAndOffsetsOnChangeOnly)
{
    struct Case
    {
        int cull;
        float bias, slope;
        bool cullOn;
        GLenum face;
        bool offsetOn;
    };
    // The rows build on each other. The second switches the polygon offset on with bias 1 and
    // slope 2, and the third has to switch it off and bring both values back to 0.
    const Case cases[] = {{kCullBack, 0.0f, 0.0f, true, GL_BACK, false},
                          {kCullFront, 1.0f, 2.0f, true, GL_FRONT, true},
                          {kCullOff, 0.0f, 0.0f, false, 0, false}};
    for (const Case& c : cases)
    {
        GfxRasterState desc;
        desc.cullMode = c.cull;
        desc.depthBias = c.bias;
        desc.slopeScaledDepthBias = c.slope;
        const DeviceRasterState* raster = Device().CreateRasterState(desc);
        Device().SetRasterState(raster);
        EXPECT_EQ(c.cullOn, gGL.glIsEnabled(GL_CULL_FACE) == GL_TRUE) << c.cull;
        // With culling off, GL_CULL_FACE_MODE still returns the face of an earlier case, which
        // says nothing about this one.
        if (c.cullOn)
        {
            GLint face = 0;
            gGL.glGetIntegerv(GL_CULL_FACE_MODE, &face);
            EXPECT_EQ(static_cast<GLint>(c.face), face);
        }
        EXPECT_EQ(c.offsetOn, gGL.glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE) << c.cull;
        // No case expects -1, so a query that failed to write would be noticed. In GL's terms the
        // factor is the slope-scaled bias and the units are the constant bias.
        GLfloat factor = -1.0f, units = -1.0f;
        gGL.glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
        gGL.glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        EXPECT_FLOAT_EQ(c.slope, factor);
        EXPECT_FLOAT_EQ(c.bias, units);
        // Applying it again sends nothing.
        GLCallLayer::Reset();
        Device().SetRasterState(raster);
        EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();
    }
}

TEST_F(GLES20StateTest, WindingFollowsBothBackfaceFlags)
{
    struct Step
    {
        int which; // 0: the object's flag, 1: the player's
        bool flag;
        int sends;
        GLenum winding;
    };
    // Equal flags wind clockwise, different ones counter-clockwise; an unchanged flag sends nothing.
    const Step steps[] = {{0, true, 1, GL_CCW},  {0, true, 0, GL_CCW}, {1, true, 1, GL_CW},
                          {0, false, 1, GL_CCW}, {1, false, 1, GL_CW}, {1, false, 0, GL_CW}};
    // The sequence counts from zero, so setting up the device must leave no glFrontFace in the
    // counters.
    EXPECT_EQ(0u, Calls(GLES2Entry::glFrontFace));
    for (const Step& step : steps)
    {
        GLCallLayer::Reset();
        if (step.which == 0)
            Device().SetNormalizationBackface(kNormalizationScale, step.flag);
        else
            Device().SetUserBackfaceMode(step.flag);
        EXPECT_EQ(static_cast<Count>(step.sends), Calls(GLES2Entry::glFrontFace));
        GLint winding = 0;
        gGL.glGetIntegerv(GL_FRONT_FACE, &winding);
        EXPECT_EQ(static_cast<GLint>(step.winding), winding);
    }
    EXPECT_EQ(kNormalizationScale, Device().GetState().normalization);
    // The transform type carries the scale kind and the odd-negative bit.
    Matrix4x4f world;
    // 6 is binary 110 and gives full normalization with the object's backface flag set. 1 is
    // binary 001 and gives scale normalization with the flag cleared. One call therefore updates
    // both the normalization and the winding.
    Device().SetWorldMatrixAndType(world, static_cast<TransformType>(6));
    EXPECT_EQ(kNormalizationFull, Device().GetState().normalization);
    EXPECT_EQ(1, Device().GetState().appBackfaceMode);
    Device().SetWorldMatrixAndType(world, static_cast<TransformType>(1));
    EXPECT_EQ(kNormalizationScale, Device().GetState().normalization);
    EXPECT_EQ(0, Device().GetState().appBackfaceMode);
}

// ---------------------------------------------------------------------------------------------------------
// Matrices

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(x, y, z));
    return matrix;
}

void ExpectMatrixEq(const Matrix4x4f& expected, const Matrix4x4f& actual, const char* what)
{
    // Non-fatal checks report each wrong element, not just the first. The index follows the
    // matrix's storage order, and EXPECT_FLOAT_EQ allows a few units in the last place for
    // products.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], actual[i]) << what << " element " << i;
}

TEST_F(GLES20StateTest, ViewProjectionAndWorldViewProducts)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 64.0f, 0.0f, 64.0f, -1.0f, 1.0f);
    const Matrix4x4f view = Translation(0.0f, 0.0f, -5.0f);
    const Matrix4x4f world = Translation(3.0f, 4.0f, 0.0f);

    // Setting a projection stores it but does not touch the combined matrix. VP is worked out in
    // SetViewMatrix, which is why it is still the identity here.
    Device().SetProjectionMatrix(projection);
    ExpectMatrixEq(Matrix4x4f::identity(),
                   Device().GetBuiltinParamValues().GetMatrixParam(kShaderMatViewProj), "VP before a view");
    // This world matrix is thrown away on purpose: SetViewMatrix puts the world back to the
    // identity. Callers must set the view first and the world after it.
    Device().SetWorldMatrix(world);
    Device().SetViewMatrix(view);
    ExpectMatrixEq(Matrix4x4f::identity(), Device().GetWorldMatrix(), "world after a view");
    ExpectMatrixEq(view, Device().GetViewMatrix(), "view");
    ExpectMatrixEq(view, Device().GetBuiltinParamValues().GetMatrixParam(kShaderMatView), "halvo_MatrixV");
    ExpectMatrixEq(projection, Device().GetBuiltinParamValues().GetMatrixParam(kShaderMatProj), "projection");
    ExpectMatrixEq(projection * view, Device().GetBuiltinParamValues().GetMatrixParam(kShaderMatViewProj),
                   "VP");
    Device().SetWorldMatrix(world);
    ExpectMatrixEq(view * world, Device().GetWorldViewMatrix(), "world-view");
    ExpectMatrixEq(projection, Device().GetDeviceProjectionMatrix(), "device projection");

    // A new projection reaches VP only with the next view.
    Matrix4x4f other;
    other.SetOrtho(0.0f, 32.0f, 0.0f, 32.0f, -1.0f, 1.0f);
    Device().SetProjectionMatrix(other);
    ExpectMatrixEq(projection * view, Device().GetBuiltinParamValues().GetMatrixParam(kShaderMatViewProj),
                   "VP after a projection");
    // The view is the same as before, yet the call is not skipped. It is what brings the new
    // projection into VP.
    Device().SetViewMatrix(view);
    ExpectMatrixEq(other * view, Device().GetBuiltinParamValues().GetMatrixParam(kShaderMatViewProj),
                   "VP after the view");
    // Matrices are the device's business: no GL.
    EXPECT_EQ(0u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();

    Device().InvalidateState();
    ExpectMatrixEq(Matrix4x4f::identity(), Device().GetViewMatrix(), "view after invalidation");
    ExpectMatrixEq(Matrix4x4f::identity(), Device().GetProjectionMatrix(), "projection after invalidation");
    ExpectMatrixEq(Matrix4x4f::identity(), Device().GetWorldViewMatrix(), "world-view after invalidation");
}

TEST_F(GLES20StateTest, DrawPreparationPutsTheShapeWhereTheMatricesSay)
{
    GLTest::FlatColorProgram program;
    BuiltinShaderParamIndices indices;
    // This entry ties the built-in MVP matrix to the program's uniform location. The draw
    // preparation uploads a built-in only where the table names a uniform, so one entry gives one
    // glUniformMatrix4fv.
    indices.mat[kShaderInstanceMatMVP].gpuIndex = program.MvpLocation();
    indices.mat[kShaderInstanceMatMVP].rows = 4;
    indices.mat[kShaderInstanceMatMVP].cols = 4;
    Device().SetBuiltinParamIndices(1, &indices);

    Device().SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    Device().Clear(kGfxClearColor, kClearBlue, 1.0f, 0);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 64.0f, 0.0f, 64.0f, -1.0f, 1.0f);
    // Projection, view, world is the order the device needs: the view call combines the projection
    // into VP and resets the world matrix.
    Device().SetProjectionMatrix(projection);
    Device().SetViewMatrix(Translation(8.0f, 0.0f, 0.0f));
    Device().SetWorldMatrix(Translation(16.0f, 24.0f, 0.0f));
    // A 10 x 10 square at the origin of its object: pixels 24-33 across, 24-33 up.
    const float square[18] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 0, 0, 10, 10, 0, 0, 10, 0};
    GLCallLayer::Reset();
    Device().SetTexGenAndFixedFunctionState(0);
    EXPECT_EQ(1u, Calls(GLES2Entry::glUniformMatrix4fv)); // only what the table lists
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // No matrix is handed over here, so the position comes from the MVP that the preparation has
    // just uploaded. Passing one would hide a mistake in the device's product.
    program.Draw(square, 6, white, nullptr);
    // Puts the default table back, so that later preparations do not use uniform locations that
    // belong to this test's program.
    Device().SetBuiltinParamIndices(1, &Device().GetDefaultBuiltinParamIndices());

    const Pixel inside = {255, 255, 255, 255};
    const Pixel outside = {0, 0, 255, 255};
    EXPECT_EQ(inside, ReadPixel(24, 24));
    EXPECT_EQ(inside, ReadPixel(33, 33));
    EXPECT_EQ(inside, ReadPixel(28, 30));
    EXPECT_EQ(outside, ReadPixel(23, 28));
    EXPECT_EQ(outside, ReadPixel(34, 28));
    EXPECT_EQ(outside, ReadPixel(28, 23));
    EXPECT_EQ(outside, ReadPixel(28, 34));
    EXPECT_EQ(outside, ReadPixel(16, 24)); // where the world matrix alone would put it
}

// The uniform values a program got, read back from GL.
class MatrixProbeProgram
{
public:
    MatrixProbeProgram()
    {
        // All three uniforms feed gl_Position on purpose. A linker may remove a uniform that has
        // no effect on the output, and its location would then be -1.
        const char* vertex =
            "attribute vec4 a_position;\n"
            "uniform mat4 u_texture0;\n"
            "uniform mat4 u_texture1;\n"
            "uniform vec4 u_scale;\n"
            "void main() { gl_Position = u_texture0 * u_texture1 * a_position * u_scale; }\n";
        const char* fragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";
        m_Program = gGL.glCreateProgram();
        for (int i = 0; i < 2; ++i)
        {
            const GLuint shader = gGL.glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
            const char* source = i == 0 ? vertex : fragment;
            gGL.glShaderSource(shader, 1, &source, nullptr);
            gGL.glCompileShader(shader);
            gGL.glAttachShader(m_Program, shader);
            // The program still holds the shader, so this only marks it for deletion; GL frees it
            // once the program is gone.
            gGL.glDeleteShader(shader);
        }
        gGL.glLinkProgram(m_Program);
        // Uniform uploads go to the program in use, so it stays current for the life of the
        // object. Locations exist only after linking, which is why the table is filled last.
        gGL.glUseProgram(m_Program);
        m_Indices.mat[kShaderInstanceMatTexture0].gpuIndex =
            gGL.glGetUniformLocation(m_Program, "u_texture0");
        m_Indices.mat[kShaderInstanceMatTexture0 + 1].gpuIndex =
            gGL.glGetUniformLocation(m_Program, "u_texture1");
        m_Indices.vec[kShaderInstanceVecScale].gpuIndex = gGL.glGetUniformLocation(m_Program, "u_scale");
        m_Indices.vec[kShaderInstanceVecScale].dim = 4;
    }
    ~MatrixProbeProgram()
    {
        // Deleting a program that is still in use would only be put off until another replaces it,
        // so it is released first.
        gGL.glUseProgram(0);
        gGL.glDeleteProgram(m_Program);
    }
    const BuiltinShaderParamIndices& Indices() const { return m_Indices; }
    Matrix4x4f Matrix(int unit) const
    {
        Matrix4x4f matrix;
        // Reads what GL holds for the program, not the device's copy. A mat4 returns 16 floats in
        // column order straight into the matrix's storage.
        gGL.glGetUniformfv(m_Program, m_Indices.mat[kShaderInstanceMatTexture0 + unit].gpuIndex,
                           matrix.GetPtr());
        return matrix;
    }
    Vector4f Scale() const
    {
        float value[4] = {};
        gGL.glGetUniformfv(m_Program, m_Indices.vec[kShaderInstanceVecScale].gpuIndex, value);
        return Vector4f(value[0], value[1], value[2], value[3]);
    }

private:
    GLuint m_Program;
    BuiltinShaderParamIndices m_Indices;
};

TEST_F(GLES20StateTest, DrawPreparationSendsTextureMatricesByGenerationMode)
{
    MatrixProbeProgram program;
    // Stops the test if the program did not link or lost the uniform, since the read-backs below
    // would then say nothing about the device.
    ASSERT_GE(program.Indices().mat[kShaderInstanceMatTexture0].gpuIndex, 0);
    Device().SetBuiltinParamIndices(1, &program.Indices());
    const Matrix4x4f textureMatrix = Translation(0.25f, 0.5f, 0.0f);
    const Matrix4x4f view = Translation(1.0f, 2.0f, 3.0f);
    // Set before the world matrix, which the view call would reset. The world-view product is a
    // translation by (1, 2, 3) + (0, 0, 4) = (1, 2, 7).
    Device().SetViewMatrix(view);
    Device().SetWorldMatrix(Translation(0.0f, 0.0f, 4.0f));
    const Matrix4x4f worldView = Device().GetWorldViewMatrix();
    // The value passed here comes back as the w component of the scale uniform once the draw is
    // prepared.
    Device().ResetTransformStateA(0.5f);

    // Units beyond those in use get the identity.
    Device().SetTextureTransform(0, kTexDim2D, kTexGenDisabled, false, textureMatrix.GetPtr());
    Device().SetTexGenAndFixedFunctionState(0);
    ExpectMatrixEq(Matrix4x4f::identity(), program.Matrix(0), "unit not in use");
    EXPECT_FLOAT_EQ(0.5f, program.Scale().w);

    // Setting a texture, even with id 0, is what brings a unit into use. Up to here unit 0 had a
    // transform but no texture, so its uniform got the identity.
    Device().SetTexture(kShaderFragment, 0, 0, 0, kTexDim2D, 0.0f);
    Device().SetTexture(kShaderFragment, 1, 1, 0, kTexDim2D, 0.0f);
    struct Case
    {
        TexGenMode mode;
        bool identity;
        Matrix4x4f expected;
    };
    // Only eye-linear generation involves the world-view matrix: (0.25, 0.5, 0) after (1, 2, 7) is
    // a translation by (1.25, 2.5, 7). With generation disabled, the identity flag wins over the
    // matrix that is passed along.
    const Case cases[] = {{kTexGenDisabled, false, textureMatrix},
                          {kTexGenDisabled, true, Matrix4x4f::identity()},
                          {kTexGenObject, false, textureMatrix},
                          {kTexGenEyeLinear, false, textureMatrix * worldView}};
    for (const Case& c : cases)
    {
        Device().SetTextureTransform(1, kTexDim2D, c.mode, c.identity, textureMatrix.GetPtr());
        Device().SetTexGenAndFixedFunctionState(0);
        ExpectMatrixEq(c.expected, program.Matrix(1), "generation mode");
    }
    // These answers depend on the last case of the table, which left unit 1 in eye-linear mode.
    EXPECT_TRUE(Device().IsTexGenObjectOrEyeLinear(1));
    EXPECT_TRUE(Device().HasTexGenLinearUnits());
    Device().SetTextureTransform(1, kTexDim2D, kTexGenSphereMap, false, textureMatrix.GetPtr());
    EXPECT_TRUE(Device().IsTexGenSphereMap(1));
    EXPECT_FALSE(Device().IsTexGenObjectOrEyeLinear(1));

    LogCapture log;
    // A mode outside the known ones is logged and treated as the identity. The matrix handed over
    // is not used, and the upload still happens, so the uniform does not keep a value from the
    // draw before.
    Device().SetTextureTransform(1, kTexDim2D, static_cast<TexGenMode>(9), false, textureMatrix.GetPtr());
    Device().SetTexGenAndFixedFunctionState(0);
    EXPECT_TRUE(log.HasMessage("Unknown TexGen mode 9"));
    ExpectMatrixEq(Matrix4x4f::identity(), program.Matrix(1), "unknown mode");
    Device().SetBuiltinParamIndices(1, &Device().GetDefaultBuiltinParamIndices());
}

// ---------------------------------------------------------------------------------------------------------
// Viewport, scissor, clear

TEST_F(GLES20StateTest, ViewportIsAlwaysSentAndTheScissorTestOnlyOnChange)
{
    Device().SetViewport(1, 2, 30, 40);
    // The same rectangle again must still reach GL: unlike most state here, the viewport has no
    // cache check.
    Device().SetViewport(1, 2, 30, 40);
    EXPECT_EQ(2u, Calls(GLES2Entry::glViewport));
    int viewport[4] = {};
    Device().GetViewport(viewport);
    EXPECT_EQ(30, viewport[2]);
    GLint live[4] = {};
    gGL.glGetIntegerv(GL_VIEWPORT, live);
    EXPECT_EQ(40, live[3]);

    EXPECT_FALSE(Device().IsScissorEnabled());
    Device().SetScissorRect(4, 5, 6, 7);
    // Only the height changes. The rectangle is sent each time, but the scissor test is already on
    // and needs no second glEnable.
    Device().SetScissorRect(4, 5, 6, 8);
    EXPECT_EQ(1u, Calls(GLES2Entry::glEnable));
    EXPECT_EQ(2u, Calls(GLES2Entry::glScissor));
    EXPECT_TRUE(Device().IsScissorEnabled());
    int scissor[4] = {};
    Device().GetScissorRect(scissor);
    EXPECT_EQ(8, scissor[3]);
    Device().DisableScissor();
    Device().DisableScissor();
    EXPECT_EQ(1u, Calls(GLES2Entry::glDisable));
    EXPECT_FALSE(Device().IsScissorEnabled());
    EXPECT_FALSE(gGL.glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GLES20StateTest, ClearFillsTheTargetAndOnlyTheScissorRectangle)
{
    Device().Clear(kGfxClearColor | kGfxClearDepth, kClearBlue, 1.0f, 0);
    EXPECT_EQ((Pixel{0, 0, 255, 255}), ReadPixel(0, 0));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), ReadPixel(63, 63));
    EXPECT_EQ(1u, Calls(GLES2Entry::glClear));

    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // The rectangle covers columns 10 to 14 and rows 20 to 25. The checks take its first and last
    // pixels and, outside it, the neighbours at 9, 15, 19 and 26, so an error of one pixel on a
    // side is caught.
    Device().SetScissorRect(10, 20, 5, 6);
    Device().Clear(kGfxClearColor, red, 1.0f, 0);
    Device().DisableScissor();
    const Pixel redPixel = {255, 0, 0, 255};
    const Pixel bluePixel = {0, 0, 255, 255};
    EXPECT_EQ(redPixel, ReadPixel(10, 20));
    EXPECT_EQ(redPixel, ReadPixel(14, 25));
    EXPECT_EQ(bluePixel, ReadPixel(9, 20));
    EXPECT_EQ(bluePixel, ReadPixel(15, 20));
    EXPECT_EQ(bluePixel, ReadPixel(10, 19));
    EXPECT_EQ(bluePixel, ReadPixel(10, 26));

    // A colour clear without a colour clears the rest and logs.
    {
        LogCapture log;
        // A missing colour removes only the colour bit and the depth clear goes ahead. The pixel
        // must therefore keep the red it got from the scissored clear.
        Device().Clear(kGfxClearColor | kGfxClearDepth, nullptr, 1.0f, 0);
        EXPECT_TRUE(
            log.HasMessage("Clear of the colour buffer without a colour; the colour is left as it is"));
        EXPECT_EQ(redPixel, ReadPixel(10, 20));
    }

    // The bits sent follow the flags; no flags clear nothing.
    struct Case
    {
        uint32_t flags;
        GLbitfield bits;
    };
    // The last row shows that no flags still make one glClear call, with a mask of 0, which clears
    // nothing.
    const Case cases[] = {{kGfxClearColor, GL_COLOR_BUFFER_BIT},
                          {kGfxClearDepth | kGfxClearStencil, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT},
                          {kGfxClearAll, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT},
                          {0, 0}};
    GLCallLayer::SetRecording(true);
    for (const Case& c : cases)
    {
        // Recording stays on for the whole loop, so the count of one glClear per round relies on
        // Reset dropping the recorded calls together with the counters.
        GLCallLayer::Reset();
        Device().Clear(c.flags, kClearBlue, 0.5f, 3);
        const std::vector<GLCall> clears = GLCallLayer::GetRecordedCalls("glClear");
        ASSERT_EQ(1u, clears.size());
        EXPECT_EQ(static_cast<int64_t>(c.bits), clears[0].args[0].i) << c.flags;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Textures

TEST_F(GLES20StateTest, TextureBindingIsCachedPerUnit)
{
    GLuint names[2] = {};
    gGL.glGenTextures(2, names);
    // The device takes the GL texture name itself as the id, which is why the binding read from GL
    // can be compared with b directly.
    const TextureID a = static_cast<TextureID>(names[0]);
    const TextureID b = static_cast<TextureID>(names[1]);
    GLCallLayer::Reset();
    Device().SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0.0f);
    EXPECT_EQ(1u, Calls(GLES2Entry::glActiveTexture));
    EXPECT_EQ(1u, Calls(GLES2Entry::glBindTexture));
    Device().SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0.0f);
    EXPECT_EQ(1u, Calls(GLES2Entry::glBindTexture));
    Device().SetTexture(kShaderFragment, 1, 1, b, kTexDimCUBE, 0.0f);
    EXPECT_EQ(2u, Calls(GLES2Entry::glActiveTexture));
    GLint bound = 0;
    gGL.glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(b, bound);
    // Units 0 and 1 have been set, so two are in use. The draw preparation treats units past this
    // number as unused.
    EXPECT_EQ(2, Device().GetState().textureUnitCount);
    EXPECT_EQ(0, Device().GetState().textures[1].texGen);

    // A 3D texture has no target here: the record changes, nothing is bound.
    GLCallLayer::Reset();
    Device().SetTexture(kShaderFragment, 1, 1, a, kTexDim3D, 0.0f);
    EXPECT_EQ(0u, Calls(GLES2Entry::glBindTexture));
    EXPECT_EQ(a, Device().GetState().textures[1].texID);
    EXPECT_EQ(kTexDim3D, Device().GetState().textures[1].texDim);

    // Deleting forgets the texture in every unit that holds it.
    Device().DeleteTexture(a);
    EXPECT_EQ(-1, Device().GetState().textures[0].texID);
    EXPECT_EQ(-1, Device().GetState().textures[1].texID);
    GLCallLayer::Reset();
    Device().SetTexture(kShaderFragment, 0, 0, a, kTexDim2D, 0.0f);
    EXPECT_EQ(1u, Calls(GLES2Entry::glBindTexture));
    // Unit 0 is left with no texture, so the name bound again just above is not carried on.
    Device().SetTexture(kShaderFragment, 0, 0, 0, kTexDim2D, 0.0f);
    Device().DeleteTexture(b);
}

TEST_F(GLES20StateTest, AUnitOutsideTheDeviceIsRefused)
{
    LogCapture log;
    // Valid units are 0 to 7. The values try one below, the first one past the end and one far
    // outside; each must be refused before a GL call is made or the record is indexed.
    for (int unit : {-1, 8, 1000})
    {
        Device().SetTexture(kShaderFragment, unit, 0, 12, kTexDim2D, 0.0f);
        EXPECT_TRUE(
            log.HasMessage("Texture unit " + std::to_string(unit) + " is outside the 8 units of the device"));
    }
    EXPECT_EQ(0u, GLCallLayer::TotalCount());
}

TEST_F(GLES20StateTest, SamplerParametersFollowFilterWrapAndMips)
{
    struct Case
    {
        int filter;
        bool mips;
        int wrap;
        GLint mag, min, wrapMode;
    };
    // The mips flag picks the minifying filter. A texture without mip levels must not get a mipmap
    // filter, because GL then treats it as incomplete; trilinear without mips therefore falls back
    // to GL_LINEAR. The magnifying filter has no mipmap forms and follows the filter mode alone.
    const Case cases[] = {
        {kTexFilterTrilinear, false, kTexWrapRepeat, GL_LINEAR, GL_LINEAR, GL_REPEAT},
        {kTexFilterTrilinear, true, kTexWrapClamp, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE},
        {kTexFilterBilinear, true, kTexWrapRepeat, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT},
        {kTexFilterBilinear, false, kTexWrapClamp, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
        {kTexFilterNearest, true, kTexWrapRepeat, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_REPEAT},
        {kTexFilterNearest, false, kTexWrapRepeat, GL_NEAREST, GL_NEAREST, GL_REPEAT},
    };
    GLuint name = 0;
    gGL.glGenTextures(1, &name);
    for (const Case& c : cases)
    {
        // One texture goes through all the cases, so each call has to overwrite the parameters of
        // the one before. The queries below read the texture bound to the active unit, so they
        // rely on this call leaving it bound.
        Device().SetTextureParams(static_cast<TextureID>(name), kTexDim2D,
                                  static_cast<TextureFilterMode>(c.filter),
                                  static_cast<TextureWrapMode>(c.wrap), 4, c.mips, 0);
        GLint mag = 0, min = 0, wrapS = 0, wrapT = 0;
        gGL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        gGL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        gGL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        gGL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(c.mag, mag) << c.filter << " " << c.mips;
        EXPECT_EQ(c.min, min) << c.filter << " " << c.mips;
        EXPECT_EQ(c.wrapMode, wrapS);
        EXPECT_EQ(c.wrapMode, wrapT);
    }
    // Anisotropy is the smaller of the request and the device's limit.
    if (gGraphicsCaps.hasAnisoFilter)
    {
        GLCallLayer::SetRecording(true);
        Device().SetTextureParams(static_cast<TextureID>(name), kTexDim2D, kTexFilterBilinear, kTexWrapRepeat,
                                  1000, false, 0);
        // Without this flag the loop would also pass if the anisotropy parameter had not been sent
        // at all.
        bool seen = false;
        for (const GLCall& call : GLCallLayer::GetRecordedCalls("glTexParameteri"))
            if (call.args[1].i == GL_TEXTURE_MAX_ANISOTROPY_EXT)
            {
                EXPECT_EQ(gGraphicsCaps.maxAnisoLevel, call.args[2].i);
                seen = true;
            }
        EXPECT_TRUE(seen);
        // No anisotropy asked for is 1, which GL takes; 0 would be an error.
        GLCallLayer::Reset();
        Device().SetTextureParams(static_cast<TextureID>(name), kTexDim2D, kTexFilterBilinear, kTexWrapRepeat,
                                  0, false, 0);
        for (const GLCall& call : GLCallLayer::GetRecordedCalls("glTexParameteri"))
        {
            if (call.args[1].i == GL_TEXTURE_MAX_ANISOTROPY_EXT)
            {
                EXPECT_EQ(1, call.args[2].i);
            }
        }
    }
    Device().DeleteTexture(static_cast<TextureID>(name));
}

// ---------------------------------------------------------------------------------------------------------
// Invalidation

TEST_F(GLES20StateTest, InvalidationMakesEveryStateObjectReachGLAgain)
{
    const DeviceBlendState* blend =
        Device().CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOne, kBlendZero));
    const DeviceDepthState* depth = Device().CreateDepthState(Depth(kFuncLess, false));
    GfxStencilState stencilDesc;
    stencilDesc.stencilEnable = 1;
    const DeviceStencilState* stencil = Device().CreateStencilState(stencilDesc);
    GfxRasterState rasterDesc;
    rasterDesc.cullMode = kCullFront;
    const DeviceRasterState* raster = Device().CreateRasterState(rasterDesc);
    auto applyAll = [&]
    {
        // The reference -1 is also what the record holds after an invalidation. A changed
        // reference therefore cannot be what brings the blend state back to GL; it has to be the
        // forgotten object.
        Device().SetBlendState(blend, -1.0f);
        Device().SetDepthState(depth);
        Device().SetStencilState(stencil, 0);
        Device().SetRasterState(raster);
    };
    applyAll();
    // Another context's worth of state: what the device set is gone from GL.
    gGL.glDisable(GL_BLEND);
    gGL.glDisable(GL_DEPTH_TEST);
    gGL.glDisable(GL_STENCIL_TEST);
    gGL.glDisable(GL_CULL_FACE);
    // Round 0 uses InvalidateState and round 1 ReleaseAllResources; both must forget the caches
    // alike. The state objects were created before the loop and are applied after the release too,
    // so they have to outlive it.
    for (int round = 0; round < 2; ++round)
    {
        if (round == 0)
            Device().InvalidateState();
        else
            Device().ReleaseAllResources();
        EXPECT_EQ(nullptr, Device().GetCurrentDepthState());
        EXPECT_EQ(nullptr, Device().GetCurrentBlendState());
        GLCallLayer::Reset();
        applyAll();
        // Exactly one call each: at least one proves that the cache was forgotten, and no more
        // than one that it works again straight away.
        EXPECT_EQ(1u, Calls(GLES2Entry::glBlendFuncSeparate)) << round;
        EXPECT_EQ(1u, Calls(GLES2Entry::glDepthFunc)) << round;
        EXPECT_EQ(1u, Calls(GLES2Entry::glDepthMask)) << round;
        EXPECT_EQ(1u, Calls(GLES2Entry::glCullFace)) << round;
        EXPECT_TRUE(gGL.glIsEnabled(GL_BLEND));
        EXPECT_TRUE(gGL.glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(gGL.glIsEnabled(GL_STENCIL_TEST));
        EXPECT_TRUE(gGL.glIsEnabled(GL_CULL_FACE));
        // Turns everything off behind the device's back once more, so that the second round starts
        // from the same mismatch as the first.
        gGL.glDisable(GL_BLEND);
        gGL.glDisable(GL_DEPTH_TEST);
        gGL.glDisable(GL_STENCIL_TEST);
        gGL.glDisable(GL_CULL_FACE);
    }
}

TEST_F(GLES20StateTest, InvalidationResetsCachesFogAndTheWinding)
{
    // The calls up to the Reset move the caches away from their start values, so the checks below
    // cannot pass just because nothing was ever set.
    Device().SetScissorRect(0, 0, 4, 4);
    Device().SetTexture(kShaderFragment, 2, 2, 0, kTexDim2D, 0.0f);
    GfxFogParams fog;
    fog.mode = kFogLinear;
    Device().EnableFog(fog);
    Device().SetUserBackfaceMode(true);
    GLCallLayer::Reset();
    GLCallLayer::SetRecording(true);
    Device().InvalidateState();
    const DeviceStateGLES20& state = Device().GetState();
    // -1 stands for unknown. It matches no real value, so the next setter finds a difference and
    // sends its state. The polygon offset uses -1000 for the same purpose.
    EXPECT_EQ(-1, state.depthFunc);
    EXPECT_EQ(-1, state.blending);
    EXPECT_EQ(-1, state.colorWriteMask);
    EXPECT_EQ(-1, state.scissor);
    EXPECT_EQ(-1, state.activeTextureUnit);
    EXPECT_EQ(0, state.textureUnitCount);
    EXPECT_EQ(-1, state.textures[2].texID);
    EXPECT_FLOAT_EQ(-1.0f, state.alphaValue);
    EXPECT_FLOAT_EQ(-1000.0f, state.offsetFactor);
    EXPECT_EQ(0, state.userBackfaceMode);
    EXPECT_EQ(kFogUnknown, Device().GetFogParams().mode);
    EXPECT_FLOAT_EQ(-1.0f, Device().GetFogParams().density);
    const std::vector<GLCall> winding = GLCallLayer::GetRecordedCalls("glFrontFace");
    // Winding is not left unknown like the rest. The user flag goes back to 0 and the matching
    // clockwise order is sent to GL at once.
    ASSERT_EQ(1u, winding.size());
    EXPECT_EQ(GL_CW, winding[0].args[0].i);
    // Each vertex attribute the context offers is switched off with a call of its own, so the
    // count equals the attribute limit.
    EXPECT_EQ(static_cast<Count>(gGraphicsCaps.maxVertexAttribs),
              Calls(GLES2Entry::glDisableVertexAttribArray));
    // Fog after invalidation: disabling it sets mode 0 and density 0.
    Device().DisableFog();
    // Unknown and disabled are different fog modes: invalidation leaves unknown with density -1,
    // and only an explicit disable gives mode disabled with density 0.
    EXPECT_EQ(kFogDisabled, Device().GetFogParams().mode);
    EXPECT_FLOAT_EQ(0.0f, Device().GetFogParams().density);
    // The fixed-function colour built-ins are back at their start values.
    EXPECT_FLOAT_EQ(1.0f, Device().GetBuiltinParamValues().GetVectorParam(kShaderVecFFColor).x);
    EXPECT_FLOAT_EQ(1.0f, Device().GetBuiltinParamValues().GetVectorParam(kShaderVecFFMatDiffuse).w);
}

// ---------------------------------------------------------------------------------------------------------
// Present and read-back

TEST_F(GLES20StateTest, ReadbackReturnsRowsBottomUpAndRefusesBadRectangles)
{
    Device().Clear(kGfxClearColor, kClearBlue, 1.0f, 0);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // A scissor one pixel high paints only the bottom row red, which makes the order of the rows
    // visible in the read-back.
    Device().SetScissorRect(0, 0, 64, 1);
    Device().Clear(kGfxClearColor, red, 1.0f, 0);
    Device().DisableScissor();
    // Two rows of two RGBA pixels, so a row takes 8 bytes. Index 0 is the red of the bottom row
    // and index 2 its blue; 8 and 10 are the same channels one row up.
    uint8_t pixels[2 * 2 * 4] = {};
    ASSERT_TRUE(Device().ReadbackPixels(5, 0, 2, 2, pixels));
    EXPECT_EQ(255, pixels[0]); // bottom row red
    EXPECT_EQ(0, pixels[2]);
    EXPECT_EQ(0, pixels[8]); // next row blue
    EXPECT_EQ(255, pixels[10]);

    LogCapture log;
    // The value 7 marks the buffer: a refused call must return before it writes. The three calls
    // below try a null buffer, a width of 0 and a negative x.
    uint8_t untouched[4] = {7, 7, 7, 7};
    EXPECT_FALSE(Device().ReadbackPixels(0, 0, 1, 1, nullptr));
    EXPECT_FALSE(Device().ReadbackPixels(0, 0, 0, 1, untouched));
    EXPECT_FALSE(Device().ReadbackPixels(-1, 0, 1, 1, untouched));
    EXPECT_EQ(7, untouched[0]);
    EXPECT_TRUE(log.HasMessage("Cannot read back 1 x 1 pixels at (0, 0) into no memory"));
    EXPECT_TRUE(log.HasMessage("Cannot read back 0 x 1 pixels at (0, 0)"));
}

TEST_F(GLES20StateTest, PresentServesAPendingScreenshotBeforeTheSwap)
{
    // Taken as a base, because the count of presented frames is not assumed to start at zero; the
    // checks below add 1 and 2 to it.
    const int presented = GetPresentedFrameCount();
    // The platform takes the frame's statistics from the device that presents.
    Device().GetFrameStats().AddDrawCall(4, 12);
    const int draws = Device().GetFrameStats().drawCalls;
    Device().PresentFrame();
    EXPECT_EQ(presented + 1, GetPresentedFrameCount());
    EXPECT_EQ(draws, GetPresentedFrameStats().drawCalls);
    EXPECT_EQ(Device().GetFrameStats().vertices, GetPresentedFrameStats().vertices);

    // Without a render manager the capture itself fails, but it was served: the request is gone.
    LogCapture log;
    QueueScreenshot("gles20-present.png", 0);
    ASSERT_TRUE(IsScreenshotPending());
    // The request is cleared even though the capture fails, so a failing screenshot is not tried
    // again each frame. The frame is still presented, which is why the count ends at two more than
    // the base.
    Device().PresentFrame();
    EXPECT_FALSE(IsScreenshotPending());
    EXPECT_TRUE(log.HasMessage("Failed to capture screen shot"));
    EXPECT_EQ(presented + 2, GetPresentedFrameCount());
}

TEST_F(GLES20StateTest, FramesAndTheirConstantAnswers)
{
    Device().BeginFrame();
    EXPECT_TRUE(Device().IsInsideFrame());
    Device().EndFrame();
    EXPECT_FALSE(Device().IsInsideFrame());
    EXPECT_EQ(1, Device().GetFrameStatsPolicy());
    EXPECT_TRUE(Device().IsValidState());
    EXPECT_EQ(kGfxRendererOpenGLES20Mobile, Device().GetRenderer());
    EXPECT_TRUE(Device().UsesUprightRenderTextures());
    EXPECT_FALSE(Device().GetDeviceFlagB());
    EXPECT_EQ(0, Device().GetDeviceFlagC());
    EXPECT_EQ(0, Device().GetDeviceFlagD());
    // Texture formats pass through unchanged, so the number given comes straight back.
    EXPECT_EQ(17, Device().GetNativeTextureFormat(17));
    EXPECT_EQ(0, Device().GetDefaultRTFormat());
    // The size limit is inclusive: the maximum itself is accepted and one more is refused.
    EXPECT_TRUE(Device().IsRenderTargetSizeSupported(gGraphicsCaps.maxRenderTextureSize, 1));
    EXPECT_FALSE(Device().IsRenderTargetSizeSupported(gGraphicsCaps.maxRenderTextureSize + 1, 1));
    Device().FinishRendering();
    EXPECT_EQ(1u, Calls(GLES2Entry::glFinish));
}
} // namespace

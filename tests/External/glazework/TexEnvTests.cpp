/*
 * Tests a texture environment mostly on its own: how scale, offset, pivot and rotation become a
 * matrix, and when that matrix still counts as the identity. GetMatrix then combines the placement
 * with the texture's UV scale, or replaces it with a matrix property found in a sheet. Prepare
 * packs the result into a binding, and ApplyToUnit passes that binding to a recording device whose
 * calls the test inspects. Raw texture IDs stand in for textures, so no texture object is needed.
 */
#include <cmath>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/External/glazework/GlazeworkTestSupport.h"
#include "tests/LogCapture.h"

namespace
{
using Glazework::TexEnv;
using Glazework::TextureBinding;

// Separates these tests from the other suites that use the same fixture, without adding set-up of
// its own.
class TexEnvTest : public GlazeworkTest
{
};

// (u, v) through the environment's matrix.
void MapUV(const Matrix4x4f& m, float u, float v, float& outU, float& outV)
{
    // Transforms a point, not a direction, so that the offset in the matrix's last column takes
    // part. With z at 0 the third column has no influence.
    const Vector3f p = m.MultiplyPoint3(Vector3f(u, v, 0.0f));
    outU = p.x;
    outV = p.y;
}

TEST_F(TexEnvTest, DefaultsAndParsedConstruction)
{
    const TexEnv plain;
    EXPECT_EQ(0, plain.GetBoundDimension());
    EXPECT_EQ(0, plain.GetPropertyDimension());
    EXPECT_TRUE(plain.IsMatrixIdentity());
    // For property IDs -1 means none, while a dimension of 0 means that nothing was declared or
    // bound.
    EXPECT_EQ(-1, plain.GetMatrixProperty());
    EXPECT_EQ(-1, plain.GetDefaultTexture());
    EXPECT_EQ(1.0f, plain.GetUVScaleX());

    // The default texture name is turned into an ID at construction, and "bump" becomes the
    // built-in one. The declared dimension is also taken as the bound one before any texture is
    // set.
    const TexEnv parsed("_Rotation", "bump", kTexDimCUBE, kTexGenCubeReflect);
    EXPECT_EQ(kTexDimCUBE, parsed.GetBoundDimension());
    EXPECT_EQ(kTexDimCUBE, parsed.GetPropertyDimension());
    EXPECT_EQ(MakeBuiltinTexturePropertyID(kShaderTexBump), parsed.GetDefaultTexture());
    EXPECT_EQ(ID("_Rotation"), parsed.GetMatrixProperty());
    // A named matrix property rules out the identity at once, because its value is only known when
    // a sheet is asked for it.
    EXPECT_FALSE(parsed.IsMatrixIdentity());
    EXPECT_EQ(kTexGenCubeReflect, parsed.GetTexGen());

    const TexEnv noMatrix("", "", kTexDim2D, kTexGenDisabled);
    EXPECT_EQ(-1, noMatrix.GetMatrixProperty());
    EXPECT_EQ(-1, noMatrix.GetDefaultTexture());
    EXPECT_TRUE(noMatrix.IsMatrixIdentity());
}

TEST_F(TexEnvTest, NearDefaultPlacementKeepsTheIdentity)
{
    TexEnv env;
    // Differences of 0.0000005 count as no change, and the getters still return exactly 1 and 0.
    // This keeps rounding noise from turning an untouched placement into a real transform; 1.001
    // further down is far enough away to count.
    env.SetScale(1.0000005f, 1.0f);
    env.SetOffset(0.0000005f, -0.0000005f);
    env.SetRotation(0.0000005f);
    EXPECT_TRUE(env.IsMatrixIdentity());
    EXPECT_EQ(1.0f, env.GetScaleX());
    EXPECT_EQ(0.0f, env.GetOffsetX());

    env.SetScale(1.001f, 1.0f);
    EXPECT_FALSE(env.IsMatrixIdentity());
    // Resetting has to restore the stored scale along with the matrix; otherwise the next
    // placement write would rebuild from the old 1.001.
    env.ResetMatrix();
    EXPECT_TRUE(env.IsMatrixIdentity());
    EXPECT_EQ(1.0f, env.GetScaleX());
    EXPECT_EQ(Matrix4x4f().m_Data[0], env.GetTextureMatrix().m_Data[0]);
}

TEST_F(TexEnvTest, PlacementMapsCoordinates)
{
    struct Case
    {
        float scale[2], offset[2], pivot[2], rotation;
        float u, v, expectU, expectV;
    };
    // A point is taken relative to the pivot, scaled, rotated, moved back and then offset. In the
    // first row (1, 0.5) lies (0.5, 0) from the pivot; the quarter turn makes that (0, -0.5),
    // giving (0.5, 0). In the fourth, 0.5 * 2 + 0.5 = 1.5.
    const Case cases[] = {
        // A quarter turn about the centre.
        {{1, 1}, {0, 0}, {0.5f, 0.5f}, 90.0f, 1.0f, 0.5f, 0.5f, 0.0f},
        {{1, 1}, {0, 0}, {0.5f, 0.5f}, 90.0f, 0.5f, 1.0f, 1.0f, 0.5f},
        // Scale about the pivot, then offset.
        {{2, 3}, {0.25f, 0.5f}, {0, 0}, 0.0f, 1.0f, 1.0f, 2.25f, 3.5f},
        {{2, 2}, {0, 0}, {0.5f, 0.5f}, 0.0f, 1.0f, 0.5f, 1.5f, 0.5f},
        // Half a turn about the origin with scale.
        {{2, 1}, {0, 0}, {0, 0}, 180.0f, 1.0f, 1.0f, -2.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        TexEnv env;
        env.SetOffset(c.offset[0], c.offset[1]);
        env.SetScale(c.scale[0], c.scale[1]);
        env.SetPivot(c.pivot[0], c.pivot[1]);
        // Placement arrives through four separate setters, and the matrix read afterwards must
        // reflect them together, whatever each one did on its own.
        env.SetRotation(c.rotation);
        float u = 0.0f, v = 0.0f;
        MapUV(env.GetTextureMatrix(), c.u, c.v, u, v);
        // Compared with a tolerance because the sine and cosine of these angles are not exact in
        // floating point.
        EXPECT_NEAR(c.expectU, u, 1e-6f) << "rotation " << c.rotation << " at (" << c.u << ", " << c.v << ")";
        EXPECT_NEAR(c.expectV, v, 1e-6f) << "rotation " << c.rotation << " at (" << c.u << ", " << c.v << ")";
    }
}

TEST_F(TexEnvTest, ScaleOffsetComponentWritesEntriesUnlessRotated)
{
    TexEnv env;
    env.SetPivot(0.5f, 0.5f); // ignored by the direct writes
    // Without rotation the component goes straight into its matrix entry: 0 is the x scale at (0,
    // 0), and 3 is the y offset at (1, 3).
    env.SetScaleOffsetComponent(0, 2.0f);
    env.SetScaleOffsetComponent(3, 0.25f);
    EXPECT_FALSE(env.IsMatrixIdentity());
    EXPECT_EQ(2.0f, env.GetTextureMatrix().Get(0, 0));
    EXPECT_EQ(0.25f, env.GetTextureMatrix().Get(1, 3));
    // Shows that the pivot was left out: doubling x about 0.5 would have put 0.5 - 2 * 0.5 = -0.5
    // here.
    EXPECT_EQ(0.0f, env.GetTextureMatrix().Get(0, 3));

    // Rotated, the whole matrix is rebuilt around the pivot.
    env.SetRotation(90.0f);
    env.SetScaleOffsetComponent(0, 1.0f);
    float u = 0.0f, v = 0.0f;
    // The turn about (0.5, 0.5) takes (1, 0.5) to (0.5, 0), and the y offset of 0.25 written
    // before the rotation lifts it to (0.5, 0.25).
    MapUV(env.GetTextureMatrix(), 1.0f, 0.5f, u, v);
    EXPECT_NEAR(0.5f, u, 1e-6f);
    EXPECT_NEAR(0.25f, v, 1e-6f);

    LogCapture capture;
    // Index 4 lies past the last component, so it is logged once and the scale stays at 1.
    env.SetScaleOffsetComponent(4, 9.0f);
    EXPECT_EQ(1u, capture.Entries().size());
    EXPECT_EQ(1.0f, env.GetScaleX());
}

TEST_F(TexEnvTest, GetMatrixAppliesUVScaleAndMatrixProperties)
{
    Glazework::PropertySheet* global = Glazework::GetGlobalProperties();
    SheetRef sheet;
    TexEnv env;
    Matrix4x4f matrix;
    bool identity = false;
    env.GetMatrix(sheet.get(), matrix, identity);
    EXPECT_TRUE(identity);

    env.SetTextureInfo(12, 0.5f, 0.25f);
    env.SetOffset(1.0f, 2.0f);
    env.GetMatrix(sheet.get(), matrix, identity);
    EXPECT_FALSE(identity);
    // The UV scale multiplies the whole x and y rows, offsets included: 1 * 0.5 = 0.5 for x and 2
    // * 0.25 = 0.5 for y. The z row stays untouched.
    EXPECT_EQ(0.5f, matrix.Get(0, 0));
    EXPECT_EQ(0.5f, matrix.Get(0, 3));
    EXPECT_EQ(0.25f, matrix.Get(1, 1));
    EXPECT_EQ(0.5f, matrix.Get(1, 3));
    EXPECT_EQ(1.0f, matrix.Get(2, 2));

    // A matrix property wins over the placement, looked up as 16 floats: sheet, then global sheet.
    TexEnv named("_Proj", nullptr, kTexDim2D, kTexGenDisabled);
    float sheetMatrix[16], globalMatrix[16];
    for (int i = 0; i < 16; ++i)
    {
        sheetMatrix[i] = static_cast<float>(i);
        globalMatrix[i] = 100.0f + static_cast<float>(i);
    }
    // Only the global sheet has the matrix at first, so element 5 reads 105. Once the sheet gets
    // its own, the same call gives 5, which shows that the property is looked up again on each
    // call.
    global->SetFloatArray(ID("_Proj"), 16, globalMatrix);
    named.GetMatrix(sheet.get(), matrix, identity);
    EXPECT_FALSE(identity);
    EXPECT_EQ(105.0f, matrix[5]);
    sheet->SetFloatArray(ID("_Proj"), 16, sheetMatrix);
    named.GetMatrix(sheet.get(), matrix, identity);
    EXPECT_EQ(5.0f, matrix[5]);

    // Setting a matrix directly drops the property name, so the sheets no longer override it. The
    // result is not flagged as identity even though its values are, because the flag follows how
    // the matrix was set.
    named.SetMatrix(Matrix4x4f());
    named.GetMatrix(sheet.get(), matrix, identity);
    EXPECT_EQ(-1, named.GetMatrixProperty());
    EXPECT_FALSE(identity);
    EXPECT_EQ(1.0f, matrix[5]);
}

TEST_F(TexEnvTest, PrepareAndApplyHandTheBindingToTheDevice)
{
    TexEnv env;
    env.SetTextureInfo(42, 1.0f, 1.0f);
    env.SetMipBias(-0.5f);
    env.SetTexGen(kTexGenEyeLinear);
    env.SetOffset(0.5f, 0.0f);
    // With -1 there is no matrix property, so the binding must take its matrix from the offset set
    // above.
    env.SetMatrixProperty(-1);

    TextureBinding binding;
    // The binding collects what the device needs in one place. No sheet is required here, since
    // neither the texture nor the matrix is looked up by name.
    env.Prepare(0x1234u, nullptr, binding);
    EXPECT_EQ(42u, binding.textureID);
    EXPECT_EQ(0x1234u, binding.samplerValue);
    EXPECT_EQ(-0.5f, binding.mipBias);
    EXPECT_EQ(kTexGenEyeLinear, binding.GetTexGen());
    EXPECT_FALSE(binding.IsMatrixIdentity());
    // Element 12 is the x offset in column order: 0.5 times a UV scale of 1.
    EXPECT_EQ(0.5f, binding.matrix[12]);

    TexEnv::ApplyToUnit(3, 0x1234u, binding);
    // Both units get their texture, hence two texture calls, but only unit 3 gets a transform,
    // hence one transform call.
    TexEnv::ApplyToUnit(8, 0x1234u, binding); // no transform beyond unit 7
    ASSERT_EQ(2u, Device().textureCalls.size());
    const RecordingGfxDevice::TextureCall& call = Device().textureCalls[0];
    EXPECT_EQ(kShaderFragment, call.shaderType);
    EXPECT_EQ(3, call.unit);
    EXPECT_EQ(0x1234, call.sampler);
    EXPECT_EQ(42, call.texture);
    EXPECT_EQ(-0.5f, call.bias);
    ASSERT_EQ(1u, Device().transformCalls.size());
    EXPECT_EQ(3, Device().transformCalls[0].unit);
    EXPECT_EQ(kTexGenEyeLinear, Device().transformCalls[0].texGen);
    EXPECT_FALSE(Device().transformCalls[0].identity);
    EXPECT_EQ(0.5f, Device().transformCalls[0].matrix[12]);
}

TEST_F(TexEnvTest, TexGenSupportFollowsTheCapabilities)
{
    // The capabilities are one global shared by the process, so they are saved and put back at the
    // end. The checks in between are non-fatal, so a failing one does not skip the restore.
    const GraphicsCaps saved = gGraphicsCaps;
    // With both flags off, cube reflection and eye-linear generation are refused; the four modes
    // in the loop pass without them.
    gGraphicsCaps.reservedFlag1 = false;
    gGraphicsCaps.reservedFlag2 = false;
    EXPECT_FALSE(TexEnv::IsTexGenSupported(kTexGenCubeReflect));
    EXPECT_FALSE(TexEnv::IsTexGenSupported(kTexGenEyeLinear));
    for (int mode : {kTexGenDisabled, kTexGenSphereMap, kTexGenObject, kTexGenCubeNormal})
        EXPECT_TRUE(TexEnv::IsTexGenSupported(mode)) << mode;
    gGraphicsCaps.reservedFlag1 = true;
    gGraphicsCaps.reservedFlag2 = true;
    EXPECT_TRUE(TexEnv::IsTexGenSupported(kTexGenCubeReflect));
    EXPECT_TRUE(TexEnv::IsTexGenSupported(kTexGenEyeLinear));
    gGraphicsCaps = saved;
}
} // namespace

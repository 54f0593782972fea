#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/SolidColorProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/UniformCacheGLES20.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

// The ES 2.0 device sends a uniform, a texture bind or a sampler value only when GL does not hold it
// already; the counts of the call layer show what reached GL, read-backs that GL holds the right values.

namespace
{
uint64_t Calls(const char* name)
{
    return GLCallLayer::Count(name);
}

ShaderPropertyID NameID(const char* name)
{
    return Glazework::PropertyNameToID(name);
}

uint64_t UniformCalls()
{
    return Calls("glUniform1fv") + Calls("glUniform2fv") + Calls("glUniform3fv") + Calls("glUniform4fv") +
           Calls("glUniformMatrix3fv") + Calls("glUniformMatrix4fv");
}

TEST(UniformCacheGLES20Test, RecordsPerProgramAndLocation)
{
    UniformCacheGLES20 cache;
    const float one[4] = {1, 2, 3, 4};
    const float other[4] = {1, 2, 3, 5};
    // Nothing current: nothing is cached.
    EXPECT_TRUE(cache.NeedsSend(0, one, 4));
    EXPECT_TRUE(cache.NeedsSend(0, one, 4));

    cache.SetCurrentProgram(7);
    EXPECT_TRUE(cache.NeedsSend(2, one, 4));
    EXPECT_FALSE(cache.NeedsSend(2, one, 4));
    EXPECT_TRUE(cache.NeedsSend(2, other, 4));
    EXPECT_FALSE(cache.NeedsSend(2, other, 4));
    // The same floats as another kind of value are another value.
    EXPECT_TRUE(cache.NeedsSend(2, other, 3));
    // Locations GL does not have, or past the cached range, are always passed on.
    EXPECT_TRUE(cache.NeedsSend(-1, one, 4));
    EXPECT_TRUE(cache.NeedsSend(-1, one, 4));
    EXPECT_TRUE(cache.NeedsSend(UniformCacheGLES20::kMaxCachedLocation, one, 4));
    EXPECT_TRUE(cache.NeedsSend(UniformCacheGLES20::kMaxCachedLocation, one, 4));

    // Another program has its own record; the first keeps its own.
    cache.SetCurrentProgram(8);
    EXPECT_TRUE(cache.NeedsSend(2, other, 3));
    cache.SetCurrentProgram(7);
    EXPECT_FALSE(cache.NeedsSend(2, other, 3));
    EXPECT_EQ(cache.GetProgramCount(), 2u);

    // Forgetting the current program starts it afresh; forgetting all leaves nothing current.
    cache.ForgetProgram(7);
    EXPECT_TRUE(cache.NeedsSend(2, other, 3));
    EXPECT_FALSE(cache.NeedsSend(2, other, 3));
    cache.ForgetAll();
    EXPECT_EQ(cache.GetProgramCount(), 0u);
    EXPECT_TRUE(cache.NeedsSend(2, other, 3));
    EXPECT_TRUE(cache.NeedsSend(2, other, 3));
}

// The generation moves with everything that can change what the cache says of a location, and only then.
TEST(UniformCacheGLES20Test, TheGenerationMovesWhenARecordOrTheProgramChanges)
{
    UniformCacheGLES20 cache;
    const float one[4] = {1, 2, 3, 4};
    const float other[4] = {4, 3, 2, 1};
    cache.SetCurrentProgram(3);
    EXPECT_TRUE(cache.Caches(0));
    EXPECT_FALSE(cache.Caches(-1));
    EXPECT_FALSE(cache.Caches(UniformCacheGLES20::kMaxCachedLocation));
    cache.NeedsSend(1, one, 4);
    struct Step
    {
        const char* what;
        std::function<void()> run;
        bool moves;
    };
    const Step steps[] = {
        {"the same value again", [&] { cache.NeedsSend(1, one, 4); }, false},
        {"a new value", [&] { cache.NeedsSend(1, other, 4); }, true},
        {"a value at a location the cache does not keep", [&] { cache.NeedsSend(-1, one, 4); }, false},
        {"a value at another location", [&] { cache.NeedsSend(2, one, 4); }, true},
        {"another program", [&] { cache.SetCurrentProgram(4); }, true},
        {"the first program forgotten", [&] { cache.ForgetProgram(3); }, true},
        {"everything forgotten", [&] { cache.ForgetAll(); }, true},
    };
    for (const Step& step : steps)
    {
        const uint64_t before = cache.GetGeneration();
        step.run();
        EXPECT_EQ(cache.GetGeneration() != before, step.moves) << step.what;
    }
    // Nothing current: nothing is cached.
    EXPECT_FALSE(cache.Caches(0));
}

// Eight vectors, a 3x3 and a 4x4 matrix, the object's MVP and two samplers; a second program shares
// _Tint and one sampler.
std::string ManyUniformProgram()
{
    std::string vertex = "attribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                         "uniform mat3 _Rot;\nuniform mat4 _Full;\nvarying highp vec2 uv;\n";
    std::string sum = "vec4 sum = vec4(_Rot * _glesVertex.xyz, 0.0) + _Full * _glesVertex;\n";
    for (int i = 0; i < 8; ++i)
    {
        vertex += "uniform vec4 _Vector" + std::to_string(i) + ";\n";
        sum += "sum += _Vector" + std::to_string(i) + ";\n";
    }
    vertex +=
        "void main() {\n" + sum + "uv = sum.xy;\ngl_Position = glstate_matrix_mvp * _glesVertex + sum;\n}\n";
    const std::string fragment =
        "uniform sampler2D _TexA;\nuniform sampler2D _TexB;\nuniform lowp vec4 _Tint;\n"
        "varying highp vec2 uv;\nvoid main() { gl_FragColor = _Tint * "
        "texture2D(_TexA, uv) * texture2D(_TexB, uv); }\n";
    return "!!GLES\n#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n";
}

const char* const kTintProgram =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\nuniform vec4 _Offset;\n"
    "varying highp vec2 uv;\n"
    "void main() { uv = _glesVertex.xy; gl_Position = _glesVertex + _Offset; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform sampler2D _TexA;\nuniform lowp vec4 _Tint;\nvarying highp vec2 uv;\n"
    "void main() { gl_FragColor = _Tint * texture2D(_TexA, uv); }\n"
    "#endif\n";

class GLES20SendOnceTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        BuildBuiltinParamTables();
        Device().DisableFog();
        Device().SetProjectionMatrix(Matrix4x4f::identity());
        Device().SetViewMatrix(Matrix4x4f::identity());
        gGL.glGenTextures(4, m_Textures);
        m_Sheet = new Glazework::PropertySheet();
        float matrix[16];
        for (int i = 0; i < 16; ++i)
            matrix[i] = static_cast<float>(i + 1);
        for (int i = 0; i < 8; ++i)
            m_Sheet->SetVector(NameID(("_Vector" + std::to_string(i)).c_str()), 0.5f, 0.25f, 0.125f, 1.0f);
        m_Sheet->SetFloatArray(NameID("_Rot"), 16, matrix);
        m_Sheet->SetFloatArray(NameID("_Full"), 16, matrix);
        m_Sheet->SetVector(NameID("_Tint"), 1.0f, 0.5f, 0.25f, 1.0f);
        m_Sheet->SetVector(NameID("_Offset"), 0.0f, 0.0f, 0.0f, 0.0f);
        // Both samplers show one texture, so the units do not depend on the order GL lists them in.
        SetTexture("_TexA", m_Textures[0]);
        SetTexture("_TexB", m_Textures[0]);
        GLCallLayer::Reset();
    }

    void TearDown() override
    {
        Device().SetShaders(nullptr, nullptr);
        m_Many.reset();
        m_Tint.reset();
        if (m_Sheet != nullptr)
            m_Sheet->Release();
        for (GLuint texture : m_Textures)
            if (texture != 0)
                Device().DeleteTexture(static_cast<TextureID>(texture));
        GLES20DeviceTest::TearDown();
    }

    void SetTexture(const char* name, GLuint texture)
    {
        m_Sheet->GetOrCreateTexEnvProperty(NameID(name))
            .texEnv.SetTexture(static_cast<TextureID>(texture), kTexDim2D, nullptr, nullptr);
    }

    GlslGpuProgramGLES20* Make(std::unique_ptr<SubProgram>& sub, const std::string& text)
    {
        sub.reset(new SubProgram());
        sub->Create(text, nullptr, &m_Errors);
        GlslGpuProgramGLES20* program = static_cast<GlslGpuProgramGLES20*>(sub->GetGpuProgram());
        EXPECT_TRUE(program != nullptr && program->IsSupported());
        return program;
    }
    GlslGpuProgramGLES20* Many() { return Make(m_Many, ManyUniformProgram()); }
    GlslGpuProgramGLES20* Tint() { return Make(m_Tint, kTintProgram); }

    // What the device does with the active program before a draw.
    void Prepare(GlslGpuProgramGLES20* program)
    {
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program, nullptr};
        Device().SetShaders(programs, m_Sheet);
        Device().SetTexGenAndFixedFunctionState(0);
    }

    Vector4f ReadVector(GlslGpuProgramGLES20* program, const char* name)
    {
        const GLuint gl = program->GetGLProgram(0);
        Vector4f value;
        gGL.glGetUniformfv(gl, gGL.glGetUniformLocation(gl, name), value.GetPtr());
        return value;
    }

    std::unique_ptr<SubProgram> m_Many;
    std::unique_ptr<SubProgram> m_Tint;
    ShaderErrors m_Errors;
    Glazework::PropertySheet* m_Sheet = nullptr;
    GLuint m_Textures[4] = {0, 0, 0, 0};
};

TEST_F(GLES20SendOnceTest, AnUnchangedDrawSendsNothingAndAChangedValueOneCall)
{
    GlslGpuProgramGLES20* program = Many();
    ASSERT_NE(program, nullptr);
    Prepare(program);
    // Eleven value uniforms and the MVP the first time.
    EXPECT_EQ(UniformCalls(), 12u);
    EXPECT_EQ(Calls("glBindTexture"), 2u);

    GLCallLayer::Reset();
    Prepare(program);
    EXPECT_EQ(GLCallLayer::TotalCount(), 0u) << GLCallLayer::DescribeCounts();

    // One vector, then the object's matrix: each change is one call, and GL holds the new value.
    m_Sheet->SetVector(NameID("_Vector3"), 2.0f, 3.0f, 4.0f, 5.0f);
    GLCallLayer::Reset();
    Prepare(program);
    EXPECT_EQ(GLCallLayer::TotalCount(), 1u) << GLCallLayer::DescribeCounts();
    EXPECT_EQ(Calls("glUniform4fv"), 1u);
    EXPECT_EQ(ReadVector(program, "_Vector3").w, 5.0f);

    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.25f, 0.0f, 0.0f));
    Device().SetWorldMatrix(world);
    GLCallLayer::Reset();
    Prepare(program);
    EXPECT_EQ(GLCallLayer::TotalCount(), 1u) << GLCallLayer::DescribeCounts();
    EXPECT_EQ(Calls("glUniformMatrix4fv"), 1u);
    // The same matrix again is no change.
    Device().SetWorldMatrix(world);
    GLCallLayer::Reset();
    Prepare(program);
    EXPECT_EQ(GLCallLayer::TotalCount(), 0u) << GLCallLayer::DescribeCounts();
}

TEST_F(GLES20SendOnceTest, SwitchingProgramsAndBackSendsOnlyWhatEachProgramLacks)
{
    GlslGpuProgramGLES20* many = Many();
    GlslGpuProgramGLES20* tint = Tint();
    ASSERT_NE(many, nullptr);
    ASSERT_NE(tint, nullptr);
    Prepare(many);
    Prepare(tint);

    // Each program still holds what it was sent: switching costs the program switch alone.
    GLCallLayer::Reset();
    Prepare(many);
    EXPECT_EQ(GLCallLayer::TotalCount(), 1u) << GLCallLayer::DescribeCounts();
    EXPECT_EQ(Calls("glUseProgram"), 1u);
    GLCallLayer::Reset();
    Prepare(tint);
    EXPECT_EQ(GLCallLayer::TotalCount(), 1u) << GLCallLayer::DescribeCounts();

    // A value both programs read changes while the second is current: the first gets it on its return.
    m_Sheet->SetVector(NameID("_Tint"), 0.0f, 1.0f, 0.0f, 1.0f);
    GLCallLayer::Reset();
    Prepare(tint);
    EXPECT_EQ(GLCallLayer::TotalCount(), 1u) << GLCallLayer::DescribeCounts();
    GLCallLayer::Reset();
    Prepare(many);
    EXPECT_EQ(Calls("glUseProgram"), 1u);
    EXPECT_EQ(UniformCalls(), 1u) << GLCallLayer::DescribeCounts();
    EXPECT_EQ(ReadVector(many, "_Tint").y, 1.0f);
    EXPECT_EQ(ReadVector(tint, "_Tint").y, 1.0f);
}

// After each of these GL may hold anything in the program, so the next draw sends every value again.
TEST_F(GLES20SendOnceTest, InvalidationLinkingAndContextLossSendEverythingAgain)
{
    struct Case
    {
        const char* what;
        std::function<void(GfxDeviceGLES20&, GlslGpuProgramGLES20*)> run;
    };
    const Case cases[] = {
        {"invalidated state",
         [](GfxDeviceGLES20& device, GlslGpuProgramGLES20*) { device.InvalidateState(); }},
        // Linking again resets every uniform of the program to zero.
        {"program linked again", [](GfxDeviceGLES20&, GlslGpuProgramGLES20* program)
         { LinkProgramGLES20(program->GetGLProgram(0)); }},
        {"resources released after a context loss",
         [](GfxDeviceGLES20& device, GlslGpuProgramGLES20*) { device.ReleaseAllResources(); }},
    };
    GlslGpuProgramGLES20* program = Many();
    ASSERT_NE(program, nullptr);
    for (const Case& c : cases)
    {
        Prepare(program);
        c.run(Device(), program);
        Device().SetProjectionMatrix(Matrix4x4f::identity());
        Device().SetViewMatrix(Matrix4x4f::identity());
        GLCallLayer::Reset();
        Prepare(program);
        EXPECT_EQ(UniformCalls(), 12u) << c.what << ": " << GLCallLayer::DescribeCounts();
        EXPECT_EQ(ReadVector(program, "_Tint").y, 0.5f) << c.what;
        EXPECT_EQ(ReadVector(program, "_Vector7").z, 0.125f) << c.what;
    }
}

TEST_F(GLES20SendOnceTest, AProgramNameGLHandsOutAgainStartsWithNothingKnown)
{
    GlslGpuProgramGLES20* program = Tint();
    ASSERT_NE(program, nullptr);
    Prepare(program);
    const GLuint first = program->GetGLProgram(0);
    Device().SetShaders(nullptr, nullptr);
    m_Tint.reset();
    EXPECT_NE(Device().GetCurrentGLProgram(), static_cast<int>(first));

    // Whatever name the new program gets (GL may give the old one back), its values reach GL.
    program = Tint();
    ASSERT_NE(program, nullptr);
    GLCallLayer::Reset();
    Prepare(program);
    EXPECT_EQ(UniformCalls(), 2u) << GLCallLayer::DescribeCounts();
    EXPECT_EQ(ReadVector(program, "_Tint").x, 1.0f);
}

// Two programs with the object's MVP: an unchanged matrix is not sent again to either, also when other
// values went out in between; a matrix changed while one program is current reaches the other on its
// return, and GL holds the product in both.
TEST_F(GLES20SendOnceTest, TheMVPGoesOutOncePerProgramAndMatrix)
{
    std::unique_ptr<SubProgram> secondSub;
    std::string second = ManyUniformProgram();
    GlslGpuProgramGLES20* many = Many();
    GlslGpuProgramGLES20* other = Make(secondSub, second.replace(second.find("sum += _Vector7;"), 16, ""));
    ASSERT_NE(many, nullptr);
    ASSERT_NE(other, nullptr);
    auto mvpX = [](GlslGpuProgramGLES20* program)
    {
        const GLuint gl = program->GetGLProgram(0);
        float value[16] = {};
        gGL.glGetUniformfv(gl, gGL.glGetUniformLocation(gl, "glstate_matrix_mvp"), value);
        return value[12];
    };
    Prepare(many);
    Prepare(other);
    for (int round = 0; round < 2; ++round)
    {
        GLCallLayer::Reset();
        Prepare(many);
        Prepare(many);
        EXPECT_EQ(Calls("glUniformMatrix4fv"), 0u) << round;
        // Another value of the same program in between: the matrix still is what GL holds.
        m_Sheet->SetVector(NameID("_Vector2"), 1.0f + static_cast<float>(round), 0.0f, 0.0f, 1.0f);
        GLCallLayer::Reset();
        Prepare(many);
        Prepare(many);
        EXPECT_EQ(Calls("glUniformMatrix4fv"), 0u) << round;
        EXPECT_EQ(Calls("glUniform4fv"), 1u) << round;

        Matrix4x4f world;
        world.SetTranslate(Vector3f(0.5f + static_cast<float>(round), 0.0f, 0.0f));
        Device().SetWorldMatrix(world);
        GLCallLayer::Reset();
        Prepare(other);
        EXPECT_EQ(Calls("glUniformMatrix4fv"), 1u) << round;
        GLCallLayer::Reset();
        Prepare(many);
        Prepare(other);
        Prepare(many);
        EXPECT_EQ(Calls("glUniformMatrix4fv"), 1u) << round;
        EXPECT_EQ(mvpX(many), 0.5f + static_cast<float>(round)) << round;
        EXPECT_EQ(mvpX(other), 0.5f + static_cast<float>(round)) << round;
    }
}

// The cameras' flat-colour program sets its colour through the device too, and tells it when it goes.
TEST_F(GLES20SendOnceTest, TheSolidColourProgramSendsItsColourOnceAndIsForgottenWhenDestroyed)
{
    const ColorRGBAf green(0.0f, 1.0f, 0.0f, 1.0f);
    std::unique_ptr<SolidColorProgramGLES20> program(SolidColorProgramGLES20::Create());
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->Bind(green));
    GLCallLayer::Reset();
    ASSERT_TRUE(program->Bind(green));
    EXPECT_EQ(GLCallLayer::TotalCount(), 0u) << GLCallLayer::DescribeCounts();
    GLCallLayer::Reset();
    ASSERT_TRUE(program->Bind(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(Calls("glUniform4fv"), 1u);

    // Destroyed while another program is current, its name is free at once; a new program starts with
    // nothing known whatever name GL gives it, so the same colour reaches it.
    UseProgramGLES20(0);
    program.reset();
    program.reset(SolidColorProgramGLES20::Create());
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->Bind(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    GLint current = 0;
    gGL.glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, static_cast<GLint>(program->GetProgramName()));
    float color[4] = {0, 0, 0, 0};
    gGL.glGetUniformfv(program->GetProgramName(),
                       gGL.glGetUniformLocation(program->GetProgramName(), "u_Color"), color);
    EXPECT_EQ(color[0], 1.0f);
}

GLint BoundTexture(int unit)
{
    GLint active = 0;
    gGL.glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gGL.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    GLint bound = 0;
    gGL.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gGL.glActiveTexture(static_cast<GLenum>(active));
    return bound;
}

TEST_F(GLES20SendOnceTest, UnitsPastTheOnesInUseKeepTheirTexturesCorrectly)
{
    if (gGraphicsCaps.maxTexImageUnits < 4)
        GTEST_SKIP() << "fewer than four texture units";
    GfxDeviceGLES20& device = Device();
    const TextureID third = static_cast<TextureID>(m_Textures[2]);
    const TextureID fourth = static_cast<TextureID>(m_Textures[3]);
    device.SetTexture(kShaderFragment, 3, 3, third, kTexDim2D, 0.0f);
    // A one-stage fixed-function pass: unit 3 falls out of use but keeps its texture in GL.
    device.SetFixedFunctionUnitCount(1);
    EXPECT_EQ(device.GetState().textureUnitCount, 1);

    GLCallLayer::Reset();
    device.SetTexture(kShaderFragment, 3, 3, third, kTexDim2D, 0.0f);
    EXPECT_EQ(GLCallLayer::TotalCount(), 0u) << GLCallLayer::DescribeCounts();
    EXPECT_EQ(device.GetState().textureUnitCount, 4);
    EXPECT_EQ(BoundTexture(3), static_cast<GLint>(third));

    // A program with one sampler on unit 0 leaves unit 3 as it is; another texture there is bound.
    GlslGpuProgramGLES20* program = Tint();
    ASSERT_NE(program, nullptr);
    Prepare(program);
    EXPECT_EQ(BoundTexture(0), static_cast<GLint>(m_Textures[0]));
    EXPECT_EQ(BoundTexture(3), static_cast<GLint>(third));
    device.SetFixedFunctionUnitCount(1);
    GLCallLayer::Reset();
    device.SetTexture(kShaderFragment, 3, 3, fourth, kTexDim2D, 0.0f);
    EXPECT_EQ(Calls("glBindTexture"), 1u);
    EXPECT_EQ(BoundTexture(3), static_cast<GLint>(fourth));

    // A deleted texture leaves nothing known on its unit: a texture made with the same name is bound.
    device.DeleteTexture(fourth);
    gGL.glGenTextures(1, &m_Textures[3]);
    device.SetFixedFunctionUnitCount(1);
    GLCallLayer::Reset();
    device.SetTexture(kShaderFragment, 3, 3, static_cast<TextureID>(m_Textures[3]), kTexDim2D, 0.0f);
    EXPECT_EQ(Calls("glBindTexture"), 1u);
    EXPECT_EQ(BoundTexture(3), static_cast<GLint>(m_Textures[3]));
}

GLint TextureParameter(GLuint texture, GLenum name)
{
    GLint previous = 0;
    gGL.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gGL.glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    gGL.glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    gGL.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return value;
}

TEST_F(GLES20SendOnceTest, SamplerValuesAreSentOnceAndReachTheirTexture)
{
    GfxDeviceGLES20& device = Device();
    const TextureID texture = static_cast<TextureID>(m_Textures[0]);
    const TextureID other = static_cast<TextureID>(m_Textures[1]);
    // The texture is bound on unit 0 while unit 1 is the active one.
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    device.SetTexture(kShaderFragment, 1, 1, other, kTexDim2D, 0.0f);
    ASSERT_EQ(device.GetState().activeTextureUnit, 1);

    device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
    EXPECT_EQ(TextureParameter(m_Textures[0], GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(TextureParameter(m_Textures[0], GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    // The other unit's texture keeps GL's defaults.
    EXPECT_EQ(TextureParameter(m_Textures[1], GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(TextureParameter(m_Textures[1], GL_TEXTURE_WRAP_S), GL_REPEAT);

    GLCallLayer::Reset();
    device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
    EXPECT_EQ(GLCallLayer::TotalCount(), 0u) << GLCallLayer::DescribeCounts();

    // Changed values go out; so do values after invalidation, when anyone may have set anything.
    const struct
    {
        const char* what;
        std::function<void()> before;
        TextureFilterMode filter;
    } cases[] = {
        {"another filter", [] {}, kTexFilterBilinear},
        {"invalidated state", [&] { device.InvalidateState(); }, kTexFilterBilinear},
    };
    for (const auto& c : cases)
    {
        c.before();
        GLCallLayer::Reset();
        device.SetTextureParams(texture, kTexDim2D, c.filter, kTexWrapClamp, 1, false, 0);
        EXPECT_GE(Calls("glTexParameteri"), 4u) << c.what;
        EXPECT_EQ(TextureParameter(m_Textures[0], GL_TEXTURE_MAG_FILTER), GL_LINEAR) << c.what;
    }

    // A render surface made over the texture sets values of its own; the device's values win again.
    if (!gGraphicsCaps.hasRenderToTexture)
        return;
    RenderSurfaceHandle surface = device.CreateRenderColorSurface(texture, 4, 4, kTexDim2D, 0, 0);
    ASSERT_TRUE(surface.IsValid());
    EXPECT_EQ(TextureParameter(m_Textures[0], GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    device.SetTextureParams(texture, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
    EXPECT_EQ(TextureParameter(m_Textures[0], GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    device.DestroyRenderSurface(surface);
}
} // namespace

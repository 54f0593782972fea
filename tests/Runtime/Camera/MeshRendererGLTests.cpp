/*
 * Draws small meshes through MeshRenderer and BatchRenderer on an OpenGL ES 2.0 device and reads
 * pixels back to see which vertex data and matrices arrived. A probe program turns the normal into
 * colour and the texture coordinate into alpha, so one pixel shows several channels at once. The
 * fixture sets neutral view, depth, cull and blend states, hands the program's matrix location to
 * the device, and records GL errors, which TearDown turns into test failures. Draw call counts
 * from the frame statistics complete the picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VertexChannels.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
// Shows the normal as colour (n * 0.5 + 0.5) and the first texture coordinate's x as alpha, so a pixel
// tells which channels reached the program.
class ChannelProbeProgram
{
public:
    // Needs a current GL context, and leaves the new program in use so that the draws of the test
    // run through it.
    ChannelProbeProgram()
    {
        const char* vertex = "attribute vec4 _glesVertex;\n"
                             "attribute vec3 _glesNormal;\n"
                             "attribute vec4 _glesMultiTexCoord0;\n"
                             "uniform mat4 u_mvp;\n"
                             "varying lowp vec4 v_color;\n"
                             "void main() {\n"
                             "  v_color = vec4(_glesNormal * 0.5 + 0.5, _glesMultiTexCoord0.x);\n"
                             "  gl_Position = u_mvp * _glesVertex;\n"
                             "}\n";
        const char* fragment = "varying lowp vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n";
        m_Program = gGL.glCreateProgram();
        for (int i = 0; i < 2; ++i)
        {
            const GLuint shader = gGL.glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
            const char* source = i == 0 ? vertex : fragment;
            gGL.glShaderSource(shader, 1, &source, nullptr);
            gGL.glCompileShader(shader);
            gGL.glAttachShader(m_Program, shader);
            // The shader is still attached, so GL just marks it and frees it once the program lets
            // go of it.
            gGL.glDeleteShader(shader);
        }
        // The device's fixed attribute locations.
        gGL.glBindAttribLocation(m_Program, 0, "_glesVertex");
        gGL.glBindAttribLocation(m_Program, 2, "_glesNormal");
        gGL.glBindAttribLocation(m_Program, 3, "_glesMultiTexCoord0");
        // Attribute bindings take effect at link time, so the calls above must come before this
        // one. Uniform locations, in turn, can be asked for only after a successful link.
        gGL.glLinkProgram(m_Program);
        GLint linked = 0;
        gGL.glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        gGL.glUseProgram(m_Program);
        // The device finds the uniform through this entry; the location is chosen by the linker,
        // so it cannot be a constant.
        m_Indices.mat[kShaderInstanceMatMVP].gpuIndex = gGL.glGetUniformLocation(m_Program, "u_mvp");
        m_Indices.mat[kShaderInstanceMatMVP].rows = 4;
        m_Indices.mat[kShaderInstanceMatMVP].cols = 4;
    }
    ~ChannelProbeProgram()
    {
        // A program in use is not deleted until it stops being current, so it is released first.
        gGL.glUseProgram(0);
        gGL.glDeleteProgram(m_Program);
    }
    // Returns a reference into this object. The fixture passes its address to the device, so the
    // program must outlive that setting.
    const BuiltinShaderParamIndices& Indices() const { return m_Indices; }

private:
    GLuint m_Program;
    BuiltinShaderParamIndices m_Indices;
};

class MeshRendererGLTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        ASSERT_TRUE(GLTest::EnsureContext(kGlesApi20)) << "no OpenGL ES 2.0 context for the test";
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(GetMainFramebuffer()));
        GfxDeviceGLES20& device = GLTest::GetDevice();
        SetGraphicsDevice(&device);
        device.InvalidateState();
        device.SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        // With identity view and projection, mesh positions are already clip space positions, and
        // the object matrix alone moves them.
        device.SetViewMatrix(Matrix4x4f());
        device.SetProjectionMatrix(Matrix4x4f());
        device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
        GfxDepthState depth;
        // Together with culling off, this keeps depth values and winding from hiding a quad, so a
        // missing pixel points to the vertex data or matrix.
        depth.depthFunc = kFuncAlways;
        device.SetDepthState(device.CreateDepthState(depth));
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(raster));
        // Alpha is 1, so an untouched pixel reads 0, 0, 0, 255 and differs from a drawn one in
        // alpha as well as in red.
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearAll, black, 1.0f, 0);
        m_Program = new ChannelProbeProgram();
        device.SetBuiltinParamIndices(1, &m_Program->Indices());
        device.ResetFrameStats();
        // Switched on after the setup calls, and then reset, so the errors reported in TearDown
        // come from the test's own drawing.
        GLCallLayer::Enable(true);
        GLCallLayer::Reset();
    }

    void TearDown() override
    {
        for (const GLErrorReport& report : GLCallLayer::GetErrors())
            ADD_FAILURE() << "GL error 0x" << std::hex << report.error << std::dec << " after " << report.name;
        GLCallLayer::Disable();
        // The device holds a pointer into m_Program, so it is cleared before the program is
        // deleted.
        GLTest::GetDevice().SetBuiltinParamIndices(1, nullptr);
        delete m_Program;
        // The meshes give their buffers back to the device while it is still the current one.
        CameraFixture::TearDown();
        SetGraphicsDevice(nullptr);
    }

    // The left half of the clip square, normal +x, texture x 0.6.
    MeshRenderer* MakeHalfQuad()
    {
        // x runs from -1 to 0 and y over the full height, so the quad fills exactly the left half
        // when its matrix is identity.
        static const Vector3f vertices[] = {Vector3f(-1, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0),
                                            Vector3f(-1, 1, 0)};
        static const Vector3f normals[] = {Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0),
                                           Vector3f(1, 0, 0)};
        // x is 0.6 at all four corners, so interpolation cannot change it and alpha is the same
        // across the quad.
        static const Vector2f uv[] = {Vector2f(0.6f, 0), Vector2f(0.6f, 0), Vector2f(0.6f, 1), Vector2f(0.6f, 1)};
        static const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        Mesh* mesh = Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(mesh);
        mesh->SetVertices(vertices, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetUV(0, uv, 4);
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, kMeshIndices16Bit);
        MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
        m_Loose.push_back(renderer);
        renderer->SetSharedMesh(mesh);
        return renderer;
    }

    // One step of difference is allowed per channel: a normal component of 0 becomes 0.5, or 127.5
    // out of 255, which may be stored as 127 or 128.
    static void ExpectPixel(int x, int y, int r, int g, int b, int a, const char* what)
    {
        const GLTest::Pixel p = GLTest::ReadPixel(x, y);
        const int got[4] = {p.r, p.g, p.b, p.a};
        const int want[4] = {r, g, b, a};
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(std::abs(got[i] - want[i]), 1) << what << " channel " << i << ": " << got[i];
    }

    ChannelProbeProgram* m_Program = nullptr;
};

Matrix4x4f TranslationX(float x)
{
    Matrix4x4f m;
    m.Get(0, 3) = x;
    return m;
}

TEST_F(MeshRendererGLTest, PositionsNormalsAndTextureCoordinatesReachTheProgram)
{
    MeshRenderer* renderer = MakeHalfQuad();
    ChannelAssignments channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);

    // Moved one unit right by the matrix the caller set: the right half is drawn, the left is not.
    SetObjectMatrixOnDevice(TranslationX(1.0f), kNoScaleTransform);
    renderer->Render(0, channels);
    // Normal (1, 0, 0) becomes (1, 0.5, 0.5), that is 255, 128, 128, and 0.6 x 255 gives an alpha
    // of 153.
    ExpectPixel(48, 32, 255, 128, 128, 153, "right half");
    ExpectPixel(16, 32, 0, 0, 0, 255, "left half");
    EXPECT_EQ(GLTest::GetDevice().GetFrameStats().drawCalls, 1);

    // A subset past the submeshes draws the last one again.
    renderer->Render(1, channels);
    // The mesh has one submesh, so index 1 is past the end; the count rising from 1 to 2 shows
    // that the call still drew.
    EXPECT_EQ(GLTest::GetDevice().GetFrameStats().drawCalls, 2);
}

TEST_F(MeshRendererGLTest, ARunOfQueuedDrawsIsDrawnOneByOneWithEachMatrix)
{
    // Both quads have the same left-half geometry, so they end up side by side only if each is
    // drawn with its own matrix.
    MeshRenderer* left = MakeHalfQuad();
    MeshRenderer* right = MakeHalfQuad();
    ChannelAssignments channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);

    BatchRenderer batch;
    batch.Add(left, 0, &channels, Matrix4x4f(), kNoScaleTransform);
    batch.Add(right, 0, &channels, TranslationX(1.0f), kNoScaleTransform);
    // Adding just queues at this point: no draw has reached the device before Flush.
    EXPECT_EQ(GLTest::GetDevice().GetFrameStats().drawCalls, 0);
    batch.Flush();
    EXPECT_EQ(GLTest::GetDevice().GetFrameStats().drawCalls, 2);
    // No texture coordinates bound: the attribute reads its default x of 0.
    ExpectPixel(16, 32, 255, 128, 128, 0, "left quad");
    // Were the first item's matrix used for both draws, this pixel would keep the clear colour 0,
    // 0, 0, 255.
    ExpectPixel(48, 32, 255, 128, 128, 0, "right quad");
}
} // namespace

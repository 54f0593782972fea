// The smallest program that draws the sample scene the way the player's first frame does: the surfaceless
// EGL display, an OpenGL ES 2.0 context on a 1 x 1 pbuffer, a colour and depth renderbuffer of the screen's
// size, one lit program, the scene's meshes in buffers, each camera's clear and draws, and a finished
// frame. It reads the scene from the text file the start-up benchmark writes (cameras, light, shapes with
// their meshes), prints "First frame presented" once the frame is done, and ends. It links nothing of the
// engine, so its start is the floor an engine start is measured against.
//
// With a programs file (the GL programs a player's first frame built, Classes/FirstFrameReport.h) it also
// builds each of those with the same attribute bindings and draws the first shape with each, its matrices
// set to the shape's, so the driver compiles what the engine's frame made it compile.
//
//   minimal_egl_scene SCENE_FILE WIDTH HEIGHT [PROGRAMS_FILE]

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Reads a text scene into cameras, lights and shapes, then renders it once with plain EGL and
// OpenGL ES calls. main parses its inputs before it touches EGL, makes a context current, and
// binds an offscreen framebuffer that stays bound until the final readback. Each shape's mesh goes
// into GL buffers whose names are kept in the shape, and each camera then draws all the shapes
// into its own rectangle. Captured programs run after that, reusing the first shape's buffers and
// the first camera's matrices. The frame counts as presented only if GL has recorded no error by
// the end.
struct Camera
{
    // Left, bottom, width and height as fractions of the target, so 0 0 1 1 covers all of it.
    float viewport[4];
    float clear[3];
    float position[3];
    // Angles in degrees; View turns the camera by the first about x and by the second about y.
    float euler[3];
    float fov, nearClip, farClip;
};

// A mesh with one colour and a position but no rotation or scale, which is why the shader can use
// its normals unchanged. The buffer names stay 0 until main uploads the mesh. Indices are 16 bits
// wide, so they can address at most 65,536 vertices.
struct Shape
{
    float color[4];
    float position[3];
    std::vector<float> vertices; // position, normal and uv per vertex
    std::vector<unsigned short> triangles;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
};

// The light values here are used when the scene file has no light record. ReadScene ensures at
// least one camera, but the list of shapes may be empty.
struct Scene
{
    std::vector<Camera> cameras;
    std::vector<Shape> shapes;
    float lightDirection[3] = {0.0f, 0.0f, 1.0f};
    float lightColor[3] = {1.0f, 1.0f, 1.0f};
    float ambient[3] = {0.2f, 0.2f, 0.2f};
};

// Each record starts with a keyword that decides how many values follow. An unknown keyword or a
// record cut short fails the whole read, and so does a file without a camera.
bool ReadScene(const char* path, Scene& scene)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string word;
    while (file >> word)
    {
        if (word == "camera")
        {
            Camera c;
            for (float& v : c.viewport)
                file >> v;
            for (float& v : c.clear)
                file >> v;
            for (float& v : c.position)
                file >> v;
            for (float& v : c.euler)
                file >> v;
            file >> c.fov >> c.nearClip >> c.farClip;
            scene.cameras.push_back(c);
        }
        else if (word == "light")
        {
            for (float& v : scene.lightDirection)
                file >> v;
            for (float& v : scene.lightColor)
                file >> v;
            for (float& v : scene.ambient)
                file >> v;
        }
        else if (word == "shape")
        {
            Shape s;
            size_t vertexCount = 0, indexCount = 0;
            for (float& v : s.color)
                file >> v;
            for (float& v : s.position)
                file >> v;
            file >> vertexCount >> indexCount;
            // Eight floats a vertex: three for position, three for normal, two for uv. A mesh of
            // 24 vertices therefore reads 192 numbers.
            s.vertices.resize(vertexCount * 8);
            for (float& v : s.vertices)
                file >> v;
            s.triangles.resize(indexCount);
            for (unsigned short& i : s.triangles)
                file >> i;
            scene.shapes.push_back(s);
        }
        else
            return false;
        // A failed extraction leaves the stream failed, so one test here covers every value of the
        // record. Reaching the end of the file right after the last value does not count as a
        // failure.
        if (!file)
            return false;
    }
    return !scene.cameras.empty();
}

// Lighting is computed per vertex. lightDirection is the way the light travels, so it is negated
// before the dot product, and a face turned away from the light keeps only the ambient part.
const char* const kVertexShader = "attribute vec3 position;\n"
                                  "attribute vec3 normal;\n"
                                  "uniform mat4 mvp;\n"
                                  "uniform vec3 lightDirection;\n"
                                  "uniform vec3 lightColor;\n"
                                  "uniform vec3 ambient;\n"
                                  "uniform vec4 color;\n"
                                  "varying vec4 lit;\n"
                                  "void main() {\n"
                                  "  float d = max(dot(normal, -lightDirection), 0.0);\n"
                                  "  lit = vec4(color.rgb * (ambient + lightColor * d), color.a);\n"
                                  "  gl_Position = mvp * vec4(position, 1.0);\n"
                                  "}\n";
const char* const kFragmentShader = "precision mediump float;\n"
                                    "varying vec4 lit;\n"
                                    "void main() { gl_FragColor = lit; }\n";

// One program of the player's frame: its attribute bindings and sources.
struct CapturedProgram
{
    // The location and name of each attribute; a negative location is neither bound nor fed.
    std::vector<std::pair<int, std::string>> attributes;
    std::string vertex;
    std::string fragment;
    GLuint program = 0;
};

// Reads a keyword, a byte count and then exactly that many bytes, so a source may hold spaces and
// newlines. For "vertex 5", a newline and "abcde", the source becomes "abcde".
bool ReadSource(std::istream& file, const char* kind, std::string& source)
{
    std::string word;
    size_t length = 0;
    if (!(file >> word >> length) || word != kind)
        return false;
    // Drops the one character after the count; otherwise the source would start with it and lose
    // its own last byte.
    file.get();
    source.resize(length);
    return length == 0 || static_cast<bool>(file.read(&source[0], static_cast<std::streamsize>(length)));
}

// Each record is a program line with its attribute count, that many attribute lines, then the
// vertex and the fragment source. One malformed record rejects the file, while an empty file
// succeeds with no programs.
bool ReadPrograms(const char* path, std::vector<CapturedProgram>& programs)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string word;
    while (file >> word)
    {
        int attributes = 0;
        if (word != "program" || !(file >> attributes) || attributes < 0)
            return false;
        CapturedProgram p;
        for (int i = 0; i < attributes; ++i)
        {
            int location = -1;
            std::string name;
            if (!(file >> word >> location >> name) || word != "attribute")
                return false;
            p.attributes.push_back({location, name});
        }
        if (!ReadSource(file, "vertex", p.vertex) || !ReadSource(file, "fragment", p.fragment))
            return false;
        programs.push_back(p);
    }
    return true;
}

// Returns 0 when the source does not compile, and callers have to test for that. The null length
// tells GL that the text ends at its terminating zero.
GLuint Compile(GLenum type, const char* text)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

// Column-major 4 x 4.
struct Matrix
{
    // The element at a row and column is m[column * 4 + row], so a translation sits in m[12] to
    // m[14].
    float m[16];
};

// The product a * b applies b to a vector first and a second, so chains of calls read from right
// to left.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    return r;
}

Matrix Identity()
{
    Matrix r = {};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

Matrix Translation(float x, float y, float z)
{
    Matrix r = Identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

// A positive angle turns +y towards +z: at 90 degrees the y axis lands on the z axis.
Matrix RotationX(float degrees)
{
    const float a = degrees * 3.14159265f / 180.0f;
    Matrix r = Identity();
    r.m[5] = std::cos(a);
    r.m[6] = std::sin(a);
    r.m[9] = -std::sin(a);
    r.m[10] = std::cos(a);
    return r;
}

// A positive angle turns +z towards +x, so the signs of the two sines are the reverse of those in
// RotationX.
Matrix RotationY(float degrees)
{
    const float a = degrees * 3.14159265f / 180.0f;
    Matrix r = Identity();
    r.m[0] = std::cos(a);
    r.m[2] = -std::sin(a);
    r.m[8] = std::sin(a);
    r.m[10] = std::cos(a);
    return r;
}

// fov is the full vertical angle in degrees, and dividing by 360 gives half of it in radians: 90
// degrees makes f equal 1. Depth runs from -1 at the near plane to 1 at the far plane. With near 1
// and far 3, m[10] is -2 and m[14] is -3, so z = -1 gives -1 / 1 and z = -3 gives 3 / 3. The two
// planes must differ, or the division is by zero.
Matrix Perspective(float fov, float aspect, float nearClip, float farClip)
{
    const float f = 1.0f / std::tan(fov * 3.14159265f / 360.0f);
    Matrix r = {};
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (farClip + nearClip) / (nearClip - farClip);
    r.m[11] = -1.0f;
    r.m[14] = 2.0f * farClip * nearClip / (nearClip - farClip);
    return r;
}

// The camera looks along +z (left-handed world); the view flips z for GL's right-handed clip space.
Matrix View(const Camera& c)
{
    // A camera at z = -10 without rotation sees the origin at z = 10 before the flip and at -10
    // after it, which is in front of a GL camera. The flip also reverses triangle winding, which
    // has no effect here because face culling is never enabled.
    Matrix flip = Identity();
    flip.m[10] = -1.0f;
    // The camera turns about x first and y second, so the inverse undoes y first and x second,
    // with both angles negated.
    const Matrix inverseRotation = Multiply(RotationX(-c.euler[0]), RotationY(-c.euler[1]));
    return Multiply(flip, Multiply(inverseRotation, Translation(-c.position[0], -c.position[1], -c.position[2])));
}
// Builds each captured program and draws the shape with it once: matrices get the shape's transform,
// vectors its colour, samplers a small texture on unit 0; the attributes are fed by their names.
void DrawCapturedPrograms(std::vector<CapturedProgram>& programs, const Shape& shape, const Camera& camera,
                          int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<unsigned char> texels(64 * 64 * 4, 200);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Only level 0 is uploaded. The default minifying filter needs mipmaps, and without this line
    // the texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLuint cube = 0;
    glGenTextures(1, &cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    // The six face targets have consecutive values, and all faces need the same square size for
    // the cube map to be complete.
    for (GLenum face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const Matrix mvp =
        Multiply(Multiply(Perspective(camera.fov, static_cast<float>(width) / static_cast<float>(height),
                                      camera.nearClip, camera.farClip),
                          View(camera)),
                 Translation(shape.position[0], shape.position[1], shape.position[2]));
    // main leaves arrays 0 and 1 enabled. With all of them off, each program enables just the ones
    // it feeds, and the others read their constant value.
    for (int location = 0; location < 16; ++location)
        glDisableVertexAttribArray(static_cast<GLuint>(location));
    // Every program draws the same shape, so one binding serves all the attribute pointers and
    // draws in the loop.
    glBindBuffer(GL_ARRAY_BUFFER, shape.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shape.indexBuffer);
    for (CapturedProgram& p : programs)
    {
        const GLuint vertex = Compile(GL_VERTEX_SHADER, p.vertex.c_str());
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, p.fragment.c_str());
        // A program that does not compile or link is passed over and the rest are still drawn.
        if (vertex == 0 || fragment == 0)
            continue;
        p.program = glCreateProgram();
        glAttachShader(p.program, vertex);
        glAttachShader(p.program, fragment);
        // Bindings take effect only at the next link, so they have to be made before
        // glLinkProgram.
        for (const auto& attribute : p.attributes)
            if (attribute.first >= 0)
                glBindAttribLocation(p.program, static_cast<GLuint>(attribute.first), attribute.second.c_str());
        glLinkProgram(p.program);
        GLint linked = 0;
        glGetProgramiv(p.program, GL_LINK_STATUS, &linked);
        if (!linked)
            continue;
        glUseProgram(p.program);
        GLint uniforms = 0;
        glGetProgramiv(p.program, GL_ACTIVE_UNIFORMS, &uniforms);
        // Units are handed out afresh for each program, so the first sampler gets unit 0, the next
        // unit 1, and so on up to unit 7.
        GLint unit = 0;
        for (GLint i = 0; i < uniforms; ++i)
        {
            char name[256];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(p.program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
            const GLint location = glGetUniformLocation(p.program, name);
            // The choice goes by type alone, so every 4 x 4 matrix gets the same mvp whatever its
            // name. Types not handled here, such as float or vec3, keep the zero that linking
            // gives them.
            if (type == GL_FLOAT_MAT4)
                glUniformMatrix4fv(location, 1, GL_FALSE, mvp.m);
            else if (type == GL_FLOAT_VEC4)
                glUniform4fv(location, 1, shape.color);
            else if ((type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE) && unit < 8)
            {
                // Samplers of different kinds may not share a unit.
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                glBindTexture(type == GL_SAMPLER_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D,
                              type == GL_SAMPLER_CUBE ? cube : texture);
                glUniform1i(location, unit++);
            }
        }
        std::vector<GLuint> enabled;
        for (const auto& attribute : p.attributes)
        {
            if (attribute.first < 0)
                continue;
            const GLuint location = static_cast<GLuint>(attribute.first);
            const std::string& name = attribute.second;
            // The offset counts floats within the eight-float vertex, and -1 means the mesh has no
            // data for this name. The tests run in order, so a name containing both "Vertex" and
            // "Normal" is fed positions.
            int offset = -1, components = 3;
            if (name.find("Vertex") != std::string::npos)
                offset = 0;
            else if (name.find("Normal") != std::string::npos)
                offset = 3;
            else if (name.find("TexCoord") != std::string::npos)
            {
                offset = 6;
                components = 2;
            }
            if (offset < 0)
            {
                // With its array disabled, the attribute reads this constant for every vertex, so
                // a colour input becomes opaque white.
                glVertexAttrib4f(location, 1.0f, 1.0f, 1.0f, 1.0f);
                continue;
            }
            // GL wants bytes here: texture coordinates start at 6 * 4 = 24 in a vertex of 32
            // bytes.
            glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                  reinterpret_cast<const void*>(offset * sizeof(float)));
            glEnableVertexAttribArray(location);
            enabled.push_back(location);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(shape.triangles.size()), GL_UNSIGNED_SHORT, nullptr);
        // Restores the state of all arrays off that the next program relies on, since its
        // locations may differ.
        for (GLuint location : enabled)
            glDisableVertexAttribArray(location);
    }
}
} // namespace

// Returns 2 for bad arguments, 1 when a file, EGL or GL fails, and 0 once the frame is drawn.
int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: minimal_egl_scene SCENE_FILE WIDTH HEIGHT\n");
        return 2;
    }
    Scene scene;
    if (!ReadScene(argv[1], scene))
    {
        std::fprintf(stderr, "minimal_egl_scene: cannot read the scene %s\n", argv[1]);
        return 1;
    }
    std::vector<CapturedProgram> captured;
    if (argc > 4 && !ReadPrograms(argv[4], captured))
    {
        std::fprintf(stderr, "minimal_egl_scene: cannot read the programs %s\n", argv[4]);
        return 1;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    // atoi gives 0 for text that is not a number, so this test catches that as well as zero and
    // negative sizes.
    if (width <= 0 || height <= 0)
    {
        std::fprintf(stderr, "minimal_egl_scene: bad size %s x %s\n", argv[2], argv[3]);
        return 2;
    }

    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        std::fprintf(stderr, "minimal_egl_scene: no EGL display\n");
        return 1;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_DEPTH_SIZE, 16, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
    {
        std::fprintf(stderr, "minimal_egl_scene: no config\n");
        return 1;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    // The pbuffer only gives the context a surface to be current on; the drawing goes to the
    // framebuffer object made below.
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context))
    {
        std::fprintf(stderr, "minimal_egl_scene: no context\n");
        return 1;
    }

    GLuint renderbuffers[2];
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    // RGBA4 and, below, DEPTH_COMPONENT16 are formats that core OpenGL ES 2.0 can render to
    // without an extension.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);

    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // The draw loop feeds locations 0 and 1 by number, so the names must be tied to them before
    // the link.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "normal");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (vertex == 0 || fragment == 0 || !linked)
    {
        std::fprintf(stderr, "minimal_egl_scene: the program did not build\n");
        return 1;
    }
    // glUniform calls act on the current program, so this comes first. The light is the same for
    // every camera and shape and is set once, while mvp and color change with each draw.
    glUseProgram(program);
    const GLint mvpLocation = glGetUniformLocation(program, "mvp");
    const GLint colorLocation = glGetUniformLocation(program, "color");
    glUniform3fv(glGetUniformLocation(program, "lightDirection"), 1, scene.lightDirection);
    glUniform3fv(glGetUniformLocation(program, "lightColor"), 1, scene.lightColor);
    glUniform3fv(glGetUniformLocation(program, "ambient"), 1, scene.ambient);

    // Iterates by reference so that the buffer names are stored in the scene, where the draws look
    // them up.
    for (Shape& shape : scene.shapes)
    {
        glGenBuffers(1, &shape.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, shape.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.vertices.size() * sizeof(float)),
                     shape.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &shape.indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shape.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.triangles.size() * sizeof(unsigned short)),
                     shape.triangles.data(), GL_STATIC_DRAW);
    }

    glEnable(GL_DEPTH_TEST);
    // glClear ignores the viewport but obeys the scissor. Without this test a second camera's
    // clear would wipe the first camera's picture.
    glEnable(GL_SCISSOR_TEST);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    for (const Camera& camera : scene.cameras)
    {
        // Fractions become whole pixels by truncation: 0.5 of a width of 801 gives 400.
        const int x = static_cast<int>(camera.viewport[0] * width);
        const int y = static_cast<int>(camera.viewport[1] * height);
        const int w = static_cast<int>(camera.viewport[2] * width);
        const int h = static_cast<int>(camera.viewport[3] * height);
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        glClearColor(camera.clear[0], camera.clear[1], camera.clear[2], 1.0f);
        // Depth is cleared for each camera too, so its shapes are not tested against depths left
        // by an earlier camera in the same area.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The aspect ratio comes from the camera's own rectangle, so a camera covering half the
        // screen is not stretched.
        const Matrix viewProjection =
            Multiply(Perspective(camera.fov, static_cast<float>(w) / static_cast<float>(h), camera.nearClip,
                                 camera.farClip),
                     View(camera));
        for (const Shape& shape : scene.shapes)
        {
            const Matrix mvp =
                Multiply(viewProjection, Translation(shape.position[0], shape.position[1], shape.position[2]));
            glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.m);
            glUniform4fv(colorLocation, 1, shape.color);
            glBindBuffer(GL_ARRAY_BUFFER, shape.vertexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shape.indexBuffer);
            // An attribute pointer remembers the array buffer bound at the time of the call, so
            // both are set again after each shape's buffers are bound. Normals start 12 bytes into
            // the 32-byte vertex.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                  reinterpret_cast<const void*>(3 * sizeof(float)));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(shape.triangles.size()), GL_UNSIGNED_SHORT, nullptr);
        }
    }
    // The captured programs need a shape to draw; the first camera exists because ReadScene
    // refuses a scene without one.
    if (!captured.empty() && !scene.shapes.empty())
        DrawCapturedPrograms(captured, scene.shapes[0], scene.cameras[0], width, height);
    // The frame is done when its pixels are: read one back, as a present would copy them.
    unsigned char pixel[4] = {0, 0, 0, 0};
    // RGBA with unsigned bytes is the one combination that every OpenGL ES 2.0 implementation must
    // accept for reading, whatever the renderbuffer's format.
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // GL keeps an error until it is asked for, so this single test covers the calls since the
    // context was made current, captured programs included.
    if (glGetError() != GL_NO_ERROR)
    {
        std::fprintf(stderr, "minimal_egl_scene: a GL error in the frame\n");
        return 1;
    }
    std::printf("First frame presented\n");
    // Output to a pipe is buffered, so without the flush a waiting reader would see the line only
    // after the teardown below.
    std::fflush(stdout);

    // The context is released first, because EGL puts off destroying a context or surface that is
    // still current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    eglTerminate(display);
    return 0;
}

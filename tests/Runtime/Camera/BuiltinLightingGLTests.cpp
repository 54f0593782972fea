// The built-in lit shader under every kind of light, drawn through the camera on the live ES 2.0 device:
// important point and spot lights through the additive pass (one draw per light), unimportant ones as
// vertex lights in the base pass, and the main directional light's shadow on the receiver.

#include "tests/Runtime/Camera/BuiltinSceneGLFixture.h"

#if HALVO_SANITIZED
// Mesa's driver modules carry dynamic TLS whose records the leak checker's tracer can misread at exit once
// shaders were compiled; the leak check stays on, only the tracking of __tls_get_addr blocks is left out.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
const int kLitMargin = 40;
const int kUnlitTolerance = 4;
const Vector3f kEye(0, 10, 0);

class BuiltinLightingGLTest : public BuiltinSceneGLFixture
{
protected:
    void SetUp() override
    {
        BuiltinSceneGLFixture::SetUp();
        m_Diffuse = MakeMaterial(MakeBuiltinShader("Normal-Diffuse.shader"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    }

    const unsigned char* At(const std::vector<unsigned char>& pixels, const Vector3f& groundPoint)
    {
        int px = 0, py = 0;
        PixelOfGroundPoint(kEye, groundPoint, px, py);
        EXPECT_TRUE(px >= 0 && px < kSize && py >= 0 && py < kSize) << "point off screen";
        px = std::min(std::max(px, 0), kSize - 1);
        py = std::min(std::max(py, 0), kSize - 1);
        return Pixel(pixels, px, py);
    }

    Halvo::Material* m_Diffuse = nullptr;
};

// A point light lights the ground under it, but not beyond its range and not from below; as an important
// light it costs one additive draw, as an unimportant one it is a vertex light of the base pass.
TEST_F(BuiltinLightingGLTest, APointLightBrightensTheGroundFacingItAsPixelOrVertexLight)
{
    MakeGround(Vector3f(0, 0, 0), 6.0f, m_Diffuse);
    MakeDownCamera(kEye);
    DrawFrame();
    EXPECT_EQ(GLTest::GetDevice().GetFrameStats().drawCalls, 1);
    const std::vector<unsigned char> unlit = ReadScreen();

    struct Case
    {
        const char* name;
        int renderMode;
        int draws;
    };
    const Case cases[] = {{"important", Light::kRenderImportant, 2}, {"vertex light", Light::kRenderNotImportant, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light* light = MakeLight(Light::kLightPoint, Vector3f(0, 1, 0), Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1),
                                 6.0f, 30.0f, c.renderMode);
        light->SetIntensity(1.0f);
        DrawFrame();
        EXPECT_EQ(GLTest::GetDevice().GetFrameStats().drawCalls, c.draws);
        const std::vector<unsigned char> lit = ReadScreen();
        EXPECT_GT(Difference(At(lit, Vector3f(0, 0, 0)), At(unlit, Vector3f(0, 0, 0))), kLitMargin);
        if (c.renderMode == Light::kRenderImportant)
        {
            // Beyond the range the attenuation lookup is zero.
            EXPECT_LE(Difference(At(lit, Vector3f(-5.5f, 0, 5.5f)), At(unlit, Vector3f(-5.5f, 0, 5.5f))),
                      kUnlitTolerance);
        }
        light->GetGameObject()->SetActive(false);
        // Below the ground the light faces the ground's back.
        Light* below = MakeLight(Light::kLightPoint, Vector3f(0, -1, 0), Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1),
                                 6.0f, 30.0f, c.renderMode);
        below->SetIntensity(1.0f);
        DrawFrame();
        const std::vector<unsigned char> behind = ReadScreen();
        EXPECT_LE(Difference(At(behind, Vector3f(0, 0, 0)), At(unlit, Vector3f(0, 0, 0))), kUnlitTolerance);
        below->GetGameObject()->SetActive(false);
    }
}

// The additive pass draws each object once per important light that reaches it.
TEST_F(BuiltinLightingGLTest, TheAdditivePassDrawsOncePerImportantLight)
{
    MakeGround(Vector3f(0, 0, 0), 6.0f, m_Diffuse);
    MakeDownCamera(kEye);
    const Vector3f positions[3] = {Vector3f(-3, 1, 0), Vector3f(3, 1, 0), Vector3f(0, 1, 3)};
    const ColorRGBAf colors[3] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    for (int count = 1; count <= 3; ++count)
    {
        Light* light = MakeLight(Light::kLightPoint, positions[count - 1], Vector3f(0, 0, 0), colors[count - 1], 8.0f,
                                 30.0f, Light::kRenderImportant);
        light->SetIntensity(1.0f);
        DrawFrame();
        EXPECT_EQ(GLTest::GetDevice().GetFrameStats().drawCalls, 1 + count) << count << " lights";
    }
    // Each light adds its own colour under itself.
    const std::vector<unsigned char> lit = ReadScreen();
    const unsigned char* red = At(lit, Vector3f(-3, 0, 0));
    const unsigned char* green = At(lit, Vector3f(3, 0, 0));
    const unsigned char* blue = At(lit, Vector3f(0, 0, 3));
    EXPECT_GT(red[0] - red[2], kLitMargin);
    EXPECT_GT(green[1] - green[2], kLitMargin);
    EXPECT_GT(blue[2] - blue[0], kLitMargin);
}

// A spot light pointing down lights a disc of its cone's radius and nothing outside it.
TEST_F(BuiltinLightingGLTest, ASpotLightLightsADiscInsideItsCone)
{
    MakeGround(Vector3f(0, 0, 0), 6.0f, m_Diffuse);
    MakeDownCamera(kEye);
    DrawFrame();
    const std::vector<unsigned char> unlit = ReadScreen();
    const float height = 4.0f;
    const float angle = 40.0f;
    Light* light = MakeLight(Light::kLightSpot, Vector3f(0, height, 0), Vector3f(90, 0, 0), ColorRGBAf(1, 1, 1, 1),
                             20.0f, angle, Light::kRenderImportant);
    light->SetIntensity(1.0f);
    light->SetCookie(GetWhiteTexture());
    DrawFrame();
    EXPECT_EQ(GLTest::GetDevice().GetFrameStats().drawCalls, 2);
    const std::vector<unsigned char> lit = ReadScreen();
    const float radius = height * std::tan(angle * 0.5f * 3.14159265f / 180.0f);
    for (int k = 0; k < 8; ++k)
    {
        const float a = k * 3.14159265f / 4.0f;
        const Vector3f direction(std::cos(a), 0, std::sin(a));
        const Vector3f inside = direction * (radius * 0.6f);
        const Vector3f outside = direction * (radius * 1.4f);
        EXPECT_GT(Difference(At(lit, inside), At(unlit, inside)), kLitMargin) << "inside, direction " << k;
        EXPECT_LE(Difference(At(lit, outside), At(unlit, outside)), kUnlitTolerance) << "outside, direction " << k;
    }
    EXPECT_GT(Difference(At(lit, Vector3f(0, 0, 0)), At(unlit, Vector3f(0, 0, 0))), kLitMargin);
    EXPECT_LE(Difference(At(lit, Vector3f(4, 0, -4)), At(unlit, Vector3f(4, 0, -4))), kUnlitTolerance);
}

// The main directional light's shadow map darkens the ground behind a box; without shadows the same
// place is lit like its mirror image on the other side.
TEST_F(BuiltinLightingGLTest, TheMainDirectionalLightsShadowDarkensTheReceiver)
{
    MakeGround(Vector3f(0, 0, 0), 6.0f, m_Diffuse);
    MakeBox(Vector3f(0, 2, 0), 0.5f, m_Diffuse);
    MakeDownCamera(kEye);
    // Pitched 60 degrees down towards +z: the box's shadow falls about 0.4 to 1.9 along +z.
    const Vector3f shadowed(0, 0, 1.3f);
    const Vector3f mirror(0, 0, -1.3f);
    for (int withShadows = 0; withShadows < 2; ++withShadows)
    {
        SCOPED_TRACE(withShadows != 0 ? "hard shadows" : "no shadows");
        Light* light = MakeLight(Light::kLightDirectional, Vector3f(0, 5, 0), Vector3f(60, 0, 0),
                                 ColorRGBAf(1, 1, 1, 1), 10.0f, 30.0f, Light::kRenderImportant,
                                 withShadows != 0 ? kShadowHard : kShadowNone);
        light->SetIntensity(1.0f);
        DrawFrame();
        const std::vector<unsigned char> pixels = ReadScreen();
        const int darkening = static_cast<int>(At(pixels, mirror)[0]) - static_cast<int>(At(pixels, shadowed)[0]);
        if (withShadows != 0)
            EXPECT_GT(darkening, kLitMargin);
        else
            EXPECT_LE(std::abs(darkening), kUnlitTolerance);
        // Lit ground away from the box is lit alike either way.
        EXPECT_GT(At(pixels, Vector3f(3, 0, -3))[0], 150);
        light->GetGameObject()->SetActive(false);
    }
}
} // namespace

// Halos and lens flares drawn through the camera with the built-in shaders on a live device: the halo's
// falloff shapes a disc bright at its centre and gone at its rim, and a flare element shows its texture
// where it sits. Built twice: for the ES 2.0 device and, with HALVO_HALO_PIXELS_GLES11, the ES 1.1 one.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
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
void RegisterClass_TestFlare()
{
    Object::RegisterClass(kFlareClassID, CLASS_NamedObject, "Flare", static_cast<int>(sizeof(Flare)),
                          &ProduceObject<Flare>, false);
}

const Vector3f kEye(0, 10, 0);
const float kGround = 0.2f;
#if HALVO_HALO_PIXELS_GLES11
const int kApi = kGlesApi11;
#else
const int kApi = kGlesApi20;
#endif

class HaloPixelGLTest : public BuiltinSceneGLFixture
{
protected:
    HaloPixelGLTest()
        : BuiltinSceneGLFixture({{CLASS_HaloManager, &RegisterClass_HaloManager},
                                 {CLASS_FlareLayer, &RegisterClass_FlareLayer, &FlareLayer::InitializeClass, nullptr,
                                  &FlareLayer::CleanupClass},
                                 {kFlareClassID, &RegisterClass_TestFlare}},
                                kApi)
    {
    }

    void TearDown() override
    {
        for (int i = static_cast<int>(GetFlareManager().GetFlares().size()) - 1; i >= 0; --i)
            GetFlareManager().DeleteFlare(i);
        // The flare material is made once per process over the built-in shader, which lives as long; here
        // each case makes the shader anew, so the material goes with it.
        if (Halvo::Material* material = GetFlareMaterial())
            DestroySingleObject(material);
        CleanupBuiltinResources();
        BuiltinSceneGLFixture::TearDown();
    }

    // The built-in shader made from its text and listed in the built-in resources, where the managers
    // look for it.
    void AddBuiltinShader(const char* name)
    {
        Shader* shader = MakeBuiltinShader(name);
        ASSERT_NE(shader, nullptr);
        BuiltinResourceTable& table = GetResourceManager();
        table.resources.push_back(
            {name, CLASS_Shader, static_cast<int32_t>(table.resources.size() + 1), shader->GetInstanceID()});
        std::sort(table.resources.begin(), table.resources.end());
        table.initialised = true;
    }

    Camera* MakeGroundCamera()
    {
        Camera* camera = MakeDownCamera(kEye);
        camera->SetBackgroundColor(ColorRGBAf(kGround, kGround, kGround, 1));
        return camera;
    }

    // One flare of the given element places and size over a white-left, black-right 8 x 8 texture, for a
    // light at position under a down camera with a flare layer; drawn once.
    void DrawFlare(const Vector3f& position, std::initializer_list<float> places, float size)
    {
        AddBuiltinShader("Internal-Flare.shader");
        ASSERT_NE(GetFlareMaterial(), nullptr);
        // Outside play the flare is fully faded in at its first frame.
        SetIsWorldPlaying(false);
        Texture2D* texture = cameratest::Make<Texture2D>(CLASS_Texture2D);
        m_Loose.push_back(texture);
        ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32));
        uint8_t* texels = texture->GetRawImageData();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const uint8_t v = x < 4 ? 255 : 0;
                uint8_t* texel = texels + (y * 8 + x) * 4;
                texel[0] = texel[1] = texel[2] = v;
                texel[3] = 255;
            }
        texture->UpdateImageDataDontTouchMipmap();

        Flare* flare = cameratest::Make<Flare>(kFlareClassID);
        m_Loose.push_back(flare);
        for (float place : places)
        {
            FlareElement element;
            element.imageIndex = 0;
            element.position = place;
            element.size = size;
            element.color = ColorRGBAf(1, 1, 1, 1);
            element.useLightColor = false;
            element.rotate = false;
            element.zoom = false;
            element.fade = false;
            flare->m_Elements.push_back(element);
        }
        flare->m_FlareTexture = PPtr<Texture>(texture);
        flare->m_TextureLayout = 2; // one image over the whole texture

        Camera* camera = MakeDownCamera(kEye);
        FlareLayer* layer = cameratest::Make<FlareLayer>(CLASS_FlareLayer);
        layer->Reset();
        camera->GetGameObjectPtr()->AttachComponent(*layer);
        layer->AddToManager();
        FlareManager& flares = GetFlareManager();
        const int handle = flares.AddFlare();
        flares.UpdateFlare(handle, flare->GetInstanceID(), position, false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1u,
                           0u);
        DrawFrame();
    }

    // Pixels per world unit at a view depth.
    static float PixelsPerUnit(float depth)
    {
        return kSize * 0.5f / (depth * std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.0f));
    }
};

// A halo 8 units in front of the camera: the centre carries the light's colour over the ground, the rim
// and the corners of its square leave the ground as it was.
TEST_F(HaloPixelGLTest, AHaloIsBrightAtItsCentreAndFadesToNothingAtItsRim)
{
    AddBuiltinShader("Internal-Halo.shader");
    HaloManager* halos = MakeManager<HaloManager>(CLASS_HaloManager, ManagerTable::kHaloManager);
    halos->PostLoad(0);
    const float depth = 8.0f;
    // Chosen so the pixel centre nearest inside the rim lies at 98.5% of the radius.
    const float radiusPixels = 13.7f;
    const float size = radiusPixels / PixelsPerUnit(depth);
    const int handle = halos->AddHalo();
    halos->UpdateHalo(handle, Vector3f(0, kEye.y - depth, 0), ColorRGBA32(200, 150, 100, 255), size, 1u);
    MakeGroundCamera();
    DrawFrame();
    const std::vector<unsigned char> pixels = ReadScreen();

    const int ground = static_cast<int>(std::floor(kGround * 255.0f + 0.5f));
    const int c = kSize / 2;
    const unsigned char* centre = Pixel(pixels, c, c);
    // One-minus-destination blending over the ground: colour x (1 - ground) + ground.
    EXPECT_NEAR(centre[0], 200 * (1.0f - kGround) + ground, 12);
    EXPECT_NEAR(centre[1], 150 * (1.0f - kGround) + ground, 12);
    EXPECT_NEAR(centre[2], 100 * (1.0f - kGround) + ground, 12);
    const int rimOffset = static_cast<int>(std::floor(radiusPixels - 0.5f));
    const int rims[4][2] = {
        {c + rimOffset, c}, {c - 1 - rimOffset, c}, {c, c + rimOffset}, {c, c - 1 - rimOffset}};
    for (const int* rim : rims)
    {
        const unsigned char* p = Pixel(pixels, rim[0], rim[1]);
        EXPECT_GT(centre[0] - p[0], 100) << "rim (" << rim[0] << ", " << rim[1] << ")";
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], ground, 8) << "rim (" << rim[0] << ", " << rim[1] << ") channel " << k;
    }
    // Halfway out the disc is lit less than at its centre but more than at its rim.
    const unsigned char* half = Pixel(pixels, c + static_cast<int>(radiusPixels * 0.5f), c);
    EXPECT_LT(half[0], centre[0] - 20);
    EXPECT_GT(half[0], ground + 40);
    const int corner = static_cast<int>(radiusPixels * 0.85f);
    const int corners[4][2] = {{c + corner, c + corner}, {c - 1 - corner, c + corner}, {c + corner, c - 1 - corner},
                               {c - 1 - corner, c - 1 - corner}};
    for (const int* at : corners)
    {
        const unsigned char* p = Pixel(pixels, at[0], at[1]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], ground, 1) << "corner (" << at[0] << ", " << at[1] << ") channel " << k;
    }
    const unsigned char* outside = Pixel(pixels, 2, 2);
    EXPECT_NEAR(outside[0], ground, 1);
}

// A flare element over the screen centre: its texture's white left half and black right half both show,
// mirrored as the element's quad maps them.
TEST_F(HaloPixelGLTest, AFlareElementShowsItsTexturePattern)
{
    const float depth = 8.0f;
    ASSERT_NO_FATAL_FAILURE(DrawFlare(Vector3f(0, kEye.y - depth, 0), {0.0f}, 25.0f));
    const std::vector<unsigned char> pixels = ReadScreen();

    // Half side 25 x depth x 0.01 = 2 units.
    const int halfSide = static_cast<int>(2.0f * PixelsPerUnit(depth));
    const int c = kSize / 2;
    for (int dy = -halfSide / 2; dy <= halfSide / 2; dy += halfSide / 2)
    {
        // Screen left shows the texture's left (u near 0) half.
        const unsigned char* left = Pixel(pixels, c - halfSide / 2, c + dy);
        const unsigned char* right = Pixel(pixels, c + halfSide / 2, c + dy);
        EXPECT_GT(left[0], 230) << "row " << dy;
        EXPECT_LT(right[0], 25) << "row " << dy;
    }
    // Outside the element the background stays black.
    EXPECT_LT(Pixel(pixels, 2, 2)[0], 2);
    EXPECT_LT(Pixel(pixels, c - halfSide - 3, c)[0], 2);
}

// A light off the screen centre: an element at place 0 sits on the light, one at place 2 mirrored through
// the centre, each showing the whole pattern there; the screen between them and the centre stay dark.
TEST_F(HaloPixelGLTest, FlareElementsSitAlongTheLineFromTheLightThroughTheCentre)
{
    const float depth = 8.0f;
    const Vector3f offset(2.0f, 0.0f, 1.0f);
    ASSERT_NO_FATAL_FAILURE(DrawFlare(Vector3f(offset.x, kEye.y - depth, offset.z), {0.0f, 2.0f}, 10.0f));
    const std::vector<unsigned char> pixels = ReadScreen();

    // Half side 10 x depth x 0.01 = 0.8 units; world x is screen right, world z screen up.
    const float ppu = PixelsPerUnit(depth);
    const float halfSide = 0.8f * ppu;
    const float c = kSize * 0.5f;
    struct Place
    {
        const char* name;
        float x, y;
    };
    const Place places[] = {{"on the light", c + offset.x * ppu, c + offset.z * ppu},
                            {"mirrored", c - offset.x * ppu, c - offset.z * ppu}};
    for (const Place& place : places)
    {
        SCOPED_TRACE(place.name);
        const int y = static_cast<int>(std::floor(place.y));
        const unsigned char* left = Pixel(pixels, static_cast<int>(std::floor(place.x - halfSide * 0.5f)), y);
        const unsigned char* right =
            Pixel(pixels, static_cast<int>(std::floor(place.x + halfSide * 0.5f)), y);
        EXPECT_GT(left[0], 230);
        EXPECT_LT(right[0], 25);
        // Just outside the element's square the screen is dark.
        EXPECT_LT(Pixel(pixels, static_cast<int>(std::floor(place.x - halfSide - 2.0f)), y)[0], 2);
        EXPECT_LT(Pixel(pixels, static_cast<int>(std::floor(place.x)),
                        static_cast<int>(std::floor(place.y + halfSide + 2.0f)))[0],
                  2);
    }
    const int centre = kSize / 2;
    EXPECT_LT(Pixel(pixels, centre, centre)[0], 2);
    EXPECT_LT(Pixel(pixels, 2, 2)[0], 2);
}
} // namespace

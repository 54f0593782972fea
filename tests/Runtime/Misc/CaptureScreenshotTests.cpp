/*
 * Runs screenshot captures on a headless device: a request is queued, the window is captured, a
 * writer thread stores a PNG, and the tests decode the file and compare its pixels. The fixture
 * sets up the render manager, the device and a temporary documents folder. RecordAndDrawTile takes
 * the place of real camera drawing: it notes the state each render saw and paints a picture that
 * identifies the tile. To do so it needs m_SuperSize and m_Automatic, which super-size tests set
 * before capturing. Results are looked at only after waiting for the writer thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlatformFolders.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Graphics/PNGTestDecoder.h"
#include "tests/Runtime/Utilities/TempFolder.h"

namespace
{
// A texture whose mip chain the test chooses and that records the bias each time it applies its settings.
class TestTexture : public Texture
{
public:
    explicit TestTexture(MemoryLabel label) : Texture(label) {}
    // Borrows the 3D texture's id, under which RegisterClass_TestTexture3D registers this type, so
    // creating that class id yields a TestTexture.
    int GetClassID() const override { return CLASS_Texture3D; }
    int GetDataWidth() const override { return 8; }
    int GetDataHeight() const override { return 8; }
    bool HasMipMap() const override { return hasMipMap; }
    // One entry per call, holding the bias in force at that moment, so the list shows both how
    // often and with what value settings were applied.
    void ApplySettings() override { appliedBiases.push_back(GetMipMapBias()); }

    static int GetClassIDStatic() { return CLASS_Texture3D; }

    // Decides whether a super-size capture may change the bias. Tests set it after creating the
    // texture.
    bool hasMipMap = false;
    std::vector<float> appliedBiases;
};

// Tests compare whole messages with these. The first reports a capture that produced no image, the
// second an image that could not be written.
const char* const kFailedToCapture = "Failed to capture screen shot";
const char* const kFailedToStore = "Failed to store screen shot";

// What one camera render saw.
struct RenderRecord
{
    InstanceID camera;
    Matrix4x4f projection;
    // False while the capture has its shifted matrix set on the camera.
    bool implicitProjection;
    int minAniso;
    int maxAniso;
    std::vector<float> biases; // of the fixture's textures, in order
};

class CaptureScreenshotTest;
// The render callback is a plain function pointer without a this, so it finds the running fixture
// here. SetUp sets it and TearDown clears it.
CaptureScreenshotTest* gTest = nullptr;

// A test texture under the 3D texture's id.
void RegisterClass_TestTexture3D()
{
    // The size and the factory must both belong to TestTexture, because MakeTexture casts the
    // created object to that type unchecked.
    Object::RegisterClass(CLASS_Texture3D, CLASS_Texture, "Texture3D", static_cast<int>(sizeof(TestTexture)),
                          &ProduceObject<TestTexture>, false);
}

class CaptureScreenshotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // These classes must be registered before anything is created by class id, starting with
        // the render manager below.
        RegisterTestClasses({&RegisterClass_Object, &RegisterClass_Camera, &RegisterClass_RenderManager,
                             &RegisterClass_Texture2D, &RegisterClass_TestTexture3D});
        gTest = this;
        InitializeManagerTable();
        m_RenderManager = static_cast<RenderManager*>(
            Object::CreateByClassID(CLASS_RenderManager, 0, kMemBaseObject, CreateAndRegister));
        ASSERT_NE(m_RenderManager, nullptr);
        SetManagerInTable(ManagerTable::kRenderManager, m_RenderManager);
        // Device and window have the same size, so by default a capture covers the whole back
        // buffer.
        SetDevice(8, 6);
        m_RenderManager->SetWindowRect(Rectf(0.0f, 0.0f, 8.0f, 6.0f));

        SetPlatformUserRoot(m_Root.Path());
        // The folder has to exist beforehand: a write into a missing folder fails, as
        // FailedWriteLogsFromTheWriterThread shows.
        ASSERT_TRUE(CreateDirectory(GetDocumentsDirectory()));
        // The limits are shared by the whole process and one test changes them, so TearDown puts
        // these values back.
        TextureSettings::GetAnisoLimits(m_SavedMinAniso, m_SavedMaxAniso);
    }

    void TearDown() override
    {
        // The writer must finish first, while the documents folder and its root are still in
        // place.
        WaitForScreenshotThread();
        // Removed before the cameras and gTest go away, since the callback uses both.
        SetCameraRenderCallback(nullptr);
        CleanupGUIManager();
        // Cameras are deleted while the render manager they were added to still exists. The table
        // slot is then emptied before the manager itself is deleted, so a lookup cannot return a
        // dead pointer.
        for (Object* object : m_Objects)
            DeleteObjectNow(object);
        m_Objects.clear();
        SetManagerInTable(ManagerTable::kRenderManager, nullptr);
        DeleteObjectNow(m_RenderManager);
        SetGraphicsDevice(nullptr);
        delete m_Device;
        m_Device = nullptr;
        SetPlatformUserRoot("");
        TextureSettings::SetAnisoLimits(m_SavedMinAniso, m_SavedMaxAniso);
        gTest = nullptr;
    }

    void SetDevice(int width, int height)
    {
        // Detaches the old device before deleting it, so the global never points at freed memory.
        // On the first call m_Device is null and the delete does nothing.
        SetGraphicsDevice(nullptr);
        delete m_Device;
        m_Device = new HeadlessGfxDevice(width, height);
        SetGraphicsDevice(m_Device);
    }

    // A distinct colour for every pixel of the back buffer.
    void FillBackBufferPattern()
    {
        uint8_t* pixels = m_Device->GetBackBuffer();
        for (int y = 0; y < m_Device->GetHeight(); ++y)
            for (int x = 0; x < m_Device->GetWidth(); ++x)
            {
                uint8_t* p = pixels + (static_cast<size_t>(y) * m_Device->GetWidth() + x) * 4;
                // Red follows x and green follows y. On the 8 by 6 device they peak at 150 and
                // 155, so neither wraps in its byte.
                p[0] = static_cast<uint8_t>(10 + 20 * x);
                p[1] = static_cast<uint8_t>(5 + 30 * y);
                p[2] = static_cast<uint8_t>(x * y);
                // Not 255, so alpha copied from the back buffer would show in a decoded pixel.
                p[3] = 77;
            }
    }

    Camera* MakeCamera(bool orthographic)
    {
        Camera* camera =
            static_cast<Camera*>(Object::CreateByClassID(CLASS_Camera, 0, kMemBaseObject, CreateAndRegister));
        EXPECT_NE(camera, nullptr);
        camera->SetOrthographic(orthographic);
        // Being in the render manager is what gets the camera rendered; m_Objects is what gets it
        // deleted in TearDown.
        m_RenderManager->AddCamera(*camera);
        m_Objects.push_back(camera);
        return camera;
    }

    template <class T> T* MakeTexture(int classID)
    {
        // T must be the type registered for classID, as the cast is not checked.
        T* texture = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
        EXPECT_NE(texture, nullptr);
        m_Objects.push_back(texture);
        // Creation order is the order of the biases in each RenderRecord, so tests address them by
        // index.
        m_Textures.push_back(texture);
        return texture;
    }

    std::string DocumentsPath(const std::string& name) const
    {
        return AppendPathName(GetDocumentsDirectory(), name);
    }

    // Captures a queued request and waits until its file is written.
    void CaptureAndWait()
    {
        CaptureScreenshotNow();
        WaitForScreenshotThread();
    }

    // Records the render, then draws a picture telling which tile it is: the camera's sub-pixel offset in
    // its projection picks the tile's column and row; every pixel also carries its own position.
    static void RecordAndDrawTile(Camera& camera)
    {
        CaptureScreenshotTest& test = *gTest;
        RenderRecord record;
        record.camera = camera.GetInstanceID();
        record.projection = camera.GetProjectionMatrix();
        record.implicitProjection = camera.IsImplicitProjectionMatrix();
        TextureSettings::GetAnisoLimits(record.minAniso, record.maxAniso);
        for (Texture* texture : test.m_Textures)
            record.biases.push_back(texture->GetMipMapBias());
        test.m_Renders.push_back(record);

        const Rectf pixelRect = camera.GetPixelRect();
        // An orthographic matrix carries the shift in its translation column. A perspective one
        // carries it in the z column, where the division by negative depth reverses its sign. The
        // subtraction is swapped to match, so both kinds yield the same offset.
        const float offsetX = camera.IsOrthographic()
                                  ? test.m_Automatic.Get(0, 3) - record.projection.Get(0, 3)
                                  : record.projection.Get(0, 2) - test.m_Automatic.Get(0, 2);
        const float offsetY = camera.IsOrthographic()
                                  ? test.m_Automatic.Get(1, 3) - record.projection.Get(1, 3)
                                  : record.projection.Get(1, 2) - test.m_Automatic.Get(1, 2);
        // Offsets in pixels are column / K - 0.5 and row / K - 0.5.
        const int k = test.m_SuperSize;
        // Half the width turns the clip space offset into pixels. With K 2 and width 4, an offset
        // of -0.25 is -0.5 pixels and gives column 0, while 0 gives column 1. Rounding absorbs
        // float error that truncation would turn into the previous column.
        const int column = static_cast<int>(std::lround((offsetX * pixelRect.width * 0.5f + 0.5f) * k));
        const int row = static_cast<int>(std::lround((offsetY * pixelRect.height * 0.5f + 0.5f) * k));
        // Row and column share one number: row 1, column 0 is 100. Columns stay below 16, so they
        // never reach the row's digits.
        test.m_TilesSeen.push_back(row * 100 + column);
        uint8_t* pixels = test.m_Device->GetBackBuffer();
        for (int y = 0; y < test.m_Device->GetHeight(); ++y)
            for (int x = 0; x < test.m_Device->GetWidth(); ++x)
            {
                uint8_t* p = pixels + (static_cast<size_t>(y) * test.m_Device->GetWidth() + x) * 4;
                p[0] = static_cast<uint8_t>(20 * x + 1);
                p[1] = static_cast<uint8_t>(20 * y + 2);
                // Blue names the tile: for K 2 the values are 3, 4, 13 and 14. From K 11 on they
                // repeat, as row 10 of column 0 and row 0 of column 1 both give 13.
                p[2] = static_cast<uint8_t>(10 * column + row + 3);
                p[3] = 255;
            }
    }

    // Owned by the fixture: SetDevice creates and replaces it, TearDown deletes it.
    HeadlessGfxDevice* m_Device = nullptr;
    RenderManager* m_RenderManager = nullptr;
    std::vector<Object*> m_Objects;
    // Not owned here. The same pointers are in m_Objects, which TearDown deletes.
    std::vector<Texture*> m_Textures;
    TempFolder m_Root;
    int m_SavedMinAniso = 1;
    int m_SavedMaxAniso = 16;

    // Filled by RecordAndDrawTile.
    int m_SuperSize = 1;
    // Set by the test, like m_SuperSize, and only read by the callback: the projection without any
    // shift, from which the tile offset is measured.
    Matrix4x4f m_Automatic;
    std::vector<RenderRecord> m_Renders;
    std::vector<int> m_TilesSeen;
};
} // namespace

TEST_F(CaptureScreenshotTest, RequestsLandInDocumentsWithTheFactorClamped)
{
    EXPECT_FALSE(IsScreenshotPending());
    EXPECT_EQ("", GetPendingScreenshotPath());
    // Each pair is the factor asked for and the factor kept. Negative values become 0 and values
    // above 16 become 16, while 0 and 1 stay distinct.
    const int factors[][2] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {16, 16}, {17, 16}, {1000, 16}};
    for (const auto& factor : factors)
    {
        QueueScreenshot("shot.png", factor[0]);
        EXPECT_TRUE(IsScreenshotPending());
        EXPECT_EQ(factor[1], GetPendingScreenshotSuperSize()) << factor[0];
    }
    EXPECT_EQ(AppendPathName(AppendPathName(m_Root.Path(), "Documents"), "shot.png"),
              GetPendingScreenshotPath());

    // Without a request a capture does nothing at all.
    CaptureAndWait();
    // That capture used up the request left by the loop. The next one runs with nothing queued.
    EXPECT_FALSE(IsScreenshotPending());
    LogCapture capture;
    // With a callback and a camera in place, an unwanted render would leave a record.
    SetCameraRenderCallback(&RecordAndDrawTile);
    MakeCamera(false);
    CaptureAndWait();
    EXPECT_TRUE(m_Renders.empty());
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(CaptureScreenshotTest, PlainCaptureDecodesToTheWindowsPixels)
{
    // Factors 0 and 1 both read the presented frame back without rendering again.
    struct Case
    {
        int superSize;
        Rectf window;
    };
    const Case cases[] = {
        {0, Rectf(0.0f, 0.0f, 8.0f, 6.0f)},
        {1, Rectf(0.0f, 0.0f, 8.0f, 6.0f)},
        {0, Rectf(2.0f, 1.0f, 5.0f, 3.0f)},
        {1, Rectf(1.7f, 2.2f, 3.9f, 2.5f)}, // each value is taken as a whole number
    };
    // Also here to catch unwanted renders, which would paint over the pattern as well as leave a
    // record.
    SetCameraRenderCallback(&RecordAndDrawTile);
    MakeCamera(false);
    FillBackBufferPattern();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "K " << c.superSize << " window " << c.window.x << "," << c.window.y);
        m_RenderManager->SetWindowRect(c.window);
        QueueScreenshot("plain.png", c.superSize);
        // The counters keep running from test to test, so only the difference is compared.
        const ScreenshotResults before = GetScreenshotResults();
        LogCapture capture;
        CaptureAndWait();
        EXPECT_FALSE(IsScreenshotPending());
        EXPECT_TRUE(capture.Entries().empty());
        EXPECT_TRUE(m_Renders.empty());
        // Counted as written once the writer is done, never as failed.
        EXPECT_EQ(GetScreenshotResults().written, before.written + 1);
        EXPECT_EQ(GetScreenshotResults().failed, before.failed);

        DecodedPNG png;
        ASSERT_TRUE(DecodePNGFile(DocumentsPath("plain.png"), &png));
        // Each value is cut off on its own. The last window starts at 1, 2 and measures 3 by 2;
        // its right edge of 5.6 plays no part.
        const int x0 = static_cast<int>(c.window.x);
        const int y0 = static_cast<int>(c.window.y);
        EXPECT_EQ(static_cast<int>(c.window.width), png.width);
        EXPECT_EQ(static_cast<int>(c.window.height), png.height);
        EXPECT_EQ(PNG_COLOR_TYPE_RGB, png.colorType);
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
            {
                // Row 0 of the back buffer is the bottom of the picture, so it is compared with
                // the PNG's rows counted from the bottom.
                const uint8_t* expected = m_Device->GetBackBuffer() +
                                          (static_cast<size_t>(y0 + y) * m_Device->GetWidth() + (x0 + x)) * 4;
                const uint8_t* got = png.PixelFromBottom(x, y);
                EXPECT_EQ(expected[0], got[0]);
                EXPECT_EQ(expected[1], got[1]);
                EXPECT_EQ(expected[2], got[2]);
                EXPECT_EQ(255, got[3]);
            }
        // Removed so that the next case cannot pass by decoding this case's file.
        ASSERT_TRUE(DeleteFileOrDirectory(DocumentsPath("plain.png")));
    }
}

TEST_F(CaptureScreenshotTest, TwoRequestsInOneFrameWriteOneFileAtTheSecondPath)
{
    QueueScreenshot("first.png", 0);
    QueueScreenshot("second.png", 0);
    CaptureAndWait();
    EXPECT_FALSE(IsFileCreated(DocumentsPath("first.png")));
    EXPECT_TRUE(IsPNGSignature(DocumentsPath("second.png")));
    std::set<std::string> contents;
    ASSERT_TRUE(GetFolderContents(GetDocumentsDirectory(), contents));
    // Counting the folder's entries also catches a stray file under some third name.
    EXPECT_EQ(1u, contents.size());
}

TEST_F(CaptureScreenshotTest, AnyExtensionIsWrittenAsPNG)
{
    // The name is used exactly as given, and its ending does not choose the format.
    for (const char* name : {"shot.jpg", "shot", "shot.png.txt", "SHOT.BMP"})
    {
        QueueScreenshot(name, 0);
        CaptureAndWait();
        EXPECT_TRUE(IsPNGSignature(DocumentsPath(name))) << name;
    }
    // Back-to-back captures each wait for the previous file before starting their own writer.
    for (int i = 0; i < 3; ++i)
    {
        QueueScreenshot("again" + std::to_string(i) + ".png", 0);
        CaptureScreenshotNow();
    }
    WaitForScreenshotThread();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsPNGSignature(DocumentsPath("again" + std::to_string(i) + ".png"))) << i;
}

TEST_F(CaptureScreenshotTest, SuperSizeRendersInterleavedTilesFromSubPixelOffsets)
{
    SetCameraRenderCallback(&RecordAndDrawTile);
    m_RenderManager->SetWindowRect(Rectf(0.0f, 0.0f, 4.0f, 3.0f));
    for (bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        // Both passes share the fixture, so the first pass's records must not count in the second.
        m_Renders.clear();
        m_TilesSeen.clear();
        Camera* camera = MakeCamera(orthographic);
        // Taken while the camera still has its automatic matrix, because the offsets are measured
        // from it.
        m_Automatic = camera->GetProjectionMatrix();
        m_SuperSize = 2;
        QueueScreenshot("super.png", 2);
        LogCapture capture;
        CaptureAndWait();
        EXPECT_TRUE(capture.Entries().empty());

        // Rows outer, columns inner; offsets of -0.5 and 0 pixels in each direction.
        EXPECT_EQ((std::vector<int>{0, 1, 100, 101}), m_TilesSeen);
        ASSERT_EQ(4u, m_Renders.size());
        const float pw = 4.0f;
        const float ph = 3.0f;
        const float offsets[4][2] = {{-0.5f, -0.5f}, {0.0f, -0.5f}, {-0.5f, 0.0f}, {0.0f, 0.0f}};
        for (size_t i = 0; i < 4; ++i)
        {
            const Matrix4x4f& p = m_Renders[i].projection;
            EXPECT_FALSE(m_Renders[i].implicitProjection);
            // The window's width spans two clip space units, so -0.5 pixels of 4 is -0.25.
            // Vertically, -0.5 of 3 is about -0.333.
            const float dx = offsets[i][0] / (pw / 2);
            const float dy = offsets[i][1] / (ph / 2);
            if (orthographic)
            {
                EXPECT_FLOAT_EQ(m_Automatic.Get(0, 3) - dx, p.Get(0, 3));
                EXPECT_FLOAT_EQ(m_Automatic.Get(1, 3) - dy, p.Get(1, 3));
                // The z column must stay untouched here, and the translation column in the
                // perspective branch, so the shift lands in one place only.
                EXPECT_EQ(m_Automatic.Get(0, 2), p.Get(0, 2));
            }
            else
            {
                EXPECT_FLOAT_EQ(m_Automatic.Get(0, 2) + dx, p.Get(0, 2));
                EXPECT_FLOAT_EQ(m_Automatic.Get(1, 2) + dy, p.Get(1, 2));
                EXPECT_EQ(m_Automatic.Get(0, 3), p.Get(0, 3));
            }
        }

        // Frame pixel (x, y) of tile (c, r) is result pixel (2x + c, 2y + r).
        DecodedPNG png;
        ASSERT_TRUE(DecodePNGFile(DocumentsPath("super.png"), &png));
        ASSERT_EQ(8, png.width);
        ASSERT_EQ(6, png.height);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const uint8_t* got = png.PixelFromBottom(x, y);
                const int column = x % 2;
                const int row = y % 2;
                // Result pixel (5, 2) is frame pixel (2, 1) of column 1, row 0, so it must read
                // 41, 22, 13.
                EXPECT_EQ(20 * (x / 2) + 1, got[0]) << x << "," << y;
                EXPECT_EQ(20 * (y / 2) + 2, got[1]) << x << "," << y;
                EXPECT_EQ(10 * column + row + 3, got[2]) << x << "," << y;
            }
        // Otherwise the second pass would render this camera too and record eight renders instead
        // of four. The object itself stays in m_Objects for TearDown.
        m_RenderManager->RemoveCamera(*camera);
    }
}

TEST_F(CaptureScreenshotTest, SuperSizeAbove16IsTreatedAs16)
{
    SetCameraRenderCallback(&RecordAndDrawTile);
    m_RenderManager->SetWindowRect(Rectf(0.0f, 0.0f, 2.0f, 1.0f));
    Camera* camera = MakeCamera(false);
    m_Automatic = camera->GetProjectionMatrix();
    // The clamped factor, not the 40 requested below: the callback needs the real tile count to
    // work out columns and rows.
    m_SuperSize = 16;
    QueueScreenshot("huge.png", 40);
    CaptureAndWait();
    EXPECT_EQ(256u, m_Renders.size());
    // Every tile once, rows outer.
    ASSERT_EQ(256u, m_TilesSeen.size());
    // Render 17 is row 1, column 1, recorded as 101.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ((i / 16) * 100 + i % 16, m_TilesSeen[static_cast<size_t>(i)]);
    DecodedPNG png;
    ASSERT_TRUE(DecodePNGFile(DocumentsPath("huge.png"), &png));
    EXPECT_EQ(32, png.width);
    EXPECT_EQ(16, png.height);
}

namespace
{
int gRepaints = 0;
void CountRepaint(const char* name)
{
    // Compares the text, not the pointer. The observer may be told of other calls, which are
    // ignored.
    if (std::string(name) == "GUIManager::Repaint")
        ++gRepaints;
}
} // namespace

TEST_F(CaptureScreenshotTest, SuperSizeRestoresCamerasTexturesAndFilteringAfterwards)
{
    SetCameraRenderCallback(&RecordAndDrawTile);
    // Created so that repaints can be counted; TearDown cleans it up.
    InitGUIManager();
    SetServiceCallObserver(&CountRepaint);
    gRepaints = 0;
    m_RenderManager->SetWindowRect(Rectf(0.0f, 0.0f, 4.0f, 2.0f));

    Camera* automatic = MakeCamera(false);
    automatic->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    Camera* explicitCamera = MakeCamera(true);
    Matrix4x4f custom;
    custom.SetIdentity();
    custom.Get(0, 0) = 3.0f;
    explicitCamera->SetProjectionMatrix(custom);
    const Matrix4x4f automaticProjection = automatic->GetProjectionMatrix();
    // Belongs to the first camera only, so tile numbers worked out for the second mean nothing.
    // This test does not look at m_TilesSeen.
    m_Automatic = automaticProjection;

    // The creation order gives the indices used below: 0 is mipped, 1 is flat, 2 is plain.
    TestTexture* mipped = MakeTexture<TestTexture>(CLASS_Texture3D);
    mipped->hasMipMap = true;
    mipped->SetMipMapBias(0.25f);
    TestTexture* flat = MakeTexture<TestTexture>(CLASS_Texture3D);
    flat->SetMipMapBias(-0.5f);
    Texture2D* plain = MakeTexture<Texture2D>(CLASS_Texture2D);
    plain->SetMipMapBias(1.0f);
    // Different from the 16 and 16 expected during the capture, so both the change and the return
    // are visible.
    TextureSettings::SetAnisoLimits(2, 8);

    struct Case
    {
        int superSize;
        float biasChange; // 1 + log2(K)
    };
    for (const Case& c : {Case{2, 2.0f}, Case{4, 3.0f}})
    {
        SCOPED_TRACE(testing::Message() << "K " << c.superSize);
        m_Renders.clear();
        mipped->appliedBiases.clear();
        flat->appliedBiases.clear();
        gRepaints = 0;
        m_SuperSize = c.superSize;
        QueueScreenshot("restore.png", c.superSize);
        CaptureAndWait();
        const size_t tiles = static_cast<size_t>(c.superSize * c.superSize);
        ASSERT_EQ(2 * tiles, m_Renders.size()); // both cameras every tile
        // One repaint per tile, however many cameras there are: 4 for K 2 and 16 for K 4.
        EXPECT_EQ(static_cast<int>(tiles), gRepaints);
        for (const RenderRecord& record : m_Renders)
        {
            EXPECT_EQ(16, record.minAniso);
            EXPECT_EQ(16, record.maxAniso);
            ASSERT_EQ(3u, record.biases.size());
            // Only the texture with a mip chain is shifted: 0.25 becomes -1.75 for K 2 and -2.75
            // for K 4.
            EXPECT_FLOAT_EQ(0.25f - c.biasChange, record.biases[0]);
            EXPECT_FLOAT_EQ(-0.5f, record.biases[1]);
            EXPECT_FLOAT_EQ(1.0f, record.biases[2]);
            EXPECT_FALSE(record.implicitProjection);
        }
        // Each texture applies its settings once on the way in and once on the way out.
        EXPECT_EQ((std::vector<float>{0.25f - c.biasChange, 0.25f}), mipped->appliedBiases);
        EXPECT_EQ((std::vector<float>{-0.5f, -0.5f}), flat->appliedBiases);
        EXPECT_FLOAT_EQ(0.25f, mipped->GetMipMapBias());
        EXPECT_FLOAT_EQ(-0.5f, flat->GetMipMapBias());
        EXPECT_FLOAT_EQ(1.0f, plain->GetMipMapBias());

        int minAniso = 0;
        int maxAniso = 0;
        TextureSettings::GetAnisoLimits(minAniso, maxAniso);
        EXPECT_EQ(2, minAniso);
        EXPECT_EQ(8, maxAniso);
        // Every camera is automatic again, the explicit one included, over its own viewport.
        for (Camera* camera : {automatic, explicitCamera})
        {
            EXPECT_TRUE(camera->IsImplicitProjectionMatrix());
            // Checked before GetProjectionMatrix is called below, so that call has no chance to
            // affect the flags.
            EXPECT_TRUE(camera->IsProjectionMatrixDirty());
            EXPECT_TRUE(camera->IsWorldToClipMatrixDirty());
        }
        EXPECT_EQ(Rectf(0.0f, 0.0f, 0.5f, 1.0f), automatic->GetNormalizedViewportRect());
        EXPECT_EQ(Rectf(0.0f, 0.0f, 1.0f, 1.0f), explicitCamera->GetNormalizedViewportRect());
        const Matrix4x4f after = automatic->GetProjectionMatrix();
        // Exact comparison: the matrix is expected back bit for bit as a value, not merely close
        // to it.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(automaticProjection[i], after[i]) << i;
    }
    SetServiceCallObserver(nullptr);
}

TEST_F(CaptureScreenshotTest, FailedCapturesLogAndWriteNothing)
{
    struct Case
    {
        const char* name;
        Rectf window;
        int superSize;
    };
    // The offset windows reach x 12 and y 10 on an 8 by 6 device. 3.0e9 is above the largest int,
    // 2147483647, and 134217728 times 16 is 2147483648, one past it.
    const Case cases[] = {
        {"outside the device", Rectf(4.0f, 4.0f, 8.0f, 6.0f), 0},
        {"empty window", Rectf(0.0f, 0.0f, 0.0f, 6.0f), 1},
        {"negative size", Rectf(0.0f, 0.0f, -8.0f, 6.0f), 0},
        {"not a number", Rectf(0.0f, 0.0f, NAN, 6.0f), 0},
        {"beyond int", Rectf(0.0f, 0.0f, 3.0e9f, 6.0f), 0},
        // 16 times the width does not fit the image's int width: refused before anything is allocated.
        {"super-size too wide", Rectf(0.0f, 0.0f, 134217728.0f, 1.0f), 16},
        {"super-size tile outside the device", Rectf(4.0f, 4.0f, 8.0f, 6.0f), 2},
        {"super-size empty window", Rectf(0.0f, 0.0f, 8.0f, 0.0f), 3},
    };
    SetCameraRenderCallback(&RecordAndDrawTile);
    Camera* camera = MakeCamera(false);
    TestTexture* texture = MakeTexture<TestTexture>(CLASS_Texture3D);
    // With a mip chain the bias is open to change, so one left behind by a failed super-size
    // capture would show.
    texture->hasMipMap = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_RenderManager->SetWindowRect(c.window);
        m_SuperSize = c.superSize;
        m_Automatic = camera->GetProjectionMatrix();
        QueueScreenshot("failed.png", c.superSize);
        const ScreenshotResults before = GetScreenshotResults();
        LogCapture capture;
        CaptureAndWait();
        EXPECT_FALSE(IsScreenshotPending());
        // Exactly one message, even when the request asked for many tiles.
        EXPECT_EQ(1u, capture.CountMessages(kFailedToCapture));
        EXPECT_EQ(GetScreenshotResults().failed, before.failed + 1);
        EXPECT_EQ(GetScreenshotResults().written, before.written);
        EXPECT_FALSE(IsFileCreated(DocumentsPath("failed.png")));
        // A failed tile still leaves the scene as it found it.
        EXPECT_TRUE(camera->IsImplicitProjectionMatrix());
        EXPECT_FLOAT_EQ(0.0f, texture->GetMipMapBias());
    }

    // Without a render manager or a graphics device there is nothing to capture from.
    SetGraphicsDevice(nullptr);
    QueueScreenshot("failed.png", 0);
    {
        // The inner scope ends this log capture before the next begins, so each counts its own
        // message.
        LogCapture capture;
        CaptureAndWait();
        EXPECT_EQ(1u, capture.CountMessages(kFailedToCapture));
    }
    SetGraphicsDevice(m_Device);
    // A valid window again, which leaves the absent render manager as the sole reason to fail.
    // This request also takes the super-size route, where the one before was plain.
    m_RenderManager->SetWindowRect(Rectf(0.0f, 0.0f, 8.0f, 6.0f));
    SetManagerInTable(ManagerTable::kRenderManager, nullptr);
    QueueScreenshot("failed.png", 2);
    {
        LogCapture capture;
        CaptureAndWait();
        EXPECT_EQ(1u, capture.CountMessages(kFailedToCapture));
    }
    SetManagerInTable(ManagerTable::kRenderManager, m_RenderManager);
    EXPECT_FALSE(IsFileCreated(DocumentsPath("failed.png")));
}

TEST_F(CaptureScreenshotTest, FailedWriteLogsFromTheWriterThread)
{
    // The window and device are fine, so the image is captured and only the write into the missing
    // folder fails.
    QueueScreenshot("no-such-folder/shot.png", 0);
    const ScreenshotResults before = GetScreenshotResults();
    LogCapture capture;
    CaptureAndWait();
    EXPECT_EQ(1u, capture.CountMessages(kFailedToStore));
    EXPECT_EQ(GetScreenshotResults().failed, before.failed + 1);
    EXPECT_EQ(GetScreenshotResults().written, before.written);
    // Shows which stage failed: the capture succeeded, so its message must be absent although the
    // failure counter went up.
    EXPECT_EQ(0u, capture.CountMessages(kFailedToCapture));
    EXPECT_FALSE(IsFileCreated(DocumentsPath("no-such-folder/shot.png")));
    for (const LogCapture::Entry& entry : capture.Entries())
        if (entry.message == kFailedToStore)
        {
            EXPECT_EQ(kLogTypeError, entry.type);
        }
}

TEST_F(CaptureScreenshotTest, AnisotropicModeChangesReapplyEveryTexturesSettings)
{
    TestTexture* a = MakeTexture<TestTexture>(CLASS_Texture3D);
    TestTexture* b = MakeTexture<TestTexture>(CLASS_Texture3D);
    // The mode is shared state, so the current one is read instead of assumed.
    const int start = TextureSettings::GetAnisotropicMode();
    struct Case
    {
        int mode;
        bool force;
        size_t appliesAfter;
    };
    // Picks a mode that differs from the starting one, whichever that is, so the second case is a
    // real change.
    const int other = start == TextureSettings::kAnisoForceEnabled ? TextureSettings::kAnisoDisabled
                                                                   : TextureSettings::kAnisoForceEnabled;
    // The counts are running totals. Setting the mode already in force adds nothing unless forced,
    // so they go 0, 1, 1, 2, 3. The last case also returns the shared mode to where it started.
    const Case cases[] = {
        {start, false, 0}, {other, false, 1}, {other, false, 1}, {other, true, 2}, {start, false, 3}};
    for (const Case& c : cases)
    {
        TextureSettings::SetAnisotropicMode(c.mode, c.force);
        EXPECT_EQ(c.mode, TextureSettings::GetAnisotropicMode());
        EXPECT_EQ(c.appliesAfter, a->appliedBiases.size());
        EXPECT_EQ(c.appliesAfter, b->appliedBiases.size());
    }
}

/*
 * Turns a recorded screenshot request into an image on the main thread and passes it to a writer
 * thread that encodes and stores it. QueueScreenshot fills the pending globals and
 * CaptureScreenshotNow empties them, then reads the finished frame back or, from factor 2 up, has
 * CaptureSuperSized render it in tiles. The image travels in a ScreenshotJob that
 * ScreenshotWriterThread frees. The pending globals have no lock and stay on the main thread; the
 * two result counters are atomic because both threads use them.
 */
#include "Runtime/Misc/CaptureScreenshot.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>

#include "PlatformDependent/Linux/PlatformFolders.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageIO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"

namespace
{
const char* const kCaptureScreenshotFile = "Runtime/Misc/CaptureScreenshot";

bool gScreenshotPending = false;
std::string gScreenshotPath;
int gScreenshotSuperSize = 0;
Thread gScreenshotThread;
// The writer thread counts too.
std::atomic<int> gScreenshotsWritten(0);
// Raised on the main thread when a capture fails and on the writer thread when storing fails.
std::atomic<int> gScreenshotsFailed(0);

// Cameras are remembered by instance id, not by pointer, because drawing the tiles may destroy
// one. The restore step looks each up again and skips those that are gone.
struct SavedCamera
{
    InstanceID id;
    Rectf viewport;
};

// Holds the bias from before the capture, so restoring sets the exact old value instead of adding
// the change back.
struct SavedTexture
{
    InstanceID id;
    float mipMapBias;
};

// The caller passes its own __LINE__, so the log entry points at the check that failed and not at
// this helper.
void ReportCaptureFailure(int line)
{
    gScreenshotsFailed.fetch_add(1);
    LogMessage("Failed to capture screen shot", 0, kCaptureScreenshotFile, line, kLogModeError);
}

// The window rectangle as whole pixels; false when a value is not finite or does not fit an int, so a
// wild rectangle never reaches a conversion whose result is undefined.
bool WindowRectToPixels(const Rectf& rect, int pixels[4])
{
    const float values[4] = {rect.x, rect.y, rect.width, rect.height};
    for (int i = 0; i < 4; ++i)
    {
        const float v = values[i];
        // INT_MAX as a float rounds up to 2147483648, which no int can hold, so the upper test has
        // to reject equality as well.
        if (!std::isfinite(v) || v <= static_cast<float>(INT_MIN) || v >= static_cast<float>(INT_MAX))
            return false;
        // The fraction is cut off toward zero: a width of 799.9 becomes 799.
        pixels[i] = static_cast<int>(v);
    }
    return true;
}

Camera* FindCamera(InstanceID id)
{
    return DynamicObjectCast<Camera>(Object::FindLoadedObjectByID(id));
}

Texture* FindTexture(InstanceID id)
{
    return DynamicObjectCast<Texture>(Object::FindLoadedObjectByID(id));
}

// Shifts every saved camera's automatic projection by the sub-pixel offset of tile (column, row).
void OffsetCameraProjections(const dynamic_array<SavedCamera>& cameras, int column, int row, int superSize)
{
    for (const SavedCamera& saved : cameras)
    {
        Camera* camera = FindCamera(saved.id);
        if (camera == nullptr)
            continue;
        // Going back to the automatic projection first keeps the offset of one tile from adding to
        // that of the tile before.
        camera->ResetProjectionMatrix();
        const Rectf pixelRect = camera->GetPixelRect();
        Matrix4x4f projection = camera->GetProjectionMatrix();
        // The offsets are fractions of a pixel in clip units, where the viewport is 2 wide. With
        // factor 2 and a width of 800, column 0 gives (0/2 - 0.5) / 400 = -0.00125, half a pixel,
        // and column 1 gives (1/2 - 0.5) / 400 = 0.
        const float k = static_cast<float>(superSize);
        // A camera without pixels draws nothing; its offset would divide by zero.
        const float dx = pixelRect.width > 0.0f
                             ? (static_cast<float>(column) / k - 0.5f) / (pixelRect.width * 0.5f)
                             : 0.0f;
        const float dy =
            pixelRect.height > 0.0f ? (static_cast<float>(row) / k - 0.5f) / (pixelRect.height * 0.5f) : 0.0f;
        // An orthographic projection is shifted through its translation column. In a perspective
        // one the shift must grow with depth to survive the division by w, so it goes into the z
        // column, and the sign flips because w is -z there.
        if (camera->IsOrthographic())
        {
            projection.Get(0, 3) -= dx;
            projection.Get(1, 3) -= dy;
        }
        else
        {
            projection.Get(0, 2) += dx;
            projection.Get(1, 2) += dy;
        }
        camera->SetProjectionMatrix(projection);
    }
}

// Frame pixel (x, y) goes to result pixel (x K + column, y K + row).
void CopyTile(const Image& frame, Image& result, int column, int row, int superSize)
{
    // Both images are RGBA32, so one pixel is one 32-bit word. The row arithmetic counts in whole
    // pixels and expects rows without padding.
    const uint32_t* source = reinterpret_cast<const uint32_t*>(frame.GetImageData());
    uint32_t* destination = reinterpret_cast<uint32_t*>(result.GetImageData());
    const size_t resultWidth = static_cast<size_t>(result.GetWidth());
    const size_t k = static_cast<size_t>(superSize);
    // With factor 2, tile (1, 0) puts frame pixel (3, 2) at (3 * 2 + 1, 2 * 2 + 0) = (7, 4). The K
    // x K tiles together fill each result pixel exactly once, provided the result is K times the
    // frame in both directions.
    for (int y = 0; y < frame.GetHeight(); ++y)
    {
        const uint32_t* sourceRow = source + static_cast<size_t>(y) * static_cast<size_t>(frame.GetWidth());
        uint32_t* destinationRow = destination +
                                   (static_cast<size_t>(y) * k + static_cast<size_t>(row)) * resultWidth +
                                   static_cast<size_t>(column);
        for (int x = 0; x < frame.GetWidth(); ++x)
            destinationRow[static_cast<size_t>(x) * k] = sourceRow[x];
    }
}

// Renders the scene K x K times with sub-pixel camera offsets into an image K times the window's size.
// Null (nothing logged) when the size does not fit, memory cannot be had or a tile's read-back fails;
// the cameras, textures and filtering limits are restored in every case.
Image* CaptureSuperSized(RenderManager& renderManager, GfxDevice& device, const int window[4], int superSize)
{
    const int width = window[2];
    const int height = window[3];
    // The products are formed in 64 bits because a large window times the factor can exceed an
    // int; the check below then runs before the narrowing casts.
    const int64_t resultWidth = static_cast<int64_t>(width) * superSize;
    const int64_t resultHeight = static_cast<int64_t>(height) * superSize;
    if (width <= 0 || height <= 0 || resultWidth > INT_MAX || resultHeight > INT_MAX)
        return nullptr;
    Image* result = HALVO_NEW(Image, kMemTexture)(kTexFormatRGBA32, static_cast<int>(resultWidth),
                                                  static_cast<int>(resultHeight));
    // A failed pixel allocation shows up as an empty image, so emptiness is tested before anything
    // is drawn. No camera or texture has been changed yet, which is why these early returns need
    // no restoring.
    if (result->IsEmpty())
    {
        HALVO_DELETE(result, kMemTexture);
        return nullptr;
    }
    // One frame-sized buffer serves every tile; each read-back overwrites it after CopyTile has
    // spread the previous one.
    Image frame(kTexFormatRGBA32, width, height);
    if (frame.IsEmpty())
    {
        HALVO_DELETE(result, kMemTexture);
        return nullptr;
    }

    dynamic_array<SavedCamera> cameras(kMemDynamicArray);
    for (InstanceID id : renderManager.GetCameras())
    {
        Camera* camera = FindCamera(id);
        if (camera != nullptr)
            cameras.push_back({id, camera->GetNormalizedViewportRect()});
    }

    // Sharper texture sampling for the finer pixels: one mip level per doubling, plus one.
    dynamic_array<SavedTexture> textures(kMemDynamicArray);
    {
        dynamic_array<Object*> objects(kMemDynamicArray);
        Object::FindObjectsOfType(CLASS_Texture, &objects, false);
        // Factor 4 gives 1 + log2(4) = 3, so a texture with bias 0 is sampled at bias -3.
        const float biasChange = 1.0f + std::log2(static_cast<float>(superSize));
        for (Object* object : objects)
        {
            Texture* texture = static_cast<Texture*>(object);
            // The old bias is recorded before it is changed. Textures without mip maps are
            // recorded too, although their bias stays as it is.
            textures.push_back({texture->GetInstanceID(), texture->GetMipMapBias()});
            if (texture->HasMipMap())
                texture->SetMipMapBias(texture->GetMipMapBias() - biasChange);
            texture->ApplySettings();
        }
    }
    int savedMinAniso = 0;
    int savedMaxAniso = 0;
    // The limits are global state, so they are read here and put back after the last tile.
    TextureSettings::GetAnisoLimits(savedMinAniso, savedMaxAniso);
    TextureSettings::SetAnisoLimits(TextureSettings::kMaxAnisoLimit, TextureSettings::kMaxAnisoLimit);

    bool readBackFailed = false;
    // The break below leaves only the column loop, so the flag is tested here as well to end the
    // rows.
    for (int row = 0; row < superSize && !readBackFailed; ++row)
    {
        for (int column = 0; column < superSize; ++column)
        {
            // The order within a tile matters: the offsets must be set before the cameras draw,
            // and the GUI is repainted over the scene before the pixels are read.
            OffsetCameraProjections(cameras, column, row, superSize);
            renderManager.DrawCameras();
            GUIManager::Repaint();
            // A tile that cannot be read would put stale or never-written memory into the file.
            if (!device.ReadbackPixels(window[0], window[1], width, height, frame.GetImageData()))
            {
                readBackFailed = true;
                break;
            }
            CopyTile(frame, *result, column, row, superSize);
        }
    }

    // Restoring starts here and runs after a failed read-back too. The limits go back first, so
    // the ApplySettings calls below already run under the old ones.
    TextureSettings::SetAnisoLimits(savedMinAniso, savedMaxAniso);
    for (const SavedTexture& saved : textures)
    {
        Texture* texture = FindTexture(saved.id);
        if (texture == nullptr)
            continue;
        texture->SetMipMapBias(saved.mipMapBias);
        texture->ApplySettings();
    }
    for (const SavedCamera& saved : cameras)
    {
        Camera* camera = FindCamera(saved.id);
        if (camera == nullptr)
            continue;
        camera->SetNormalizedViewportRect(saved.viewport);
        // Drops the projection of the last tile, which would otherwise stay on the camera in the
        // following frames.
        camera->ResetProjectionMatrix();
    }

    // The half-filled image is discarded only now, after the restoring, so that a failure leaves
    // no altered cameras or textures behind.
    if (readBackFailed)
    {
        HALVO_DELETE(result, kMemTexture);
        return nullptr;
    }
    return result;
}
} // namespace

void QueueScreenshot(const std::string& fileName, int superSize)
{
    // The full path is fixed when the request is made, not when the frame is captured.
    gScreenshotPath = AppendPathName(GetDocumentsDirectory(), fileName);
    // A factor of -3 becomes 0 and one of 40 becomes 16.
    gScreenshotSuperSize =
        superSize < 0 ? 0 : (superSize > kMaxScreenshotSuperSize ? kMaxScreenshotSuperSize : superSize);
    gScreenshotPending = true;
}

bool IsScreenshotPending()
{
    return gScreenshotPending;
}

std::string GetPendingScreenshotPath()
{
    return gScreenshotPending ? gScreenshotPath : std::string();
}

int GetPendingScreenshotSuperSize()
{
    return gScreenshotPending ? gScreenshotSuperSize : 0;
}

void CaptureScreenshotNow()
{
    if (!gScreenshotPending)
        return;
    // The request is taken before anything renders, so a request made while the tiles render waits for
    // the next frame instead of being dropped with this one.
    const std::string path = gScreenshotPath;
    const int superSize = gScreenshotSuperSize;
    gScreenshotPending = false;
    gScreenshotPath.clear();
    gScreenshotSuperSize = 0;

    RenderManager* renderManager = GetRenderManagerPtr();
    GfxDevice* device = GetGraphicsDevice();
    int window[4];
    if (renderManager == nullptr || device == nullptr ||
        !WindowRectToPixels(renderManager->GetWindowRect(), window))
    {
        ReportCaptureFailure(__LINE__);
        return;
    }

    Image* image = nullptr;
    // Factors 0 and 1 both mean one image pixel per window pixel, so the presented frame is read
    // back without drawing again.
    if (superSize < 2)
    {
        image = HALVO_NEW(Image, kMemTexture)(kTexFormatRGBA32, window[2], window[3]);
        if (image->IsEmpty() ||
            !device->ReadbackPixels(window[0], window[1], window[2], window[3], image->GetImageData()))
        {
            HALVO_DELETE(image, kMemTexture);
            image = nullptr;
        }
    }
    else
    {
        image = CaptureSuperSized(*renderManager, *device, window, superSize);
    }
    // Both routes report failure as a null image after freeing their own memory, so one check and
    // one log entry cover them.
    if (image == nullptr)
    {
        ReportCaptureFailure(__LINE__);
        return;
    }

    // Path and image travel in a heap job because the thread outlives this call.
    ScreenshotJob* job = HALVO_NEW(ScreenshotJob, kMemTexture)();
    job->path = path;
    job->image = image;
    // One writer at a time: the previous file is finished before this one starts.
    gScreenshotThread.WaitForExit();
    // From here on the image and the job belong to the writer thread and must not be touched on
    // this one.
    gScreenshotThread.Run(&ScreenshotWriterThread, job, 0, -1);
}

void WaitForScreenshotThread()
{
    gScreenshotThread.WaitForExit();
}

void* ScreenshotWriterThread(void* data)
{
    ScreenshotJob* job = static_cast<ScreenshotJob*>(data);
    Image* image = job->image;
    // Reformat changes the image in place, and when it fails the save is skipped, so no file is
    // written from an image in the wrong format.
    if (!image->Reformat(image->GetWidth(), image->GetHeight(), kTexFormatRGB24) ||
        !SaveImageToPNGFile(*image, job->path))
    {
        gScreenshotsFailed.fetch_add(1);
        LogMessage("Failed to store screen shot", 0, kCaptureScreenshotFile, __LINE__, kLogModeError);
    }
    else
    {
        gScreenshotsWritten.fetch_add(1);
    }
    // The image pointer was read out of the job, and both are freed after success and failure
    // alike, under the same label they were allocated with.
    HALVO_DELETE(image, kMemTexture);
    HALVO_DELETE(job, kMemTexture);
    return nullptr;
}

ScreenshotResults GetScreenshotResults()
{
    ScreenshotResults results;
    // The two counters are loaded one after the other, so while a writer is running they need not
    // describe the same moment.
    results.written = gScreenshotsWritten.load();
    results.failed = gScreenshotsFailed.load();
    return results;
}

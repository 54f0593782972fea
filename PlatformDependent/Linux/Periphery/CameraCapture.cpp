/*
 * Runs a simulated camera session: the owner's thread picks a preset and submits frames, and a
 * worker thread copies them bottom row first into the owner's buffer. A session goes through
 * initCapture, SetImageBuffer and start in that order, because initCapture forgets the earlier
 * buffer. Two mutexes split the shared state: one guards the one-frame queue and its flags, the
 * other the destination buffer, so a slow copy does not hold up a submit.
 */
#include "PlatformDependent/Linux/Periphery/CameraCapture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Has no lock; the worker's path never reads it, so it belongs to the owner's thread.
CameraCaptureProfile gCaptureProfile;

const CaptureSessionPreset kPresetTable[kCapturePresetCount] = {
    {192, 144, "AVCaptureSessionPresetLow"},
    {480, 360, "AVCaptureSessionPresetMedium"},
    {640, 480, "AVCaptureSessionPreset640x480"},
    {1280, 720, "AVCaptureSessionPreset1280x720"},
};
const CaptureSessionPreset kMissingPreset = {0, 0, nullptr};

// The shift needs an index from 0 to kCapturePresetCount - 1, which both callers ensure before
// they get here.
bool PresetExists(int index)
{
    return (gCaptureProfile.availablePresets & (1u << index)) != 0;
}

bool SessionAcceptsPreset(int index)
{
    return PresetExists(index) && (gCaptureProfile.acceptedPresets & (1u << index)) != 0;
}
} // namespace

const CameraCaptureProfile& GetCameraCaptureProfile()
{
    return gCaptureProfile;
}

void SetCameraCaptureProfile(const CameraCaptureProfile& profile)
{
    gCaptureProfile = profile;
}

void ResetCameraCaptureProfile()
{
    gCaptureProfile = CameraCaptureProfile();
}

const CaptureSessionPreset& GetCaptureSessionPreset(int index)
{
    // The range check must come before PresetExists, which shifts by the index. Callers get a
    // reference to a 0 x 0 entry with a null name instead of a null pointer.
    if (index < 0 || index >= kCapturePresetCount)
        return kMissingPreset;
    return PresetExists(index) ? kPresetTable[index] : kMissingPreset;
}

CaptureFrame MakeSyntheticFrame(int width, int height, int bytesPerRow, uint8_t seed)
{
    CaptureFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytesPerRow = bytesPerRow;
    if (height > 0 && bytesPerRow > 0)
    {
        frame.pixels.resize(static_cast<size_t>(height) * static_cast<size_t>(bytesPerRow));
        // Each byte is the low eight bits of the sum: row 2, column 5 and seed 1 give 62 + 5 + 1 =
        // 68.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < bytesPerRow; ++column)
                frame.pixels[static_cast<size_t>(row) * bytesPerRow + column] =
                    static_cast<uint8_t>(row * 31 + column + seed);
    }
    return frame;
}

// A std::thread destroyed while still joinable terminates the process, so the worker is joined
// before the members go.
MyAVController::~MyAVController()
{
    stop();
}

bool MyAVController::initCapture(int deviceIndex, int width, int, int fps)
{
    // Joins any earlier worker first, so the fields below change with no frame in flight. It also
    // clears m_HasSession, which is what leaves a failed call without a session.
    stop();
    {
        std::lock_guard<std::mutex> lock(m_BufferMutex);
        m_ImageBuffer = nullptr;
        m_ImageBufferCapacity = 0;
    }
    m_Width = 0;
    m_Height = 0;
    m_SessionPreset = -1;

    const std::vector<CameraDeviceRecord>& devices = gCaptureProfile.devices;
    if (deviceIndex < 0 || static_cast<size_t>(deviceIndex) >= devices.size())
    {
        ErrorString("Camera capture: no camera at index " + std::to_string(deviceIndex) + " (there are " +
                    std::to_string(devices.size()) + ")");
        return false;
    }
    m_isFrontFacing = devices[deviceIndex].frontFacing;
    m_MinFrameDuration = fps > 0 ? 1.0 / fps : 0.0;

    // The closest width wins; ties keep the earlier entry.
    int chosen = -1;
    // Asking for 800 gives distances 608, 320, 160 and 480, so index 2 wins; asking for 336 ties
    // 192 with 480 and keeps index 0. A refused preset never becomes the one to beat, and chosen
    // stays -1 when none is accepted. The 64-bit subtraction keeps extreme widths from
    // overflowing.
    for (int index = 0; index < kCapturePresetCount; ++index)
    {
        const bool candidate =
            chosen < 0 || std::abs(static_cast<long long>(kPresetTable[index].width) - width) <
                              std::abs(static_cast<long long>(kPresetTable[chosen].width) - width);
        if (candidate && SessionAcceptsPreset(index))
            chosen = index;
    }
    m_SessionPreset = chosen;
    m_HasSession = true;
    return true;
}

void MyAVController::start()
{
    if (!m_HasSession)
        return;
    // After pause the worker still exists, so only the running flag is raised again.
    if (!m_Worker.joinable())
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // stop leaves this true; a new worker that saw it would leave its loop at once.
        m_Quit = false;
        m_Worker = std::thread(&MyAVController::WorkerLoop, this);
    }
    m_Running = true;
}

void MyAVController::pause()
{
    // The worker stays alive, and a frame already queued is still delivered.
    m_Running = false;
}

void MyAVController::stop()
{
    m_Running = false;
    if (m_Worker.joinable())
    {
        {
            // Quit is set under the mutex so the worker cannot miss it between testing its
            // condition and going to sleep. The lock is released before the join, since the worker
            // needs it to finish.
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_Quit = true;
            m_Pending.clear();
        }
        m_QueueChanged.notify_all();
        m_Worker.join();
    }
    m_HasSession = false;
}

bool MyAVController::SubmitFrame(CaptureFrame frame)
{
    if (!m_Running.load())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // The newest frame replaces the waiting one, so the queue never holds more than one. A
        // frame already being copied has left the queue and is not affected.
        if (!m_Pending.empty())
        {
            m_Pending.clear();
            ++m_DroppedFrames;
        }
        m_Pending.push_back(std::move(frame));
    }
    // The worker and WaitUntilIdle sleep on the same condition, so waking just one thread could
    // wake the wrong one.
    m_QueueChanged.notify_all();
    return true;
}

bool MyAVController::SubmitPresetFrame(uint8_t seed)
{
    const CaptureSessionPreset& preset =
        GetCaptureSessionPreset(m_SessionPreset >= 0 ? m_SessionPreset : kCapturePresetLow);
    return SubmitFrame(MakeSyntheticFrame(preset.width, preset.height, preset.width * 4, seed));
}

void MyAVController::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    // An empty queue is not enough, as the last frame may still be in captureOutput. After stop,
    // m_Quit stays true and the wait returns at once.
    m_QueueChanged.wait(lock, [this] { return m_Quit || (m_Pending.empty() && !m_Delivering); });
}

void MyAVController::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    for (;;)
    {
        m_QueueChanged.wait(lock, [this] { return m_Quit || !m_Pending.empty(); });
        // Tested before the queue is read, so no new delivery begins once stop has asked the
        // worker to quit.
        if (m_Quit)
            break;
        CaptureFrame frame = std::move(m_Pending.front());
        m_Pending.pop_front();
        // Set in the same locked section as the pop, so a waiter never sees an empty queue while
        // the frame is still undelivered. The lock is then dropped to let the owner submit during
        // the copy.
        m_Delivering = true;
        lock.unlock();
        captureOutput(frame);
        lock.lock();
        m_Delivering = false;
        m_QueueChanged.notify_all();
    }
    m_Delivering = false;
    m_QueueChanged.notify_all();
}

size_t MyAVController::GetImageBufferRowBytes(int width)
{
    // 32-bit pixels, one more than the frame is wide; in 64 bits so no width wraps it.
    return width < 0 ? 0 : (static_cast<size_t>(width) + 1) * 4;
}

size_t MyAVController::GetImageBufferSize(int width, int height)
{
    return height <= 0 ? 0 : GetImageBufferRowBytes(width) * static_cast<size_t>(height);
}

void MyAVController::SetImageBuffer(uint8_t* buffer, size_t capacity)
{
    // Waits for a copy in progress, so the worker no longer writes to the old buffer once this
    // returns.
    std::lock_guard<std::mutex> lock(m_BufferMutex);
    m_ImageBuffer = buffer;
    m_ImageBufferCapacity = buffer != nullptr ? capacity : 0;
}

void MyAVController::captureOutput(const CaptureFrame& frame)
{
    const int width = frame.width;
    const int height = frame.height;
    m_Width = width;
    m_Height = height;
    {
        std::lock_guard<std::mutex> lock(m_BufferMutex);
        // Negative sizes become 0 here, which makes sourceComplete false and skips the copy.
        const size_t sourceRow = frame.bytesPerRow > 0 ? static_cast<size_t>(frame.bytesPerRow) : 0;
        const size_t destinationRow = GetImageBufferRowBytes(width);
        const size_t rows = height > 0 ? static_cast<size_t>(height) : 0;
        // Only rows the frame really holds.
        const bool sourceComplete = sourceRow != 0 && rows != 0 && frame.pixels.size() / sourceRow >= rows;
        if (m_ImageBuffer != nullptr && sourceComplete && destinationRow != 0)
        {
            // A 192-pixel frame with 768-byte rows fills 768 of the 772 destination bytes; the
            // last four keep their old contents. Longer source rows are cut to the destination
            // row.
            const size_t copyBytes = std::min(sourceRow, destinationRow);
            for (size_t row = 0; row < rows; ++row)
            {
                const size_t offset = row * destinationRow;
                // Comparing the offset first keeps the subtraction from wrapping. For a 2 x 2
                // frame with 8-byte source rows, the second row starts at 12 and fits a capacity
                // of 20, but not 19. Later rows start further on, so the loop can end.
                if (offset > m_ImageBufferCapacity || m_ImageBufferCapacity - offset < copyBytes)
                    break;
                const uint8_t* source = frame.pixels.data() + (rows - 1 - row) * sourceRow;
                std::memcpy(m_ImageBuffer + offset, source, copyBytes);
            }
        }
    }
    // Raised last, so an owner who sees it finds the copy done; it is raised even when nothing was
    // copied.
    m_IsUpdated = true;
}

/*
 * Checks on which thread DSP callbacks run and that releasing a DSP waits for a running one.
 * CountingFilter records its calls in a Probe, which the test reads under the lock or through
 * atomics. The Probe lives on the test's stack, so no callback may touch it after release.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "External/AudioKit/AudioKit.h"

using namespace AudioKit;

namespace
{
// lock guards calls and thread; the atomics can be read without it.
struct Probe
{
    std::mutex lock;
    std::condition_variable seen;
    int calls = 0;
    std::thread::id thread;
    std::atomic<int> inside{0};
    std::atomic<bool> released{false};
    std::atomic<bool> calledAfterRelease{false};
};

Result CountingFilter(DSPState* state, float*, float* out, unsigned length, int channels, int)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    Probe& probe = *static_cast<Probe*>(data);
    // Checked on entry, so a call that starts after the release leaves a trace.
    if (probe.released.load())
        probe.calledAfterRelease = true;
    probe.inside += 1;
    for (unsigned i = 0; i < length * static_cast<unsigned>(channels); ++i)
        out[i] *= 0.5f;
    {
        std::lock_guard<std::mutex> guard(probe.lock);
        probe.calls += 1;
        probe.thread = std::this_thread::get_id();
    }
    probe.seen.notify_all();
    probe.inside -= 1;
    return kOK;
}

// The predicate covers calls made before the wait and spurious wake-ups. There is no timeout: it
// blocks until the mixer has made the calls.
void WaitForCalls(Probe& probe, int calls)
{
    std::unique_lock<std::mutex> guard(probe.lock);
    probe.seen.wait(guard, [&]() { return probe.calls >= calls; });
}
} // namespace

TEST(AudioKitThreadTest, DeviceModeRunsFiltersOnTheMixerThreadAndReleaseWaitsForThem)
{
    System* system = nullptr;
    System::create(&system);
    system->setDeviceMode(true);
    system->setOutput(kOutputFreeRunningThread);
    ASSERT_EQ(system->init(100, 0, nullptr), kOK);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    // Repeated because the release meets the mixer at a different moment each time.
    for (int round = 0; round < 20; ++round)
    {
        Probe probe;
        DSPDescription description = {"probe", &CountingFilter, &probe};
        DSP* dsp = nullptr;
        ASSERT_EQ(system->createDSP(&description, &dsp), kOK);
        ChannelGroup* group = nullptr;
        system->createChannelGroup("g", &group);
        master->addGroup(group);
        group->addDSP(dsp);
        // Three calls prove the filter is live on the mixer before the settings change.
        WaitForCalls(probe, 3);
        {
            // The mixer is still running and writes thread, so the lock is needed.
            std::lock_guard<std::mutex> guard(probe.lock);
            EXPECT_NE(probe.thread, std::this_thread::get_id());
        }
        // Main-thread calls meanwhile are serialised against the mixer.
        group->setVolume(0.5f);
        dsp->setBypass(round % 2 == 0);
        dsp->setBypass(false);
        const Vector at = {1, 2, 3};
        system->set3DListenerAttributes(0, &at, nullptr, nullptr, nullptr);
        system->update();
        ASSERT_EQ(dsp->release(), kOK);
        // release() returns only when no read is in progress.
        EXPECT_EQ(probe.inside.load(), 0);
        probe.released = true;
        group->release();
        EXPECT_FALSE(probe.calledAfterRelease.load());
    }
    uint32_t high = 0, low = 0;
    system->getDSPClock(&high, &low);
    // Nobody asked for frames, so the clock moved on the mixer thread alone.
    EXPECT_GT(low, 0u);
    system->release();
}

TEST(AudioKitThreadTest, ManualModeCallsFiltersOnTheCallersThread)
{
    System* system = nullptr;
    System::create(&system);
    system->setOutput(kOutputNoSound);
    ASSERT_EQ(system->init(100, 0, nullptr), kOK);
    Probe probe;
    DSPDescription description = {"probe", &CountingFilter, &probe};
    DSP* dsp = nullptr;
    system->createDSP(&description, &dsp);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->addDSP(dsp);
    // 2048 frames are two blocks of 1024, one call each.
    system->advance(2048);
    system->update();
    // Read without the lock because the filter ran on this same thread.
    EXPECT_EQ(probe.calls, 2);
    EXPECT_EQ(probe.thread, std::this_thread::get_id());
    // No device: device mode over PortAudio cannot start.
    System* device = nullptr;
    System::create(&device);
    device->setDeviceMode(true);
    device->setOutput(kOutputWavWriter);
    device->setOutputFile("audio_kit_threads.wav");
    // With the WAV writer as output, init succeeds in device mode too.
    EXPECT_EQ(device->init(100, 0, nullptr), kOK);
    device->release();
    remove("audio_kit_threads.wav");
    system->release();
}

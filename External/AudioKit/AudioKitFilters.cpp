// The kit's own DSP types: a two-pole low-pass.

#include <algorithm>
#include <cmath>

#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
const float kMinCutoff = 10.0f;
// Both limits lie below 22050, half of kRate, so w0 stays under pi, the sine in Design stays
// positive and a0 stays above 1.
const float kMaxCutoff = 22000.0f;
const double kRate = 44100.0;

// The bilinear Butterworth low-pass (Q = 1/sqrt 2) for the cutoff.
void Design(DSP::Data& d, float cutoff)
{
    const double w0 = 2.0 * M_PI * double(cutoff) / kRate;
    const double alpha = std::sin(w0) / (2.0 * M_SQRT1_2);
    const double c = std::cos(w0);
    // Dividing everything by a0 lets the filter loop skip that division. At a cutoff of 11025, c
    // is 0 and a0 about 1.707, giving b0 0.293, b1 0.586, a1 0 and a2 0.172.
    const double a0 = 1.0 + alpha;
    d.b0 = static_cast<float>((1.0 - c) / 2.0 / a0);
    d.b1 = static_cast<float>((1.0 - c) / a0);
    d.b2 = d.b0;
    d.a1 = static_cast<float>(-2.0 * c / a0);
    d.a2 = static_cast<float>((1.0 - alpha) / a0);
    // Remembered so that LowPassRead redesigns only after a change; the initial -1 lies outside
    // the clamped range and forces a design on the first block.
    d.designedCutoff = cutoff;
}
} // namespace

Result LowPassRead(DSPState* state, float* in, float* out, unsigned int length, int inChannels, int outChannels)
{
    DSP::Data& d = *state->instance->m_Data;
    // Loaded once, so the whole block runs with one cutoff. Relaxed order is enough because no
    // other data is published with it.
    const float cutoff = d.cutoff.load(std::memory_order_relaxed);
    if (cutoff != d.designedCutoff)
        Design(d, cutoff);
    // The kOutputChannels bound keeps c inside the z1 and z2 arrays.
    const int channels = std::min(std::min(inChannels, outChannels), kOutputChannels);
    for (int c = 0; c < channels; ++c)
    {
        // Transposed direct form II, one channel of the interleaved block at a time.
        float z1 = d.z1[c], z2 = d.z2[c];
        for (unsigned int i = 0; i < length; ++i)
        {
            const size_t at = static_cast<size_t>(i) * static_cast<size_t>(outChannels) + static_cast<size_t>(c);
            const float x = in[static_cast<size_t>(i) * static_cast<size_t>(inChannels) + static_cast<size_t>(c)];
            const float y = d.b0 * x + z1;
            // z1 needs the previous sample's z2, so it must be updated first.
            z1 = d.b1 * x - d.a1 * y + z2;
            z2 = d.b2 * x - d.a2 * y;
            out[at] = y;
        }
        // Denormals would slow the mixer down once the signal has died away.
        d.z1[c] = std::fabs(z1) < 1e-20f ? 0.0f : z1;
        d.z2[c] = std::fabs(z2) < 1e-20f ? 0.0f : z2;
    }
    return kOK;
}

Result System::createDSPByType(DSPType type, DSP** dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = nullptr;
    if (type != kDSPTypeLowPass)
        return kErrUnsupported;
    DSPDescription description = {};
    description.read = &LowPassRead;
    const Result result = createDSP(&description, dsp);
    // setParameter and getParameter refuse the DSP until its type is stored.
    if (result == kOK)
        (*dsp)->m_Data->type = type;
    return result;
}

Result DSP::setParameter(int index, float value)
{
    if (m_Data->type != kDSPTypeLowPass || index != kDSPLowPassCutoff || !std::isfinite(value))
        return kErrInvalidParam;
    // Out-of-range values are clamped, not refused: 5 becomes 10 and 30000 becomes 22000, which
    // getParameter then reports.
    m_Data->cutoff.store(std::max(kMinCutoff, std::min(kMaxCutoff, value)), std::memory_order_relaxed);
    return kOK;
}

Result DSP::getParameter(int index, float* value) const
{
    if (value == nullptr || m_Data->type != kDSPTypeLowPass || index != kDSPLowPassCutoff)
        return kErrInvalidParam;
    *value = m_Data->cutoff.load(std::memory_order_relaxed);
    return kOK;
}
} // namespace AudioKit

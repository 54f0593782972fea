#pragma once
// The mixer's linear converter: each output frame interpolates linearly between the two input frames
// around its read position, which moves by the rate ratio per frame. The position's fraction and the
// input frames it still needs are carried from one block to the next, so a stream converted in blocks of
// any size, at a ratio that changes between blocks, comes out as one continuous signal.
//
// One per channel slot, used by the mixing thread under the kit's lock. Input is pulled through a callback
// in chunks; a callback that answers no frames ends the input.

#include <cstddef>
#include <vector>

namespace AudioKit
{
class LinearResampler
{
public:
    // Reads up to frames input frames into out (channels interleaved); fewer only at the input's end.
    typedef size_t (*Pull)(void* context, float* out, size_t frames);

    // Forgets the buffered input and the position: the next frame out is the next frame in.
    void Reset();

    // Writes up to frames output frames of channels interleaved samples into out, step input frames apart
    // (step > 0: 2 plays twice as fast). Answers the frames written: fewer once the input has ended.
    size_t Process(int channels, double step, float* out, size_t frames, Pull pull, void* context);

    // Input frames consumed from the source but not yet passed by the read position.
    size_t GetBufferedFrames() const { return m_Frames; }

private:
    std::vector<float> m_Input;
    size_t m_Frames = 0;     // buffered input frames, the first at read position 0
    double m_Position = 0.0; // read position in input frames from the first buffered one
    int m_Channels = 0;
    bool m_Ended = false;
};
} // namespace AudioKit

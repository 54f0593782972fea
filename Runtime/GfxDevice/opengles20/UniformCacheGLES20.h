#pragma once
// The values the ES 2.0 device last sent to the float uniforms of each program. GL keeps a uniform's
// value in its program object until the program is linked again or the context goes, so a value equal
// to the one last sent to the same location of the same program changes nothing and is not sent again.
// The device owns one cache; it names the current program (UseProgram), drops a program when it is
// deleted or linked again (ForgetProgram) and drops everything when its state is invalidated, since then
// anyone may have written any location. A location only the cache's users write is safe to cache: every
// float uniform write of the engine's programs goes through it. Main thread, as GL.

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

class UniformCacheGLES20
{
public:
    enum
    {
        // Locations at or past this are sent every time; GL implementations number them from 0.
        kMaxCachedLocation = 4096,
        // A 4x4 matrix is the largest value sent.
        kMaxValueFloats = 16,
    };

    UniformCacheGLES20();
    ~UniformCacheGLES20();
    UniformCacheGLES20(const UniformCacheGLES20&) = delete;
    UniformCacheGLES20& operator=(const UniformCacheGLES20&) = delete;

    // The program the next checks are about. A program below 1 (none, or unknown) caches nothing.
    void SetCurrentProgram(int program);
    // What is known of one program goes (it was deleted, or is about to be linked again).
    void ForgetProgram(unsigned program);
    // What is known of every program goes.
    void ForgetAll();

    // True when Count floats must be sent to location of the current program: nothing is known of it or
    // the last value sent differs bit for bit. The value is then recorded as sent, so the caller must
    // send it. The size is a constant so the comparison is made inline.
    template <int Count> bool NeedsSend(int location, const float* values)
    {
        static_assert(Count >= 1 && Count <= kMaxValueFloats, "uniform values are 1 to 16 floats");
        if (!Caches(location))
            return true;
        std::vector<Slot>& slots = *m_Current;
        if (static_cast<size_t>(location) >= slots.size())
            slots.resize(static_cast<size_t>(location) + 1);
        Slot& slot = slots[static_cast<size_t>(location)];
        if (slot.count == Count && std::memcmp(slot.values, values, sizeof(float) * Count) == 0)
            return false;
        slot.count = Count;
        std::memcpy(slot.values, values, sizeof(float) * Count);
        ++m_Generation;
        return true;
    }

    // Whether location of the current program is cached (else every value is sent).
    bool Caches(int location) const
    {
        return m_Current != nullptr && location >= 0 && location < kMaxCachedLocation;
    }
    // Changes whenever a recorded value or the current program changes, or records go: a caller that saw
    // the same figure around its own send knows its value is still the one recorded, without comparing.
    uint64_t GetGeneration() const { return m_Generation; }

    // The same for a vector of 1 to 4 floats, 9 (a 3x3 matrix) or 16 (a 4x4 matrix); any other count is
    // passed on.
    bool NeedsSend(int location, const float* values, int count)
    {
        switch (count)
        {
        case 1:
            return NeedsSend<1>(location, values);
        case 2:
            return NeedsSend<2>(location, values);
        case 3:
            return NeedsSend<3>(location, values);
        case 4:
            return NeedsSend<4>(location, values);
        case 9:
            return NeedsSend<9>(location, values);
        case 16:
            return NeedsSend<16>(location, values);
        default:
            return true;
        }
    }

    // For tests: the number of programs with a record.
    size_t GetProgramCount() const { return m_Programs.size(); }

private:
    struct Slot
    {
        int count = 0; // 0: nothing sent yet
        float values[kMaxValueFloats];
    };
    // The record of a program stays at one address while it lives (an unordered map keeps references to its
    // elements across inserts and rehashing), so the current one can be kept across inserts of others.
    std::unordered_map<unsigned, std::vector<Slot>> m_Programs;
    std::vector<Slot>* m_Current;
    int m_CurrentProgram;
    uint64_t m_Generation;
};

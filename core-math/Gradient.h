#pragma once
// A colour ramp of up to eight colour keys and eight alpha keys with 16-bit key times (0 = 0.0 to
// 65535 = 1.0), evaluated in fixed point to a 32-bit colour. A plain value that owns nothing; the keys in
// use are expected in ascending time order. Evaluate and Bake touch nothing but their arguments.

#include <cstdint>

#include "core-math/Color.h"

// The evaluation table of a gradient at its merged key times, for users that interpolate without
// dividing: factors[i] is the fixed-point (2^24) reciprocal of times[i] - times[i - 1]; factors[0] unset.
struct BakedGradient
{
    enum
    {
        kMaxEntries = 16
    };
    ColorRGBA32 colors[kMaxEntries];
    uint32_t times[kMaxEntries];
    uint32_t factors[kMaxEntries];
    int32_t count;
};

class Gradient
{
public:
    enum
    {
        kMaxKeys = 8
    };

    // Colour keys r, g, b of key i; the alpha of alpha key i is byte a of key i.
    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    // White to white, opaque, over the whole range.
    Gradient();

    // The colour at time in 0..1; times outside clamp and NaN counts as 0.
    ColorRGBA32 Evaluate(float time) const;
    void Bake(BakedGradient& out) const;

    // Key counts above eight are cut to eight with an error; fewer than two become two spanning the
    // whole range.
    void RepairAfterRead();

    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                        "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                              "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                              "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i], 1);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], 1);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], 1);
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 1);
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 1);
        transfer.Align();
        if (transfer.IsReading())
            RepairAfterRead();
    }
};

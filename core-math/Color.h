/*
 * Stores, combines and converts RGBA colours. Arithmetic is done on ColorRGBAf, whose operators
 * treat alpha like the other channels and do not clamp, so values outside 0..1 survive until a
 * conversion to ColorRGBA32 clamps and rounds them. ColorRGBA32 moves between its four bytes and
 * one 32-bit word, which it also uses for comparison and serialization. The float class is
 * serialized as four separate fields instead.
 */
#pragma once
// Colours as plain values: ColorRGBAf with four float channels and ColorRGBA32 with four byte channels
// (r, g, b, a in memory order; as a 32-bit word r is the low byte).

#include <cstdint>

#include "core-math/FloatConversion.h"

class ColorRGBAf
{
public:
    float r, g, b, a;

    // The default is transparent black, the same value as clear(); the next constructor makes a
    // colour opaque when alpha is left out.
    ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    void Set(float inR, float inG, float inB, float inA)
    {
        r = inR;
        g = inG;
        b = inB;
        a = inA;
    }
    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    // Indexes from r across the four adjacent floats, so i must be 0 to 3; it is not checked, and
    // the member order must stay r, g, b, a.
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    // Exact comparison, so a colour with a NaN channel differs even from itself;
    // CompareApproximately takes a tolerance.
    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
    ColorRGBAf& operator+=(const ColorRGBAf& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    // Scales alpha as well: opaque white times 0.5 is half-transparent grey.
    ColorRGBAf& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }

    static ColorRGBAf white() { return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f); }
    static ColorRGBAf black() { return ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f); }
    static ColorRGBAf clear() { return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f); }

    // Persistent fields are the memory bytes in order: binary reads copy it whole.
    static constexpr bool kSerializedAsPlainBytes = true;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
// Channel-wise product.
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}
inline ColorRGBAf operator*(float s, const ColorRGBAf& c)
{
    return c * s;
}
// t is not clamped. From 0.2 to 0.6, t = 0.5 gives 0.4 and t = 2 carries on to 1.0.
inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t)
{
    return from + (to - from) * t;
}
// The tolerance applies to each channel by itself, so one channel, alpha included, that is further
// off than epsilon makes the colours differ.
inline bool CompareApproximately(const ColorRGBAf& x, const ColorRGBAf& y, float epsilon = 0.00001f)
{
    return CompareApproximately(x.r, y.r, epsilon) && CompareApproximately(x.g, y.g, epsilon) &&
           CompareApproximately(x.b, y.b, epsilon) && CompareApproximately(x.a, y.a, epsilon);
}

class ColorRGBA32
{
public:
    uint8_t r, g, b, a;

    ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // From a word with r in the low byte.
    explicit ColorRGBA32(uint32_t word) { SetUInt32(word); }
    // Each channel clamped to 0..1 and rounded to a byte.
    explicit ColorRGBA32(const ColorRGBAf& c)
        : r(NormalizedToByte(c.r)), g(NormalizedToByte(c.g)), b(NormalizedToByte(c.b)),
          a(NormalizedToByte(c.a))
    {
    }

    // Built with shifts, so the word is the same on any byte order: bytes 0x11, 0x22, 0x33, 0x44
    // give 0x44332211. The casts come before the shifts because a byte would otherwise be promoted
    // to signed int, where an alpha of 128 or more shifted by 24 reaches the sign bit.
    uint32_t GetUInt32() const
    {
        return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
               (static_cast<uint32_t>(a) << 24);
    }
    void SetUInt32(uint32_t word)
    {
        // Each cast keeps only the low 8 bits of the shifted word, which makes this the exact
        // reverse of GetUInt32.
        r = static_cast<uint8_t>(word);
        g = static_cast<uint8_t>(word >> 8);
        b = static_cast<uint8_t>(word >> 16);
        a = static_cast<uint8_t>(word >> 24);
    }
    // Converting the result back gives the same bytes, since NormalizedToByte rounds: 128 becomes
    // about 0.502 and returns to 128.
    ColorRGBAf ToColorRGBAf() const
    {
        return ColorRGBAf(ByteToNormalized(r), ByteToNormalized(g), ByteToNormalized(b), ByteToNormalized(a));
    }
    uint8_t& operator[](int i) { return (&r)[i]; }
    const uint8_t& operator[](int i) const { return (&r)[i]; }

    bool operator==(const ColorRGBA32& c) const { return GetUInt32() == c.GetUInt32(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    // The word's bytes, low first, are r, g, b, a: the memory bytes on a little-endian device only.
    static constexpr bool kSerializedAsPlainBytes = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    // One 32-bit field "rgba".
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // One path serves both directions: the word starts as the current colour for writing, and
        // is unpacked into the channels only when reading.
        uint32_t word = GetUInt32();
        transfer.Transfer(word, "rgba", 1);
        if (transfer.IsReading())
            SetUInt32(word);
    }
};

#pragma once
// Rectangle of floats: corner (x, y) and size (width, height); a plain value.

#include "core-math/Vector2.h"

class Rectf
{
public:
    float x, y, width, height;

    Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    float GetXMin() const { return x; }
    float GetYMin() const { return y; }
    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    Vector2f GetPosition() const { return Vector2f(x, y); }
    Vector2f GetSize() const { return Vector2f(width, height); }
    Vector2f GetCenter() const { return Vector2f(x + width * 0.5f, y + height * 0.5f); }
    bool IsEmpty() const { return width <= 0.0f || height <= 0.0f; }

    void Set(float inX, float inY, float inWidth, float inHeight)
    {
        x = inX;
        y = inY;
        width = inWidth;
        height = inHeight;
    }
    // Inside on the minimum edges, outside on the maximum edges.
    bool Contains(float px, float py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool Contains(const Vector2f& p) const { return Contains(p.x, p.y); }

    // Clips this rectangle to other; disjoint rectangles leave width or height 0.
    void Intersect(const Rectf& other)
    {
        const float newX = x > other.x ? x : other.x;
        const float newY = y > other.y ? y : other.y;
        const float right = GetXMax() < other.GetXMax() ? GetXMax() : other.GetXMax();
        const float top = GetYMax() < other.GetYMax() ? GetYMax() : other.GetYMax();
        x = newX;
        y = newY;
        width = right - newX > 0.0f ? right - newX : 0.0f;
        height = top - newY > 0.0f ? top - newY : 0.0f;
    }

    bool operator==(const Rectf& r) const
    {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    bool operator!=(const Rectf& r) const { return !(*this == r); }

    // Persistent fields are the memory bytes in order: binary reads copy it whole.
    static constexpr bool kSerializedAsPlainBytes = true;
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Values
{
    public static class RectOffsetText
    {
        [Case]
        static void TextAndRectanglesByPosition()
        {
            var offset = new RectOffset(1, 2, 3, 4);
            Check.Equal("RectOffset (l:1 r:2 t:3 b:4)", offset.ToString(), "text of an offset");
            // The natives copy the rectangle's four floats by position.
            Check.That(offset.Add(new Rect(10F, 10F, 100F, 50F)).Equals(new Rect(9F, 7F, 103F, 57F)), "Add");
            Check.That(offset.Remove(new Rect(10F, 10F, 100F, 50F)).Equals(new Rect(11F, 13F, 97F, 43F)), "Remove");
            Check.Equal("RectOffset (l:0 r:0 t:0 b:0)", new RectOffset().ToString(), "a new offset");
        }
    }
}

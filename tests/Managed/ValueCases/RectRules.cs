using System;
using System.Runtime.InteropServices;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Values
{
    public static class RectRules
    {
        struct Point
        {
            public float x;
            public float y;
            public bool inside;

            public Point(float x, float y, bool inside)
            {
                this.x = x;
                this.y = y;
                this.inside = inside;
            }
        }

        // The near edges are inside, the far ones outside.
        static readonly Point[] points = {
            new Point(0F, 0F, true),
            new Point(9.99F, 5F, true),
            new Point(10F, 5F, false),
            new Point(5F, 10F, false),
            new Point(-0.01F, 5F, false),
            new Point(5F, -0.01F, false),
            new Point(float.NaN, 5F, false),
        };

        [Case]
        static void ContainsTakesTheNearEdges()
        {
            var r = new Rect(0F, 0F, 10F, 10F);
            foreach (Point p in points)
            {
                string label = r + " contains (" + Check.Show(p.x) + ", " + Check.Show(p.y) + ")";
                Check.Equal(p.inside, r.Contains(new Vector2(p.x, p.y)), label);
                Check.Equal(p.inside, r.Contains(new Vector3(p.x, p.y, 1000F)), label + " with a z");
            }
            var empty = new Rect(0F, 0F, 0F, 0F);
            Check.That(!empty.Contains(new Vector2(0F, 0F)), "an empty rectangle contains nothing");
        }

        static readonly float[] edges = { 15F, 40F, 2F, 9F };

        [Case]
        static void EdgesKeepTheOtherSide()
        {
            var r = new Rect(10F, 0F, 20F, 5F);
            r.xMin = edges[0];
            Check.Equal(15F, r.x, "x after xMin = 15");
            Check.Equal(15F, r.width, "width after xMin = 15");
            Check.Equal(30F, r.xMax, "xMax after xMin = 15");

            r = new Rect(10F, 0F, 20F, 5F);
            r.xMax = edges[1];
            Check.Equal(10F, r.x, "x after xMax = 40");
            Check.Equal(30F, r.width, "width after xMax = 40");

            r = new Rect(10F, 1F, 20F, 5F);
            r.yMin = edges[2];
            Check.Equal(2F, r.y, "y after yMin = 2");
            Check.Equal(4F, r.height, "height after yMin = 2");
            r.yMax = edges[3];
            Check.Equal(7F, r.height, "height after yMax = 9");
            Check.Equal(2F, r.yMin, "yMin after yMax = 9");
        }

        [Case]
        static void ConstructorsAndProperties()
        {
            Rect mm = Rect.MinMaxRect(edges[2] - 1F, 2F, 4F, 8F);
            Check.That(mm.Equals(new Rect(1F, 2F, 3F, 6F)), "MinMaxRect(1, 2, 4, 8) is " + mm);
            Rect copy = new Rect(mm);
            Check.That(copy.Equals(mm), "the copy " + copy);
            copy.width = 10F;
            copy.height = 11F;
            copy.x = 12F;
            copy.y = 13F;
            Check.That(copy.Equals(new Rect(12F, 13F, 10F, 11F)), "set through the properties: " + copy);
            Check.Equal(3F, mm.width, "the source is left alone");
            Check.Equal(16, Marshal.SizeOf(typeof(Rect)), "four floats");
        }

        [Case]
        static void ExactEqualsAndHash()
        {
            var a = new Rect(1F, 2F, 3F, 4F);
            var b = new Rect(1F, 2F, 3F + edges[0] * 1e-06F, 4F);
            Check.That(!a.Equals(b), "1.5e-05 apart is not Equals");
            Check.That(!a.Equals(new Vector4(1F, 2F, 3F, 4F)), "a Vector4 is not Equals");
            Check.Equal(a.GetHashCode(), new Rect(1F, 2F, 3F, 4F).GetHashCode(), "equal rectangles hash alike");
            Check.NotEqual(a.GetHashCode(), new Rect(2F, 1F, 3F, 4F).GetHashCode(), "swapped x and y hash apart");
        }

        [Case]
        static void Text()
        {
            Check.Equal("(x:1.00, y:2.00, width:3.00, height:6.50)", new Rect(1F, 2F, 3F, 6.5F).ToString(), "text of a rectangle");
        }
    }
}

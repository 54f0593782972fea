using System;
using HalvoEngine;

// A rectangle by its corners in space, for clipping sprites; its width and height are measured when first
// read after the corners changed (NaN until then).
[Serializable]
public struct Rect3D
{
    public Vector3 topLeft;
    public Vector3 topRight;
    public Vector3 bottomLeft;
    public Vector3 bottomRight;
    float measuredWidth;
    float measuredHeight;

    public Rect3D(Vector3 p0, Vector3 p1, Vector3 p2)
    {
        topLeft = topRight = bottomLeft = bottomRight = Vector3.zero;
        measuredWidth = measuredHeight = 0.0f;
        FromPoints(p0, p1, p2);
    }

    public Rect3D(Rect r)
    {
        topLeft = topRight = bottomLeft = bottomRight = Vector3.zero;
        measuredWidth = measuredHeight = 0.0f;
        FromRect(r);
    }

    public void FromPoints(Vector3 p0, Vector3 p1, Vector3 p2)
    {
        topLeft = p0;
        topRight = p1;
        bottomLeft = p2;
        bottomRight = p1 + (p2 - p0);
        measuredWidth = float.NaN;
        measuredHeight = float.NaN;
    }

    public void FromRect(Rect r)
    {
        FromPoints(new Vector3(r.x, r.y + r.height, 0.0f), new Vector3(r.x + r.width, r.y + r.height, 0.0f),
                   new Vector3(r.x, r.y, 0.0f));
    }

    public float width
    {
        get
        {
            if (float.IsNaN(measuredWidth))
                measuredWidth = Vector3.Distance(topRight, topLeft);
            return measuredWidth;
        }
    }

    public float height
    {
        get
        {
            if (float.IsNaN(measuredHeight))
                measuredHeight = Vector3.Distance(topLeft, bottomLeft);
            return measuredHeight;
        }
    }

    public Rect GetRect()
    {
        return Rect.MinMaxRect(bottomLeft.x, bottomLeft.y, topRight.x, topLeft.y);
    }

    public void MultFast(Matrix4x4 m)
    {
        topLeft = m.MultiplyPoint3x4(topLeft);
        topRight = m.MultiplyPoint3x4(topRight);
        bottomLeft = m.MultiplyPoint3x4(bottomLeft);
        bottomRight = m.MultiplyPoint3x4(bottomRight);
        measuredWidth = float.NaN;
        measuredHeight = float.NaN;
    }

    public static Rect3D Multiply(Rect3D r, Matrix4x4 m)
    {
        return new Rect3D(m.MultiplyPoint3x4(r.topLeft), m.MultiplyPoint3x4(r.topRight), m.MultiplyPoint3x4(r.bottomLeft));
    }
}

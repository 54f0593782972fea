using System;
using HalvoEngine;

// The stored settings of one sprite. No run-time code reads them; they are copied and compared.
[Serializable]
public class SpriteSettingsRecord2D
{
    public string name = "";
    public HalvoEngine.Object asset1;
    // Working state only: neither copied nor compared.
    public int transientField;
    public HalvoEngine.Object asset2;
    public OutlinePath2D[] outlinesA = new OutlinePath2D[0];
    public OutlinePath2D[] outlinesB;
    public bool flag1;
    public Vector3 scaleVector = new Vector3(1.0f, 1.0f, 1.0f);
    public int value1;
    public int mode1 = 4;
    public float float1;
    public float float2;
    public bool flag2;
    public bool flag3;
    public int value2 = 64;
    public int value3;
    public int value4;
    public int value5;
    public int value6;
    public bool flag4;
    public bool flag5;
    public int value7;
    public int value8;
    public int value9;
    public bool flag6;
    public int value10;
    public int value11;
    public int value12;
    public int value13;
    public int value14;
    public int value15;
    public Vector2 vector1;
    public Vector2 vector2;
    public int value16;
    public bool flag7;
    public bool flag8;
    public int value17;

    public void CopyFrom(SpriteSettingsRecord2D other)
    {
        name = other.name;
        asset1 = other.asset1;
        asset2 = other.asset2;
        outlinesA = CopyOutlines(other.outlinesA);
        outlinesB = CopyOutlines(other.outlinesB);
        flag1 = other.flag1;
        scaleVector = other.scaleVector;
        value1 = other.value1;
        mode1 = other.mode1;
        float1 = other.float1;
        float2 = other.float2;
        flag2 = other.flag2;
        flag3 = other.flag3;
        value2 = other.value2;
        value3 = other.value3;
        value4 = other.value4;
        value5 = other.value5;
        value6 = other.value6;
        flag4 = other.flag4;
        flag5 = other.flag5;
        value7 = other.value7;
        value8 = other.value8;
        value9 = other.value9;
        flag6 = other.flag6;
        value10 = other.value10;
        value11 = other.value11;
        value12 = other.value12;
        value13 = other.value13;
        value14 = other.value14;
        value15 = other.value15;
        vector1 = other.vector1;
        vector2 = other.vector2;
        value16 = other.value16;
        flag7 = other.flag7;
        flag8 = other.flag8;
        value17 = other.value17;
    }

    public SpriteSettingsRecord2D Clone()
    {
        var copy = new SpriteSettingsRecord2D();
        copy.CopyFrom(this);
        return copy;
    }

    public bool Equals(SpriteSettingsRecord2D other)
    {
        if (other == null)
            return false;
        return name == other.name && asset1 == other.asset1 && asset2 == other.asset2 &&
               SameOutlines(outlinesA, other.outlinesA) && SameOutlines(outlinesB, other.outlinesB) && flag1 == other.flag1 &&
               scaleVector == other.scaleVector && value1 == other.value1 && mode1 == other.mode1 && float1 == other.float1 &&
               float2 == other.float2 && flag2 == other.flag2 && flag3 == other.flag3 && value2 == other.value2 &&
               value3 == other.value3 && value4 == other.value4 && value5 == other.value5 && value6 == other.value6 &&
               flag4 == other.flag4 && flag5 == other.flag5 && value7 == other.value7 && value8 == other.value8 &&
               value9 == other.value9 && flag6 == other.flag6 && value10 == other.value10 && value11 == other.value11 &&
               value12 == other.value12 && value13 == other.value13 && value14 == other.value14 && value15 == other.value15 &&
               vector1 == other.vector1 && vector2 == other.vector2 && value16 == other.value16 && flag7 == other.flag7 &&
               flag8 == other.flag8 && value17 == other.value17;
    }

    // A missing list copies as an empty one; missing entries stay missing.
    static OutlinePath2D[] CopyOutlines(OutlinePath2D[] source)
    {
        if (source == null)
            return new OutlinePath2D[0];
        var copy = new OutlinePath2D[source.Length];
        for (int i = 0; i < source.Length; ++i)
        {
            if (source[i] == null)
                continue;
            copy[i] = new OutlinePath2D();
            copy[i].CopyFrom(source[i]);
        }
        return copy;
    }

    // Both missing, or both present with pairwise-equal entries; a missing list never equals an empty one.
    static bool SameOutlines(OutlinePath2D[] a, OutlinePath2D[] b)
    {
        if (a == null || b == null)
            return a == null && b == null;
        if (a.Length != b.Length)
            return false;
        for (int i = 0; i < a.Length; ++i)
        {
            if (a[i] == null || b[i] == null)
            {
                if (a[i] != b[i])
                    return false;
            }
            else if (!a[i].Equals(b[i]))
            {
                return false;
            }
        }
        return true;
    }
}

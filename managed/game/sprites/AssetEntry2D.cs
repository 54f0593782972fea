using System;
using HalvoEngine;

// One asset entry of the collection settings.
[Serializable]
public class AssetEntry2D
{
    public HalvoEngine.Object asset1;
    public int index1;
    public int index2;
    public int index3;
    public int mode1 = 4;
    public int index5;
    public Vector3 scaleVector = new Vector3(1.0f, 1.0f, 1.0f);
    // Working state only: neither copied nor compared.
    public bool transientFlag;
    public bool flag1;
    public int value1;
    public int value2;
    public int value3;
    public int value4;
    public int value5;
    public int value6;
    public int value7;
    public int value8;
    public int value9 = 1;

    public string Name
    {
        get { return asset1 != null ? asset1.name : KitNames.NoAssetName; }
    }

    public void CopyFrom(AssetEntry2D other)
    {
        asset1 = other.asset1;
        index1 = other.index1;
        index2 = other.index2;
        index3 = other.index3;
        mode1 = other.mode1;
        index5 = other.index5;
        scaleVector = other.scaleVector;
        flag1 = other.flag1;
        value1 = other.value1;
        value2 = other.value2;
        value3 = other.value3;
        value4 = other.value4;
        value5 = other.value5;
        value6 = other.value6;
        value7 = other.value7;
        value8 = other.value8;
        value9 = other.value9;
    }

    public bool Equals(AssetEntry2D other)
    {
        return other != null && asset1 == other.asset1 && index1 == other.index1 && index2 == other.index2 &&
               index3 == other.index3 && mode1 == other.mode1 && index5 == other.index5 && scaleVector == other.scaleVector &&
               flag1 == other.flag1 && value1 == other.value1 && value2 == other.value2 && value3 == other.value3 &&
               value4 == other.value4 && value5 == other.value5 && value6 == other.value6 && value7 == other.value7 &&
               value8 == other.value8 && value9 == other.value9;
    }
}

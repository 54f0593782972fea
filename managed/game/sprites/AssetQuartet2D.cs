using System;
using HalvoEngine;

// Four assets that belong together, and whether they are used.
[Serializable]
public class AssetQuartet2D
{
    public HalvoEngine.Object asset1;
    public HalvoEngine.Object asset2;
    public HalvoEngine.Object asset3;
    public HalvoEngine.Object asset4;
    public bool enabled;
    public bool flag1;
    public bool flag2;
    public int value1;

    public string Name
    {
        get
        {
            if (asset1 == null || asset2 == null)
                return KitNames.NoAssetName;
            return asset3 == null ? asset1.name + KitNames.IncompleteAssetSuffix : asset1.name;
        }
    }

    public bool IsValid
    {
        get { return enabled && asset1 != null && asset2 != null && asset3 != null && asset4 != null; }
    }

    public void CopyFrom(AssetQuartet2D other)
    {
        asset1 = other.asset1;
        asset2 = other.asset2;
        asset3 = other.asset3;
        asset4 = other.asset4;
        enabled = other.enabled;
        flag1 = other.flag1;
        flag2 = other.flag2;
        value1 = other.value1;
    }
}

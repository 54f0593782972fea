using System;
using HalvoEngine;

// The shorter sprite settings record.
[Serializable]
public class SpriteSettingsSummary2D
{
    public HalvoEngine.Object ref1;
    public Vector3 defaultScale = new Vector3(1.0f, 1.0f, 1.0f);
    public int mode1 = 4;
    public int value1;
    public bool flag1 = true;
}

using System;

// Extra pen movement after `first` when `second` follows it, before scale.
[Serializable]
public class FontKerningPair2D
{
    public int first;
    public int second;
    public float offset;
}

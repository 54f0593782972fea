namespace HalvoEngine
{
    // Bones per vertex a skinned mesh renderer blends: Auto takes the quality level's setting.
    public enum SkinQuality
    {
        Auto = 0,
        Bone1 = 1,
        Bone2 = 2,
        Bone4 = 4,
    }
}

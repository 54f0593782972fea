namespace HalvoEngine
{
    // A loaded bundle of assets.
    public sealed class AssetBundle : Object
    {
    }
}

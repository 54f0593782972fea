namespace HalvoEngine
{
    public sealed class AssetBundleRequest : AsyncOperation
    {
    }
}

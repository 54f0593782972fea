namespace HalvoEngine
{
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
    }
}

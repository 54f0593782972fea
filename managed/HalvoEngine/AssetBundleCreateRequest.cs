using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
        // The bundle the request loaded, or null.
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}

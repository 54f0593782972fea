using HalvoEngine;

namespace HalvoBindingTests
{
    // Scripts' uses of skinned mesh renderers.
    public static class SkinnedMeshRendererCalls
    {
        public static Transform[] Bones(SkinnedMeshRenderer renderer) { return renderer.bones; }
        public static void SetBones(SkinnedMeshRenderer renderer, Transform[] bones) { renderer.bones = bones; }
        public static Transform RootBone(SkinnedMeshRenderer renderer) { return renderer.rootBone; }
        public static void SetRootBone(SkinnedMeshRenderer renderer, Transform root) { renderer.rootBone = root; }
        public static Mesh SharedMesh(SkinnedMeshRenderer renderer) { return renderer.sharedMesh; }
        public static void SetSharedMesh(SkinnedMeshRenderer renderer, Mesh mesh) { renderer.sharedMesh = mesh; }

        // Any integer goes through as it is.
        public static int StoreQuality(SkinnedMeshRenderer renderer, int quality)
        {
            renderer.quality = (SkinQuality)quality;
            return (int)renderer.quality;
        }

        public static bool OffscreenAfterSetting(SkinnedMeshRenderer renderer, bool value)
        {
            renderer.updateWhenOffscreen = value;
            return renderer.updateWhenOffscreen;
        }

        public static Bounds BoundsAfterSetting(SkinnedMeshRenderer renderer, Bounds value)
        {
            renderer.localBounds = value;
            return renderer.localBounds;
        }

        public static bool ConstantTrueAfterSettingFalse(SkinnedMeshRenderer renderer)
        {
            renderer.constantTrueFlag = false;
            return renderer.constantTrueFlag;
        }

        public static void BakeNull(SkinnedMeshRenderer renderer) { renderer.BakeMesh(null); }
        public static int QualityOfNull() { SkinnedMeshRenderer none = null; return (int)none.quality; }
    }
}

using HalvoEngine;

namespace HalvoBindingTests
{
    // Scripts' uses of the engine's Camera and Light.
    public static class CameraCalls
    {
        public static Camera Main() { return Camera.main; }
        public static Camera[] All() { return Camera.allCameras; }
        // The engine's own non-allocating form (internal to the engine assembly): the count, the array filled.
        public static int AllInto(Camera[] into)
        {
            var method = typeof(Camera).GetMethod("GetAllCamerasInto", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic);
            return (int)method.Invoke(null, new object[] { into });
        }
        public static Camera[] NewArray(int length) { return new Camera[length]; }
        public static float ScreenWidth() { return Camera.GetScreenWidth(); }

        public static Vector3 ScreenToViewport(Camera c, Vector3 p) { return c.ScreenToViewportPoint(p); }
        public static Vector3 WorldToScreen(Camera c, Vector3 p) { return c.WorldToScreenPoint(p); }
        public static Vector3 ScreenToWorld(Camera c, Vector3 p) { return c.ScreenToWorldPoint(p); }
        public static Ray ScreenPointToRay(Camera c, Vector3 p) { return c.ScreenPointToRay(p); }

        public static Matrix4x4 Projection(Camera c) { return c.projectionMatrix; }
        public static void SetProjection(Camera c, Matrix4x4 m) { c.projectionMatrix = m; }
        public static Matrix4x4 WorldToCamera(Camera c) { return c.worldToCameraMatrix; }
        public static Rect PixelRect(Camera c) { return c.pixelRect; }
        public static float[] PixelSize(Camera c) { return new float[] { c.pixelWidth, c.pixelHeight }; }
        public static RenderTexture Target(Camera c) { return c.targetTexture; }
        public static void SetDepth(Camera c, float depth) { c.depth = depth; }

        // Sets every plain setting, then reads them back through both getters where there are two.
        public static float[] SetAndReadSettings(Camera c, float fov, float near, float far, float size, bool ortho,
                                                 int mask, int clear)
        {
            c.fieldOfView = fov;
            c.nearClipPlane = near;
            c.farClipPlane = far;
            c.orthographicSize = size;
            c.orthographic = ortho;
            c.cullingMask = mask;
            c.clearFlags = (CameraClearFlags)clear;
            return new float[] { c.fieldOfView, c.fov, c.nearClipPlane, c.near, c.farClipPlane, c.orthographicSize,
                                 c.orthographic ? 1 : 0, c.isOrthographic ? 1 : 0, c.cullingMask, (int)c.clearFlags,
                                 c.depth };
        }

        public static Color Background(Camera c, Color value)
        {
            c.backgroundColor = value;
            return c.backgroundColor;
        }

        public static Color LightColor(Light l, Color value)
        {
            l.color = value;
            return l.color;
        }

        public static Color ReadLightColor(Light l) { return l.color; }
    }
}

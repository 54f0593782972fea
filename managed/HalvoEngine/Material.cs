using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // The engine's material: named shader properties and the render queue. The two shortcut names are
    // the ones the built-in shaders declare for their main colour and main texture.
    public class Material : Object
    {
        const string mainColorProperty = "_Color";
        const string mainTextureProperty = "_MainTex";

        // A material on a shader built from the source text; a text that does not parse gives the error
        // shader and logs why.
        public Material(string contents)
        {
            Internal_CreateWithString(this, contents);
        }

        public Color color
        {
            get { return GetColor(mainColorProperty); }
            set { SetColor(mainColorProperty, value); }
        }

        public Texture mainTexture
        {
            get { return GetTexture(mainTextureProperty); }
            set { SetTexture(mainTextureProperty, value); }
        }

        public Vector2 mainTextureOffset
        {
            get { return GetTextureOffset(mainTextureProperty); }
            set { SetTextureOffset(mainTextureProperty, value); }
        }

        public Vector2 mainTextureScale
        {
            get { return GetTextureScale(mainTextureProperty); }
            set { SetTextureScale(mainTextureProperty, value); }
        }

        public void SetColor(string propertyName, Color color)
        {
            INTERNAL_CALL_SetColor(this, propertyName, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetColor(string propertyName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(string propertyName, Texture texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture GetTexture(string propertyName);

        public void SetTextureOffset(string propertyName, Vector2 offset)
        {
            INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset);
        }

        public Vector2 GetTextureOffset(string propertyName)
        {
            Vector2 value = new Vector2();
            Internal_GetTextureOffset(propertyName, out value);
            return value;
        }

        public void SetTextureScale(string propertyName, Vector2 scale)
        {
            INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale);
        }

        public Vector2 GetTextureScale(string propertyName)
        {
            Vector2 value = new Vector2();
            Internal_GetTextureScale(propertyName, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetFloat(string propertyName, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetFloat(string propertyName);

        public extern int renderQueue
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateWithString(Material self, string contents);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetColor(Material self, string propertyName, ref Color color);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetTextureOffset(string propertyName, out Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetTextureScale(string propertyName, out Vector2 scale);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);
    }
}

using System;
using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Labels, boxes, buttons, repeat buttons, toggles and texture drawing. Every control takes its content as
    // text, image or GUIContent; the forms without a style use the current skin's, and the style-taking form
    // is the core the others call.
    public sealed partial class GUI
    {
        public static void Label(Rect position, string text) { Label(position, GUIContent.Scratch(text), skin.label); }
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.Scratch(image), skin.label); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, skin.label); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Scratch(text), style); }
        public static void Label(Rect position, Texture image, GUIStyle style) { Label(position, GUIContent.Scratch(image), style); }

        // Draws in repaints only, takes no id and uses no event; sets the mouse tooltip for the content under
        // the pointer.
        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            DoLabel(position, content, GUIStyle.PointerOf(style));
        }
        internal static void DoLabel(Rect position, GUIContent content, IntPtr style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, style);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        public static void Box(Rect position, string text) { Box(position, GUIContent.Scratch(text), skin.box); }
        public static void Box(Rect position, Texture image) { Box(position, GUIContent.Scratch(image), skin.box); }
        public static void Box(Rect position, GUIContent content) { Box(position, content, skin.box); }
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Scratch(text), style); }
        public static void Box(Rect position, Texture image, GUIStyle style) { Box(position, GUIContent.Scratch(image), style); }

        // A box takes an id (so the ids after it stay put) but never takes input.
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BoxHint, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        public static bool Button(Rect position, string text) { return Button(position, GUIContent.Scratch(text), skin.button); }
        public static bool Button(Rect position, Texture image) { return Button(position, GUIContent.Scratch(image), skin.button); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, skin.button); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, GUIContent.Scratch(text), style); }
        public static bool Button(Rect position, Texture image, GUIStyle style) { return Button(position, GUIContent.Scratch(image), style); }

        // True in the event of a release inside the button while it holds the pointer.
        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            return DoButton(position, content, GUIStyle.PointerOf(style));
        }
        internal static bool DoButton(Rect position, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, style);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        public static bool RepeatButton(Rect position, string text) { return RepeatButton(position, GUIContent.Scratch(text), skin.button); }
        public static bool RepeatButton(Rect position, Texture image) { return RepeatButton(position, GUIContent.Scratch(image), skin.button); }
        public static bool RepeatButton(Rect position, GUIContent content) { return RepeatButton(position, content, skin.button); }
        public static bool RepeatButton(Rect position, string text, GUIStyle style) { return RepeatButton(position, GUIContent.Scratch(text), style); }
        public static bool RepeatButton(Rect position, Texture image, GUIStyle style) { return RepeatButton(position, GUIContent.Scratch(image), style); }

        public static bool RepeatButton(Rect position, GUIContent content, GUIStyle style)
        {
            return RunRepeatButton(position, content, style, FocusType.Native);
        }

        // True in every repaint while held with the pointer over it, and for the release over it.
        internal static bool RunRepeatButton(Rect position, GUIContent content, GUIStyle style, FocusType focus)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_RepeatButtonHint, focus, position);
            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(current.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        current.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    current.Use();
                    return position.Contains(current.mousePosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return id == GUIUtility.hotControl && position.Contains(current.mousePosition);
                default:
                    return false;
            }
        }

        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Scratch(text), skin.toggle); }
        public static bool Toggle(Rect position, bool value, Texture image) { return Toggle(position, value, GUIContent.Scratch(image), skin.toggle); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, skin.toggle); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Scratch(text), style); }
        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style) { return Toggle(position, value, GUIContent.Scratch(image), style); }

        // The inverted value from the release that completes a click, else value.
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_ToggleHint, FocusType.Native, position);
            return DoToggle(position, id, value, content, GUIStyle.PointerOf(style));
        }
        internal static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content,
                                                  IntPtr style);

        public static void DrawTexture(Rect position, Texture image)
        {
            DrawTexture(position, image, ImageFitMode.Stretch, true, 0f);
        }
        public static void DrawTexture(Rect position, Texture image, ImageFitMode scaleMode)
        {
            DrawTexture(position, image, scaleMode, true, 0f);
        }
        public static void DrawTexture(Rect position, Texture image, ImageFitMode scaleMode, bool alphaBlend)
        {
            DrawTexture(position, image, scaleMode, alphaBlend, 0f);
        }

        // Repaints only. An imageAspect of 0 takes the image's own; a null image reaches the drawing, which
        // reports it.
        public static void DrawTexture(Rect position, Texture image, ImageFitMode scaleMode, bool alphaBlend,
                                       float imageAspect)
        {
            if (!IsRepaint())
                return;
            if (imageAspect == 0f && image != null)
                imageAspect = (float)image.width / (float)image.height;
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.texture = image;
            arguments.color = color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            if (!FitTexture(position, scaleMode, imageAspect, out arguments.screenRect, out arguments.sourceRect))
                return;
            Graphics.DrawTexture(ref arguments);
        }

        // Where an image of that aspect goes and which part of it shows; false for an unknown mode. A
        // comparison that is not ordered (an aspect from a zero height) takes the second branch.
        internal static bool FitTexture(Rect position, ImageFitMode scaleMode, float imageAspect, out Rect screenRect,
                                        out Rect sourceRect)
        {
            float destAspect = position.width / position.height;
            screenRect = position;
            sourceRect = new Rect(0f, 0f, 1f, 1f);
            switch (scaleMode)
            {
                case ImageFitMode.Stretch:
                    return true;
                case ImageFitMode.CropToFill:
                    if (imageAspect < destAspect)
                    {
                        float s = imageAspect / destAspect;
                        sourceRect = new Rect(0f, (1f - s) * 0.5f, 1f, s);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        sourceRect = new Rect(0.5f - s * 0.5f, 0f, s, 1f);
                    }
                    return true;
                case ImageFitMode.FitInside:
                    if (imageAspect < destAspect)
                    {
                        float s = imageAspect / destAspect;
                        screenRect = new Rect(position.x + position.width * (1f - s) * 0.5f, position.y,
                                              s * position.width, position.height);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        screenRect = new Rect(position.x, position.y + position.height * (1f - s) * 0.5f,
                                              position.width, s * position.height);
                    }
                    return true;
                default:
                    return false;
            }
        }

        // Outside every GUI pass there is no event: nothing draws then.
        static bool IsRepaint()
        {
            Event current = Event.current;
            return current != null && current.type == EventType.Repaint;
        }

        public static void DrawTextureRegion(Rect position, Texture image, Rect texCoords)
        {
            DrawTextureRegion(position, image, texCoords, true);
        }

        // The texCoords part of the image (texture coordinates 0 to 1) over position; repaints only.
        public static void DrawTextureRegion(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (!IsRepaint())
                return;
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.screenRect = position;
            arguments.texture = image;
            arguments.sourceRect = texCoords;
            arguments.color = color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            Graphics.DrawTexture(ref arguments);
        }
    }
}

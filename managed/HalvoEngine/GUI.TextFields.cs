namespace HalvoEngine
{
    // Text fields, text areas and password fields. Text is edited on the touch-screen keyboard: a press
    // opens it on the field's text, each repaint copies its text back, and its completion counts as a
    // change.
    public sealed partial class GUI
    {
        public static string TextField(Rect position, string text)
        {
            return DoTextField(position, text, false, -1, skin.textField);
        }

        public static string TextField(Rect position, string text, int maxLength)
        {
            return DoTextField(position, text, false, maxLength, skin.textField);
        }

        public static string TextField(Rect position, string text, GUIStyle style)
        {
            return DoTextField(position, text, false, -1, style);
        }

        // Unlike the other forms, this one edits several lines.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            return DoTextField(position, text, true, maxLength, style);
        }

        public static string TextField(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent shown = GUIContent.Scratch(content.text, content.image);
            int id = GUIUtility.GetControlID(0, FocusType.Keyboard, position);
            RunTextField(position, id, shown, false, maxLength, style, null);
            return shown.text;
        }

        public static string TextArea(Rect position, string text)
        {
            return DoTextField(position, text, true, -1, skin.textArea);
        }

        public static string TextArea(Rect position, string text, int maxLength)
        {
            return DoTextField(position, text, true, maxLength, skin.textArea);
        }

        public static string TextArea(Rect position, string text, GUIStyle style)
        {
            return DoTextField(position, text, true, -1, style);
        }

        // Unlike the other forms, this one edits a single line.
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            return DoTextField(position, text, false, maxLength, style);
        }

        public static string PasswordField(Rect position, string password, char maskChar)
        {
            return PasswordField(position, password, maskChar, -1, skin.textField);
        }

        public static string PasswordField(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordField(position, password, maskChar, maxLength, skin.textField);
        }

        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordField(position, password, maskChar, -1, style);
        }

        public static string PasswordField(Rect position, string password, char maskChar, int maxLength,
                                           GUIStyle style)
        {
            GUIContent content = GUIContent.Scratch(MaskedPasswordText(password, maskChar));
            bool oldChanged = changed;
            changed = false;
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            RunTextField(position, id, content, false, maxLength, style, password);
            string result = changed ? content.text : password;
            changed = changed || oldChanged;
            return result;
        }

        // Only drawing and the press that opens the keyboard see the mask.
        internal static string MaskedPasswordText(string password, char maskChar)
        {
            Event current = Event.current;
            EventType type = current != null ? current.type : EventType.Ignore;
            if (type == EventType.Repaint || type == EventType.MouseDown)
                return new string(maskChar, password.Length);
            return password;
        }

        static string DoTextField(Rect position, string text, bool multiline, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.Scratch(text);
            int id = GUIUtility.GetControlID(0, FocusType.Keyboard, position);
            RunTextField(position, id, content, multiline, maxLength, style, null);
            return content.text;
        }

        static void Truncate(GUIContent content, int maxLength)
        {
            if (maxLength >= 0 && content.text.Length > maxLength)
                content.text = content.text.Substring(0, maxLength);
        }

        internal static void RunTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                          GUIStyle style, string secureText)
        {
            Truncate(content, maxLength);
            GUIUtility.CheckOnGUI();
            TextEditState state = TextEditState.ForControl(id);
            state.content.text = content.text;
            state.StoreUndoState();
            state.position = position;
            state.style = style;
            state.multiline = multiline;
            state.controlID = id;
            state.SyncFocusAndClamp();

            Event current = Event.current;
            switch (current.type)
            {
                case EventType.MouseDown:
                    if (!position.Contains(current.mousePosition))
                        break;
                    GUIUtility.hotControl = id;
                    if (keyboardTextFieldId != -1 && keyboardTextFieldId != id)
                    {
                        TextEditState previous =
                            (TextEditState)GUIUtility.FindControlState(typeof(TextEditState), keyboardTextFieldId);
                        if (previous != null)
                            previous.keyboard = null;
                    }
                    keyboardTextFieldId = id;
                    if (GUIUtility.keyboardControl != id)
                        GUIUtility.keyboardControl = id;
                    state.keyboard = TouchScreenKeyboard.Open(secureText != null ? secureText : content.text,
                                                              TouchScreenKeyboardType.Default, true, multiline,
                                                              secureText != null);
                    current.Use();
                    break;
                case EventType.Repaint:
                    if (state.keyboard != null)
                    {
                        content.text = state.keyboard.text;
                        Truncate(content, maxLength);
                        if (state.keyboard.done)
                        {
                            state.keyboard = null;
                            changed = true;
                        }
                    }
                    style.Draw(position, content, id, false);
                    break;
            }
        }
    }
}

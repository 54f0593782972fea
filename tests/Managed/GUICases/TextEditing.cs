using System;
using HalvoEngine;

namespace HalvoCases.GUICases
{
    // The text editing state: numbered operations over text, cursor and selection, the clipboard, focus,
    // key bindings, snapped dragging and drawing with a composition.
    public static class TextEditing
    {
        struct Row
        {
            public string text;
            public int pos, select, operation;
            public string after;
            public int afterPos, afterSelect;
            public bool result;

            public Row(string text, int pos, int select, int operation, string after, int afterPos, int afterSelect,
                       bool result)
            {
                this.text = text;
                this.pos = pos;
                this.select = select;
                this.operation = operation;
                this.after = after;
                this.afterPos = afterPos;
                this.afterSelect = afterSelect;
                this.result = result;
            }
        }

        const string kPair = "\uD83D\uDE00";

        static readonly Row[] kRows = {
            new Row("abcdefg", 2, 5, 1, "abcdefg", 5, 5, false),
            new Row("abcdefg", 5, 2, 1, "abcdefg", 5, 5, false),
            new Row("abcdefg", 2, 5, 0, "abcdefg", 2, 2, false),
            new Row("abcdefg", 5, 2, 0, "abcdefg", 2, 2, false),
            new Row("abc", 0, 0, 0, "abc", 0, 0, false),
            new Row("abc", 3, 3, 1, "abc", 3, 3, false),
            new Row("abc", 0, 0, 37, "abc", 0, 0, false),
            new Row("abc", 3, 3, 36, "abc", 3, 3, false),
            new Row("abc", 1, 1, 36, "ac", 1, 1, true),
            new Row("abc", 2, 2, 37, "ac", 1, 1, true),
            new Row("abcdef", 1, 4, 37, "aef", 1, 1, true),
            new Row("hello world", 11, 11, 38, "hello ", 6, 6, true),
            new Row("hello world", 0, 0, 39, "world", 0, 0, true),
            new Row("don't stop", 0, 0, 13, "don't stop", 5, 5, false),
            new Row("abc def", 7, 7, 12, "abc def", 4, 4, false),
            new Row("abc   def", 0, 0, 16, "abc   def", 6, 6, false),
            new Row("abc   def", 3, 3, 16, "abc   def", 6, 6, false),
            new Row("abc   def", 9, 9, 17, "abc   def", 6, 6, false),
            new Row("ab\ncd\nef", 4, 4, 4, "ab\ncd\nef", 3, 3, false),
            new Row("ab\ncd\nef", 4, 4, 5, "ab\ncd\nef", 5, 5, false),
            new Row("ab\ncd\nef", 1, 1, 14, "ab\ncd\nef", 2, 2, false),
            new Row("ab\ncd\nef", 7, 7, 15, "ab\ncd\nef", 6, 6, false),
            new Row("ab\ncd\nef", 1, 1, 15, "ab\ncd\nef", 0, 0, false),
            new Row("ab\ncd", 5, 5, 40, "ab\n", 3, 3, true),
            new Row("abc def", 7, 5, 30, "abc def", 5, 5, false),
            new Row("abc def", 0, 2, 31, "abc def", 2, 2, false),
            new Row("abc", 1, 1, 44, "abc", 0, 3, false),
            new Row("abc", 1, 3, 45, "abc", 1, 1, false),
            new Row("abc", 1, 1, 22, "abc", 0, 1, false),
            new Row("abc", 1, 1, 23, "abc", 3, 1, false),
            // A surrogate pair is one character to moves and edits.
            new Row("a" + kPair + "b", 1, 1, 1, "a" + kPair + "b", 3, 3, false),
            new Row("a" + kPair + "b", 3, 3, 0, "a" + kPair + "b", 1, 1, false),
            new Row("a" + kPair + "b", 3, 3, 37, "ab", 1, 1, true),
            new Row("a" + kPair + "b", 1, 1, 36, "ab", 1, 1, true),
            new Row("a" + kPair + "b", 1, 1, 19, "a" + kPair + "b", 3, 1, false),
            new Row("a" + kPair + "b", 3, 3, 18, "a" + kPair + "b", 1, 3, false),
            new Row(kPair, 2, 2, 37, "", 0, 0, true),
        };

        static TextEditState StateOf(string text, int pos, int select)
        {
            TextEditState state = new TextEditState();
            state.content.text = text;
            state.pos = pos;
            state.selectPos = select;
            // An id that never has keyboard focus, so clamping gains none.
            state.controlID = -7;
            return state;
        }

        [Case]
        static void OperationsMoveAndEditByTheTable()
        {
            foreach (Row row in kRows)
            {
                TextEditState state = StateOf(row.text, row.pos, row.select);
                bool result = state.RunEditOperation(row.operation);
                string label = "operation " + row.operation + " on " + Check.Quote(row.text) + " at " + row.pos + ".." +
                               row.select;
                Check.Equal(row.after, state.content.text, label + ": text");
                Check.Equal(row.afterPos, state.pos, label + ": pos");
                Check.Equal(row.afterSelect, state.selectPos, label + ": select pos");
                Check.Equal(row.result, result, label + ": result");
            }
        }

        [Case]
        static void UnknownOperationsAreLoggedAndChangeNothing()
        {
            Host.StartCapture();
            foreach (int operation in new[] { 8, 9, 24, 25, 46, -1 })
            {
                TextEditState state = StateOf("abc", 1, 2);
                Check.That(!state.RunEditOperation(operation), "operation " + operation + " answers false");
                Check.Equal("abc", state.content.text, "operation " + operation + ": text");
                Check.Equal(1, state.pos, "operation " + operation + ": pos");
                Check.Equal(2, state.selectPos, "operation " + operation + ": select pos");
                string log = Host.TakeLog();
                Check.That(log.Contains(operation.ToString()), "operation " + operation + " is named: " + log);
            }
            Host.StopCapture();
        }

        [Case]
        static void PasswordFieldsNeverReachTheClipboard()
        {
            GUIUtility.systemCopyBuffer = "kept";
            TextEditState secret = StateOf("secret", 0, 6);
            secret.isPasswordField = true;
            secret.RunEditOperation(42);
            Check.Equal("kept", GUIUtility.systemCopyBuffer, "copy in a password field");
            Check.That(!secret.RunEditOperation(41), "cut in a password field answers false");
            Check.Equal("secret", secret.content.text, "cut in a password field keeps the text");
            Check.Equal("kept", GUIUtility.systemCopyBuffer, "and the clipboard");

            TextEditState plain = StateOf("hello world", 0, 5);
            plain.RunEditOperation(42);
            Check.Equal("hello", GUIUtility.systemCopyBuffer, "copy");
            Check.That(plain.RunEditOperation(41), "cut changes the text");
            Check.Equal(" world", plain.content.text, "cut removes the selection");
            plain.pos = plain.selectPos = 6;
            Check.That(plain.RunEditOperation(43), "paste");
            Check.Equal(" worldhello", plain.content.text, "paste inserts at the cursor");
            Check.Equal(11, plain.pos, "the cursor after the pasted text");
            GUIUtility.systemCopyBuffer = "";
            Check.That(!plain.RunEditOperation(43), "an empty clipboard pastes nothing");
        }

        [Case]
        static void GainingFocusSelectsBySingleOrMultiLine()
        {
            int id = GUIUtility.GetPermanentControlID();
            int before = GUIUtility.keyboardControl;
            GUIUtility.keyboardControl = id;
            TextEditState single = StateOf("hello", 2, 2);
            single.controlID = id;
            single.SyncFocusAndClamp();
            Check.That(single.hasFocus, "single line: focus");
            Check.Equal(0, single.pos, "single line: pos");
            Check.Equal(5, single.selectPos, "single line: all selected");

            TextEditState multi = StateOf("hello", 2, 4);
            multi.controlID = id;
            multi.multiline = true;
            multi.SyncFocusAndClamp();
            Check.Equal(0, multi.pos, "multi-line: pos");
            Check.Equal(0, multi.selectPos, "multi-line: cursor at the start");

            GUIUtility.keyboardControl = before;
            multi.scrollOffset = new Vector2(3, 4);
            multi.pos = 9;
            multi.selectPos = -2;
            multi.SyncFocusAndClamp();
            Check.That(!multi.hasFocus, "focus lost");
            Check.Equal(Vector2.zero, multi.scrollOffset, "losing focus drops the scroll");
            Check.Equal(5, multi.pos, "pos clamped");
            Check.Equal(0, multi.selectPos, "select pos clamped");

            TextEditState split = StateOf("a" + kPair, 2, 2);
            split.SyncFocusAndClamp();
            Check.Equal(1, split.pos, "a cursor inside a pair moves to its start");
        }

        [Case]
        static void KeyEventsRunTheirBoundOperation()
        {
            TextEditState state = StateOf("abc def", 7, 7);
            Event left = Event.FromKeyDescription("left");
            left.capsLock = true;
            Check.That(state.ApplyKeyEvent(left), "left is bound, caps lock aside");
            Check.Equal(6, state.pos, "left moves the cursor");
            Check.That(left.capsLock, "the event keeps its caps lock");
            Check.That(state.ApplyKeyEvent(Event.FromKeyDescription("#left")), "shift left");
            Check.Equal(5, state.pos, "shift left extends");
            Check.Equal(6, state.selectPos, "shift left keeps the other end");
            Check.That(state.ApplyKeyEvent(Event.FromKeyDescription("^a")), "control a");
            Check.Equal(0, state.pos, "control a selects from the start");
            Check.Equal(7, state.selectPos, "control a selects to the end");
            Check.That(state.ApplyKeyEvent(Event.FromKeyDescription("backspace")), "backspace");
            Check.Equal("", state.content.text, "backspace erases the selection");
            Check.That(!state.ApplyKeyEvent(Event.FromKeyDescription("q")), "a plain letter is no binding");

            TextEditState words = StateOf("one two", 0, 0);
            Check.That(words.ApplyKeyEvent(Event.FromKeyDescription("^right")), "control right");
            Check.Equal(3, words.pos, "control right ends the word");
            Check.That(words.ApplyKeyEvent(Event.FromKeyDescription("#^right")), "shift control right");
            Check.Equal(7, words.pos, "shift control right extends by a word");
            Check.Equal(3, words.selectPos, "from where it was");
        }

        static int? BoundOperation(int platform, string key)
        {
            System.Collections.Hashtable bindings = (System.Collections.Hashtable)GUIHost.Invoke(
                typeof(TextEditState), null, "BuildBindings", new[] { typeof(int) }, new object[] { platform });
            object operation = bindings[Event.FromKeyDescription(key)];
            return operation != null ? (int?)(int)operation : null;
        }

        [Case]
        static void EachPlatformListBindsItsOwnKeys()
        {
            object[,] rows = {
                { 8, "left", 0 }, { 2, "left", 0 }, { 8, "#backspace", 37 }, { 8, "&left", 10 }, { 2, "&left", 12 },
                { 8, "%left", null }, { 7, "%left", 10 }, { 8, "home", 10 }, { 5, "home", 17 }, { 8, "%a", 4 },
                { 2, "%a", 44 }, { 8, "^a", 44 }, { 2, "^a", null }, { 8, "#insert", null }, { 7, "#insert", 43 },
            };
            for (int i = 0; i < rows.GetLength(0); ++i)
            {
                int platform = (int)rows[i, 0];
                string key = (string)rows[i, 1];
                int? expected = rows[i, 2] != null ? (int?)(int)rows[i, 2] : null;
                Check.Equal(expected, BoundOperation(platform, key), "platform " + platform + ", " + key);
            }
        }

        [Case]
        static void LineSnappedDragWithoutANewlineStartsTheSelectionAtZero()
        {
            GUISkin before = GUIHost.CurrentSkin;
            GUISkin skin = GUIHost.NewSkin();
            skin.font = FontHost.MakeBitmapFont();
            GUIHost.SetLineSpacing(skin.font, 12);
            GUIHost.Activate(skin);
            TextEditState state = StateOf("ABABAB", 5, 5);
            state.style = new GUIStyle();
            state.position = new Rect(0, 0, 200, 30);
            state.SetWordSnapping(true);
            state.SetLineSnapping(true);
            state.DragSelectToPoint(new Vector2(1, 5));
            Check.Equal(0, state.pos, "pos at the line start");
            Check.Equal(0, state.selectPos, "select pos at the text start, not before it");

            // The style places the cursor: visual line ends and a click with and without shift.
            TextEditState line = StateOf("ABABAB", 3, 3);
            line.style = state.style;
            line.position = state.position;
            line.RunEditOperation(10);
            Check.Equal(0, line.pos, "visual line start");
            line.RunEditOperation(11);
            Check.Equal(6, line.pos, "visual line end");
            line.PlaceCaretAtPoint(new Vector2(30, 5));
            Check.Equal(3, line.pos, "a click places the cursor");
            Check.Equal(3, line.selectPos, "and ends the selection there");
            GUIHost.CurrentSkin = before;
        }

        [Case]
        static void ACompositionIsDrawnAtTheCursorAndLeavesTheText()
        {
            GUISkin before = GUIHost.CurrentSkin;
            GUISkin skin = GUIHost.NewSkin();
            skin.font = FontHost.MakeBitmapFont();
            GUIHost.SetLineSpacing(skin.font, 12);
            GUIHost.Activate(skin);
            TextEditState state = StateOf("ABAB", 2, 2);
            state.style = new GUIStyle();
            state.position = new Rect(10, 20, 200, 30);
            GUIHost.SetCompositionString("BAB");
            GUIProbe.Run(EventType.Repaint, () => state.DrawEditedText(state.content.text));
            Check.Equal(7, GUIHost.TempContentLength(), "the composition is drawn inside the text");
            Check.Equal("ABAB", state.content.text, "the edited text stays");
            Vector2 pixel = state.style.GetCursorPixelPosition(new Rect(0, 0, 200, 30), new GUIContent("ABBABAB"), 2);
            Check.Equal(new Vector2(10 + pixel.x, 20 + state.style.lineHeight + pixel.y), GUIHost.CompositionCursorPos,
                        "the input method's cursor at the edit position");
            Check.Equal(Vector2.zero, state.style.contentOffset, "the style's offset is put back");
            GUIHost.SetCompositionString("");
            GUIProbe.Run(EventType.Repaint, () => state.DrawEditedText(state.content.text));
            Check.Equal(4, GUIHost.TempContentLength(), "without a composition the text alone");
            GUIHost.CurrentSkin = before;
        }

        [Case]
        static void DroppingTheSelectionMovesItWhole()
        {
            object[,] rows = { { 5, "aebcdf", 5 }, { 0, "bcdaef", 0 }, { 6, "aefbcd", 6 }, { 2, "abcdef", 2 },
                               { 4, "abcdef", 4 } };
            for (int i = 0; i < rows.GetLength(0); ++i)
            {
                int drop = (int)rows[i, 0];
                TextEditState state = StateOf("abcdef", 4, 1);
                state.altCursorPosition = drop;
                state.DropSelectionAtAltPos();
                Check.Equal((string)rows[i, 1], state.content.text, "drop at " + drop + ": text");
                Check.Equal((int)rows[i, 2], state.pos, "drop at " + drop + ": pos");
                Check.Equal(state.pos, state.selectPos, "drop at " + drop + ": no selection");
                Check.Equal(-1, state.altCursorPosition, "drop at " + drop + ": the drop position is spent");
            }
        }

        [Case]
        static void WordSelectionTakesTheRunUnderTheCursor()
        {
            TextEditState state = StateOf("one two three", 5, 5);
            state.SelectWordAtCaret();
            Check.Equal(7, state.pos, "word end");
            Check.Equal(4, state.selectPos, "word start");
            state.RunEditOperation(18);
            Check.Equal(3, state.pos, "the ends swap before the extension");
            TextEditState empty = StateOf("", 0, 0);
            empty.SelectWordAtCaret();
            Check.Equal(0, empty.pos, "an empty text selects nothing");
        }
    }
}

using System;
using System.Collections;

namespace HalvoEngine
{
    // The editing state of one text control: its text, cursor and selection, scroll offset, and what
    // vertical moves and snapped dragging remember between events. Operations are numbered; key bindings
    // map key events to those numbers. A surrogate pair is one character to every move and edit.
    public class TextEditState
    {
        public TouchScreenKeyboard keyboard;
        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.none;
        string m_BackupText = "";
        public int pos;
        public int selectPos;
        public int controlID;
        public Rect position;
        public bool multiline;
        bool m_HasColumn;
        public bool isPasswordField;
        public bool hasFocus;
        public Vector2 scrollOffset = Vector2.zero;
        public Vector2 graphicalCursorPos;
        public Vector2 graphicalSelectCursorPos;
        bool m_WordSnapping;
        int m_SnapOrigin;
        bool m_LineSnapping;
        bool m_WordJustSelected;
        int m_AltPos = -1;
        int m_BackupPos;
        int m_BackupSelectPos;

        const int kOperationCount = 46;

        static bool s_FactoryRegistered;

        // The state kept for a control id, made on first request.
        internal static TextEditState ForControl(int controlID)
        {
            if (!s_FactoryRegistered)
            {
                GUIControlStateCache.RegisterFactory(typeof(TextEditState), () => new TextEditState());
                s_FactoryRegistered = true;
            }
            return (TextEditState)GUIUtility.GetControlState(typeof(TextEditState), controlID);
        }

        string text
        {
            get { return content.text != null ? content.text : ""; }
            set { content.text = value; }
        }

        public int altCursorPosition
        {
            get { return m_AltPos; }
            set { m_AltPos = value; }
        }

        void ResetColumn()
        {
            m_HasColumn = false;
            m_AltPos = -1;
        }

        public void ForgetColumn()
        {
            ResetColumn();
        }

        // Character classes: 0 word characters, 1 other, 3 white space.
        static int ClassOf(char c)
        {
            if (char.IsWhiteSpace(c))
                return 3;
            if (char.IsLetterOrDigit(c) || c == '\'')
                return 0;
            return 1;
        }

        static bool IsWordChar(char c)
        {
            return ClassOf(c) == 0;
        }

        // Both halves of a pair have the same class, so class runs never end inside one; single steps must
        // take the pair whole.
        int NextIndex(int i)
        {
            string t = text;
            if (i + 1 < t.Length && char.IsHighSurrogate(t[i]) && char.IsLowSurrogate(t[i + 1]))
                return i + 2;
            return i + 1;
        }

        int PreviousIndex(int i)
        {
            string t = text;
            if (i >= 2 && i <= t.Length && char.IsLowSurrogate(t[i - 1]) && char.IsHighSurrogate(t[i - 2]))
                return i - 2;
            return i - 1;
        }

        // An index between the halves of a pair moves to the pair's start.
        int OutOfPair(int i)
        {
            string t = text;
            if (i > 0 && i < t.Length && char.IsLowSurrogate(t[i]) && char.IsHighSurrogate(t[i - 1]))
                return i - 1;
            return i;
        }

        public bool HasSelectedRange()
        {
            return pos != selectPos;
        }

        // Clamped into the text.
        public string GetSelectedString()
        {
            int length = text.Length;
            pos = Mathf.Clamp(pos, 0, length);
            selectPos = Mathf.Clamp(selectPos, 0, length);
            if (pos == selectPos)
                return "";
            int start = Math.Min(pos, selectPos);
            return text.Substring(start, Math.Abs(pos - selectPos));
        }

        public void FocusGained()
        {
            if (multiline)
                pos = selectPos = 0;
            else
                SelectWholeText();
            hasFocus = true;
        }

        public void FocusLost()
        {
            hasFocus = false;
            scrollOffset = Vector2.zero;
        }

        public void SyncFocusAndClamp()
        {
            int keyboardControl = GUIUtility.keyboardControl;
            if (hasFocus && controlID != keyboardControl)
            {
                hasFocus = false;
                scrollOffset = Vector2.zero;
            }
            else if (!hasFocus && controlID == keyboardControl)
            {
                FocusGained();
            }
            int length = text.Length;
            pos = OutOfPair(Mathf.Clamp(pos, 0, length));
            selectPos = OutOfPair(Mathf.Clamp(selectPos, 0, length));
            if (m_AltPos > length)
                m_AltPos = length;
        }

        Vector2 PixelOf(int index)
        {
            return style.GetCursorPixelPosition(position, content, index);
        }

        int IndexAt(Vector2 point)
        {
            return style.GetCursorStringIndex(position, content, point);
        }

        public void RefreshCaretPixels()
        {
            if (!m_HasColumn)
            {
                graphicalCursorPos = PixelOf(pos);
                graphicalSelectCursorPos = PixelOf(selectPos);
            }
            m_HasColumn = false;
        }

        int VisualLineStart(int index)
        {
            Vector2 p = PixelOf(index);
            return IndexAt(new Vector2(0, p.y));
        }

        int VisualLineEnd(int index)
        {
            Vector2 p = PixelOf(index);
            return IndexAt(new Vector2(p.x + 5000, p.y));
        }

        // Index just after the last newline at or before from; 0 when there is none or from is negative.
        int AfterLastNewline(int from)
        {
            string t = text;
            if (from < 0 || t.Length == 0)
                return 0;
            return t.LastIndexOf('\n', Math.Min(from, t.Length - 1)) + 1;
        }

        // Index of the first newline at or after from; the text end when there is none.
        int FirstNewline(int from)
        {
            string t = text;
            if (from >= t.Length)
                return t.Length;
            int found = t.IndexOf('\n', Math.Max(from, 0));
            return found < 0 ? t.Length : found;
        }

        int NextWordEnd(int i)
        {
            string t = text;
            while (i < t.Length && !IsWordChar(t[i]))
                ++i;
            while (i < t.Length && IsWordChar(t[i]))
                ++i;
            return i;
        }

        int PreviousWordStart(int i)
        {
            string t = text;
            if (i <= 0)
                return 0;
            i = Math.Min(i, t.Length) - 1;
            while (i > 0 && !IsWordChar(t[i]))
                --i;
            while (i > 0 && IsWordChar(t[i - 1]))
                --i;
            return i;
        }

        int NextWordStart(int p)
        {
            string t = text;
            int length = t.Length;
            if (p >= length)
                return length;
            char c = t[p];
            int k = ClassOf(c);
            if (k == 3)
            {
                if (c == '\t' || c == '\n')
                    return p + 1;
            }
            else
            {
                ++p;
                while (p < length && ClassOf(t[p]) == k)
                    ++p;
            }
            if (p < length && t[p] == ' ')
            {
                while (p < length && char.IsWhiteSpace(t[p]))
                    ++p;
            }
            return p;
        }

        int PreviousWordEnd(int p)
        {
            string t = text;
            if (p <= 0)
                return 0;
            p = Math.Min(p, t.Length) - 1;
            while (p > 0 && t[p] == ' ')
                --p;
            int k = ClassOf(t[p]);
            if (k != 3)
            {
                while (p > 0 && ClassOf(t[p - 1]) == k)
                    --p;
            }
            return p;
        }

        int ScanClassRun(int i, int d)
        {
            string t = text;
            int length = t.Length;
            if (i < 0 || i >= length)
                return i;
            int k = ClassOf(t[i]);
            do
            {
                i += d;
                if (i < 0)
                    return 0;
                if (i >= length)
                    return length;
            } while (ClassOf(t[i]) == k);
            return d == 1 ? i : i + 1;
        }

        // Cursor moves.

        public void CaretLeft()
        {
            if (pos != selectPos)
                pos = selectPos = Math.Min(pos, selectPos);
            else
            {
                pos = Math.Max(PreviousIndex(pos), 0);
                selectPos = pos;
            }
            ResetColumn();
        }

        public void CaretRight()
        {
            if (pos != selectPos)
                pos = selectPos = Math.Max(pos, selectPos);
            else
            {
                pos = NextIndex(pos);
                SyncFocusAndClamp();
                selectPos = pos;
            }
            ResetColumn();
        }

        public void CaretUp()
        {
            pos = selectPos = Math.Max(pos, selectPos);
            RefreshCaretPixels();
            graphicalCursorPos.y -= 1;
            pos = selectPos = IndexAt(graphicalCursorPos);
            if (pos <= 0)
                ResetColumn();
        }

        public void CaretDown()
        {
            pos = selectPos = Math.Min(pos, selectPos);
            RefreshCaretPixels();
            graphicalCursorPos.y += style.lineHeight + 5;
            pos = selectPos = IndexAt(graphicalCursorPos);
            if (pos == text.Length)
                ResetColumn();
        }

        public void CaretToLineStart()
        {
            pos = selectPos = AfterLastNewline(Math.Min(pos, selectPos) - 1);
        }

        public void CaretToLineEnd()
        {
            pos = selectPos = FirstNewline(Math.Max(pos, selectPos));
        }

        public void CaretToTextStart()
        {
            pos = selectPos = 0;
        }

        public void CaretToTextEnd()
        {
            pos = selectPos = text.Length;
        }

        public void CaretToVisualLineStart()
        {
            pos = selectPos = VisualLineStart(Math.Min(pos, selectPos));
        }

        public void CaretToVisualLineEnd()
        {
            pos = selectPos = VisualLineEnd(Math.Max(pos, selectPos));
        }

        public void CaretWordLeft()
        {
            pos = selectPos = PreviousWordStart(Math.Min(pos, selectPos));
        }

        public void CaretWordRight()
        {
            pos = selectPos = NextWordEnd(Math.Max(pos, selectPos));
            ResetColumn();
        }

        public void CaretParagraphForward()
        {
            pos = Math.Max(pos, selectPos);
            if (pos < text.Length)
                pos = selectPos = FirstNewline(pos + 1);
        }

        public void CaretParagraphBackward()
        {
            int e = Math.Min(pos, selectPos);
            pos = selectPos = e < 2 ? 0 : AfterLastNewline(e - 2);
        }

        public void CaretToNextWordStart()
        {
            ResetColumn();
            if (pos != selectPos)
                pos = selectPos = Math.Max(pos, selectPos);
            else
                pos = selectPos = NextWordStart(pos);
        }

        public void CaretToPreviousWordEnd()
        {
            ResetColumn();
            if (pos != selectPos)
                pos = selectPos = Math.Min(pos, selectPos);
            else
                pos = selectPos = PreviousWordEnd(pos);
        }

        // Selection changes: pos moves, select pos stays.

        public void ExtendLeft()
        {
            if (m_WordJustSelected && pos > selectPos)
                Swap();
            m_WordJustSelected = false;
            pos = Math.Max(PreviousIndex(pos), 0);
        }

        public void ExtendRight()
        {
            if (m_WordJustSelected && pos < selectPos)
                Swap();
            m_WordJustSelected = false;
            pos = Math.Min(NextIndex(pos), text.Length);
        }

        void Swap()
        {
            int old = pos;
            pos = selectPos;
            selectPos = old;
        }

        public void ExtendUp()
        {
            RefreshCaretPixels();
            graphicalCursorPos.y -= 1;
            pos = IndexAt(graphicalCursorPos);
        }

        public void ExtendDown()
        {
            RefreshCaretPixels();
            graphicalCursorPos.y += style.lineHeight + 5;
            pos = IndexAt(graphicalCursorPos);
        }

        public void ExtendToTextStart()
        {
            pos = 0;
        }

        public void ExtendToTextEnd()
        {
            pos = text.Length;
        }

        public void ExpandToVisualLineStart()
        {
            ResetColumn();
            if (pos < selectPos)
                pos = VisualLineStart(pos);
            else
            {
                int old = pos;
                pos = VisualLineStart(selectPos);
                selectPos = old;
            }
        }

        public void ExpandToVisualLineEnd()
        {
            ResetColumn();
            if (selectPos < pos)
                pos = VisualLineEnd(pos);
            else
            {
                int old = pos;
                pos = VisualLineEnd(selectPos);
                selectPos = old;
            }
        }

        public void ExtendToVisualLineStart()
        {
            ResetColumn();
            pos = VisualLineStart(pos);
        }

        public void ExtendToVisualLineEnd()
        {
            ResetColumn();
            pos = VisualLineEnd(pos);
        }

        public void ExtendWordLeft()
        {
            ResetColumn();
            int p = PreviousWordStart(pos);
            if (selectPos < pos && p < selectPos)
                p = selectPos;
            pos = p;
        }

        public void ExtendWordRight()
        {
            ResetColumn();
            int p = NextWordEnd(pos);
            if (pos < selectPos && p > selectPos)
                p = selectPos;
            pos = p;
        }

        public void ExtendToPreviousWordEnd()
        {
            ResetColumn();
            pos = PreviousWordEnd(pos);
        }

        public void ExtendToNextWordStart()
        {
            ResetColumn();
            pos = NextWordStart(pos);
        }

        public void ExtendParagraphBackward()
        {
            ResetColumn();
            if (pos < 2)
            {
                pos = selectPos = 0;
                return;
            }
            int old = pos;
            int p = AfterLastNewline(pos - 2);
            if (old > selectPos && p < selectPos)
                p = selectPos;
            pos = p;
        }

        public void ExtendParagraphForward()
        {
            ResetColumn();
            if (pos >= text.Length)
                return;
            int old = pos;
            int p = FirstNewline(pos + 1);
            if (old < selectPos && p > selectPos)
                p = selectPos;
            pos = p;
        }

        // Edits; each answers whether the text changed.

        public bool EraseForward()
        {
            if (pos != selectPos)
                return EraseSelection();
            string t = text;
            if (pos < 0 || pos >= t.Length)
                return false;
            text = t.Remove(pos, NextIndex(pos) - pos);
            return true;
        }

        public bool EraseBackward()
        {
            if (pos != selectPos)
                return EraseSelection();
            string t = text;
            if (pos <= 0 || pos > t.Length)
                return false;
            int start = PreviousIndex(pos);
            text = t.Remove(start, pos - start);
            pos = selectPos = start;
            ResetColumn();
            return true;
        }

        public bool EraseWordBefore()
        {
            if (pos != selectPos)
                return EraseSelection();
            int start = PreviousWordEnd(pos);
            if (start >= pos)
                return false;
            text = text.Remove(start, pos - start);
            pos = selectPos = start;
            return true;
        }

        public bool EraseWordAfter()
        {
            if (pos != selectPos)
                return EraseSelection();
            if (pos < 0 || pos >= text.Length)
                return false;
            int end = NextWordStart(pos);
            if (end <= pos)
                return false;
            text = text.Remove(pos, end - pos);
            return true;
        }

        public bool EraseToLineStart()
        {
            if (pos != selectPos)
                return EraseSelection();
            if (pos <= 0 || pos > text.Length)
                return false;
            int start = AfterLastNewline(pos - 1);
            if (start >= pos)
                return false;
            text = text.Remove(start, pos - start);
            pos = selectPos = start;
            return true;
        }

        public bool CutSelection()
        {
            if (isPasswordField)
                return false;
            CopySelection();
            return EraseSelection();
        }

        public void CopySelection()
        {
            if (pos == selectPos || isPasswordField)
                return;
            GUIUtility.systemCopyBuffer = GetSelectedString();
        }

        public bool PasteClipboard()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (string.IsNullOrEmpty(pasted))
                return false;
            OverwriteSelection(pasted);
            return true;
        }

        public bool ClipboardHasText()
        {
            return !string.IsNullOrEmpty(GUIUtility.systemCopyBuffer);
        }

        public void SelectWholeText()
        {
            pos = 0;
            selectPos = text.Length;
            ResetColumn();
        }

        public void ClearSelection()
        {
            selectPos = pos;
            ResetColumn();
        }

        public bool EraseSelection()
        {
            int length = text.Length;
            pos = Mathf.Clamp(pos, 0, length);
            selectPos = Mathf.Clamp(selectPos, 0, length);
            bool removed = pos != selectPos;
            if (removed)
            {
                int start = Math.Min(pos, selectPos);
                text = text.Remove(start, Math.Abs(pos - selectPos));
                pos = selectPos = start;
            }
            ResetColumn();
            return removed;
        }

        public void OverwriteSelection(string inserted)
        {
            EraseSelection();
            text = text.Insert(pos, inserted);
            pos = selectPos = pos + inserted.Length;
            ResetColumn();
        }

        public void TypeCharacter(char c)
        {
            OverwriteSelection(c.ToString());
        }

        public void DropSelectionAtAltPos()
        {
            if (m_AltPos == -1)
                return;
            string selected = GetSelectedString();
            int start = Math.Min(pos, selectPos);
            int end = Math.Max(pos, selectPos);
            int drop = Mathf.Clamp(m_AltPos, 0, text.Length);
            // A drop inside the selection would cut it in two: the text stays as it is.
            if (drop <= start)
                text = text.Insert(drop, selected).Remove(start + selected.Length, selected.Length);
            else if (drop >= end)
                text = text.Insert(drop, selected).Remove(start, selected.Length);
            pos = selectPos = Mathf.Clamp(drop, 0, text.Length);
            ResetColumn();
        }

        public void StoreUndoState()
        {
            m_BackupText = text;
            m_BackupPos = pos;
            m_BackupSelectPos = selectPos;
        }

        public void RestoreUndoState()
        {
            text = m_BackupText;
            pos = m_BackupPos;
            selectPos = m_BackupSelectPos;
        }

        // Pointer placement.

        public void PlaceCaretAtPoint(Vector2 point)
        {
            pos = IndexAt(point + scrollOffset);
            Event current = Event.current;
            if (current == null || !current.shift)
                selectPos = pos;
            SyncFocusAndClamp();
        }

        public void PlaceAltPosAtPoint(Vector2 point)
        {
            m_AltPos = IndexAt(point + scrollOffset);
            SyncFocusAndClamp();
        }

        public bool PointInsideSelection(Vector2 point)
        {
            int index = IndexAt(point + scrollOffset);
            return index > Math.Min(pos, selectPos) && index < Math.Max(pos, selectPos);
        }

        public void DragSelectToPoint(Vector2 point)
        {
            int m = IndexAt(point + scrollOffset);
            int o = m_SnapOrigin;
            string t = text;
            if (!m_WordSnapping)
            {
                pos = m;
                return;
            }
            if (m_LineSnapping)
            {
                if (m < o)
                {
                    pos = m <= 0 ? 0 : AfterLastNewline(m - 2);
                    // With no newline up to the origin the selection starts at the text start.
                    int newline = t.Length == 0 ? -1 : t.LastIndexOf('\n', Mathf.Clamp(o, 0, t.Length - 1));
                    selectPos = Math.Max(newline, 0);
                }
                else
                {
                    if (m >= t.Length)
                        pos = t.Length;
                    else
                    {
                        int newline = FirstNewline(m + 1);
                        pos = newline >= t.Length ? t.Length : newline + 1;
                    }
                    selectPos = AfterLastNewline(o - 2);
                }
                return;
            }
            if (m < o)
            {
                pos = ScanClassRun(m, -1);
                selectPos = ScanClassRun(o, 1);
            }
            else
            {
                if (m > t.Length - 1)
                    m = Math.Max(t.Length - 1, 0);
                pos = ScanClassRun(m, 1);
                selectPos = ScanClassRun(o - 1, -1);
            }
        }

        public void SetWordSnapping(bool on)
        {
            m_WordSnapping = on;
            m_SnapOrigin = pos;
        }

        public void SetLineSnapping(bool on)
        {
            m_LineSnapping = on;
        }

        public void SelectWordAtCaret()
        {
            selectPos = pos;
            int length = text.Length;
            if (length == 0)
                return;
            if (pos > length - 1)
                pos = length - 1;
            if (selectPos == length)
                selectPos = length - 1;
            bool before = pos < selectPos;
            pos = ScanClassRun(pos, before ? -1 : 1);
            selectPos = ScanClassRun(selectPos, before ? 1 : -1);
            m_WordJustSelected = true;
            ResetColumn();
        }

        public void SelectParagraphAtCaret()
        {
            string t = text;
            if (pos < t.Length)
            {
                int newline = t.IndexOf('\n', Math.Max(pos, 0));
                pos = newline < 0 ? t.Length : newline + 1;
            }
            if (selectPos != 0)
                selectPos = AfterLastNewline(selectPos - 1);
        }

        // Keys.

        // Key descriptions K1 to K60; each list below binds some of them by number.
        static readonly string[] kKeys = {
            null,
            "left", "right", "up", "down", "#left", "#right", "#up", "#down", "delete", "backspace",
            "#backspace", "home", "end", "^left", "^right", "^up", "^down", "&left", "&right", "^home",
            "^end", "#^home", "#^end", "#home", "#end", "#^up", "#^down", "#^left", "#^right", "#&up",
            "#&down", "#&left", "#&right", "#%up", "#%down", "^a", "^x", "^c", "^v", "^d",
            "^h", "^b", "^f", "%a", "%e", "^delete", "^backspace", "%backspace", "%left", "%right",
            "&up", "&down", "&delete", "&backspace", "%x", "%c", "%v", "#delete", "^insert", "#insert",
        };

        // Pairs of (key number, operation number).
        static readonly int[] kEveryPlatform = {
            1, 0, 2, 1, 3, 2, 4, 3, 5, 18, 6, 19, 7, 20, 8, 21, 9, 36, 10, 37, 11, 37,
        };
        static readonly int[] kOtherPlatforms = {
            12, 10, 13, 11, 14, 12, 15, 13, 16, 15, 17, 14, 18, 10, 19, 11, 20, 6, 21, 7, 22, 22, 23, 23,
            24, 26, 25, 27, 26, 34, 27, 35, 28, 30, 29, 31, 30, 34, 31, 35, 32, 26, 33, 27, 34, 22, 35, 23,
            36, 44, 37, 41, 38, 42, 39, 43, 40, 36, 41, 37, 42, 0, 43, 1, 44, 4, 45, 5, 46, 39, 47, 38,
            48, 40,
        };
        static readonly int[] kPlatforms257 = {
            49, 10, 50, 11, 18, 12, 19, 13, 20, 15, 21, 14, 12, 17, 13, 16, 51, 15, 52, 14, 24, 32, 25, 33,
            26, 34, 27, 35, 22, 28, 23, 29, 53, 39, 54, 38, 48, 40, 44, 44, 55, 41, 56, 42, 57, 43, 58, 41,
            59, 42, 60, 43,
        };

        static Hashtable s_Bindings;

        internal static Hashtable BuildBindings(int platform)
        {
            Hashtable bindings = new Hashtable();
            Bind(bindings, kEveryPlatform);
            Bind(bindings, platform == 2 || platform == 5 || platform == 7 ? kPlatforms257 : kOtherPlatforms);
            return bindings;
        }

        static void Bind(Hashtable bindings, int[] pairs)
        {
            for (int i = 0; i < pairs.Length; i += 2)
                bindings[Event.FromKeyDescription(kKeys[pairs[i]])] = pairs[i + 1];
        }

        public bool ApplyKeyEvent(Event evt)
        {
            if (s_Bindings == null)
                s_Bindings = BuildBindings((int)Application.platform);
            EventModifiers saved = evt.modifiers;
            evt.modifiers = saved & ~EventModifiers.CapsLock;
            bool handled = false;
            object operation = s_Bindings[evt];
            if (operation != null)
            {
                RunEditOperation((int)operation);
                handled = true;
            }
            evt.modifiers = saved;
            return handled;
        }

        public bool RunEditOperation(int operation)
        {
            switch (operation)
            {
                case 0: CaretLeft(); break;
                case 1: CaretRight(); break;
                case 2: CaretUp(); break;
                case 3: CaretDown(); break;
                case 4: CaretToLineStart(); break;
                case 5: CaretToLineEnd(); break;
                case 6: CaretToTextStart(); break;
                case 7: CaretToTextEnd(); break;
                case 10: CaretToVisualLineStart(); break;
                case 11: CaretToVisualLineEnd(); break;
                case 12: CaretWordLeft(); break;
                case 13: CaretWordRight(); break;
                case 14: CaretParagraphForward(); break;
                case 15: CaretParagraphBackward(); break;
                case 16: CaretToNextWordStart(); break;
                case 17: CaretToPreviousWordEnd(); break;
                case 18: ExtendLeft(); break;
                case 19: ExtendRight(); break;
                case 20: ExtendUp(); break;
                case 21: ExtendDown(); break;
                case 22: ExtendToTextStart(); break;
                case 23: ExtendToTextEnd(); break;
                case 26: ExpandToVisualLineStart(); break;
                case 27: ExpandToVisualLineEnd(); break;
                case 28: ExtendToVisualLineStart(); break;
                case 29: ExtendToVisualLineEnd(); break;
                case 30: ExtendWordLeft(); break;
                case 31: ExtendWordRight(); break;
                case 32: ExtendToPreviousWordEnd(); break;
                case 33: ExtendToNextWordStart(); break;
                case 34: ExtendParagraphBackward(); break;
                case 35: ExtendParagraphForward(); break;
                case 36: return EraseForward();
                case 37: return EraseBackward();
                case 38: return EraseWordBefore();
                case 39: return EraseWordAfter();
                case 40: return EraseToLineStart();
                case 41: return CutSelection();
                case 42: CopySelection(); break;
                case 43: return PasteClipboard();
                case 44: SelectWholeText(); break;
                case 45: ClearSelection(); break;
                default:
                    Debug.Log("Text editing operation " + operation + " is not implemented; nothing changed.");
                    break;
            }
            return false;
        }

        // Drawing.

        public void DrawEditedText(string shownText)
        {
            string before = content.text;
            string composition = Input.compositionString;
            bool composing = !string.IsNullOrEmpty(composition);
            if (!composing)
                content.text = shownText;
            else
            {
                string t = shownText != null ? shownText : "";
                int head = Mathf.Clamp(pos, 0, t.Length);
                int tail = Mathf.Clamp(selectPos, 0, t.Length);
                content.text = t.Substring(0, head) + composition + t.Substring(tail);
            }

            float lineHeight = style.lineHeight;
            graphicalCursorPos = style.GetCursorPixelPosition(new Rect(0, 0, position.width, position.height),
                                                              content, pos);
            Input.compositionCursorPos =
                new Vector2(position.x + graphicalCursorPos.x, position.y + lineHeight + graphicalCursorPos.y);

            RectOffset padding = style.padding;
            float innerWidth = position.width - padding.horizontal;
            float innerHeight = position.height - padding.vertical;
            float contentWidth = style.CalcSize(content).x;
            float contentHeight = style.CalcHeight(content, position.width);
            Vector2 cursor = graphicalCursorPos;

            if (contentWidth >= position.width)
            {
                if (scrollOffset.x + innerWidth < cursor.x + 1)
                    scrollOffset.x = cursor.x - innerWidth;
                if (cursor.x < scrollOffset.x + padding.left)
                    scrollOffset.x = cursor.x - padding.left;
            }
            else
                scrollOffset.x = 0;

            if (contentHeight >= innerHeight)
            {
                if (scrollOffset.y + innerHeight + padding.top < cursor.y + lineHeight)
                    scrollOffset.y = cursor.y - innerHeight - padding.top + lineHeight;
                if (cursor.y < scrollOffset.y + padding.top)
                    scrollOffset.y = cursor.y - padding.top;
            }
            else
                scrollOffset.y = 0;

            if (scrollOffset.y > 0 && contentHeight - scrollOffset.y < innerHeight)
                scrollOffset.y = contentHeight - innerHeight - padding.top - padding.bottom;
            if (scrollOffset.y < 0)
                scrollOffset.y = 0;

            Vector2 savedOffset = style.contentOffset;
            style.contentOffset = savedOffset - scrollOffset;
            style.Internal_clipOffset = scrollOffset;
            if (!composing)
                style.DrawWithTextSelection(position, content, controlID, pos, selectPos);
            else
                style.DrawWithTextSelection(position, content, controlID, pos, pos + composition.Length, true);
            if (m_AltPos != -1)
                style.DrawCursor(position, content, controlID, m_AltPos);
            style.contentOffset = savedOffset;
            style.Internal_clipOffset = Vector2.zero;
            content.text = before;
        }
    }
}

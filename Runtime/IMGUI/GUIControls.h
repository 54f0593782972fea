#pragma once
// The push button, the toggle and the label of the managed GUI class, whose logic is native: each reads
// the current event as the control sees it, carries a press through the hot control, uses the events it
// handles and draws with its style during a repaint. A null style draws nothing; the logic still runs.
// Main thread only.

#include "core-math/Rect.h"

struct GUIContent;
struct GUIState;
struct GUIStyle;

namespace GUIControls
{
// True once, on the release inside the rect of a press that began inside it.
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle* style);
// The opposite of value once, on such a release; value otherwise.
bool DoToggle(GUIState& state, const Rectf& rect, int controlID, bool value, const GUIContent& content,
              const GUIStyle* style);
// Draws on repaints only and sets the mouse tooltip when the pointer rests on its visible part.
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle* style);

// The hint of the button's control id.
const int kButtonHint = 2001146706;
} // namespace GUIControls

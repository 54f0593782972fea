namespace HalvoEngine
{
    // What a layout constraint sets. Kinds 8 to 12 exist in stored layouts but change nothing.
    internal enum GUILayoutConstraintKind
    {
        FixedWidth = 0,
        FixedHeight = 1,
        MinWidth = 2,
        MaxWidth = 3,
        MinHeight = 4,
        MaxHeight = 5,
        StretchWidth = 6,
        StretchHeight = 7,
        Spacing = 13,
    }
}

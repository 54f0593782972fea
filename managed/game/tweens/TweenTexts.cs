// The tween engine's own messages, one place for each text.
public static class TweenTexts
{
    public const string MakeArgsOddLengthError =
        "PropertyTween: MakeArgs needs an even number of elements (alternating keys and values); no tween made";
    public const string NormalizeArgsNullError = "PropertyTween: NormalizeArgs was given no argument table";
    public const string RegisterNoTableError = "PropertyTween: Register was given no argument table";
    public const string RegisterNoObjectError = "PropertyTween: Register was given no game object (or a destroyed one)";
    public const string RegisterAddFailedError = "PropertyTween: the tween component could not be added to ";
    public const string CallbackNotStringError = "PropertyTween: a callback entry must hold a message name (a string): ";
    public const string ColorSlotParseWarning = "PropertyTween: unknown colour slot, using the first: ";
    public const string LoopKindParseWarning = "PropertyTween: unknown loop kind, using none: ";
    public const string EaseKindParseWarning = "PropertyTween: unknown ease kind, using the default: ";
    public const string SpaceParseWarning = "PropertyTween: unknown space, using the default: ";
    public const string SettingsFailedError = "PropertyTween: the argument table could not be read, tween dropped: ";
    public const string StepFailedError = "PropertyTween: a tween step failed, tween dropped: ";
    public const string NoApplyStepWarning = "PropertyTween: nothing to apply for this kind and method, tween dropped: ";
    public const string NoEaseCurveWarning = "PropertyTween: the ease kind names no curve, using the default: ";
    public const string SpeedWarning = "PropertyTween: speed must be a positive number, the duration is kept: ";
    public const string PathOnePointError = "PropertyTween: a move path needs at least two points, it has one";
    public const string PathEmptyError = "PropertyTween: a move path needs at least two points, it has none";
    public const string LookSetupNoTargetError = "PropertyTween: a look tween needs a 'lookat' entry";
    public const string AudioSetupNoSourceError = "PropertyTween: an audio tween needs an audio source on its object";
    public const string SoundNoClipError = "PropertyTween: a sound tween needs an 'audioclip' entry";
    public const string SoundPitchWarning = "PropertyTween: the sound's pitch gives no finite length, the duration is kept: ";
    public const string PathTooShortError = "PropertyTween: a path needs at least two points";
    public const string PathNullPointError = "PropertyTween: a path point's transform is missing";
    public const string TraceLineEditorError = "PropertyTween: TraceLineEditor draws nothing in the player";
    public const string TracePathEditorError = "PropertyTween: TracePathEditor draws nothing in the player";
    public const string AudioSourceGoneText = "the tween's audio source is gone";
    public const string NoAudioSourceError = "PropertyTween: an audio tween needs an audio source (an 'audiosource' entry or one on the object), none on ";
    public const string ValueTweenKeysError = "PropertyTween: a value tween needs 'onstep', 'origin' and 'goal' entries; no tween made";
    public const string ValueTweenTypeError = "PropertyTween: a value tween's origin must be a float, Vector2, Vector3, Rect or Color, not ";
    public const string NoScreenFadeError = "PropertyTween: there is no screen fade; make one with CreateScreenFade first";
    public const string ScreenFadeName = "ScreenFade";
    public const string ScreenFadeTextureError = "PropertyTween: the screen fade's GUI texture could not be added";
    public const string ScreenTextureSizeError = "PropertyTween: the screen has no pixels to make a texture of: ";
    public const string FacingAddFailedError = "PropertyTween: the facing component could not be added, the tween will not turn: ";
    public const string DampNoObjectError = "PropertyTween: a damped update was given no game object (or a destroyed one)";
    public const string DampAudioNoSourceError = "PropertyTween: DampAudio needs an audio source (an 'audiosource' entry or one on the object), none on ";
    public const string DampLookAtNoTargetError = "PropertyTween: DampLookAt needs a 'lookat' entry (a point or a transform) for ";
}

// How an animated 2D sprite's clip maps its clock to a frame.
public enum ClipWrapMode2D
{
    Repeat = 0,
    RepeatTail = 1,
    PlayOnce = 2,
    BackAndForth = 3,
    OneRandomFrame = 4,
    RepeatFromRandom = 5,
    FirstFrameOnly = 6
}

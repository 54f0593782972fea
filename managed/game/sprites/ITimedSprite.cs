// A sprite the animation timer steps: the list links live in the sprite itself.
public interface ITimedSprite
{
    bool StepAnimation(float elapsed);
    ITimedSprite PreviousTimed { get; set; }
    ITimedSprite NextTimed { get; set; }
}

using HalvoEngine;

// Moves the stage object from station to station and ends the game: saved, then the serving scene.
public class StationMover : MonoBehaviour
{
    public Transform stage;
    public TwoClipAnimator clipAnimator;

    public void Start()
    {
        clipAnimator = (TwoClipAnimator)Object.FindObjectOfType(typeof(TwoClipAnimator));
        clipAnimator.PlayFirstClip();
    }

    public void MoveTo(Vector3 target, bool animated)
    {
        PropertyTween.StartPositionTweenSimple(stage.gameObject, target, animated ? 1.0f : 0.0f);
    }

    public void FinishGame()
    {
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }
}

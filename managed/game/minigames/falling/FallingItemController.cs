using HalvoEngine;

// The falling game's scene-wide part: the walls set up for the screen's width, the drop and finishing
// sounds, and the way back to the floor three seconds after the last item is in. Nothing is saved.
public class FallingItemController : MonoBehaviour
{
    const float LeaveDelay = 3.0f;

    public AudioClip finishClip;
    public AudioClip dropClip;
    public Camera viewCamera;

    public void Start()
    {
        AdaptToScreenWidth();
    }

    // On a screen wider than 1024 pixels the walls no longer hold the items back.
    public void AdaptToScreenWidth()
    {
        float width = Camera.GetScreenWidth();
        Debug.Log(GameNamesFalling.Logs.ScreenWidth + width);
        if (!(width > GameNamesFalling.WideScreenWidth))
            return;
        Debug.Log(GameNamesFalling.Logs.WideScreen);
        GameObject group = GameObject.Find(GameNamesFalling.Children.ColliderGroup);
        if (group == null)
        {
            Debug.LogError(GameNamesFalling.Logs.NoColliderGroup + GameNamesFalling.Children.ColliderGroup);
            return;
        }
        foreach (Transform child in group.transform)
        {
            Collider wall = child.collider;
            if (wall != null)
                wall.isTrigger = true;
        }
    }

    public void Finish()
    {
        AudioSource source = audio;
        if (source != null)
            source.PlayOneShot(finishClip);
        Transform effect = transform.Find(GameNames.Children.FinishEffect);
        ParticleSoundEmitter emitter = effect != null ? effect.GetComponent<ParticleSoundEmitter>() : null;
        if (emitter != null)
            emitter.StartEmitting();
        Invoke(GameNamesFalling.Messages.LoadFloor, LeaveDelay);
    }

    public void LoadFloor()
    {
        SceneLoader.Load(GameNames.Scenes.Floor);
    }

    public void PlayDropSound()
    {
        AudioSource source = audio;
        if (source != null)
            source.PlayOneShot(dropClip);
    }
}

using HalvoEngine;

// The splash: once its animation has played and no level is loading, the floor, without the loader.
public class SplashLoader : MonoBehaviour
{
    public void Update()
    {
        Animation clip = animation;
        if ((clip == null || !clip.isPlaying) && !Application.isLoadingLevel)
            Application.LoadLevel(GameNames.Scenes.Floor);
    }
}

using HalvoEngine;

// The splash: once its animation has played and no level is loading, the floor, without the loader.
public class SplashLoader : MonoBehaviour
{
    public void Update()
    {
        // The splash's animation is what ends it: a splash whose content has none yet stays up, quietly,
        // instead of failing on the missing component every frame.
        Animation clip = animation;
        if (clip != null && !clip.isPlaying && !Application.isLoadingLevel)
            Application.LoadLevel(GameNames.Scenes.Floor);
    }
}

using HalvoEngine;
using HalvoEngine.SocialPlatforms.GameCenter;

// Signs in to the game service, then reports a score and a progress and loads the achievements, logging
// each answer with the frame it arrived in.
public class PlatformSocialProbe : MonoBehaviour
{
    GameCenterPlatform platform = new GameCenterPlatform();

    void Start()
    {
        Debug.Log("PlatformSocialProbe: sign-in asked in frame " + Time.frameCount);
        platform.Authenticate(null, ok =>
        {
            Debug.Log("PlatformSocialProbe: authenticated " + ok + " in frame " + Time.frameCount +
                      " as \"" + platform.localPlayer.userName + "\"");
            if (!ok)
                return;
            platform.ReportScore(42, "dishes", done => Debug.Log("PlatformSocialProbe: score reported " + done +
                                                                 " in frame " + Time.frameCount));
            platform.ReportProgress("soup", 50.0, done => Debug.Log("PlatformSocialProbe: progress reported " + done +
                                                                   " in frame " + Time.frameCount));
            platform.LoadAchievements(list => Debug.Log("PlatformSocialProbe: " + list.Length +
                                                         " achievements in frame " + Time.frameCount));
        });
    }
}

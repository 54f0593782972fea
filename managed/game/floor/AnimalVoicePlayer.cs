using HalvoEngine;

// Says an animal's phrase from the voice clips among the resources.
public class AnimalVoicePlayer : MonoBehaviour
{
    public void Start()
    {
        audio.playOnAwake = false;
    }

    public void PlayVoice(MiniGameAnimalType animal, VoicePhrase phrase)
    {
        string path = GameNames.Resources.VoicePrefix + animal.ToString() + GameNames.Resources.VoiceSeparator + phrase.ToString();
        Debug.Log(GameNamesLauncher.Logs.Voice + path);
        var clip = Resources.Load(path) as AudioClip;
        audio.Stop();
        if (clip != null)
            audio.PlayOneShot(clip);
    }
}

using HalvoEngine;

// The machine the decorated items cook in: its own looping audio, a particle emitter and two sprites.
public class CookingMachine : MonoBehaviour
{
    const SoundBehavior.SoundEnum StopSound = SoundBehavior.SoundEnum.Sound41;
    const SoundBehavior.SoundEnum InsideSound = SoundBehavior.SoundEnum.Sound40;

    public AudioClip startClip;
    public AudioClip runningClip;
    public GameObject particleObject;
    public GameObject statusSpriteObject;
    public GameObject doorSpriteObject;
    public SoundBehavior soundPlayer;
    public bool running;

    public void Start()
    {
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        Transform own = transform;
        particleObject = own.FindChild(GameNamesDecorate.Children.MachineParticles).gameObject;
        statusSpriteObject = own.FindChild(GameNamesDecorate.Children.MachineStatus).gameObject;
        doorSpriteObject = own.FindChild(GameNamesDecorate.Children.MachineDoor).gameObject;
        running = false;
    }

    SpriteControl Status
    {
        get { return statusSpriteObject.GetComponent<SpriteControl>(); }
    }

    public void StartMachine()
    {
        Debug.Log(GameNamesDecorate.Logs.MachineStarted);
        soundPlayer.Stop();
        audio.clip = startClip;
        audio.Play();
        doorSpriteObject.GetComponent<SpriteControl>().PlayAnimation(0);
        SpriteControl status = Status;
        status.Hide(false);
        status.PlayAnimation(0);
        particleObject.particleEmitter.emit = true;
        running = true;
    }

    public void StopMachine()
    {
        soundPlayer.Play(StopSound);
        doorSpriteObject.GetComponent<SpriteControl>().Refresh();
        particleObject.particleEmitter.emit = false;
        Status.PlayAnimation(2);
        running = false;
    }

    public void UpdateMachine(bool inside)
    {
        if (inside)
        {
            audio.Stop();
            if (!soundPlayer.IsPlaying())
            {
                soundPlayer.Play(InsideSound);
                Debug.Log(GameNamesDecorate.Logs.MachineInside);
            }
            Status.PlayAnimation(1);
        }
        else
        {
            if (!audio.isPlaying)
            {
                audio.clip = runningClip;
                audio.Play();
                Debug.Log(GameNamesDecorate.Logs.MachineRunning);
            }
            Status.PlayAnimationAt(0, 2);
        }
    }

    public bool IsRunning() { return running; }
    public void SetRunning(bool value) { running = value; }
}

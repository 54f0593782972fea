using HalvoEngine;

// What is in the pot: three stages shown as frames of its sprite, the last with a burst; the stirring is
// over once the tool has gone.
public class StirredContents : MonoBehaviour
{
    public const int LastStage = 3;

    public SpriteControl sprite;
    public ParticleSoundEmitter burst;
    public int stage;
    bool isDone;

    public bool done
    {
        get { return isDone; }
        set { isDone = value; }
    }

    public void Start()
    {
        sprite = GetComponent<SpriteControl>();
        done = false;
        burst = GetComponent<ParticleSoundEmitter>();
        stage = 0;
    }

    public void Update()
    {
    }

    public void Advance()
    {
        if (stage + 1 == LastStage + 1)
            return;
        stage = stage + 1;
        sprite.PlayAnimationAt(0, stage);
        if (stage == LastStage)
        {
            Debug.Log(GameNamesStirServe.Logs.ContentsDone);
            burst.EmitBurst();
            done = true;
        }
    }

    public bool IsToolGone()
    {
        return GameObject.Find(GameNamesStirServe.Objects.Tool) == null;
    }
}

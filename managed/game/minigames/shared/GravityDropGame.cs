using System.Collections.Generic;
using HalvoEngine;

public enum GravityDropState
{
    Playing = 0,
    Finishing = 1,
    Done = 2,
}

// Pieces fall under ten times normal gravity and the player taps them: each tapped piece gives way to a
// slightly smaller copy 5 units nearer the camera. With none left an effect bursts and, a second later,
// the game is done.
public class GravityDropGame : MonoBehaviour
{
    const SoundBehavior.SoundEnum TapSound = SoundBehavior.SoundEnum.Sound22;
    public const float FinishAfter = 1.0f;
    const float RayLength = 100.0f;

    public List<GameObject> targets;
    public List<GameObject> copies;
    public SoundBehavior sound;
    public ParticleSoundEmitter effect;
    public GameObject copyPrefab;
    public GravityDropState state;
    public float copyScale;

    public GravityDropGame()
    {
        copyScale = 0.9f;
    }

    public void Start()
    {
        targets = new List<GameObject>();
        copies = new List<GameObject>();
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        effect = (ParticleSoundEmitter)Object.FindObjectOfType(typeof(ParticleSoundEmitter));
        SetUp();
    }

    public void SetUp()
    {
        Physics.gravity = new Vector3(0.0f, -98.1f, 0.0f);
        foreach (Object found in Object.FindObjectsOfType(typeof(FallingPiece)))
            targets.Add(((FallingPiece)found).gameObject);
    }

    public void SetState(GravityDropState next)
    {
        Debug.Log(GameNamesSteps.Logs.DropState + next.ToString());
        state = next;
    }

    public void Update()
    {
        if (state == GravityDropState.Playing)
            Play();
    }

    public void Play()
    {
        if (Input.GetMouseButton(0))
        {
            Ray ray = Camera.main.ScreenPointToRay(Input.mousePosition);
            for (int i = 0; i < targets.Count; ++i)
            {
                GameObject piece = targets[i];
                RaycastHit hit;
                if (!piece.GetComponent<CapsuleCollider>().Raycast(ray, out hit, RayLength))
                    continue;
                GameObject copy = Object.Instantiate(copyPrefab) as GameObject;
                Vector3 p = piece.transform.position;
                p.z -= 5.0f;
                copies.Add(copy);
                copy.transform.position = p;
                copy.transform.parent = transform;
                copy.transform.localScale = new Vector3(copyScale, copyScale, 1.0f);
                CapsuleCollider capsule = copy.GetComponent<CapsuleCollider>();
                capsule.radius = capsule.radius * copyScale;
                targets.RemoveAt(i);
                Object.Destroy(piece);
                sound.Play(TapSound);
                break;
            }
        }
        if (targets.Count == 0)
        {
            effect.transform.position = transform.position + new Vector3(0.0f, 0.0f, -5.0f);
            effect.EmitBurst();
            Invoke(GameNamesSteps.Messages.Finish, FinishAfter);
            SetState(GravityDropState.Finishing);
        }
    }

    public void Finish()
    {
        SetState(GravityDropState.Done);
    }

    public bool IsDone()
    {
        return state == GravityDropState.Done;
    }
}

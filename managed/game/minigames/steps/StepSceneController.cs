using System.Collections.Generic;
using HalvoEngine;

// Leads the step scene through its numbered steps: the crank assembly (run by StepCrankActivity), tapping
// the falling pieces away, painting, pouring a bowl into the pot, stirring, delivering two bowls, turning
// a crank, and the celebration before the serving scene.
public class StepSceneController : MonoBehaviour
{
    const SoundBehavior.SoundEnum TapSound = SoundBehavior.SoundEnum.Sound22;
    const SoundBehavior.SoundEnum PaintSound = SoundBehavior.SoundEnum.Sound69;
    const SoundBehavior.SoundEnum PourSound = SoundBehavior.SoundEnum.Sound19;
    const SoundBehavior.SoundEnum StirSound = SoundBehavior.SoundEnum.Sound20;
    const SoundBehavior.SoundEnum StirDoneSound = SoundBehavior.SoundEnum.Sound24;
    const SoundBehavior.SoundEnum DeliverSound = SoundBehavior.SoundEnum.Sound25;
    const SoundBehavior.SoundEnum CrankSound = SoundBehavior.SoundEnum.Sound27;
    public const float EndTapAfter = 1.0f;
    public const float StopPourAfter = 1.0f;
    public const float EndStirAfter = 2.0f;
    public const float LeaveAfter = 3.0f;
    public const float StirSeconds = 5.0f;
    const float StirMove = 0.2f;
    const float RayLength = 100.0f;
    const float CopyScale = 0.9f;
    public const int RingCount = 55;
    const float RingRadius = 1.5f;
    const float RingStep = 0.11423974f;
    const float CrankRadius = 4.0f;
    const float CrankFront = 0.5f;
    const float CrankPerSecond = 0.15f;
    const float DegreesToRadians = 0.017453292f;
    // Every position and rotation frozen; later only the z position and the x and y rotations.
    const int RingFrozen = 126;
    const int PouredFrozen = 56;

    public GameObject character;
    public SoundBehavior sound;
    public GameObject piecePrefabB;
    public GameObject piecePrefabA;
    public List<GameObject> ringB;
    public List<GameObject> copies;
    public List<GameObject> ringA;
    public GameObject dragged;
    public GameObject tool;
    public ParticleSoundEmitter effect;
    public bool stepEntered;
    public int step;
    public bool holding;
    public int delivered;
    public Vector3 lastStirPoint;
    public float stirTime;
    public Vector3 homeA;
    public Vector3 homeB;
    public float crankProgress;

    public StepSceneController()
    {
        crankProgress = 0.35f;
    }

    public int Step
    {
        get { return step; }
        set
        {
            step = value;
            stepEntered = true;
        }
    }

    public void Start()
    {
        Screen.autorotateToLandscapeLeft = false;
        Screen.autorotateToLandscapeRight = false;
        step = 0;
        stepEntered = true;
        effect = (ParticleSoundEmitter)Object.FindObjectOfType(typeof(ParticleSoundEmitter));
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Update()
    {
        switch (step)
        {
            case 0: RunIntroStep(); break;
            case 1: RunWaitStep(); break;
            case 2: RunTapStep(); break;
            case 4: RunPaintStep(); break;
            case 5: RunPourStep(); break;
            case 6: RunStirStep(); break;
            case 8: RunDeliverStep(); break;
            case 9: RunCrankStep(); break;
            case 10: RunFinaleStep(); break;
        }
    }

    Transform RootChild(string name)
    {
        return transform.root.Find(name);
    }

    public void ShowPanel(int k)
    {
        Renderer panel0 = RootChild(GameNamesSteps.Objects.Panel0).renderer;
        Renderer panel1 = RootChild(GameNamesSteps.Objects.Panel1).renderer;
        Renderer panel2 = RootChild(GameNamesSteps.Objects.Panel2).renderer;
        switch (k)
        {
            case 0:
                panel0.enabled = false;
                panel1.enabled = true;
                panel2.enabled = false;
                break;
            case 1:
                panel1.enabled = false;
                panel0.enabled = false;
                panel2.enabled = true;
                break;
            case 2:
                panel1.enabled = false;
                panel0.enabled = true;
                panel2.enabled = false;
                break;
        }
    }

    public void RunIntroStep()
    {
        stepEntered = false;
        ShowPanel(0);
        step = 1;
        stepEntered = true;
        character = RootChild(GameNamesSteps.Objects.Character).gameObject;
        homeA = GameObject.Find(GameNamesSteps.Objects.FirstBowl).transform.localPosition;
        homeB = GameObject.Find(GameNamesSteps.Objects.SecondBowl).transform.localPosition;
        delivered = 0;
    }

    // The crank assembly's activity runs this step and sets the next.
    public void RunWaitStep()
    {
    }

    public void RunTapStep()
    {
        if (stepEntered && step == 2)
        {
            Debug.Log(GameNamesSteps.Logs.TapStep);
            Physics.gravity = new Vector3(0.0f, -98.1f, 0.0f);
            ShowPanel(1);
            ringB = new List<GameObject>();
            copies = new List<GameObject>();
            stepEntered = false;
            Object.Destroy(RootChild(GameNamesSteps.Objects.Intro).gameObject);
            foreach (Object found in Object.FindObjectsOfType(typeof(FallingPiece)))
                ringB.Add(((FallingPiece)found).gameObject);
            GameObject.Find(GameNamesSteps.Objects.TapFrame).transform.localPosition = new Vector3(0.0f, 1.0f, -0.1f);
            return;
        }
        if (!Input.GetMouseButton(0))
            return;
        if (ringB.Count > 0)
        {
            Ray ray = Camera.main.ScreenPointToRay(Input.mousePosition);
            for (int i = 0; i < ringB.Count; ++i)
            {
                GameObject piece = ringB[i];
                RaycastHit hit;
                if (!piece.GetComponent<CapsuleCollider>().Raycast(ray, out hit, RayLength))
                    continue;
                GameObject copy = Object.Instantiate(piecePrefabB) as GameObject;
                Vector3 p = piece.transform.position;
                p.z -= 5.0f;
                copies.Add(copy);
                copy.transform.position = p;
                copy.transform.localScale = new Vector3(CopyScale, CopyScale, 1.0f);
                CapsuleCollider capsule = copy.GetComponent<CapsuleCollider>();
                capsule.radius = capsule.radius * CopyScale;
                ringB.RemoveAt(i);
                Object.Destroy(piece);
                sound.Play(TapSound);
                break;
            }
        }
        else
        {
            effect.EmitBurst();
            step = 3;
            stepEntered = true;
            Invoke(GameNamesSteps.Messages.EndTapStep, EndTapAfter);
        }
    }

    public void EndTapStep()
    {
        Physics.gravity = new Vector3(0.0f, -9.81f, 0.0f);
        step = 4;
        stepEntered = true;
        foreach (GameObject copy in copies)
            Object.Destroy(copy);
        effect.StopEmitting();
    }

    public void RunPaintStep()
    {
        if (!sound.IsPlaying())
            sound.Play(PaintSound);
        if (stepEntered && step == 4)
        {
            stepEntered = false;
            ShowPanel(2);
            GameObject.Find(GameNamesSteps.Objects.PourTarget).transform.localPosition = new Vector3(0.0f, 0.0f, 0.0f);
            return;
        }
        TiltPainter painter = RootChild(GameNamesSteps.Objects.Painter).GetComponent<TiltPainter>();
        if (painter.done)
        {
            Object.Destroy(painter);
            Object.Destroy(RootChild(GameNamesSteps.Objects.PaintCover).gameObject);
            step = 5;
            stepEntered = true;
        }
    }

    Vector3 PointerWorld()
    {
        return Camera.main.ScreenToWorldPoint(Input.mousePosition);
    }

    static void Follow(GameObject follower, Vector3 world)
    {
        Vector3 at = follower.transform.position;
        follower.transform.position = new Vector3(world.x, world.y, at.z);
    }

    bool PointerOver(string target)
    {
        Ray ray = Camera.main.ScreenPointToRay(Input.mousePosition);
        RaycastHit hit;
        return GameObject.Find(target).collider.Raycast(ray, out hit, RayLength);
    }

    static void Subscribe(string target, GameObject receiver)
    {
        InputDispatcher.Subscribe(GameObject.Find(target).GetComponent<InputDispatcher>(), receiver);
    }

    public void RunPourStep()
    {
        if (stepEntered && step == 5)
        {
            stepEntered = false;
            Subscribe(GameNamesSteps.Objects.FirstBowl, gameObject);
            ringA = SpawnRing(piecePrefabA, GameNamesSteps.Objects.FirstBowl);
            GameObject.Find(GameNamesSteps.Objects.Figure).GetComponent<TwoClipAnimator>().PlayFirstClip();
            GameObject.Find(GameNamesSteps.Objects.SecondBowl).renderer.enabled = false;
            return;
        }
        if (Input.GetMouseButton(0))
            Follow(GameObject.Find(GameNamesSteps.Objects.FirstBowl), PointerWorld());
    }

    public void StopPourEmitter()
    {
        GameObject.Find(GameNamesSteps.Objects.PourEmitter2).particleEmitter.emit = false;
    }

    public void RunStirStep()
    {
        if (stepEntered && step == 6)
        {
            stepEntered = false;
            character = RootChild(GameNamesSteps.Objects.Character).gameObject;
            tool = GameObject.Find(GameNamesSteps.Objects.Tool);
            InputDispatcher.Subscribe(tool.GetComponent<InputDispatcher>(), gameObject);
            tool.transform.parent = character.transform.FindChild(GameNamesSteps.Objects.Hand);
            tool.transform.localPosition = new Vector3(0.0f, 0.0f, 0.0f);
            Transform front = GameObject.Find(GameNamesSteps.Objects.Front).transform;
            float panelZ = GameObject.Find(GameNamesSteps.Objects.Panel0).transform.position.z;
            front.position = new Vector3(front.position.x, front.position.y, panelZ - 1.0f);
            character.GetComponent<CharacterAnimator>().ReactAndResumeIdle();
            lastStirPoint = new Vector3(0.0f, 0.0f, 0.0f);
            stirTime = 0.0f;
            return;
        }
        if (!holding)
            return;
        Follow(tool, PointerWorld());
        Vector3 at = tool.transform.position;
        if (lastStirPoint == new Vector3(0.0f, 0.0f, 0.0f))
            lastStirPoint = at;
        if (Vector3.Distance(lastStirPoint, at) > StirMove)
        {
            if (!sound.IsPlaying())
                sound.Play(StirSound);
            lastStirPoint = at;
            stirTime = stirTime + Time.deltaTime;
        }
        if (stirTime > StirSeconds)
        {
            foreach (GameObject piece in ringA)
                piece.GetComponent<SpriteControl>().PlayAnimation(0);
            Object.Destroy(tool);
            step = 7;
            stepEntered = true;
            effect.StartEmitting();
            Invoke(GameNamesSteps.Messages.EndStirStep, EndStirAfter);
            if (!sound.IsPlaying())
                sound.Play(StirDoneSound);
        }
    }

    public void EndStirStep()
    {
        effect.StopEmitting();
        step = 8;
        stepEntered = true;
    }

    public void RunDeliverStep()
    {
        if (stepEntered && step == 8)
        {
            GameObject.Find(GameNamesSteps.Objects.SecondBowl).renderer.enabled = true;
            stepEntered = false;
            Object.Destroy(GameObject.Find(GameNamesSteps.Objects.PourTarget));
            ShowPanel(2);
            GameObject.Find(GameNamesSteps.Objects.ServingTarget).transform.localPosition = new Vector3(0.0f, 2.5f, 0.0f);
            Subscribe(GameNamesSteps.Objects.FirstBowl, gameObject);
            Subscribe(GameNamesSteps.Objects.SecondBowl, gameObject);
            ringA = SpawnRing(piecePrefabA, GameNamesSteps.Objects.FirstBowl);
            ringB = SpawnRing(piecePrefabB, GameNamesSteps.Objects.SecondBowl);
            GameObject.Find(GameNamesSteps.Objects.Figure).GetComponent<TwoClipAnimator>().PlayFirstClip();
            return;
        }
        if (Input.GetMouseButton(0) && dragged != null)
            Follow(dragged, PointerWorld());
    }

    public void RunCrankStep()
    {
        if (stepEntered && step == 9)
        {
            stepEntered = false;
            return;
        }
        if (!Input.GetMouseButton(0))
        {
            sound.Stop();
            return;
        }
        if (!sound.IsPlaying())
            sound.Play(CrankSound);
        Vector3 w = PointerWorld();
        Transform pivot = GameObject.Find(GameNamesSteps.Objects.CrankPivot).transform;
        Vector3 c = pivot.position;
        float angle = AngleBetween(new Vector2(0.0f, 1.0f), new Vector2(w.x - c.x, w.y - c.y)) + 90.0f;
        GameObject.Find(GameNamesSteps.Objects.CrankHandle).transform.position =
            new Vector3(c.x + CrankRadius * Mathf.Cos(angle * DegreesToRadians),
                        c.y + CrankRadius * Mathf.Sin(angle * DegreesToRadians), c.z - CrankFront);
        pivot.localRotation = Quaternion.Euler(0.0f, 0.0f, angle);
        GameObject.Find(GameNamesSteps.Objects.FirstFilling).transform.localRotation = pivot.localRotation;
        GameObject.Find(GameNamesSteps.Objects.SecondFilling).transform.localRotation = pivot.localRotation;
        crankProgress = crankProgress + Time.deltaTime * CrankPerSecond;
        pivot.renderer.material.SetFloat(GameNamesSteps.Properties.CrankProgress, crankProgress);
        if (crankProgress > 1.0f)
        {
            step = 10;
            stepEntered = true;
            sound.Stop();
        }
    }

    public void RunFinaleStep()
    {
        effect.StartEmitting();
        Invoke(GameNames.Messages.LeaveScene, LeaveAfter);
        step = 11;
        stepEntered = true;
    }

    public void LeaveScene()
    {
        if (!Screen.autorotateToLandscapeLeft)
            Screen.autorotateToLandscapeLeft = true;
        if (!Screen.autorotateToLandscapeRight)
            Screen.autorotateToLandscapeRight = true;
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }

    public List<GameObject> SpawnRing(GameObject prefab, string centreName)
    {
        GameObject centre = GameObject.Find(centreName);
        Vector3 c = centre.transform.position;
        var result = new List<GameObject>();
        for (int i = 0; i < RingCount; ++i)
        {
            GameObject piece = Object.Instantiate(prefab) as GameObject;
            piece.transform.parent = centre.transform;
            float angle = i * RingStep;
            float x = c.x + RingRadius * Random.Range(-0.5f, 1.5f) * Mathf.Cos(angle);
            float y = c.y + RingRadius * Random.Range(-0.5f, 1.5f) * Mathf.Sin(angle);
            piece.transform.position = new Vector3(x, y, c.z - 0.1f);
            piece.transform.localRotation = Quaternion.Euler(0.0f, 0.0f, Random.Range(0, 360));
            piece.rigidbody.constraints = (RigidbodyConstraints)RingFrozen;
            result.Add(piece);
        }
        return result;
    }

    public static float AngleBetween(Vector2 a, Vector2 b)
    {
        return DragRotator.AngleBetween(a, b);
    }

    public void OnPressBegan(TouchHitEvent hit)
    {
        GameObject pressed = hit.dispatcher.gameObject;
        string n = pressed.name;
        if (step == 5 && n == GameNamesSteps.Objects.FirstBowl)
        {
            holding = true;
        }
        else if (step == 6 && n == GameNamesSteps.Objects.Tool)
        {
            holding = true;
            Transform parent = pressed.transform.parent;
            if (parent != null && parent.name == GameNamesSteps.Objects.Hand)
            {
                pressed.transform.parent = transform;
                Vector3 at = pressed.transform.position;
                float potZ = GameObject.Find(GameNamesSteps.Objects.Pot).transform.position.z;
                pressed.transform.position = new Vector3(at.x, at.y, potZ);
                character.GetComponent<CharacterAnimator>().ReactAndHoldIdle();
            }
        }
        else if (step == 8 && (n == GameNamesSteps.Objects.FirstBowl || n == GameNamesSteps.Objects.SecondBowl))
        {
            holding = true;
            dragged = pressed;
        }
    }

    public void OnPressEnded(TouchHitEvent hit)
    {
        GameObject pressed = hit.dispatcher.gameObject;
        string n = pressed.name;
        if (step == 5 && n == GameNamesSteps.Objects.FirstBowl)
        {
            holding = false;
            if (PointerOver(GameNamesSteps.Objects.PourTarget))
                Pour();
        }
        else if (step == 6 && n == GameNamesSteps.Objects.Tool)
        {
            holding = false;
        }
        else if (step == 8 && (n == GameNamesSteps.Objects.FirstBowl || n == GameNamesSteps.Objects.SecondBowl))
        {
            Deliver(pressed, n);
        }
    }

    void Pour()
    {
        Transform pot = GameObject.Find(GameNamesSteps.Objects.Pot).transform;
        Vector3 p = pot.position;
        foreach (GameObject piece in ringA)
        {
            piece.transform.position = new Vector3(p.x + Random.Range(-5.0f, 2.5f), p.y + Random.Range(-2.5f, 2.5f), p.z);
            piece.transform.localRotation = Quaternion.Euler(0.0f, 0.0f, Random.Range(0.0f, 360.0f));
            piece.transform.parent = pot;
            foreach (string part in new[] { GameNamesSteps.Objects.PiecePart1, GameNamesSteps.Objects.PiecePart2 })
            {
                Transform child = piece.transform.Find(part);
                child.renderer.enabled = true;
                child.GetComponent<SpriteControl>().PlayAnimation(0);
            }
            piece.rigidbody.constraints = (RigidbodyConstraints)PouredFrozen;
        }
        GameObject.Find(GameNamesSteps.Objects.PourEmitter1).particleEmitter.emit = true;
        GameObject.Find(GameNamesSteps.Objects.PourEmitter2).particleEmitter.emit = true;
        Invoke(GameNamesSteps.Messages.StopPourEmitter, StopPourAfter);
        GameObject.Find(GameNamesSteps.Objects.FirstBowl).transform.localPosition = homeA;
        GameObject.Find(GameNamesSteps.Objects.Figure).GetComponent<TwoClipAnimator>().PlaySecondClip();
        step = 6;
        stepEntered = true;
        sound.Play(PourSound);
    }

    void Deliver(GameObject pressed, string n)
    {
        Debug.Log(GameNamesSteps.Logs.Delivered + delivered);
        holding = false;
        dragged = pressed;
        bool first = n == GameNamesSteps.Objects.FirstBowl;
        List<GameObject> ring = first ? ringA : ringB;
        Vector3 home = first ? homeA : homeB;
        if (PointerOver(GameNamesSteps.Objects.ServingTarget) && ring.Count > 0)
        {
            foreach (GameObject piece in ring)
                Object.Destroy(piece);
            ring.Clear();
            GameObject.Find(n).transform.localPosition = home;
            sound.PlayOneShot(DeliverSound);
            GameObject.Find(first ? GameNamesSteps.Objects.FirstFilling : GameNamesSteps.Objects.SecondFilling).renderer.enabled = true;
            delivered = delivered + 1;
        }
        if (delivered >= 2)
        {
            GameObject.Find(GameNamesSteps.Objects.Figure).GetComponent<TwoClipAnimator>().PlaySecondClip();
            step = 9;
            stepEntered = true;
        }
    }
}

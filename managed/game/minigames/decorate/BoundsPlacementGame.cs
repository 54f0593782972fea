using System.Collections.Generic;
using HalvoEngine;

// One food item: carried in, landed, rubbed with decorations, dragged into the machine to cook them one by
// one, then dragged to the receiver.
public class BoundsPlacementGame : MonoBehaviour
{
    public const int Carried = 0;
    public const int Landed = 1;
    public const int Decorating = 2;
    public const int Cooking = 3;
    public const int Cooked = 4;
    public const int Delivered = 5;

    public const float ApproachReach = 0.85f;
    public const float RubStep = 0.1f;
    public const float DabSpacing = 0.9f;
    public const int EnoughDabsAbove = 20;
    public const float MachineReach = 4.0f;
    public const int CookEveryFrames = 5;
    const SoundBehavior.SoundEnum RubSound = SoundBehavior.SoundEnum.Sound38;

    public SoundBehavior soundPlayer;
    public GameObject dabPrefab;
    public GameObject landingTarget;
    public GameObject machineSlot;
    public List<GameObject> dabs = new List<GameObject>();
    public bool active;
    public bool freedFromHolder;
    public bool carrierAnimPlayed;
    public int state;
    public Vector3 lastPaintPoint = Vector3.zero;
    public int nextDabToCook;
    public int cookFrameCounter;
    public bool landed;
    public bool cooked;
    public bool inMachine;

    public void Start()
    {
        landed = false;
        cooked = false;
        inMachine = false;
        landingTarget = GameObject.Find(GameNamesDecorate.Children.LandingTarget);
        machineSlot = GameObject.Find(GameNamesDecorate.Children.MachineParticles);
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
    }

    public void Activate()
    {
        CharacterAnimator carrier = transform.parent.GetComponent<CharacterAnimator>();
        carrier.enabled = true;
        carrier.ReactAndResumeIdle();
    }

    public void OnPressBegan()
    {
        active = true;
    }

    public void Update()
    {
        if (active)
        {
            if (state == Landed)
            {
                state = Decorating;
            }
            else if (state == Decorating)
            {
                Paint();
            }
            else if (state == Cooking || state == Cooked)
            {
                if (Input.GetMouseButton(0))
                    FollowPointerWithCeiling();
                else if (Input.GetMouseButtonUp(0))
                    active = false;
            }
        }
        if (state == Cooking)
            CookInMachine();
        if (state == Carried)
            CheckLanding();
    }

    public void CheckLanding()
    {
        Transform parent = transform.parent;
        if (parent.position.x < landingTarget.renderer.bounds.max.x + ApproachReach && !carrierAnimPlayed)
        {
            parent.animation.Play(GameNamesDecorate.Clips.CarrierApproach);
            carrierAnimPlayed = true;
        }
        if (renderer.bounds.min.y < landingTarget.collider.bounds.max.y && !landed)
        {
            FreeFromHolder();
            landed = true;
            state = Landed;
        }
    }

    public void FreeFromHolder()
    {
        if (freedFromHolder)
            return;
        foreach (Object found in Object.FindObjectsOfType(typeof(CharacterAnimator)))
        {
            var character = (CharacterAnimator)found;
            if (character.transform != transform.parent)
                continue;
            freedFromHolder = true;
            transform.parent = character.transform.parent;
            character.ReactAndHoldIdle();
        }
    }

    public void Paint()
    {
        if (lastPaintPoint == Vector3.zero)
            lastPaintPoint = transform.position;
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        if (Vector3.Distance(lastPaintPoint, w) > RubStep)
        {
            lastPaintPoint = w;
            var p = new Vector3(w.x, w.y, dabPrefab.transform.position.z);
            if (CanPlaceDab(p))
            {
                if (!soundPlayer.IsPlaying())
                    soundPlayer.Play(RubSound);
                var d = (GameObject)Object.Instantiate(dabPrefab, p, dabPrefab.transform.rotation);
                d.transform.parent = transform;
                dabs.Add(d);
            }
        }
        if (HasEnoughDabs())
        {
            GetComponent<SpriteControl>().PlayAnimation(0);
            state = Cooking;
        }
    }

    public bool CanPlaceDab(Vector3 p)
    {
        return collider.bounds.Contains(p) && !IsNearExistingDab(p);
    }

    public bool IsNearExistingDab(Vector3 p)
    {
        bool near = false;
        for (int i = 0; i < dabs.Count; ++i)
            if (Vector3.Distance(dabs[i].transform.position, p) < DabSpacing)
                near = true;
        return near;
    }

    public bool HasEnoughDabs()
    {
        return dabs.Count > EnoughDabsAbove;
    }

    // Sideways always, upwards only while the marker stays below the machine slot.
    public void FollowPointerWithCeiling()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        Transform own = transform;
        float m = own.FindChild(GameNamesDecorate.Children.Marker).position.y;
        if (m + (w.y - own.position.y) < machineSlot.transform.position.y)
            own.position = new Vector3(w.x, w.y, own.position.z);
        own.position = new Vector3(w.x, own.position.y, own.position.z);
    }

    public void CookInMachine()
    {
        float s = machineSlot.transform.position.x;
        float m = transform.FindChild(GameNamesDecorate.Children.Marker).position.x;
        if (s - MachineReach < m && m < s + MachineReach)
        {
            if (nextDabToCook < dabs.Count)
            {
                if (cookFrameCounter % CookEveryFrames == 0)
                {
                    dabs[nextDabToCook].GetComponent<DecorationDab>().ShowCooked();
                    nextDabToCook = nextDabToCook + 1;
                }
            }
            else
            {
                cooked = true;
                state = Cooked;
            }
            inMachine = true;
        }
        else
        {
            inMachine = false;
        }
        cookFrameCounter = cookFrameCounter + 1;
    }

    public void MarkDelivered()
    {
        state = Delivered;
    }

    public bool IsLanded() { return landed; }
    public void SetLanded(bool value) { landed = value; }
    public bool IsCooked() { return cooked; }
    public void SetCooked(bool value) { cooked = value; }
    public bool IsInMachine() { return inMachine; }
    public void SetInMachine(bool value) { inMachine = value; }
}

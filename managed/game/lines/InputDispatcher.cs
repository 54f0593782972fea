using System.Collections.Generic;
using System.Runtime.CompilerServices;
using HalvoEngine;

// Turns touches and mouse presses into messages by name to the scripts subscribed to the touched object.
// Every touchable object carries one, with a collider; each registers in two tables shared by all of
// them, and the first to update in a frame reads the input for all.
public class InputDispatcher : MonoBehaviour
{
    // The dispatcher's receivers also hear of fingers moving over its object.
    public bool receivesMoves;

    const int PhaseBegan = 0;
    const int PhaseMoved = 1;
    const int PhaseStationary = 2;
    const int PhaseEnded = 3;
    const int PhaseCancelled = 4;
    // Platforms without a mouse to read (8 is the device).
    const int PlatformDevice = 8;
    const int PlatformNoMouse = 11;
    // Every layer but the one that ignores rays.
    const int RayLayers = -5;

    // Keys by identity: the engine's equality counts every destroyed object as the same none.
    sealed class IdentityComparer : IEqualityComparer<InputDispatcher>
    {
        public bool Equals(InputDispatcher a, InputDispatcher b)
        {
            return ReferenceEquals(a, b);
        }

        public int GetHashCode(InputDispatcher dispatcher)
        {
            return RuntimeHelpers.GetHashCode(dispatcher);
        }
    }

    sealed class ObjectIdentity : IEqualityComparer<GameObject>
    {
        public bool Equals(GameObject a, GameObject b)
        {
            return ReferenceEquals(a, b);
        }

        public int GetHashCode(GameObject gameObject)
        {
            return RuntimeHelpers.GetHashCode(gameObject);
        }
    }

    static bool polledThisFrame;
    static readonly List<InputDispatcher> dispatchers = new List<InputDispatcher>();
    static readonly Dictionary<InputDispatcher, List<GameObject>> subscribers =
        new Dictionary<InputDispatcher, List<GameObject>>(new IdentityComparer());
    // The first registered dispatcher of each object, so a hit finds it without a component search.
    static readonly Dictionary<GameObject, InputDispatcher> byObject =
        new Dictionary<GameObject, InputDispatcher>(new ObjectIdentity());
    static Vector3 lastMousePosition;
    static bool mouseHeld;
    static Camera rayCamera;

    // The platform the mouse rule reads; a case sets another to take the mouse branch (-1: the engine's).
    internal static int platformOverride = -1;
    // Rays cast so far, for the cases.
    internal static int rayCasts;

    public static Camera RayCamera
    {
        get { return rayCamera; }
        set { rayCamera = value; }
    }

    internal static int DispatcherCount
    {
        get { return dispatchers.Count; }
    }

    internal static bool IsRegistered(InputDispatcher dispatcher)
    {
        return !ReferenceEquals(dispatcher, null) && subscribers.ContainsKey(dispatcher);
    }

    // The list of a registered dispatcher, else null with the error logged.
    static List<GameObject> ListOf(InputDispatcher dispatcher, string operation)
    {
        List<GameObject> list;
        if (!ReferenceEquals(dispatcher, null) && subscribers.TryGetValue(dispatcher, out list))
            return list;
        string name = "none";
        if (dispatcher != null)
            name = dispatcher.gameObject.name;
        Debug.LogError(string.Format(KitNames.UnregisteredDispatcher, operation, name));
        return null;
    }

    public static void Subscribe(InputDispatcher dispatcher, GameObject receiver)
    {
        List<GameObject> list = ListOf(dispatcher, "Subscribe");
        if (list != null)
            list.Add(receiver);
    }

    public static void Unsubscribe(InputDispatcher dispatcher, GameObject receiver)
    {
        List<GameObject> list = ListOf(dispatcher, "Unsubscribe");
        if (list == null)
            return;
        for (int i = 0; i < list.Count; ++i)
        {
            if (ReferenceEquals(list[i], receiver))
            {
                list.RemoveAt(i);
                return;
            }
        }
        // A receiver whose object went is still found by the engine's equality.
        int at = list.IndexOf(receiver);
        if (at >= 0)
            list.RemoveAt(at);
    }

    // The live list: what the caller changes in it changes the subscriptions. An unregistered
    // dispatcher answers a new empty list.
    public static List<GameObject> GetSubscribers(InputDispatcher dispatcher)
    {
        List<GameObject> list = ListOf(dispatcher, "GetSubscribers");
        return list ?? new List<GameObject>();
    }

    void Awake()
    {
        Register();
    }

    void Update()
    {
        PollInput();
    }

    void LateUpdate()
    {
        ClearFrameGuard();
    }

    void OnDestroy()
    {
        Unregister();
    }

    public void Register()
    {
        if (subscribers.ContainsKey(this))
            return;
        dispatchers.Add(this);
        GameObject own = gameObject;
        var list = new List<GameObject>();
        list.Add(own);
        subscribers.Add(this, list);
        if (!byObject.ContainsKey(own))
            byObject.Add(own, this);
    }

    public void Unregister()
    {
        for (int i = dispatchers.Count - 1; i >= 0; --i)
        {
            if (ReferenceEquals(dispatchers[i], this))
                dispatchers.RemoveAt(i);
        }
        if (!subscribers.Remove(this))
            return;
        // The object's entry goes to its next registered dispatcher, if it has one.
        GameObject own = null;
        foreach (KeyValuePair<GameObject, InputDispatcher> entry in byObject)
        {
            if (ReferenceEquals(entry.Value, this))
            {
                own = entry.Key;
                break;
            }
        }
        if (ReferenceEquals(own, null))
            return;
        byObject.Remove(own);
        for (int i = 0; i < dispatchers.Count; ++i)
        {
            if (dispatchers[i] != null && ReferenceEquals(dispatchers[i].gameObject, own))
            {
                byObject.Add(own, dispatchers[i]);
                break;
            }
        }
    }

    public void ClearFrameGuard()
    {
        polledThisFrame = false;
    }

    static int Platform
    {
        get { return platformOverride >= 0 ? platformOverride : (int)Application.platform; }
    }

    public void PollInput()
    {
        if (polledThisFrame)
            return;
        polledThisFrame = true;
        bool mouseEvent = false;
        int mousePhase = PhaseBegan;
        int platform = Platform;
        if (platform != PlatformDevice && platform != PlatformNoMouse)
        {
            if (Input.GetMouseButtonDown(0))
            {
                mouseEvent = true;
                mouseHeld = true;
                lastMousePosition = Input.mousePosition;
                mousePhase = PhaseBegan;
            }
            else if (Input.GetMouseButtonUp(0))
            {
                mouseEvent = true;
                mouseHeld = false;
                mousePhase = PhaseEnded;
            }
            else if (mouseHeld)
            {
                mouseEvent = true;
                Vector3 position = Input.mousePosition;
                if (position != lastMousePosition)
                {
                    lastMousePosition = position;
                    mousePhase = PhaseMoved;
                }
                else
                {
                    mousePhase = PhaseStationary;
                }
            }
        }
        // One touch at a time: the touches' array would be a new one every frame.
        int touchCount = Input.touchCount;
        for (int i = 0; i < touchCount; ++i)
        {
            Touch touch = Input.GetTouch(i);
            DispatchHit(touch.position, (int)touch.phase, touch.fingerId);
        }
        if (mouseEvent)
        {
            Vector3 mouse = Input.mousePosition;
            DispatchHit(new Vector2(mouse.x, mouse.y), mousePhase, 0);
        }
    }

    // Where the last scan found a dispatcher wanting moves: every touch asks, and the answer is usually that
    // same dispatcher, so it is tried first (the flag is a plain field anyone may change, so it is read again).
    static int wantsMovesHint;

    static bool AnyWantsMoves()
    {
        if (wantsMovesHint < dispatchers.Count)
        {
            InputDispatcher hinted = dispatchers[wantsMovesHint];
            if (!ReferenceEquals(hinted, null) && hinted.receivesMoves)
                return true;
        }
        for (int i = 0; i < dispatchers.Count; ++i)
        {
            InputDispatcher each = dispatchers[i];
            if (!ReferenceEquals(each, null) && each.receivesMoves)
            {
                wantsMovesHint = i;
                return true;
            }
        }
        return false;
    }

    // Sends to every live receiver of the list by index; receivers whose objects went are dropped on the
    // way. The walk stays within the list's current length, whatever the receivers do to it.
    static void SendToList(List<GameObject> list, string message, TouchHitEvent hit)
    {
        int length = list.Count;
        int i = 0;
        while (i < length && i < list.Count)
        {
            GameObject receiver = list[i];
            if (receiver == null)
            {
                list.RemoveAt(i);
                --length;
                continue;
            }
            receiver.SendMessage(message, hit, SendMessageOptions.ReceiverOptional);
            ++i;
        }
    }

    public static void DispatchHit(Vector2 screenPosition, int phase, int fingerId)
    {
        if (phase == PhaseStationary || phase == PhaseCancelled)
            return;
        bool press = phase == PhaseBegan;
        bool release = phase == PhaseEnded;
        bool move = !press && !release;
        bool movesWanted = AnyWantsMoves();
        if (move && !movesWanted)
            return;
        if (rayCamera == null)
            rayCamera = Camera.mainCamera;
        if (rayCamera == null)
            return;
        Ray ray = rayCamera.ScreenPointToRay(new Vector3(screenPosition.x, screenPosition.y, 0.0f));
        ++rayCasts;
        RaycastHit hitRecord;
        InputDispatcher hitDispatcher = null;
        if (Physics.Raycast(ray, out hitRecord, float.PositiveInfinity, RayLayers))
        {
            Collider collider = hitRecord.collider;
            GameObject hitObject = ReferenceEquals(collider, null) ? null : collider.gameObject;
            // A registered dispatcher is found in the table; an object whose dispatcher has not woken (or has
            // none) is searched.
            if (!ReferenceEquals(hitObject, null) && !byObject.TryGetValue(hitObject, out hitDispatcher))
                hitDispatcher = hitObject.GetComponent<InputDispatcher>();
        }
        // One event for every receiver of the touch, made only once there is a receiver to give it to: a move
        // over nothing that takes moves makes none.
        TouchHitEvent hit = null;
        // The table and the component search answer live dispatchers or none.
        if (!ReferenceEquals(hitDispatcher, null))
        {
            if (!hitDispatcher.receivesMoves && move)
                return;
            string message = press ? KitNames.PressMessage : release ? KitNames.ReleaseMessage : KitNames.MoveMessage;
            List<GameObject> hitList;
            // A dispatcher that is not registered has no receivers to send to.
            if (subscribers.TryGetValue(hitDispatcher, out hitList) && hitList.Count > 0)
            {
                hit = NewHit(fingerId, screenPosition, hitDispatcher);
                SendToList(hitList, message, hit);
            }
        }
        if (move)
            return;
        string broadcast = press ? KitNames.PressAnywhereMessage : KitNames.ReleaseAnywhereMessage;
        for (int d = 0; d < dispatchers.Count; ++d)
        {
            List<GameObject> list;
            if (!subscribers.TryGetValue(dispatchers[d], out list) || list.Count == 0)
                continue;
            if (hit == null)
                hit = NewHit(fingerId, screenPosition, hitDispatcher);
            hit.fingerId = fingerId;
            hit.screenPosition = screenPosition;
            SendToList(list, broadcast, hit);
        }
    }

    static TouchHitEvent NewHit(int fingerId, Vector2 screenPosition, InputDispatcher hitDispatcher)
    {
        var hit = new TouchHitEvent();
        hit.fingerId = fingerId;
        hit.screenPosition = screenPosition;
        hit.dispatcher = hitDispatcher;
        return hit;
    }
}

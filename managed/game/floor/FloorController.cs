using System;
using System.Collections.Generic;
using HalvoEngine;
using Object = HalvoEngine.Object;
using Random = HalvoEngine.Random;

// The eatery floor: brings a new customer in through the arrival gate every few seconds, sends released
// customers to waiting spots, walks a tapped waiting customer to a free chair and takes a tapped seated
// one into its mini-game. The floor is saved after every change and rebuilt from the save at start.
public class FloorController : MonoBehaviour
{
    const float SpawnSeconds = 3.0f;
    const float WalkSeconds = 1.0f;
    const float FirstVisitScrollSeconds = 2.0f;
    static readonly Vector3 Gravity = new Vector3(0.0f, -9.81f, 0.0f);

    public ItemDragger scroller;
    public ArrivalGate gate;
    public List<GameObject> customers = new List<GameObject>();
    public AudioClip tapSound;
    public ChairBehaviour[] chairs = new ChairBehaviour[0];
    public WaitingSpot[] spots = new WaitingSpot[0];
    public FloorMarkerA subscribedObject;
    public FloorMarkerB[] subscribedGroupA = new FloorMarkerB[0];
    public PlateWashPlace[] subscribedGroupB = new PlateWashPlace[0];
    public bool busy;

    // Per process: they outlive the trips to the mini-games.
    public static List<GastrovellClientBehaviour.GameType> gameTypePool = new List<GastrovellClientBehaviour.GameType>();
    public static List<MiniGameAnimalType> animalPool = new List<MiniGameAnimalType>();
    public static string forcedGameType = "";
    public static bool firstVisit = true;

    // The game types of the three special floor objects, never given to customers.
    public const GastrovellClientBehaviour.GameType FallingGame = (GastrovellClientBehaviour.GameType)11;
    public const GastrovellClientBehaviour.GameType DecorateGame = (GastrovellClientBehaviour.GameType)5;
    public const GastrovellClientBehaviour.GameType PlacementGame = (GastrovellClientBehaviour.GameType)10;

    static readonly GastrovellClientBehaviour.GameType[] AllGameTypes =
        (GastrovellClientBehaviour.GameType[])Enum.GetValues(typeof(GastrovellClientBehaviour.GameType));
    static readonly MiniGameAnimalType[] AllAnimals = (MiniGameAnimalType[])Enum.GetValues(typeof(MiniGameAnimalType));

    // The walks under way: a scroller drag stops every tween, the walks' too, and a stopped walk is seated
    // here instead of leaving its customer between spot and chair for good.
    readonly List<SeatPair> walking = new List<SeatPair>();
    DirtyPlateSet plateSet;

    // What the walk's completion carries.
    public sealed class SeatPair
    {
        public GastrovellClientBehaviour customer;
        public ChairBehaviour chair;
    }

    public void Awake()
    {
        Physics.gravity = Gravity;
    }

    public void Start()
    {
        scroller = (ItemDragger)FindObjectOfType(typeof(ItemDragger));
        gate = (ArrivalGate)FindObjectOfType(typeof(ArrivalGate));
        chairs = GetComponentsInChildren<ChairBehaviour>();
        spots = GetComponentsInChildren<WaitingSpot>();
        subscribedObject = GetComponentInChildren<FloorMarkerA>();
        subscribedGroupA = GetComponentsInChildren<FloorMarkerB>();
        subscribedGroupB = GetComponentsInChildren<PlateWashPlace>();
        forcedGameType = "";
        if (subscribedObject != null)
            SubscribeTo(subscribedObject.gameObject);
        foreach (FloorMarkerB marker in subscribedGroupA)
            SubscribeTo(marker.gameObject);
        foreach (PlateWashPlace place in subscribedGroupB)
            SubscribeTo(place.gameObject);
        GameSaveFile.Create().LoadFloorState();
        if (firstVisit)
        {
            firstVisit = false;
            if (scroller != null)
                scroller.GoToPageWithTime(0, FirstVisitScrollSeconds);
            RefillGameTypePool();
            RefillAnimalPool();
        }
        LocalizationManager.LoadTable(Application.systemLanguage);
        if (FloorIntro.introDone)
            Invoke(GameNamesFloorCore.Messages.SpawnTick, SpawnSeconds);
    }

    public void Update()
    {
        for (int i = walking.Count - 1; i >= 0; --i)
        {
            SeatPair pair = walking[i];
            if (pair.customer == null || pair.customer.GetComponent<PropertyTween>() == null)
                OnCustomerReachedChair(pair);
        }
    }

    // The snapshot of this floor, with the plate set found once and kept while it lives and is active (a
    // search finds active ones only).
    void SaveFloor()
    {
        if (plateSet == null || !plateSet.gameObject.activeInHierarchy)
            plateSet = (DirtyPlateSet)FindObjectOfType(typeof(DirtyPlateSet));
        GameSaveFile.ForFloor(this, plateSet).SaveFloorState();
    }

    void SubscribeTo(GameObject target)
    {
        var key = target.GetComponent<InputDispatcher>();
        if (key != null)
            InputDispatcher.Subscribe(key, gameObject);
    }

    public void SpawnTick()
    {
        Invoke(GameNamesFloorCore.Messages.SpawnTick, SpawnSeconds);
        if (!MayCustomerCome())
            return;
        if (gameTypePool.Count == 0)
            RefillGameTypePool();
        if (animalPool.Count == 0)
            RefillAnimalPool();
        if (animalPool.Count == 0 || gameTypePool.Count == 0)
        {
            Debug.Log(GameNamesFloorCore.Logs.NoPools);
            return;
        }
        int at = Random.Range(0, animalPool.Count);
        MiniGameAnimalType animal = animalPool[at];
        animalPool.RemoveAt(at);
        GameObject made = CreateCustomer(animal);
        if (made == null)
            return;
        customers.Add(made);
        if (gate != null)
            gate.ReceiveCustomer(made.GetComponent<GastrovellClientBehaviour>());
        SaveFloor();
    }

    // None still arriving, the gate ready, a chair for each and a free spot.
    bool MayCustomerCome()
    {
        foreach (GameObject entry in customers)
        {
            GastrovellClientBehaviour customer = CustomerOf(entry);
            if (customer != null && customer.SpotId < 0)
                return false;
        }
        if (gate == null || !gate.IsReady())
            return false;
        if (customers.Count >= chairs.Length)
            return false;
        return FreeSpot() != null;
    }

    WaitingSpot FreeSpot()
    {
        foreach (WaitingSpot spot in spots)
            if (spot != null && !spot.occupied)
                return spot;
        return null;
    }

    GameObject CreateCustomer(MiniGameAnimalType animal)
    {
        string path = GameNames.Resources.StandingCustomer(animal.ToString());
        var prefab = Resources.Load(path) as GameObject;
        if (prefab == null)
        {
            Debug.LogError(GameNamesFloorCore.Logs.NoPrefab + path);
            return null;
        }
        var made = (GameObject)Instantiate(prefab);
        var customer = made.GetComponent<GastrovellClientBehaviour>();
        if (customer == null)
        {
            Debug.LogError(GameNamesFloorCore.Logs.NoCustomerComponent + path);
            Destroy(made);
            return null;
        }
        made.transform.parent = transform.root;
        customer.AnimalType = animal;
        int at = LocalizedTextLabel.RandomWithin(0, gameTypePool.Count - 1);
        customer.gameType = gameTypePool[at];
        gameTypePool.RemoveAt(at);
        if (gameTypePool.Count == 0)
            RefillGameTypePool();
        customer.CustomerId = FreeCustomerId();
        SubscribeTo(made);
        return made;
    }

    int FreeCustomerId()
    {
        for (int id = 0;; ++id)
        {
            bool taken = false;
            foreach (GameObject entry in customers)
            {
                GastrovellClientBehaviour customer = CustomerOf(entry);
                if (customer != null && customer.CustomerId == id)
                {
                    taken = true;
                    break;
                }
            }
            if (!taken)
                return id;
        }
    }

    void RefillAnimalPool()
    {
        animalPool.Clear();
        foreach (MiniGameAnimalType animal in AllAnimals)
            if (!AnimalOnFloor(animal))
                animalPool.Add(animal);
    }

    void RefillGameTypePool()
    {
        gameTypePool.Clear();
        foreach (GastrovellClientBehaviour.GameType game in AllGameTypes)
            if (game != FallingGame && game != DecorateGame && game != PlacementGame && !GameTypeOnFloor(game))
                gameTypePool.Add(game);
    }

    bool AnimalOnFloor(MiniGameAnimalType animal)
    {
        foreach (GameObject entry in customers)
        {
            GastrovellClientBehaviour customer = CustomerOf(entry);
            if (customer != null && customer.AnimalType == animal)
                return true;
        }
        return false;
    }

    bool GameTypeOnFloor(GastrovellClientBehaviour.GameType game)
    {
        foreach (GameObject entry in customers)
        {
            GastrovellClientBehaviour customer = CustomerOf(entry);
            if (customer != null && customer.gameType == game)
                return true;
        }
        return false;
    }

    static GastrovellClientBehaviour CustomerOf(GameObject entry)
    {
        return entry != null ? entry.GetComponent<GastrovellClientBehaviour>() : null;
    }

    // Every customer still arriving goes to the first free spot, while there is one.
    public void AssignWaitingSpots()
    {
        for (int i = 0; i < customers.Count; ++i)
        {
            GastrovellClientBehaviour customer = CustomerOf(customers[i]);
            if (customer == null || customer.SpotId >= 0)
                continue;
            WaitingSpot spot = FreeSpot();
            if (spot == null)
                continue;
            customer.SpotId = spot.id;
            spot.occupied = true;
            customer.transform.position = spot.transform.position - customer.GetAnchorOffset();
            SaveFloor();
            customer.OnArrivedAtSpot();
        }
    }

    public void OnPressBegan(TouchHitEvent hit)
    {
        OnPress(hit);
    }

    public void OnPress(TouchHitEvent hit)
    {
        if (!InputAllowed() || hit == null || hit.dispatcher == null)
            return;
        GameObject pressed = hit.dispatcher.gameObject;
        var customer = pressed.GetComponent<GastrovellClientBehaviour>();
        if (customer == null && pressed.transform.parent != null)
            customer = pressed.transform.parent.GetComponent<GastrovellClientBehaviour>();
        if (customer != null)
        {
            OnCustomerTapped(customer);
            return;
        }
        if (pressed.GetComponent<FloorMarkerA>() != null)
        {
            EnterMiniGame(FallingGame);
        }
        else if (pressed.GetComponent<DecorateStation>() != null)
        {
            EnterMiniGame(DecorateGame);
        }
        else if (pressed.GetComponent<PlacementStation>() != null)
        {
            SaveFloor();
            EnterMiniGame(PlacementGame);
        }
    }

    // No transition, no mini-game chosen, no toy held, no scroller drag.
    bool InputAllowed()
    {
        if (!SceneLoader.IsIdle || busy || FloorToy.IsAnyHeld())
            return false;
        return scroller == null || scroller.state != ItemDragger.Dragging;
    }

    void OnCustomerTapped(GastrovellClientBehaviour customer)
    {
        if (tapSound != null && audio != null)
            audio.PlayOneShot(tapSound);
        if (customer.ChairId < 0)
        {
            if (customer.SpotId < 0)
                return;
            var free = new List<ChairBehaviour>();
            foreach (ChairBehaviour chair in chairs)
                if (chair != null && !chair.IsOccupied())
                    free.Add(chair);
            if (free.Count > 0)
                WalkToChair(customer, free);
            return;
        }
        SaveFloor();
        if (!string.IsNullOrEmpty(forcedGameType))
        {
            GastrovellClientBehaviour.GameType forced;
            if (TryGameType(GameNames.GameTypes.Prefix + forcedGameType, out forced))
                customer.gameType = forced;
            else
                Debug.LogError(GameNamesFloorCore.Logs.UnknownForcedGameType + GameNames.GameTypes.Prefix + forcedGameType);
        }
        SavedGameState.Instance.SetFromCustomer(customer);
        EnterMiniGame(SavedGameState.Instance.GameType);
    }

    // Member names only: a text that names none (or a number) leaves the customer's own type.
    static bool TryGameType(string name, out GastrovellClientBehaviour.GameType game)
    {
        game = default(GastrovellClientBehaviour.GameType);
        foreach (GastrovellClientBehaviour.GameType each in AllGameTypes)
        {
            if (each.ToString() == name)
            {
                game = each;
                return true;
            }
        }
        return false;
    }

    void WalkToChair(GastrovellClientBehaviour customer, List<ChairBehaviour> free)
    {
        foreach (WaitingSpot spot in spots)
        {
            if (spot != null && spot.id == customer.SpotId)
            {
                spot.occupied = false;
                break;
            }
        }
        ChairBehaviour chair = free[Random.Range(0, free.Count)];
        chair.SetOccupied(true);
        customer.SetColliderEnabled(false);
        Vector3 seat = chair.SeatPoint();
        Vector3 target = new Vector3(seat.x, seat.y, customer.transform.position.z) - customer.GetAnchorOffset();
        var pair = new SeatPair { customer = customer, chair = chair };
        walking.Add(pair);
        PropertyTween.StartPositionTween(customer.gameObject, PropertyTween.MakeArgs(
            "position", target, "duration", WalkSeconds, "onend", GameNamesFloorCore.Messages.OnCustomerReachedChair,
            "onendtarget", gameObject, "onendargs", pair));
        if (scroller != null)
            scroller.GoToPage(chair.page);
    }

    public void OnCustomerReachedChair(SeatPair pair)
    {
        if (pair == null || !walking.Remove(pair) || pair.customer == null || pair.chair == null)
            return;
        GastrovellClientBehaviour standing = pair.customer;
        ChairBehaviour chair = pair.chair;
        standing.transform.parent = chair.transform;
        standing.ChairId = chair.id;
        int index = -1;
        for (int i = 0; i < customers.Count; ++i)
        {
            GastrovellClientBehaviour each = CustomerOf(customers[i]);
            if (each != null && each.CustomerId == standing.CustomerId)
            {
                index = i;
                break;
            }
        }
        string path = GameNames.Resources.SeatedCustomer(standing.AnimalType.ToString());
        var prefab = Resources.Load(path) as GameObject;
        GastrovellClientBehaviour seated = null;
        if (prefab != null)
        {
            var made = (GameObject)Instantiate(prefab);
            seated = made.GetComponent<GastrovellClientBehaviour>();
            if (seated == null)
                Destroy(made);
        }
        if (seated == null)
        {
            // Without a seated form the standing one sits; it can be tapped again.
            Debug.LogError(GameNamesFloorCore.Logs.NoPrefab + path);
            standing.SetColliderEnabled(true);
            SaveFloor();
            return;
        }
        seated.AnimalType = standing.AnimalType;
        seated.gameType = standing.gameType;
        seated.CustomerId = standing.CustomerId;
        seated.ChairId = standing.ChairId;
        seated.SpotId = standing.SpotId;
        Transform seatedTransform = seated.transform;
        seatedTransform.parent = chair.transform;
        Vector3 seat = chair.SeatPoint();
        Vector3 at = seat - seated.GetSeatAnchorOffset();
        seatedTransform.position = new Vector3(at.x, at.y, seat.z);
        standing.transform.parent = null;
        Destroy(standing.gameObject);
        if (index >= 0)
            customers.RemoveAt(index);
        customers.Add(seated.gameObject);
        SubscribeTo(seated.gameObject);
        SaveFloor();
        seated.OnSeatedReaction();
    }

    void EnterMiniGame(GastrovellClientBehaviour.GameType game)
    {
        busy = true;
        PropertyTween.StopAll();
        SceneLoader.Load(Enum.GetName(typeof(GastrovellClientBehaviour.GameType), game));
    }

    public static void SetForcedGameType(string suffix)
    {
        forcedGameType = suffix ?? "";
        Debug.Log(GameNamesFloorCore.Logs.ForcedGameType + forcedGameType);
    }

    // The first customer of the floor on that chair, or null.
    public GastrovellClientBehaviour FindCustomerOnChair(int chair)
    {
        foreach (GameObject entry in customers)
        {
            GastrovellClientBehaviour customer = CustomerOf(entry);
            if (customer != null && customer.ChairId == chair)
                return customer;
        }
        return null;
    }

    public List<GastrovellClientBehaviour> GetSeatedCustomersOnPage(int page)
    {
        var seated = new List<GastrovellClientBehaviour>();
        foreach (ChairBehaviour chair in chairs)
        {
            if (chair == null || chair.page != page)
                continue;
            GastrovellClientBehaviour customer = FindCustomerOnChair(chair.id);
            if (customer != null)
                seated.Add(customer);
        }
        return seated;
    }

    // A fresh process's statics, for the cases.
    internal static void ResetForTests()
    {
        gameTypePool.Clear();
        animalPool.Clear();
        forcedGameType = "";
        firstVisit = true;
    }
}

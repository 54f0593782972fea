using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Xml;
using HalvoEngine;
using Object = HalvoEngine.Object;

// The saved game: one XML document in the persistent data folder holding the floor's waiting and seated
// customers, its dirty plates and the page the camera showed. The floor writes whole snapshots and
// rebuilds itself from them; a mini-game patches the document at its end. A file that does not read is
// logged, kept under a damaged name and replaced by its backup when that reads, else by nothing.
public class GameSaveFile
{
    const int Header = 0;
    const int WaitingList = 1;
    const int SeatedList = 2;
    const int View = 3;
    const int PlateList = 4;

    FloorController floor;
    DirtyPlateSet plates;

    public static GameSaveFile Create()
    {
        var floor = (FloorController)Object.FindObjectOfType(typeof(FloorController));
        return new GameSaveFile(floor, (DirtyPlateSet)Object.FindObjectOfType(typeof(DirtyPlateSet)));
    }

    // The same for a floor controller that saves itself with the plate set it knows: no scene searches,
    // which a tap would otherwise pay each time.
    public static GameSaveFile ForFloor(FloorController floor, DirtyPlateSet plates)
    {
        return new GameSaveFile(floor, plates);
    }

    GameSaveFile(FloorController floor, DirtyPlateSet plates)
    {
        this.floor = floor;
        this.plates = plates;
        // A controller whose stored list was never filled in has no customers yet.
        if (floor != null && floor.customers == null)
            floor.customers = new List<GameObject>();
    }

    public static string FilePath
    {
        get { return Path.Combine(Application.persistentDataPath, GameNames.SaveFile.FileName); }
    }

    public bool Exists()
    {
        return File.Exists(FilePath);
    }

    public XmlDocument LoadDocument()
    {
        var document = new XmlDocument();
        document.Load(FilePath);
        return document;
    }

    public void SaveDocument(XmlDocument document)
    {
        Save(document.Save);
    }

    void Save(Action<Stream> write)
    {
        try
        {
            SaveFileWriter.Write(FilePath, write);
        }
        catch (Exception e)
        {
            // A full disk or a missing folder costs this snapshot, not the floor; the last file stays.
            Debug.LogError(GameNamesFoundations.Logs.SaveWriteFailed + FilePath + ": " + e.Message);
        }
    }

    // The document to go on from: the file, else its backup when the file did not read (the file then
    // kept under its damaged name), else null. Without a file there is nothing to read.
    XmlDocument ReadDocument()
    {
        string path = FilePath;
        if (File.Exists(path))
        {
            string fault;
            XmlDocument document = SaveFileWriter.Read(path, out fault);
            if (document != null)
                return document;
            string damaged = SaveFileWriter.DamagedPath(path);
            Debug.LogError(GameNamesFoundations.Logs.SaveDamaged + path + ": " + fault
                           + GameNamesFoundations.Logs.SaveKeptAs + damaged);
            try
            {
                SaveFileWriter.KeepDamaged(path);
            }
            catch (Exception e)
            {
                Debug.LogError(GameNamesFoundations.Logs.SaveDamaged + path + ": " + e.Message);
            }
        }
        string backup = SaveFileWriter.BackupPath(path);
        if (!File.Exists(backup))
            return null;
        string backupFault;
        XmlDocument kept = SaveFileWriter.Read(backup, out backupFault);
        if (kept == null)
        {
            Debug.LogError(GameNamesFoundations.Logs.SaveDamaged + backup + ": " + backupFault);
            return null;
        }
        Debug.Log(GameNamesFoundations.Logs.SaveBackupUsed + backup);
        return kept;
    }

    public void SaveFloorState()
    {
        if (floor == null)
            return;
        // The floor's own camera scroller, which its start found; searched for only without one.
        ItemDragger scroller = floor.scroller;
        if (scroller == null)
            scroller = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
        int page = scroller != null ? scroller.CurrentPage() : 0;
        var plateIds = new List<int>();
        if (plates != null)
            foreach (DirtyPlateBehaviour plate in plates.ShownPlates())
                plateIds.Add(plate.chairId);
        List<SavedCustomer> customers = SavedCustomer.ListOf(floor.customers);
        Save(stream => WriteSnapshot(stream, customers, page, plateIds));
    }

    // A customer as the snapshot writes it, taken from its component.
    public struct SavedCustomer
    {
        public int listIndex;
        public MiniGameAnimalType animal;
        public GastrovellClientBehaviour.GameType gameType;
        public int id;
        public int spot;
        public int chair;

        // Entries without a customer component keep their list position but are not written.
        public static List<SavedCustomer> ListOf(List<GameObject> customers)
        {
            var saved = new List<SavedCustomer>(customers.Count);
            for (int i = 0; i < customers.Count; ++i)
            {
                GameObject entry = customers[i];
                GastrovellClientBehaviour customer = entry != null ? entry.GetComponent<GastrovellClientBehaviour>() : null;
                if (customer == null)
                    continue;
                saved.Add(new SavedCustomer {
                    listIndex = i, animal = customer.AnimalType, gameType = customer.gameType,
                    id = customer.CustomerId, spot = customer.SpotId, chair = customer.ChairId });
            }
            return saved;
        }
    }

    // The whole snapshot: the root and its five children in their fixed order.
    public static XmlDocument BuildDocument(List<SavedCustomer> customers, int page, List<int> plateIds)
    {
        var document = new XmlDocument();
        XmlElement root = document.CreateElement(GameNames.SaveFile.Root);
        XmlElement header = document.CreateElement(GameNamesFoundations.SaveFile.Header);
        XmlElement waiting = document.CreateElement(GameNamesFoundations.SaveFile.WaitingList);
        XmlElement seated = document.CreateElement(GameNamesFoundations.SaveFile.SeatedList);
        XmlElement view = document.CreateElement(GameNamesFoundations.SaveFile.View);
        XmlElement plateList = document.CreateElement(GameNamesFoundations.SaveFile.PlateList);
        root.AppendChild(header);
        root.AppendChild(waiting);
        root.AppendChild(seated);
        root.AppendChild(view);
        root.AppendChild(plateList);
        header.SetAttribute(GameNamesFoundations.SaveFile.FormatTag, GameNamesFoundations.SaveFile.FormatValue);
        view.SetAttribute(GameNamesFoundations.SaveFile.Page, Decimal(page));
        foreach (SavedCustomer customer in customers)
        {
            XmlElement element = document.CreateElement(GameNames.SaveFile.Customer + Decimal(customer.listIndex));
            element.SetAttribute(GameNames.SaveFile.Animal, customer.animal.ToString());
            element.SetAttribute(GameNames.SaveFile.GameType, customer.gameType.ToString());
            element.SetAttribute(GameNames.SaveFile.CustomerId, Decimal(customer.id));
            element.SetAttribute(GameNames.SaveFile.SpotId, Decimal(customer.spot));
            element.SetAttribute(GameNames.SaveFile.ChairId, Decimal(customer.chair));
            // Spot 0 is a spot like any other; only a customer still walking in (-1) is left out.
            if (customer.chair >= 0)
                seated.AppendChild(element);
            else if (customer.spot >= 0)
                waiting.AppendChild(element);
        }
        foreach (int id in plateIds)
        {
            XmlElement element = document.CreateElement(GameNamesFoundations.SaveFile.Plate);
            element.SetAttribute(GameNamesFoundations.SaveFile.PlateId, Decimal(id));
            plateList.AppendChild(element);
        }
        document.AppendChild(root);
        return document;
    }

    // The bytes XmlDocument.Save gives for BuildDocument's document, written without building it. Every
    // name and value is an identifier or a decimal number, which XML takes as they are.
    public static void WriteSnapshot(Stream stream, List<SavedCustomer> customers, int page, List<int> plateIds)
    {
        var text = new StringBuilder(1024);
        string line = Environment.NewLine;
        text.Append('<').Append(GameNames.SaveFile.Root).Append('>').Append(line);
        text.Append("  <").Append(GameNamesFoundations.SaveFile.Header);
        Attribute(text, GameNamesFoundations.SaveFile.FormatTag, GameNamesFoundations.SaveFile.FormatValue);
        text.Append(" />").Append(line);
        WriteCustomerList(text, GameNamesFoundations.SaveFile.WaitingList, customers, false, line);
        WriteCustomerList(text, GameNamesFoundations.SaveFile.SeatedList, customers, true, line);
        text.Append("  <").Append(GameNamesFoundations.SaveFile.View);
        Attribute(text, GameNamesFoundations.SaveFile.Page, Decimal(page));
        text.Append(" />").Append(line);
        OpenList(text, GameNamesFoundations.SaveFile.PlateList, plateIds.Count, line);
        foreach (int id in plateIds)
        {
            text.Append("    <").Append(GameNamesFoundations.SaveFile.Plate);
            Attribute(text, GameNamesFoundations.SaveFile.PlateId, Decimal(id));
            text.Append(" />").Append(line);
        }
        CloseList(text, GameNamesFoundations.SaveFile.PlateList, plateIds.Count, line);
        text.Append("</").Append(GameNames.SaveFile.Root).Append('>');
        byte[] bytes = Encoding.UTF8.GetBytes(text.ToString());
        stream.Write(bytes, 0, bytes.Length);
        stream.Flush();
    }

    // The seated list holds the customers on a chair; the waiting one those on a spot (spot 0 is a spot like
    // any other), so a customer still walking in (-1) is in neither, as in BuildDocument.
    static bool InList(SavedCustomer customer, bool seated)
    {
        return seated ? customer.chair >= 0 : customer.chair < 0 && customer.spot >= 0;
    }

    static void WriteCustomerList(StringBuilder text, string name, List<SavedCustomer> customers, bool seated,
                                  string line)
    {
        int entries = 0;
        foreach (SavedCustomer customer in customers)
            if (InList(customer, seated))
                ++entries;
        OpenList(text, name, entries, line);
        foreach (SavedCustomer customer in customers)
            if (InList(customer, seated))
                WriteCustomer(text, customer, line);
        CloseList(text, name, entries, line);
    }

    // A list without entries closes itself in its opening tag.
    static void OpenList(StringBuilder text, string name, int entries, string line)
    {
        text.Append("  <").Append(name).Append(entries > 0 ? ">" : " />").Append(line);
    }

    static void CloseList(StringBuilder text, string name, int entries, string line)
    {
        if (entries > 0)
            text.Append("  </").Append(name).Append('>').Append(line);
    }

    static void Attribute(StringBuilder text, string name, string value)
    {
        text.Append(' ').Append(name).Append("=\"").Append(value).Append('"');
    }

    static void WriteCustomer(StringBuilder text, SavedCustomer customer, string line)
    {
        text.Append("    <").Append(GameNames.SaveFile.Customer).Append(Decimal(customer.listIndex));
        Attribute(text, GameNames.SaveFile.Animal, AnimalName(customer.animal));
        Attribute(text, GameNames.SaveFile.GameType, GameTypeName(customer.gameType));
        Attribute(text, GameNames.SaveFile.CustomerId, Decimal(customer.id));
        Attribute(text, GameNames.SaveFile.SpotId, Decimal(customer.spot));
        Attribute(text, GameNames.SaveFile.ChairId, Decimal(customer.chair));
        text.Append(" />").Append(line);
    }

    // The members' names by value, as ToString gives them, taken once: ToString looks the name up through
    // reflection on every call. A value no member has goes through ToString still.
    static readonly string[] AnimalNames = NamesByValue(typeof(MiniGameAnimalType));
    static readonly string[] GameTypeNames = NamesByValue(typeof(GastrovellClientBehaviour.GameType));

    static string[] NamesByValue(Type type)
    {
        const int MostNames = 256;
        int count = 0;
        foreach (object value in Enum.GetValues(type))
            count = Math.Max(count, Math.Min(Convert.ToInt32(value) + 1, MostNames));
        var names = new string[count];
        foreach (object value in Enum.GetValues(type))
        {
            int at = Convert.ToInt32(value);
            if (at >= 0 && at < count)
                names[at] = value.ToString();
        }
        return names;
    }

    static string AnimalName(MiniGameAnimalType animal)
    {
        int at = (int)animal;
        return at >= 0 && at < AnimalNames.Length && AnimalNames[at] != null ? AnimalNames[at] : animal.ToString();
    }

    static string GameTypeName(GastrovellClientBehaviour.GameType game)
    {
        int at = (int)game;
        return at >= 0 && at < GameTypeNames.Length && GameTypeNames[at] != null ? GameTypeNames[at] : game.ToString();
    }

    public void LoadFloorState()
    {
        ClearCustomers();
        XmlDocument document = ReadDocument();
        if (document == null || floor == null)
            return;
        XmlElement root = document.DocumentElement;
        string source = FilePath;
        Transform floorRoot = floor.transform.root;

        var spots = FindAll<WaitingSpot>();
        foreach (XmlElement element in Elements(SaveFileWriter.Child(root, WaitingList)))
        {
            CustomerRecord record;
            if (!CustomerRecord.TryRead(element, out record))
            {
                Debug.LogError(GameNamesFoundations.Logs.SaveBadCustomer + source + ": " + element.Name);
                continue;
            }
            GastrovellClientBehaviour customer = Spawn(GameNames.Resources.StandingCustomer(record.animalName),
                                                       record, floorRoot, source);
            if (customer == null)
                continue;
            customer.CustomerId = record.id;
            customer.SpotId = record.spot;
            customer.AnimalType = record.animal;
            customer.gameType = record.gameType;
            if (record.spot >= 0)
            {
                foreach (WaitingSpot spot in spots)
                {
                    if (spot.id != record.spot)
                        continue;
                    customer.transform.position = spot.transform.position - customer.GetAnchorOffset();
                    spot.occupied = true;
                    break;
                }
            }
            floor.customers.Add(customer.gameObject);
        }

        var chairs = FindAll<ChairBehaviour>();
        foreach (XmlElement element in Elements(SaveFileWriter.Child(root, SeatedList)))
        {
            CustomerRecord record;
            if (!CustomerRecord.TryRead(element, out record) || !record.hasChair)
            {
                Debug.LogError(GameNamesFoundations.Logs.SaveBadCustomer + source + ": " + element.Name);
                continue;
            }
            GastrovellClientBehaviour customer = Spawn(GameNames.Resources.SeatedCustomer(record.animalName),
                                                       record, floorRoot, source);
            if (customer == null)
                continue;
            customer.CustomerId = record.id;
            customer.SpotId = record.spot;
            customer.ChairId = record.chair;
            customer.gameType = record.gameType;
            customer.AnimalType = record.animal;
            foreach (ChairBehaviour chair in chairs)
            {
                if (chair.id != record.chair)
                    continue;
                Vector3 seat = chair.SeatPoint();
                Vector3 at = seat - customer.GetSeatAnchorOffset();
                customer.transform.position = new Vector3(at.x, at.y, seat.z);
                customer.transform.parent = chair.transform;
                chair.SetOccupied(true);
                break;
            }
            floor.customers.Add(customer.gameObject);
        }

        if (plates != null)
        {
            foreach (XmlElement element in Elements(SaveFileWriter.Child(root, PlateList)))
            {
                int id;
                if (SaveFileWriter.TryReadInt(element, GameNamesFoundations.SaveFile.PlateId, out id))
                    plates.ShowPlate(id);
                else
                    Debug.LogError(GameNamesFoundations.Logs.SaveBadCustomer + source + ": " + element.Name);
            }
        }

        foreach (GameObject entry in floor.customers)
        {
            var key = entry.GetComponent<InputDispatcher>();
            if (key != null)
                InputDispatcher.Subscribe(key, floor.gameObject);
        }

        int page;
        SaveFileWriter.TryReadInt(SaveFileWriter.Child(root, View), GameNamesFoundations.SaveFile.Page, out page);
        var scroller = (ItemDragger)Object.FindObjectOfType(typeof(ItemDragger));
        if (scroller != null)
            scroller.GoToPage(page);
    }

    void ClearCustomers()
    {
        if (floor == null)
            return;
        foreach (GameObject entry in floor.customers)
            if (entry != null)
                Object.Destroy(entry);
        floor.customers.Clear();
    }

    static GastrovellClientBehaviour Spawn(string path, CustomerRecord record, Transform parent, string source)
    {
        var prefab = Resources.Load(path) as GameObject;
        if (prefab == null)
        {
            Debug.LogError(GameNamesFoundations.Logs.SaveBadCustomer + source + ": no prefab " + path);
            return null;
        }
        var made = (GameObject)Object.Instantiate(prefab);
        made.transform.parent = parent;
        var customer = made.GetComponent<GastrovellClientBehaviour>();
        if (customer == null)
        {
            Debug.LogError(GameNamesFoundations.Logs.SaveBadCustomer + source + ": " + path + " is no customer");
            Object.Destroy(made);
        }
        return customer;
    }

    public void SaveProgress(bool removeServed)
    {
        XmlDocument document = ReadDocument();
        if (document == null)
            return;
        RemoveServedCustomer(document, removeServed);
        AddServedPlate(document);
        SaveDocument(document);
    }

    public int ReadStoredNumber()
    {
        XmlDocument document = ReadDocument();
        if (document == null)
            return 0;
        int page;
        SaveFileWriter.TryReadInt(SaveFileWriter.Child(document.DocumentElement, View),
                                  GameNamesFoundations.SaveFile.Page, out page);
        return page;
    }

    public static void RemoveServedCustomer(XmlDocument document, bool removeServed)
    {
        int served = SavedGameState.Instance.CustomerId;
        XmlElement seated = SaveFileWriter.Child(document.DocumentElement, SeatedList);
        foreach (XmlElement element in Elements(seated))
        {
            int id;
            if (SaveFileWriter.TryReadInt(element, GameNames.SaveFile.CustomerId, out id) && id == served
                && removeServed)
                seated.RemoveChild(element);
        }
    }

    public static void AddServedPlate(XmlDocument document)
    {
        int chair = SavedGameState.Instance.ChairId;
        XmlElement plateList = SaveFileWriter.Child(document.DocumentElement, PlateList);
        foreach (XmlElement element in Elements(plateList))
        {
            int id;
            if (SaveFileWriter.TryReadInt(element, GameNamesFoundations.SaveFile.PlateId, out id) && id == chair)
                return;
        }
        XmlElement plate = document.CreateElement(GameNamesFoundations.SaveFile.Plate);
        plate.SetAttribute(GameNamesFoundations.SaveFile.PlateId, Decimal(chair));
        plateList.AppendChild(plate);
    }

    // How many customer elements of the waiting and seated lists read, and whether the page does: what a
    // rebuild would take from the document, without a floor.
    internal static int ReadableCustomers(XmlDocument document)
    {
        XmlElement root = document.DocumentElement;
        if (root == null)
            return -1;
        int readable = 0;
        for (int list = WaitingList; list <= SeatedList; ++list)
        {
            foreach (XmlElement element in Elements(SaveFileWriter.Child(root, list)))
            {
                CustomerRecord record;
                if (CustomerRecord.TryRead(element, out record) && (list == WaitingList || record.hasChair))
                    ++readable;
            }
        }
        int page;
        SaveFileWriter.TryReadInt(SaveFileWriter.Child(root, View), GameNamesFoundations.SaveFile.Page, out page);
        return readable;
    }

    // The element children, copied, so callers may remove while they walk.
    static List<XmlElement> Elements(XmlElement parent)
    {
        var found = new List<XmlElement>();
        if (parent == null)
            return found;
        foreach (XmlNode node in parent.ChildNodes)
        {
            var element = node as XmlElement;
            if (element != null)
                found.Add(element);
        }
        return found;
    }

    static List<T> FindAll<T>() where T : Object
    {
        var found = new List<T>();
        foreach (Object each in Object.FindObjectsOfType(typeof(T)))
            found.Add((T)each);
        return found;
    }

    static string Decimal(int value)
    {
        return value.ToString(System.Globalization.CultureInfo.InvariantCulture);
    }

    // One customer element's five attributes, read without throwing.
    struct CustomerRecord
    {
        public string animalName;
        public MiniGameAnimalType animal;
        public GastrovellClientBehaviour.GameType gameType;
        public int id;
        public int spot;
        public int chair;
        public bool hasChair;

        public static bool TryRead(XmlElement element, out CustomerRecord record)
        {
            record = new CustomerRecord();
            record.animalName = element.GetAttribute(GameNames.SaveFile.Animal);
            if (!TryMember(record.animalName, out record.animal))
                return false;
            if (!TryMember(element.GetAttribute(GameNames.SaveFile.GameType), out record.gameType))
                return false;
            if (!SaveFileWriter.TryReadInt(element, GameNames.SaveFile.CustomerId, out record.id))
                return false;
            if (!SaveFileWriter.TryReadInt(element, GameNames.SaveFile.SpotId, out record.spot))
                return false;
            record.hasChair = SaveFileWriter.TryReadInt(element, GameNames.SaveFile.ChairId, out record.chair);
            if (!record.hasChair && element.HasAttribute(GameNames.SaveFile.ChairId))
                return false;
            if (!record.hasChair)
                record.chair = -1;
            return true;
        }

        // Member names only: a number text would parse into a value no member has.
        static bool TryMember<TEnum>(string text, out TEnum value) where TEnum : struct
        {
            value = default(TEnum);
            int at = string.IsNullOrEmpty(text) ? -1 : Array.IndexOf(Members<TEnum>.names, text);
            if (at < 0)
                return false;
            value = Members<TEnum>.values[at];
            return true;
        }
    }

    // An enumeration's member names and values, taken once.
    static class Members<TEnum>
    {
        public static readonly string[] names = Enum.GetNames(typeof(TEnum));
        public static readonly TEnum[] values = (TEnum[])Enum.GetValues(typeof(TEnum));
    }
}

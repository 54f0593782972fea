using System.IO;
using System.Xml;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // A save file that does not read: logged with the file and the fault, kept under its damaged name,
    // the backup used when it reads, else an empty floor; never an exception into the floor's start.
    public static class FloorSaveDamage
    {
        static readonly string Backup = SaveFixture.Document(SaveFixture.CustomerText(0, "Bear", "MiniPizza", 7, 1, -1),
                                                              SaveFixture.CustomerText(1, "Fox", "MiniCooking", 9, 0, 1), 2, "");

        static readonly string[] Damaged =
        {
            "not xml at all",
            "<Game><Header format=\"1\" /><Waiting>",
            "<Game><Header format=\"1\" /><Waiting /><Seated /></Game>",
            "<Game><Header /><Waiting /><Seated /><View /><Plates /></Game>",
            "<Game><Header /><Waiting /><Seated /><View page=\"two\" /><Plates /></Game>",
            "",
        };

        static void Write(string text, bool withBackup)
        {
            SaveFixture.WriteSave(text);
            if (withBackup)
                File.WriteAllText(SaveFileWriter.BackupPath(FloorKit.SavePath), Backup);
        }

        static void CheckKept(string text, string name)
        {
            string damaged = SaveFileWriter.DamagedPath(FloorKit.SavePath);
            Check.That(File.Exists(damaged) && File.ReadAllText(damaged) == text, name + ": kept under the damaged name");
            string log = FloorKit.TakeLog();
            Check.Equal(1, FloorKit.Count(log, GameNamesFoundations.Logs.SaveDamaged + FloorKit.SavePath + ": "), name + ": logged with the file: " + log);
            // An exception out of the save file would have failed the case before this.
            Check.Equal(0, FloorKit.Count(log, "\n  at "), name + ": no stack trace logged");
        }

        [Case]
        static void TheFloorStartsFromTheBackupOrEmpty()
        {
            foreach (bool withBackup in new[] { true, false })
            {
                foreach (string text in Damaged)
                {
                    FloorKit.Clear();
                    string name = (withBackup ? "with backup" : "alone") + " \"" + text + "\"";
                    Write(text, withBackup);
                    SaveFixture fixture = SaveFixture.Make();
                    FloorKit.TakeLog();
                    GameSaveFile.Create().LoadFloorState();
                    CheckKept(text, name);
                    Check.Equal(withBackup ? 2 : 0, fixture.floor.customers.Count, name + ": the customers");
                    Check.Equal(withBackup ? 2 : 0, fixture.scroller.CurrentPage(), name + ": the page");
                    Check.Equal(withBackup ? 2 : 0, GameSaveFile.Create().ReadStoredNumber(), name + ": the stored number");
                    // The next snapshot writes a good file again.
                    GameSaveFile.Create().SaveFloorState();
                    Check.Equal("Header,Waiting,Seated,View,Plates", SaveFixture.Names(SaveFixture.SavedRoot()), name + ": a good file again");
                }
            }
            FloorKit.Clear();
        }

        [Case]
        static void AMiniGamesEndPatchesTheBackup()
        {
            foreach (bool withBackup in new[] { true, false })
            {
                FloorKit.Clear();
                Write(Damaged[0], withBackup);
                SavedGameState.Instance.CustomerId = 9;
                SavedGameState.Instance.ChairId = 1;
                GameSaveFile.Create().SaveProgress(true);
                CheckKept(Damaged[0], withBackup ? "with backup" : "alone");
                if (!withBackup)
                {
                    Check.That(!File.Exists(FloorKit.SavePath), "alone: nothing to patch, no file made");
                    continue;
                }
                XmlElement root = SaveFixture.SavedRoot();
                Check.Equal("Customer0", SaveFixture.Names(root.ChildNodes[1]), "the backup's waiting customer");
                Check.Equal("", SaveFixture.Names(root.ChildNodes[2]), "the served customer left");
                Check.Equal("id=1", SaveFixture.Attributes(root.ChildNodes[4].ChildNodes[0]), "its plate");
            }
            FloorKit.Clear();
        }

        [Case]
        static void ABadCustomerIsSkippedAndLogged()
        {
            FloorKit.Clear();
            string bad = "<Customer1 animal=\"Unicorn\" gameType=\"MiniPizza\" id=\"3\" spot=\"0\" chair=\"-1\" />"
                         + "<Customer2 animal=\"Cat\" gameType=\"MiniPizza\" id=\"x\" spot=\"1\" chair=\"-1\" />"
                         + "<Customer3 animal=\"Cat\" gameType=\"MiniPizza\" id=\"4\" chair=\"-1\" />"
                         + "<Customer4 animal=\"Cat\" gameType=\"7\" id=\"5\" spot=\"2\" chair=\"-1\" />";
            string badSeated = "<Customer6 animal=\"Dog\" gameType=\"MiniPizza\" id=\"6\" spot=\"1\" />"
                               + "<Customer7 animal=\"Dog\" gameType=\"MiniPizza\" id=\"7\" spot=\"1\" chair=\"high\" />";
            SaveFixture.WriteSave(SaveFixture.Document(SaveFixture.CustomerText(0, "Bear", "MiniPizza", 1, 2, -1) + bad,
                                                       SaveFixture.CustomerText(5, "Fox", "MiniCooking", 2, 0, 1) + badSeated, 1,
                                                       "<Plate id=\"zero\" /><Plate id=\"3\" />"));
            SaveFixture fixture = SaveFixture.Make();
            FloorKit.TakeLog();
            GameSaveFile.Create().LoadFloorState();
            string log = FloorKit.TakeLog();
            Check.Equal(2, fixture.floor.customers.Count, "the good customers: " + log);
            Check.Equal(7, FloorKit.Count(log, GameNamesFoundations.Logs.SaveBadCustomer + FloorKit.SavePath), "each bad element logged: " + log);
            foreach (string element in new[] { "Customer1", "Customer2", "Customer3", "Customer4", "Customer6", "Customer7", "Plate" })
                Check.Equal(1, FloorKit.Count(log, ": " + element + "\n"), element + " named");
            Check.Equal("3", string.Join(",", fixture.plates.ShownPlates().ConvertAll(p => p.chairId.ToString()).ToArray()), "the good plate");
            Check.That(File.Exists(FloorKit.SavePath) && !File.Exists(SaveFileWriter.DamagedPath(FloorKit.SavePath)),
                       "a readable file with bad elements stays");
            FloorKit.Clear();
        }
    }
}

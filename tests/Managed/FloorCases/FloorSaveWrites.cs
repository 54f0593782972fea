using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using System.Xml;
using Game = GastrovellClientBehaviour.GameType;
using Animal = MiniGameAnimalType;

namespace HalvoCases.Floor
{
    // The snapshot's direct writer against the document it stands for, and the durable write: exactly the
    // new bytes under the file's name, the previous file as the backup, no file that a name may still hold
    // written over, and the leftovers of a killed writer never written through.
    public static class FloorSaveWrites
    {
        [DllImport("libc.so.6", EntryPoint = "link", SetLastError = true)]
        static extern int HardLink(string existing, string added);

        static GameSaveFile.SavedCustomer Customer(int index, Animal animal, Game game, int id, int spot, int chair)
        {
            return new GameSaveFile.SavedCustomer {
                listIndex = index, animal = animal, gameType = game, id = id, spot = spot, chair = chair };
        }

        static byte[] DocumentBytes(XmlDocument document)
        {
            var memory = new MemoryStream();
            document.Save(memory);
            return memory.ToArray();
        }

        static bool Same(byte[] expected, byte[] actual)
        {
            if (expected.Length != actual.Length)
                return false;
            for (int i = 0; i < expected.Length; ++i)
                if (expected[i] != actual[i])
                    return false;
            return true;
        }

        struct Snapshot
        {
            public string name;
            public List<GameSaveFile.SavedCustomer> customers;
            public int page;
            public List<int> plates;
        }

        static readonly Snapshot[] Snapshots =
        {
            new Snapshot { name = "an empty floor", customers = new List<GameSaveFile.SavedCustomer>(), page = 0,
                           plates = new List<int>() },
            new Snapshot { name = "six customers and six plates", page = 1, plates = new List<int> { 0, 1, 2, 3, 4, 5 },
                           customers = new List<GameSaveFile.SavedCustomer> {
                               Customer(0, Animal.Bear, Game.MiniPizza, 100, 0, -1), Customer(1, Animal.Cat, Game.MiniFalling, 101, 1, -1),
                               Customer(2, Animal.Fox, Game.MiniSteps, 102, 2, -1), Customer(3, Animal.Pig, Game.MiniKitchen, 103, 0, 3),
                               Customer(4, Animal.Dog, Game.MiniTwoPhase, 104, 0, 4), Customer(5, Animal.Bear, Game.MiniCooking, 105, 0, 5) } },
            // Seated before waiting in the list, one still walking in, chair 0, a value no member names,
            // a negative page and a plate twice: written as they stand.
            new Snapshot { name = "odd values", page = -3, plates = new List<int> { 7, 7, -1 },
                           customers = new List<GameSaveFile.SavedCustomer> {
                               Customer(4, Animal.Dog, Game.MiniTwoPhase, 11, -1, 0), Customer(6, Animal.Pig, Game.MiniKitchen, 10, -1, -1),
                               Customer(9, (Animal)99, (Game)(-5), -7, 0, -1), Customer(12, Animal.Fox, Game.MiniSteps, 2147483647, 3, 2) } },
            new Snapshot { name = "seated only", page = 2, plates = new List<int>(),
                           customers = new List<GameSaveFile.SavedCustomer> { Customer(0, Animal.Cat, Game.MiniPizza, 1, 2, 1) } },
        };

        [Case]
        static void TheSnapshotWriterGivesTheDocumentsBytes()
        {
            foreach (Snapshot snapshot in Snapshots)
            {
                byte[] expected = DocumentBytes(GameSaveFile.BuildDocument(snapshot.customers, snapshot.page, snapshot.plates));
                var memory = new MemoryStream();
                GameSaveFile.WriteSnapshot(memory, snapshot.customers, snapshot.page, snapshot.plates);
                byte[] written = memory.ToArray();
                Check.That(Same(expected, written), snapshot.name + ": the same bytes; expected\n" + Encoding.UTF8.GetString(expected)
                                                    + "\nwritten\n" + Encoding.UTF8.GetString(written));
            }
        }

        static string Folder(string name)
        {
            string folder = Path.Combine(FloorCaseHost.UserRoot(), name);
            if (Directory.Exists(folder))
                Directory.Delete(folder, true);
            Directory.CreateDirectory(folder);
            return folder;
        }

        static XmlDocument Round(int round)
        {
            return GameSaveFile.BuildDocument(Snapshots[1].customers, round, Snapshots[1].plates);
        }

        static void CheckWritten(string path, byte[] expected, byte[] backup, string name)
        {
            Check.That(Same(expected, File.ReadAllBytes(path)), name + ": exactly the new document under the file's name");
            Check.That(File.Exists(SaveFileWriter.BackupPath(path)) && Same(backup, File.ReadAllBytes(SaveFileWriter.BackupPath(path))),
                       name + ": the previous file as the backup");
            Check.That(!File.Exists(SaveFileWriter.TemporaryPath(path)), name + ": no temporary file left");
        }

        // A second name taken before the save, whose bytes the save must leave as they were: on the disk the
        // file's or the backup's name may still be on that inode.
        static string Hold(string path, string holder)
        {
            if (File.Exists(holder))
                File.Delete(holder);
            return Check.Equal(0, HardLink(path, holder), "a second name of " + Path.GetFileName(path)) ? holder : null;
        }

        static void CheckHeld(string holder, byte[] bytes, string name)
        {
            if (holder != null)
                Check.That(Same(bytes, File.ReadAllBytes(holder)), name + ": not written over");
        }

        [Case]
        static void ASaveWritesOverNoFileANameMayStillHold()
        {
            string folder = Folder("fresh-temporary");
            string path = Path.Combine(folder, GameNames.SaveFile.FileName);
            string backup = SaveFileWriter.BackupPath(path);
            byte[] first = DocumentBytes(Round(1));
            byte[] second = DocumentBytes(Round(2));
            // The old backup longer, shorter and as long as the document written after it.
            var olderBackups = new[] { new string('x', 3 * first.Length), "<Game />", Encoding.UTF8.GetString(first) };
            foreach (string older in olderBackups)
            {
                string name = "an old backup of " + older.Length + " bytes";
                SaveFileWriter.Write(Round(1), path);
                File.WriteAllText(backup, older);
                string heldBackup = Hold(backup, Path.Combine(folder, "held-backup"));
                string heldFile = Hold(path, Path.Combine(folder, "held-file"));
                SaveFileWriter.Write(Round(2), path);
                CheckWritten(path, second, first, name);
                CheckHeld(heldBackup, Encoding.UTF8.GetBytes(older), name + ", the old backup");
                CheckHeld(heldFile, first, name + ", the file now the backup");
                SaveFileWriter.Write(Round(1), path);
                CheckWritten(path, first, second, name + ", written once more");
                CheckHeld(heldBackup, Encoding.UTF8.GetBytes(older), name + ", written once more, the oldest backup");
                CheckHeld(heldFile, first, name + ", written once more, the older backup");
            }
            Directory.Delete(folder, true);
        }

        [Case]
        static void AKilledWritersLeftoversAreNotWrittenThrough()
        {
            string folder = Folder("killed-leftovers");
            string path = Path.Combine(folder, GameNames.SaveFile.FileName);
            string backup = SaveFileWriter.BackupPath(path);
            string temporary = SaveFileWriter.TemporaryPath(path);
            byte[] old = DocumentBytes(Round(3));
            byte[] added = DocumentBytes(Round(4));
            // Killed between the backup's link and the rename: the backup is a second name of the file.
            File.WriteAllBytes(path, old);
            File.WriteAllText(temporary, "<Game><Header");
            if (Check.Equal(0, HardLink(path, backup), "the backup linked to the file"))
            {
                SaveFileWriter.Write(Round(4), path);
                CheckWritten(path, added, old, "a backup linked to the file");
            }
            // Killed after the write of an older writer that took the old backup as its temporary file: the
            // temporary may still be the backup's inode on the disk.
            File.WriteAllBytes(path, old);
            File.WriteAllBytes(backup, old);
            File.Delete(temporary);
            if (Check.Equal(0, HardLink(backup, temporary), "the temporary linked to the backup"))
            {
                string heldBackup = Hold(backup, Path.Combine(folder, "held-backup"));
                SaveFileWriter.Write(Round(4), path);
                CheckWritten(path, added, old, "a temporary linked to the backup");
                CheckHeld(heldBackup, old, "a temporary linked to the backup, the old backup");
            }
            // Killed while the temporary file was written, the backup a file of its own.
            File.WriteAllBytes(path, old);
            File.WriteAllText(backup, "older");
            File.WriteAllText(temporary, new string('y', 5000));
            string heldTemporary = Hold(temporary, Path.Combine(folder, "held-temporary"));
            SaveFileWriter.Write(Round(4), path);
            CheckWritten(path, added, old, "a torn temporary file");
            CheckHeld(heldTemporary, Encoding.UTF8.GetBytes(new string('y', 5000)), "a torn temporary file");
            // The file kept under its damaged name: the backup stays as it is beside the new file.
            File.Delete(path);
            File.WriteAllBytes(backup, old);
            SaveFileWriter.Write(Round(4), path);
            CheckWritten(path, added, old, "no file, a backup");
            Directory.Delete(folder, true);
        }
    }
}

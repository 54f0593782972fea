// Copies named assemblies and every assembly they reference, transitively, from one folder into another,
// so a Managed folder holds what its assemblies need to load.
//   mono ManagedClosure.exe SOURCE_FOLDER DESTINATION_FOLDER NAME...
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;

static class ManagedClosure
{
    static int Main(string[] args)
    {
        if (args.Length < 3)
        {
            Console.Error.WriteLine("usage: ManagedClosure SOURCE_FOLDER DESTINATION_FOLDER NAME...");
            return 2;
        }
        string source = args[0];
        string destination = args[1];
        Directory.CreateDirectory(destination);
        var pending = new Queue<string>();
        var seen = new HashSet<string>();
        for (int i = 2; i < args.Length; ++i)
            pending.Enqueue(args[i]);
        while (pending.Count > 0)
        {
            string name = pending.Dequeue();
            if (!seen.Add(name))
                continue;
            string path = Path.Combine(source, name + ".dll");
            if (!File.Exists(path))
            {
                Console.Error.WriteLine("ManagedClosure: no assembly " + path);
                return 1;
            }
            // File.Copy follows the class library folder's links to the installed files.
            File.Copy(path, Path.Combine(destination, name + ".dll"), true);
            foreach (AssemblyName reference in Assembly.ReflectionOnlyLoadFrom(path).GetReferencedAssemblies())
                pending.Enqueue(reference.Name);
        }
        return 0;
    }
}

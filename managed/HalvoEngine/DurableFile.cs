using System;
using System.IO;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // Replaces a file so that a power cut or a killed writer leaves the old or the new contents whole under
    // its name: the bytes go to a fresh file, which is flushed to storage before the current file becomes
    // the backup (a second name of it) and the fresh file takes the name in one rename. The system calls
    // are made directly, one each, since this is what a game pays on every save. Thread-safe; no engine
    // state, so a process without the engine can use it too.
    public static class DurableFile
    {
        const string C = "libc.so.6";
        const int WriteOnly = 0x1;
        const int Create = 0x40;
        const int Exclusive = 0x80;
        const int CloseOnExec = 0x80000;
        const int Interrupted = 4;
        const int Exists = 17;
        const int NoEntry = 2;
        // Read and write for everyone, less the process's mask, as any new file.
        const int NewFileMode = 438;

        [DllImport(C, EntryPoint = "open", SetLastError = true)]
        static extern int Open(string path, int flags, int mode);
        [DllImport(C, EntryPoint = "write", SetLastError = true)]
        static extern IntPtr Write(int fd, IntPtr buffer, UIntPtr count);
        [DllImport(C, EntryPoint = "fsync", SetLastError = true)]
        static extern int Flush(int fd);
        [DllImport(C, EntryPoint = "close", SetLastError = true)]
        static extern int Close(int fd);
        [DllImport(C, EntryPoint = "access", SetLastError = true)]
        static extern int Access(string path, int mode);
        [DllImport(C, EntryPoint = "unlink", SetLastError = true)]
        static extern int Unlink(string path);
        [DllImport(C, EntryPoint = "link", SetLastError = true)]
        static extern int Link(string existing, string added);
        [DllImport(C, EntryPoint = "rename", SetLastError = true)]
        static extern int Rename(string from, string to);
        [DllImport(C, EntryPoint = "strerror")]
        static extern IntPtr ErrorText(int error);

        // Writes the first count bytes to a fresh file at temporaryPath (a file already there is unlinked,
        // never opened: it may be a second name of another), flushes it, and then, when path names a file,
        // makes backupPath a second name of that file (an older backup goes) before the fresh file is renamed
        // to path. Without a file at path the backup stays as it is. Throws ArgumentNullException or
        // ArgumentOutOfRangeException for bad arguments, IOException naming the step and the path when a
        // call fails; the fresh file is then removed, and the file at path is whole.
        public static void ReplaceWithBackup(string path, byte[] bytes, int count, string temporaryPath,
                                             string backupPath)
        {
            if (path == null)
                throw new ArgumentNullException("path");
            if (bytes == null)
                throw new ArgumentNullException("bytes");
            if (temporaryPath == null)
                throw new ArgumentNullException("temporaryPath");
            if (backupPath == null)
                throw new ArgumentNullException("backupPath");
            if (count < 0 || count > bytes.Length)
                throw new ArgumentOutOfRangeException("count", count, "a count of 0 to " + bytes.Length + " bytes");
            int fd = CreateFresh(temporaryPath);
            try
            {
                WriteAll(fd, bytes, count, temporaryPath);
                if (Flush(fd) != 0)
                    throw Failure("flush", temporaryPath);
            }
            catch
            {
                Close(fd);
                Unlink(temporaryPath);
                throw;
            }
            try
            {
                if (Close(fd) != 0)
                    throw Failure("close", temporaryPath);
                if (Access(path, 0) == 0)
                {
                    if (Unlink(backupPath) != 0 && Marshal.GetLastWin32Error() != NoEntry)
                        throw Failure("remove the old backup", backupPath);
                    if (Link(path, backupPath) != 0)
                        throw Failure("keep the backup", backupPath);
                }
                if (Rename(temporaryPath, path) != 0)
                    throw Failure("rename " + temporaryPath + " to", path);
            }
            catch
            {
                Unlink(temporaryPath);
                throw;
            }
        }

        static int CreateFresh(string path)
        {
            const int flags = WriteOnly | Create | Exclusive | CloseOnExec;
            int fd = Open(path, flags, NewFileMode);
            if (fd < 0 && Marshal.GetLastWin32Error() == Exists)
            {
                if (Unlink(path) != 0)
                    throw Failure("remove the leftover", path);
                fd = Open(path, flags, NewFileMode);
            }
            if (fd < 0)
                throw Failure("create", path);
            return fd;
        }

        static void WriteAll(int fd, byte[] bytes, int count, string path)
        {
            if (count == 0)
                return;
            GCHandle pinned = GCHandle.Alloc(bytes, GCHandleType.Pinned);
            try
            {
                IntPtr start = pinned.AddrOfPinnedObject();
                int done = 0;
                while (done < count)
                {
                    long wrote = (long)Write(fd, start + done, (UIntPtr)(uint)(count - done));
                    if (wrote <= 0)
                    {
                        if (wrote < 0 && Marshal.GetLastWin32Error() == Interrupted)
                            continue;
                        throw Failure("write", path);
                    }
                    done += (int)wrote;
                }
            }
            finally
            {
                pinned.Free();
            }
        }

        static IOException Failure(string step, string path)
        {
            int error = Marshal.GetLastWin32Error();
            return new IOException("could not " + step + " " + path + ": " + Marshal.PtrToStringAnsi(ErrorText(error)));
        }
    }
}

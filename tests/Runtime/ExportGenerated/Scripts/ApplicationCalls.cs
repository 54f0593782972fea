using System;
using System.Collections.Generic;
using HalvoEngine;

namespace HalvoBindingTests
{
    // Callers of the application externs, as scripts call them.
    public static class ApplicationCalls
    {
        public static void Quit()
        {
            Application.Quit();
        }

        public static void CancelQuit()
        {
            Application.CancelQuit();
        }

        public static int Platform()
        {
            return (int)Application.platform;
        }

        // The constant answers of this host, in one row.
        public static string HostTexts()
        {
            return Application.halvoVersion + "|" + Application.isEditor + "|" + Application.isWebPlayer + "|" +
                   Application.isPlayerBuild + "|" + Application.webSecurityEnabled + "|" +
                   Application.webSecurityHostUrl + "|" + Application.streamedBytes + "|" +
                   Application.isPlaying + "|" + Application.srcValue + "|" + Application.absoluteURL;
        }

        public static int[] Versions(string text)
        {
            return new int[] { Application.GetBuildHalvoVersion(), Application.GetNumericHalvoVersion(text) };
        }

        public static string Levels()
        {
            return Application.loadedLevel + "|" + Application.loadedLevelName + "|" + Application.levelCount +
                   "|" + Application.isLoadingLevel;
        }

        public static bool CanLoad(int index)
        {
            return Application.CanStreamedLevelBeLoaded(index);
        }

        public static bool CanLoadByName(string name)
        {
            return Application.CanStreamedLevelBeLoaded(name);
        }

        public static float Progress(int index)
        {
            return Application.GetStreamProgressForLevel(index);
        }

        public static float ProgressByName(string name)
        {
            return Application.GetStreamProgressForLevel(name);
        }

        public static AsyncOperation LoadAsync(string name)
        {
            return Application.LoadLevelAsync(name);
        }

        public static AsyncOperation LoadAsyncIndex(int index)
        {
            return Application.LoadLevelAsync(index);
        }

        public static void DontDestroy(HalvoEngine.Object target)
        {
            Application.DontDestroyOnLoad(target);
        }

        public static string[] Paths()
        {
            return new string[] { Application.dataPath, Application.streamingAssetsPath,
                                  Application.persistentDataPath, Application.temporaryCachePath };
        }

        public static bool RunInBackground(bool value)
        {
            Application.runInBackground = value;
            return Application.runInBackground;
        }

        public static int TargetFrameRate(int value)
        {
            Application.targetFrameRate = value;
            return Application.targetFrameRate;
        }

        public static int LoadingPriority(int value)
        {
            Application.backgroundLoadingPriority = (HalvoEngine.ThreadPriority)value;
            return (int)Application.backgroundLoadingPriority;
        }

        public static void Screenshot(string file)
        {
            Application.CaptureScreenshot(file);
        }

        public static void OpenURL(string url)
        {
            Application.OpenURL(url);
        }

        public static void ExternalCall()
        {
            Application.ExternalCall("f", "a\"b\\c", 3, 1.5f, null, new int[] { 1, 2 }, '"');
        }

        public static void ExternalEval(string script)
        {
            Application.ExternalEval(script);
        }

        public static int[] Device()
        {
            return new int[] { (int)Application.systemLanguage, (int)Application.internetReachability };
        }

        public static List<string> Received = new List<string>();

        static void Record(string condition, string stackTrace, LogType type)
        {
            Received.Add((int)type + ":" + condition);
        }

        public static void ClearReceived()
        {
            Received.Clear();
        }

        public static void Register(bool threaded)
        {
            if (threaded)
                Application.RegisterLogCallbackThreaded(Record);
            else
                Application.RegisterLogCallback(Record);
        }

        public static void Unregister()
        {
            Application.RegisterLogCallback(null);
        }

        public static string[] ReceivedMessages()
        {
            return Received.ToArray();
        }

        public static void Suicide(int mode)
        {
            Application.CommitSuicide(mode);
        }

        public static AsyncOperation Request(int mode)
        {
            return Application.RequestUserAuthorization((UserAuthorization)mode);
        }

        public static bool Has(int mode)
        {
            return Application.HasUserAuthorization((UserAuthorization)mode);
        }

        public static void Reply(bool granted)
        {
            Application.ReplyToUserAuthorizationRequest(granted);
        }

        public static int RequestedMode()
        {
            return (int)Application.userAuthorizationRequestMode;
        }
    }
}

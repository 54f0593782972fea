using System;
using System.Reflection;
using System.Runtime.Serialization;
using HalvoEngine;

namespace HalvoBindingTests
{
    // Callers of the download and log-writer externs, as scripts call them. Cases that raise answer the
    // exception's class and message instead of letting it escape.
    public static class WWWCalls
    {
        static string Describe(Exception e)
        {
            if (e is TargetInvocationException && e.InnerException != null)
                e = e.InnerException;
            return e.GetType().FullName + ": " + e.Message;
        }

        static object CallPrivate(WWW www, string name, object[] args)
        {
            MethodInfo method = typeof(WWW).GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic);
            return method.Invoke(www, args);
        }

        public static WWW Get(string url)
        {
            return new WWW(url);
        }

        // InitWWW with the raw alternating header array, as the constructors hand it over.
        public static WWW Init(string url, byte[] postData, string[] headers)
        {
            WWW www = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
            CallPrivate(www, "InitWWW", new object[] { url, postData, headers });
            return www;
        }

        public static void Destroy(WWW www, bool cancel)
        {
            CallPrivate(www, "DestroyWWW", new object[] { cancel });
        }

        public static void Dispose(WWW www)
        {
            www.Dispose();
        }

        public static bool IsDone(WWW www)
        {
            return www.isDone;
        }

        public static string Error(WWW www)
        {
            return www.error;
        }

        public static int Size(WWW www)
        {
            return www.size;
        }

        public static string BytesText(WWW www)
        {
            byte[] bytes = www.bytes;
            return bytes.Length + ":" + System.Text.Encoding.ASCII.GetString(bytes);
        }

        public static string Text(WWW www)
        {
            try
            {
                return www.text;
            }
            catch (Exception e)
            {
                return Describe(e);
            }
        }

        public static string Header(WWW www, string key)
        {
            string value;
            return www.responseHeaders.TryGetValue(key, out value) ? value : "<none>";
        }

        public static string RawHeaders(WWW www)
        {
            return www.responseHeadersString;
        }

        public static string LoadImage(WWW www, Texture2D texture)
        {
            try
            {
                www.LoadImageIntoTexture(texture);
                return "ok";
            }
            catch (Exception e)
            {
                return Describe(e);
            }
        }

        // Every member that needs the native download, each answering what it raised.
        public static string AfterDispose(WWW www)
        {
            string result = "";
            Func<object>[] reads = {
                () => www.isDone, () => www.error, () => www.size, () => www.bytes,
                () => www.responseHeadersString, () => { www.LoadImageIntoTexture(null); return null; },
            };
            foreach (Func<object> read in reads)
            {
                try
                {
                    read();
                    result += "none;";
                }
                catch (Exception e)
                {
                    result += Describe(e) + ";";
                }
            }
            return result;
        }

        public static void Log(string text)
        {
            HalvoLogWriter.WriteStringToHalvoLog(text);
        }

        public static string Unescape(string text)
        {
            return WWW.UnescapeText(text);
        }

        public static int CountHeaders(string text)
        {
            return WWW.ParseHeaderText(text).Count;
        }
    }
}

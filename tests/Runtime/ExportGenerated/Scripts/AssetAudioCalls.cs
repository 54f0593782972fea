using System;
using System.Reflection;
using HalvoEngine;

namespace HalvoBindingTests
{
    // Callers of the asset, resource, preference, device and audio externs, as scripts call them. Cases that
    // raise answer the exception's class and message instead of letting it escape.
    public static class AssetAudioCalls
    {
        static string Describe(Exception e)
        {
            if (e is TargetInvocationException && e.InnerException != null)
                e = e.InnerException;
            return e.GetType().FullName + ": " + e.Message;
        }

        static Type EngineType(string name)
        {
            return name == null ? null : typeof(HalvoEngine.Object).Assembly.GetType("HalvoEngine." + name);
        }

        public static object Load(string path, string typeName)
        {
            try
            {
                return Resources.Load(path, EngineType(typeName));
            }
            catch (Exception e)
            {
                return Describe(e);
            }
        }

        public static HalvoEngine.Object LoadAny(string path)
        {
            return Resources.Load(path);
        }

        public static string Text(TextAsset asset)
        {
            try
            {
                return asset.text;
            }
            catch (Exception e)
            {
                return Describe(e);
            }
        }

        public static byte[] Bytes(TextAsset asset)
        {
            return asset.bytes;
        }

        public static bool BytesAreCopies(TextAsset asset)
        {
            byte[] first = asset.bytes;
            byte[] second = asset.bytes;
            if (first.Length == 0)
                return !object.ReferenceEquals(first, second);
            first[0] ^= 0xFF;
            return !object.ReferenceEquals(first, second) && second[0] == asset.bytes[0] && first[0] != second[0];
        }

        public static string[] DeviceStrings()
        {
            return new string[] { SystemInfo.deviceModel, SystemInfo.deviceName };
        }

        // What each preference call gives, in order.
        public static string[] Preferences()
        {
            PlayerPrefs.SetString("name", "Ada");
            PlayerPrefs.SetFloat("speed", 2.5f);
            string[] answers = new string[] {
                PlayerPrefs.GetString("name"), PlayerPrefs.GetString("missing", "fallback"),
                PlayerPrefs.GetFloat("speed").ToString(System.Globalization.CultureInfo.InvariantCulture),
                PlayerPrefs.GetFloat("name", 7.0f).ToString(System.Globalization.CultureInfo.InvariantCulture),
                PlayerPrefs.GetString("speed", "not text"), PlayerPrefs.HasKey("name").ToString(),
                PlayerPrefs.HasKey(null).ToString(), "", "" };
            PlayerPrefs.DeleteKey("name");
            answers[7] = PlayerPrefs.HasKey("name").ToString();
            PlayerPrefs.SetString(null, null);
            answers[8] = PlayerPrefs.GetString("", "unset");
            return answers;
        }

        public static float SetVolume(AudioSource source, float volume)
        {
            source.volume = volume;
            return source.volume;
        }

        public static float SetPitch(AudioSource source, float pitch)
        {
            source.pitch = pitch;
            return source.pitch;
        }

        public static void Play(AudioSource source, ulong delay)
        {
            source.Play(delay);
        }

        public static void PlayNow(AudioSource source)
        {
            source.Play();
        }

        public static void PlayOneShot(AudioSource source, AudioClip clip, float volumeScale)
        {
            source.PlayOneShot(clip, volumeScale);
        }

        public static void Stop(AudioSource source)
        {
            source.Stop();
        }

        public static void Pause(AudioSource source)
        {
            source.Pause();
        }

        public static bool IsPlaying(AudioSource source)
        {
            return source.isPlaying;
        }

        public static void SetLoop(AudioSource source, bool loop)
        {
            source.loop = loop;
            source.playOnAwake = loop;
        }

        public static AudioClip SwapClip(AudioSource source, AudioClip clip)
        {
            source.clip = clip;
            return source.clip;
        }

        public static string AudioOnDead(AudioSource source)
        {
            try
            {
                source.volume = 1.0f;
                return "no exception";
            }
            catch (Exception e)
            {
                return Describe(e);
            }
        }

        public static AudioClip MakeClip(string name, int frames, int channels, int frequency, bool stream)
        {
            return AudioClip.Create(name, frames, channels, frequency, false, stream);
        }

        public static string MakeClipWithoutName()
        {
            try
            {
                AudioClip.Create(null, 10, 1, 44100, false, false);
                return "no exception";
            }
            catch (Exception e)
            {
                return Describe(e);
            }
        }

        // samples, channels, frequency, length, ready.
        public static float[] ClipInfo(AudioClip clip)
        {
            return new float[] { clip.samples, clip.channels, clip.frequency, clip.length, clip.isReadyToPlay ? 1 : 0 };
        }

        public static void SetData(AudioClip clip, float[] data, int offset)
        {
            clip.SetData(data, offset);
        }

        public static float[] GetData(AudioClip clip, int count, int offset)
        {
            float[] data = new float[count];
            for (int i = 0; i < count; ++i)
                data[i] = -9.0f;
            clip.GetData(data, offset);
            return data;
        }

        public static Gradient MakeGradient()
        {
            return new Gradient();
        }

        // Calls a private engine member (a clean-up the finaliser would call) on the target.
        public static string CallPrivate(object target, string method)
        {
            try
            {
                // Private members are found only on the class that declares them.
                MethodInfo found = null;
                for (Type type = target.GetType(); found == null && type != null; type = type.BaseType)
                    found = type.GetMethod(method, BindingFlags.NonPublic | BindingFlags.Instance);
                found.Invoke(target, null);
                return "";
            }
            catch (Exception e)
            {
                return Describe(e);
            }
        }

        // An operation the engine never filled goes through its finaliser quietly.
        public static void DropEmptyOperations()
        {
            for (int i = 0; i < 4; ++i)
                new AsyncOperation();
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        public static AssetBundle BundleOf(AssetBundleCreateRequest request)
        {
            return request.assetBundle;
        }
    }
}

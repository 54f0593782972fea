using System;
using System.Reflection;
using System.Text;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Animation
{
    // Animator.StringToHash against a CRC-32 computed here, and the animator records' Matches members.
    public static class NameHashes
    {
        static int Crc32(byte[] bytes)
        {
            uint crc = 0xFFFFFFFFu;
            foreach (byte b in bytes)
            {
                crc ^= b;
                for (int k = 0; k < 8; ++k)
                    crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
            }
            return unchecked((int)~crc);
        }

        [Case]
        static void Hashes()
        {
            Check.Equal(0, Animator.StringToHash(null), "null");
            Check.Equal(0, Animator.StringToHash(""), "empty");
            string[] names = { "Idle", "Base Layer.Run", "a", new string('x', 700) };
            foreach (string name in names)
                Check.Equal(Crc32(Encoding.ASCII.GetBytes(name)), Animator.StringToHash(name), "ASCII " + name.Length);
            Check.Equal(Crc32(new byte[] { 0xC3, 0xA9 }), Animator.StringToHash("\u00e9"), "é as UTF-8");
            Check.Equal(Crc32(Encoding.UTF8.GetBytes("Läufer")), Animator.StringToHash("Läufer"), "mixed");
        }

        static T With<T>(string field, int value, object boxed)
        {
            typeof(T).GetField(field, BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, value);
            return (T)boxed;
        }

        [Case]
        static void RecordsMatchByHash()
        {
            object state = new AnimatorStateInfo();
            With<AnimatorStateInfo>("m_Name", Animator.StringToHash("Run"), state);
            AnimatorStateInfo info = With<AnimatorStateInfo>("m_Tag", Animator.StringToHash("Moving"), state);
            Check.That(info.MatchesName("Run"), "state name");
            Check.That(!info.MatchesName("Walk"), "another name");
            Check.That(info.MatchesTag("Moving"), "state tag");
            object transition = new AnimatorTransitionInfo();
            With<AnimatorTransitionInfo>("m_Name", Animator.StringToHash("Run -> Jump"), transition);
            AnimatorTransitionInfo t = With<AnimatorTransitionInfo>("m_Alias", Animator.StringToHash("Leap"), transition);
            Check.That(t.MatchesName("Run -> Jump"), "transition name");
            Check.That(t.MatchesAlias("Leap"), "transition alias");
            Check.That(!t.MatchesAlias("Run -> Jump"), "alias is not the name");
        }
    }
}

using System;
using System.Collections.Generic;
using HalvoEngine;

// The one sound player of a scene: effects on its own source, music on the source of its first child,
// clips found by identifier in a table built from the scene's clip list.
public class SoundBehavior : MonoBehaviour
{
    // A sound identifier; a member's name is the name of the clip that serves it.
    public enum SoundEnum
    {
        Sound0 = 0,
        Sound1 = 1,
        Sound2 = 2,
        Sound3 = 3,
        Sound4 = 4,
        Sound5 = 5,
        Sound7 = 7,
        Sound8 = 8,
        Sound10 = 10,
        Sound11 = 11,
        Sound13 = 13,
        Sound14 = 14,
        Sound15 = 15,
        Sound16 = 16,
        Sound17 = 17,
        Sound18 = 18,
        Sound19 = 19,
        Sound20 = 20,
        Sound21 = 21,
        Sound22 = 22,
        Sound23 = 23,
        // The step scene's stirring done.
        Sound24 = 24,
        Sound25 = 25,
        Sound27 = 27,
        Sound29 = 29,
        Sound30 = 30,
        Sound33 = 33,
        Sound34 = 34,
        Sound37 = 37,
        Sound38 = 38,
        Sound40 = 40,
        Sound41 = 41,
        Sound42 = 42,
        Sound43 = 43,
        Sound44 = 44,
        Sound45 = 45,
        Sound46 = 46,
        Sound47 = 47,
        Sound48 = 48,
        Sound50 = 50,
        Sound51 = 51,
        Sound52 = 52,
        Sound53 = 53,
        Sound54 = 54,
        Sound55 = 55,
        Sound56 = 56,
        Sound57 = 57,
        Sound58 = 58,
        Sound59 = 59,
        Sound60 = 60,
        Sound61 = 61,
        Sound62 = 62,
        Sound69 = 69,
        Sound80 = 80,
        Sound81 = 81,
        Sound82 = 82,
        Sound86 = 86,
        Music112 = 112,
        Music114 = 114,
    }

    public const SoundEnum FirstMusic = SoundEnum.Music112;
    public const SoundEnum SecondMusic = SoundEnum.Music114;

    public AudioSource musicSource;
    public AudioClip defaultMusic;
    public AudioClip[] clips;
    Dictionary<SoundEnum, AudioClip> clipTable = new Dictionary<SoundEnum, AudioClip>();

    public void Start()
    {
        BuildClipTable();
        Transform first = transform.childCount > 0 ? transform.GetChild(0) : null;
        musicSource = first != null ? first.gameObject.GetComponent<AudioSource>() : null;
        if (defaultMusic != null && musicSource != null)
        {
            musicSource.clip = defaultMusic;
            musicSource.loop = true;
            musicSource.Play();
        }
        else
        {
            Debug.Log(GameNamesFoundations.Logs.NoDefaultMusic);
        }
    }

    // A clip whose name is no identifier, or a second clip for one identifier, is logged and skipped, so
    // one bad entry of the list costs that clip alone, not the rest of the list and the music.
    public void BuildClipTable()
    {
        if (clips == null)
            return;
        foreach (AudioClip clip in clips)
        {
            if (clip == null)
                continue;
            string name = clip.name;
            SoundEnum identifier;
            if (!TryParseIdentifier(name, out identifier))
            {
                Debug.LogError(GameNamesFoundations.Logs.BadClipName + name + GameNamesFoundations.Logs.BadClipNotMember);
                continue;
            }
            if (clipTable.ContainsKey(identifier))
            {
                Debug.LogError(GameNamesFoundations.Logs.BadClipName + name + GameNamesFoundations.Logs.BadClipTwice);
                continue;
            }
            clipTable.Add(identifier, clip);
        }
    }

    // Member names only, letter case ignored; a number text is no member name even where Enum.Parse
    // would take it.
    static bool TryParseIdentifier(string name, out SoundEnum identifier)
    {
        identifier = default(SoundEnum);
        if (string.IsNullOrEmpty(name))
            return false;
        foreach (string member in Enum.GetNames(typeof(SoundEnum)))
        {
            if (string.Equals(member, name, StringComparison.OrdinalIgnoreCase))
            {
                identifier = (SoundEnum)Enum.Parse(typeof(SoundEnum), member);
                return true;
            }
        }
        return false;
    }

    public AudioClip GetClip(SoundEnum identifier)
    {
        AudioClip clip;
        clipTable.TryGetValue(identifier, out clip);
        if (clip == null)
            Debug.Log(GameNamesFoundations.Logs.NoClip + identifier.ToString());
        return clip;
    }

    public void PlayMusic(SoundEnum identifier)
    {
        if (identifier != FirstMusic && identifier != SecondMusic)
        {
            Debug.Log(GameNamesFoundations.Logs.NotMusic + identifier.ToString());
            return;
        }
        musicSource.clip = GetClip(identifier);
        musicSource.loop = true;
        musicSource.Play();
    }

    public void Play(SoundEnum identifier)
    {
        AudioSource effects = audio;
        effects.loop = false;
        AudioClip clip = GetClip(identifier);
        if (clip != null)
        {
            effects.clip = clip;
            effects.Play();
        }
    }

    public void PlayOneShot(SoundEnum identifier)
    {
        AudioSource effects = audio;
        effects.loop = false;
        AudioClip clip = GetClip(identifier);
        if (clip != null)
            effects.PlayOneShot(clip, 1.0f);
    }

    public void PlayLooped(SoundEnum identifier)
    {
        AudioSource effects = audio;
        effects.clip = GetClip(identifier);
        effects.loop = true;
        effects.Play();
    }

    public void Pause()
    {
        audio.Pause();
    }

    public void Stop()
    {
        audio.Stop();
    }

    public bool IsPlaying()
    {
        return audio.isPlaying;
    }
}

using HalvoEngine;

// Helpers over a legacy animation's states: their speed, a pose frozen at a time, playback from a time.
public static class AnimationTools
{
    public static void SetSpeed(Animation animation, float speed)
    {
        foreach (AnimationState state in animation)
            state.speed = speed;
    }

    public static void SetSpeed(Animation animation, float speed, string name)
    {
        SetSpeedByName(animation, speed, name, false);
    }

    // The named state alone, or every state but the named one.
    public static void SetSpeedByName(Animation animation, float speed, string name, bool allButNamed)
    {
        foreach (AnimationState state in animation)
        {
            bool named = string.Equals(state.name, name, System.StringComparison.Ordinal);
            if (named != allButNamed)
                state.speed = speed;
        }
    }

    // Stopped, with the pose of that time applied.
    public static void PoseAtTime(Animation animation, float time)
    {
        if (!animation.isPlaying)
            animation.Play();
        foreach (AnimationState state in animation)
            state.time = time;
        animation.Sample();
        animation.Stop();
    }

    public static void PoseAtNormalizedTime(Animation animation, float normalizedTime)
    {
        if (!animation.isPlaying)
            animation.Play();
        foreach (AnimationState state in animation)
            state.normalizedTime = normalizedTime;
        animation.Sample();
        animation.Stop();
    }

    public static void ShowLastFrame(Animation animation)
    {
        PoseAtNormalizedTime(animation, 1.0F);
    }

    // Playing at speed 1 from that point.
    public static void PlayFromNormalizedTime(Animation animation, float normalizedTime)
    {
        animation.Play();
        foreach (AnimationState state in animation)
            state.normalizedTime = normalizedTime;
        SetSpeed(animation, 1.0F);
        animation.Sample();
    }

    public static void PlayFromTime(Animation animation, float time)
    {
        animation.Play();
        foreach (AnimationState state in animation)
            state.time = time;
        SetSpeed(animation, 1.0F);
        animation.Sample();
    }
}

using HalvoEngine;

// The countdown's clock: whole seconds left, ticked down once a second after the start and shown as
// minutes and seconds of two digits each.
public class CountdownTimer : MonoBehaviour
{
    const string TickMessage = "Tick";
    const float TickInterval = 1.0f;

    public TextMesh label;
    public int seconds = 6;

    public void Start()
    {
        label = GetComponent<TextMesh>();
        // Every text the countdown will show is made now, so no tick builds one.
        for (int s = Mathf.Min(seconds, s_Shown.Length - 1); s >= 0; --s)
            FormatTime(s);
        ShowTime(seconds);
    }

    public void StartCountdown()
    {
        InvokeRepeating(TickMessage, TickInterval, TickInterval);
    }

    public int GetSeconds()
    {
        return seconds;
    }

    public void Tick()
    {
        seconds = seconds - 1;
        if (seconds <= 0)
            CancelInvoke(TickMessage);
        ShowTime(seconds);
    }

    public void ShowTime(int s)
    {
        label.text = FormatTime(s);
    }

    // The texts of the first ten minutes, each made once: a tick shows a text made before.
    static readonly string[] s_Shown = new string[600];

    public static string FormatTime(int s)
    {
        if (s < 0 || s >= s_Shown.Length)
            return Format(s);
        string shown = s_Shown[s];
        if (shown == null)
            s_Shown[s] = shown = Format(s);
        return shown;
    }

    static string Format(int s)
    {
        return TwoDigits(s / 60) + GameNamesServing.TimeSeparator + TwoDigits(s % 60);
    }

    public static string TwoDigits(int n)
    {
        string t = n.ToString(System.Globalization.CultureInfo.InvariantCulture);
        if (t.Length < 2)
            t = GameNamesServing.LeadingDigit + t;
        return t;
    }
}

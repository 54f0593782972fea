using System;
using HalvoEngine;

// Hands addresses to the system browser or store. Most addresses come from the game's server, so only the
// web's schemes and the store's reach the system; anything else is logged and refused.
public static class LinkOpener
{
    static readonly string[] AllowedSchemes = {
        GameNamesLauncher.Links.Http, GameNamesLauncher.Links.Https, GameNamesLauncher.Links.StoreScheme };

    // True when the address went to the system.
    public static bool Open(string address)
    {
        if (!IsAllowed(address))
        {
            Debug.Log(GameNamesLauncher.Logs.Refused + address);
            return false;
        }
        Debug.Log(GameNamesLauncher.Logs.Opening + address);
        Application.OpenURL(address);
        return true;
    }

    public static bool IsAllowed(string address)
    {
        if (string.IsNullOrEmpty(address))
            return false;
        int colon = address.IndexOf(':');
        if (colon <= 0)
            return false;
        string scheme = address.Substring(0, colon);
        for (int i = 0; i < AllowedSchemes.Length; ++i)
            if (string.Equals(scheme, AllowedSchemes[i], StringComparison.OrdinalIgnoreCase))
                return true;
        return false;
    }
}

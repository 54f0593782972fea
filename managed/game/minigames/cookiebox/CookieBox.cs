using System.Collections.Generic;
using HalvoEngine;

// The box the finished cookies fly into: each shows its small cookie there, with an effect.
public class CookieBox : MonoBehaviour
{
    public static readonly Vector3 TargetOffset = new Vector3(0.0f, 0.0f, -2.0f);

    public GameObject effectPrefab;
    public BoxCookieBehaviour[] cookies;

    public void Awake()
    {
        cookies = GetComponentsInChildren<BoxCookieBehaviour>();
    }

    public BoxCookieBehaviour FindCookie(int id)
    {
        foreach (BoxCookieBehaviour cookie in cookies)
            if (cookie.cookieId == id)
                return cookie;
        return null;
    }

    public void ShowCookie(int id)
    {
        FindCookie(id).SetVisible(true);
    }

    public void SpawnEffect(int id)
    {
        Object.Instantiate(effectPrefab, GetCookieTarget(id), effectPrefab.transform.rotation);
    }

    public Vector3 GetCookieTarget(int id)
    {
        return FindCookie(id).transform.position + TargetOffset;
    }

    public void RevealCookie(int id)
    {
        ShowCookie(id);
        SpawnEffect(id);
    }

    public List<BoxCookieBehaviour> GetVisibleCookies()
    {
        var visible = new List<BoxCookieBehaviour>();
        foreach (BoxCookieBehaviour cookie in cookies)
            if (cookie.IsVisible())
                visible.Add(cookie);
        return visible;
    }
}

using System.Collections;
using System.Collections.Generic;
using HalvoEngine;

// The cookie box: three turns, each a big cookie and its tray picked at random from the scene's pairs;
// an emptied tray sends its cookie into the box. After the third a celebration, and three seconds later
// the box's contents are stored, the game saved and the serving scene loaded.
public class CookieBoxGameController : MonoBehaviour
{
    public const int Turns = 3;
    public const int Finished = 6;
    public const float EndDelay = 3.0f;
    const SoundBehavior.SoundEnum PresentSound = SoundBehavior.SoundEnum.Sound58;

    public SoundBehavior sound;
    public GameObject[] cookies;
    public GameObject[] trays;
    public CookieBox box;
    public ParticleSoundEmitter celebration;
    public ColliderSwitch colliderSwitch;
    public readonly ArrayList usedIndices = new ArrayList();
    public int state;
    public Vector3 cookieStopPoint;
    public Vector3 trayStopPoint;
    public int currentIndex;

    // The pairs a game can play: fewer than three, or cookies and trays that do not pair up, would leave a
    // turn with nothing to draw, so such a scene presents no turn at all.
    bool pairsPlayable;

    public void Start()
    {
        sound = GetComponent<SoundBehavior>();
        cookieStopPoint = transform.FindChild(GameNames.Children.CookieStop).position;
        trayStopPoint = transform.FindChild(GameNames.Children.TrayStop).position;
        box = GetComponent<CookieBox>();
        colliderSwitch = GetComponent<ColliderSwitch>();
        celebration = GetComponent<ParticleSoundEmitter>();
        int cookieCount = cookies != null ? cookies.Length : 0;
        int trayCount = trays != null ? trays.Length : 0;
        pairsPlayable = cookieCount >= Turns && cookieCount == trayCount;
        if (!pairsPlayable)
            Debug.LogError(GameNamesPizza.Logs.CookiePairs + cookieCount + GameNamesPizza.Logs.CookiePairsCounts + trayCount +
                           GameNamesPizza.Logs.CookiePairsEnd);
    }

    public void Update()
    {
        if (!pairsPlayable)
            return;
        switch (state)
        {
            case 0:
            case 2:
            case 4:
                currentIndex = PickRandomIndex();
                PresentPair(currentIndex);
                state = state + 1;
                break;
            case 1:
            case 3:
                if (IsTrayEmpty(currentIndex))
                {
                    FinishPair(currentIndex);
                    state = state + 1;
                }
                break;
            case 5:
                if (IsTrayEmpty(currentIndex))
                {
                    celebration.StartEmitting();
                    FinishPair(currentIndex);
                    state = Finished;
                    Invoke(GameNames.Messages.EndGame, EndDelay);
                }
                break;
        }
    }

    // A pair not played yet; -1 (logged) once every pair is used, rather than drawing for ever.
    public int PickRandomIndex()
    {
        int count = cookies != null ? cookies.Length : 0;
        if (usedIndices.Count >= count)
        {
            Debug.LogError(GameNamesPizza.Logs.CookiePairs + count + GameNamesPizza.Logs.CookiePairsCounts +
                           (trays != null ? trays.Length : 0) + GameNamesPizza.Logs.CookiePairsEnd);
            return -1;
        }
        int i = Random.Range(0, count);
        while (usedIndices.Contains(i))
            i = Random.Range(0, count);
        usedIndices.Add(i);
        return i;
    }

    public bool IsTrayEmpty(int index)
    {
        return trays[index].GetComponent<ToppingTray>().IsEmpty();
    }

    public void PresentPair(int index)
    {
        sound.PlayOneShot(PresentSound);
        MoveCookieIn(index);
        MoveTrayIn(index);
    }

    public void FinishPair(int index)
    {
        SendCookieToBox(index);
        DestroyTray(index);
    }

    public void MoveCookieIn(int index)
    {
        colliderSwitch.DisableColliders();
        PropertyTween.StartPositionTween(cookies[index], PropertyTween.MakeArgs(
            GameNamesPizza.Tween.Position, cookieStopPoint, GameNamesPizza.Tween.Duration, BigCookie.TweenSeconds,
            GameNamesPizza.Tween.Easing, BigCookie.TweenEase, GameNamesPizza.Tween.OnEnd,
            GameNamesPizza.Messages.EnableColliders, GameNamesPizza.Tween.OnEndTarget, colliderSwitch.gameObject));
    }

    public void MoveTrayIn(int index)
    {
        PropertyTween.StartPositionTween(trays[index], PropertyTween.MakeArgs(
            GameNamesPizza.Tween.Position, trayStopPoint, GameNamesPizza.Tween.Duration, BigCookie.TweenSeconds,
            GameNamesPizza.Tween.Easing, BigCookie.TweenEase, GameNamesPizza.Tween.OnEnd, GameNames.Messages.OnArrived,
            GameNamesPizza.Tween.OnEndTarget, trays[index]));
    }

    public void SendCookieToBox(int index)
    {
        cookies[index].GetComponent<BigCookie>().FlyToBox();
    }

    public void DestroyTray(int index)
    {
        Object.Destroy(trays[index]);
    }

    public void RecordBoxContents()
    {
        var contents = new List<int>();
        foreach (BoxCookieBehaviour cookie in box.GetVisibleCookies())
            contents.Add(cookie.cookieId);
        SavedGameState.Instance.BoxContents = contents;
    }

    public void EndGame()
    {
        RecordBoxContents();
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }
}

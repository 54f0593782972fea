using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using HalvoEngine;
using Object = HalvoEngine.Object;

// Asks the game's server for its configuration and downloads the promotion banner's picture, once per run
// and only when the first scene has a banner; keeps the returned links and identifier in the player
// preferences and the play time of the last pause. Answers of 2000 bytes or less are an error page, not a
// picture: they are fetched again, at most three times.
public class StartupManager : MonoBehaviour
{
    const int SmallestPicture = 2000;
    const int PictureRetries = 3;
    const string ResponseReceivedText = "Start-up configuration received";
    const string ResponseTimeText = "Start-up configuration arrived at ";
    const string DownloadErrorText = "Start-up download failed: ";
    const string PictureReceivedText = "Banner picture received";
    const string PictureTimeText = "Banner picture arrived at ";
    const string PictureRetryText = "Banner picture too small, asking again";
    const string PictureGiveUpText = "Banner picture too small after every retry, going on without it";
    const string ResponseText = "Start-up configuration: ";
    const string NoPictureText = "Start-up configuration names no banner picture";

    public string appIdentifier = "";
    public string bannerImageUrl = "";
    public string bannerLinkUrl = "";
    public string secondLinkUrl = "";
    public string serverLink2 = "";
    public string serverLink3 = "";
    public string serverLink1 = "";
    public string responseText = "";
    public string requestStatus = "";
    public Texture2D bannerTexture;
    // Filled from the server at run time; the engine does not store dictionaries.
    [NonSerialized]
    public Dictionary<SystemLanguage, string> localizedTexts = new Dictionary<SystemLanguage, string>();
    public int version;
    public bool imageReady;
    public bool markerPresent;
    public bool firstPauseMessage = true;
    public int imageRetries;
    public float responseTime;
    public float imageTime;
    public int imageDownloads;

    public static string deviceTag = "";
    public static string serverIdentifier = "";

    // The server's base addresses; a case points them at its own server.
    internal static string firstBase = GameNamesLauncher.Server.FirstBase;
    internal static string secondBase = GameNamesLauncher.Server.SecondBase;

    // The manager this run keeps; a copy in a later scene, or a second one in the same scene, goes.
    static StartupManager kept;

    public bool ImageRetriesExhausted
    {
        get { return imageRetries >= PictureRetries; }
    }

    public void Awake()
    {
        Object[] found = Object.FindObjectsOfType(typeof(StartupManager));
        if (found.Length <= 1 || kept == null)
        {
            kept = this;
            Object.DontDestroyOnLoad(gameObject);
            return;
        }
        Debug.Log(GameNamesLauncher.Logs.SecondManager);
        Object.Destroy(gameObject);
    }

    public void Start()
    {
        if (kept != this)
            return;
        if (Object.FindObjectOfType(typeof(PromoBanner)) != null)
        {
            Debug.Log(GameNamesLauncher.Logs.RequestStarting);
            BeginStartupRequest();
        }
        else
        {
            Debug.Log(GameNamesLauncher.Logs.NoBanner);
        }
    }

    public void BeginStartupRequest()
    {
        markerPresent = Resources.Load(GameNamesLauncher.Server.MarkerResource) as TextAsset != null;
        int platform = (int)Application.platform;
        string identifierResource = GameNamesLauncher.Server.MarkerResource;
        if (!markerPresent && platform == 8)
            identifierResource = GameNamesLauncher.Server.DeviceAppResource;
        else if (!markerPresent && platform == 11)
            identifierResource = GameNamesLauncher.Server.OtherAppResource;
        var identifier = Resources.Load(identifierResource) as TextAsset;
        appIdentifier = identifier != null ? identifier.text : "";
        Debug.Log(GameNamesLauncher.Logs.AppIdentifier + appIdentifier);

        deviceTag = "";
        if (platform == 8)
            deviceTag = GameNamesLauncher.Server.DevicePrefix + iPhoneSettings.generation.ToString();
        else if (platform == 11)
            deviceTag = GameNamesLauncher.Server.OtherDevicePrefix + SystemInfo.deviceModel;
        Debug.Log(GameNamesLauncher.Logs.Device + SystemInfo.deviceModel + " " + SystemInfo.deviceName);
        serverIdentifier = PlayerPrefs.GetString(GameNamesLauncher.Preferences.ServerId);
        Debug.Log(GameNamesLauncher.Logs.ServerId + serverIdentifier);
        if (markerPresent)
            deviceTag = GameNamesLauncher.Server.MarkedDevicePrefix + SystemInfo.deviceModel;

        string url = BuildRequestUrl(false, false);
        Debug.Log(GameNamesLauncher.Logs.RequestUrl + url);
        if (bannerTexture == null)
            BeginRequest(url);
    }

    public string BuildRequestUrl(bool alternateBase, bool addFlag)
    {
        string tag = deviceTag ?? "";
        var url = new System.Text.StringBuilder();
        url.Append(alternateBase ? secondBase : firstBase);
        url.Append(GameNamesLauncher.Server.VersionParameter).Append(version.ToString(CultureInfo.InvariantCulture));
        url.Append(GameNamesLauncher.Server.DeviceParameter).Append(tag.Replace(GameNamesLauncher.Server.DeviceTagRemoved, ""));
        url.Append(GameNamesLauncher.Server.LanguageParameter).Append(Application.systemLanguage.ToString());
        url.Append(GameNamesLauncher.Server.AppParameter).Append(appIdentifier);
        if (!string.IsNullOrEmpty(serverIdentifier))
            url.Append(GameNamesLauncher.Server.ServerIdParameter).Append(serverIdentifier);
        if (addFlag)
            url.Append(GameNamesLauncher.Server.AddFlag);
        if (PlayerPrefs.GetFloat(GameNamesLauncher.Preferences.PlaySecondsReport) != 0.0f)
            url.Append(GameNamesLauncher.Server.PlaySecondsParameter)
                .Append(PlayerPrefs.GetFloat(GameNamesLauncher.Preferences.PlaySeconds).ToString(CultureInfo.InvariantCulture));
        return Uri.EscapeUriString(url.ToString());
    }

    public string BuildAlternateRequestUrl()
    {
        return BuildRequestUrl(true, false);
    }

    // A request with the version text, device text and base address given rather than the stored ones.
    public void BeginRequest(string versionText, string device, string baseAddress)
    {
        string url = baseAddress + GameNamesLauncher.Server.VersionParameter + versionText +
                     GameNamesLauncher.Server.DeviceParameter + (device ?? "").Replace(GameNamesLauncher.Server.DeviceTagRemoved, "") +
                     GameNamesLauncher.Server.LanguageParameter + Application.systemLanguage.ToString() +
                     GameNamesLauncher.Server.AppParameter + appIdentifier;
        BeginRequest(Uri.EscapeUriString(url));
    }

    // Downloads the configuration at url and reads it when it arrives.
    public void BeginRequest(string url)
    {
        StartCoroutine(SettingsDownloadWait(new WWW(url)));
    }

    // Downloads bannerImageUrl into bannerTexture.
    public void BeginPictureDownload()
    {
        StartCoroutine(ImageDownloadWait(new WWW(bannerImageUrl)));
    }

    public string GetLocalizedText(SystemLanguage language)
    {
        string text;
        if (localizedTexts != null && localizedTexts.ContainsKey(language) && localizedTexts.TryGetValue(language, out text))
            return text ?? "";
        return "";
    }

    public void ClearFields()
    {
        appIdentifier = "";
        bannerImageUrl = "";
        bannerLinkUrl = "";
        secondLinkUrl = "";
        serverLink1 = "";
        serverLink2 = "";
        serverLink3 = "";
        responseText = "";
        requestStatus = "";
        bannerTexture = null;
        localizedTexts = new Dictionary<SystemLanguage, string>();
        imageReady = false;
        imageRetries = 0;
        imageDownloads = 0;
    }

    public void OnApplicationPause(bool paused)
    {
        if (firstPauseMessage)
        {
            Debug.Log(GameNamesLauncher.Logs.FirstPause);
            firstPauseMessage = false;
            return;
        }
        StorePlaySeconds();
    }

    public void OnApplicationQuit()
    {
        StorePlaySeconds();
    }

    static void StorePlaySeconds()
    {
        PlayerPrefs.SetFloat(GameNamesLauncher.Preferences.PlaySeconds, (float)(int)Time.time);
    }

    public virtual void ProcessResponse(WWW request)
    {
        string text = request.text;
        Debug.Log(ResponseText + text);
        if (ReadResponse(text))
            StartPictureDownload();
    }

    // Takes what the server's document holds (StartupResponse reads it): the identifier and the links
    // into the player preferences, the addresses and banner texts into the fields. False when the
    // document was not well-formed and nothing was taken.
    internal bool ReadResponse(string text)
    {
        StartupResponse response = StartupResponse.Read(text);
        if (!response.wellFormed)
            return false;
        if (response.hasRoot)
            Take(response);
        Debug.Log(GameNamesLauncher.Logs.Addresses + bannerImageUrl + ", " + bannerLinkUrl + ", " + secondLinkUrl);
        return true;
    }

    void Take(StartupResponse response)
    {
        if (response.serverId != null)
        {
            serverIdentifier = response.serverId;
            PlayerPrefs.SetString(GameNamesLauncher.Preferences.ServerId, serverIdentifier);
        }
        if (response.link1 != null)
            serverLink1 = StoreLink(GameNamesLauncher.Preferences.Link1, response.link1);
        if (response.link2 != null)
            serverLink2 = StoreLink(GameNamesLauncher.Preferences.Link2, response.link2);
        if (response.link3 != null)
            serverLink3 = StoreLink(GameNamesLauncher.Preferences.Link3, response.link3);
        if (response.link4 != null)
            StoreLink(GameNamesLauncher.Preferences.Link4, response.link4);
        if (response.bannerTexts != null)
            localizedTexts = response.bannerTexts;
        if (response.imageUrl != null)
            bannerImageUrl = response.imageUrl;
        if (response.bannerLinkUrl != null)
            bannerLinkUrl = response.bannerLinkUrl;
        if (response.secondLinkUrl != null)
            secondLinkUrl = response.secondLinkUrl;
    }

    static string StoreLink(string key, string address)
    {
        Debug.Log(GameNamesLauncher.Logs.Link + key + " " + address);
        PlayerPrefs.SetString(key, address);
        return address;
    }

    void StartPictureDownload()
    {
        if (string.IsNullOrEmpty(bannerImageUrl))
        {
            Debug.Log(NoPictureText);
            return;
        }
        BeginPictureDownload();
    }

    public IEnumerator SettingsDownloadWait(WWW request)
    {
        yield return request;
        if (request.error == null)
        {
            Debug.Log(ResponseReceivedText);
            responseTime = Time.time;
            requestStatus = GameNamesLauncher.Server.SuccessStatus;
            Debug.Log(ResponseTimeText + responseTime);
            // The document is the server's: whatever it holds, the run goes on.
            try
            {
                ProcessResponse(request);
            }
            catch (Exception error)
            {
                Debug.Log(GameNamesLauncher.Logs.ResponseFailed + error.Message);
            }
            responseText = request.text;
        }
        else
        {
            Debug.Log(DownloadErrorText + request.error);
            requestStatus = request.error;
        }
    }

    public IEnumerator ImageDownloadWait(WWW request)
    {
        yield return request;
        if (request.error != null)
        {
            Debug.Log(DownloadErrorText + request.error);
            yield break;
        }
        if (request.size > SmallestPicture)
        {
            Debug.Log(PictureReceivedText);
            imageDownloads += 1;
            imageTime = Time.time;
            Debug.Log(PictureTimeText + imageTime);
            bannerTexture = new Texture2D(32, 32, (TextureFormat)4, false);
            request.LoadImageIntoTexture(bannerTexture);
            imageReady = true;
            yield break;
        }
        if (ImageRetriesExhausted)
        {
            Debug.Log(PictureGiveUpText);
            yield break;
        }
        Debug.Log(PictureRetryText);
        imageRetries += 1;
        request = new WWW(bannerImageUrl);
        StartCoroutine(ImageDownloadWait(request));
    }
}

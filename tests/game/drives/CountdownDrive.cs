using System.Collections.Generic;
using System.Xml;
using HalvoEngine;

namespace HalvoDrives
{
    // The result overlay's countdown over the pizza scene: the finished game shows its result, the start
    // button is pressed through the overlay's camera, the six seconds run down, and the saved floor has lost
    // its served customer and shows a plate on its chair by the time the serving scene is up.
    public sealed class CountdownDrive : SceneDrive
    {
        const int Seed = 20266;
        const int FloorFrames = 200;
        const int TransitionFrames = 200;
        // Six seconds of 64 frames, with room.
        const int CountdownFrames = 7 * 64;
        // Three seconds to the scene change, then the loader.
        const int EndFrames = 3 * 64 + TransitionFrames;
        const int ServedId = 5;
        const int ServedChair = 1;
        const int WaitingId = 6;

        ResultCountdown m_Countdown;
        Vector3 m_Button;

        static int Children(XmlDocument document, string list)
        {
            XmlNode node = document.DocumentElement != null ? document.DocumentElement.SelectSingleNode(list) : null;
            return node != null ? node.ChildNodes.Count : -1;
        }

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor, () =>
            {
                // The floor as the served customer left it: seated on its chair, another one waiting.
                var customers = new List<GameSaveFile.SavedCustomer>
                {
                    new GameSaveFile.SavedCustomer { listIndex = 0, animal = MiniGameAnimalType.Cat, id = ServedId, spot = -1, chair = ServedChair },
                    new GameSaveFile.SavedCustomer { listIndex = 1, animal = MiniGameAnimalType.Dog, id = WaitingId, spot = 1, chair = -1 },
                };
                GameSaveFile.Create().SaveDocument(GameSaveFile.BuildDocument(customers, 0, new List<int>()));
                SavedGameState served = SavedGameState.Instance;
                served.GameType = GastrovellClientBehaviour.GameType.MiniPizza;
                served.AnimalType = MiniGameAnimalType.Cat;
                served.CustomerId = ServedId;
                served.ChairId = ServedChair;
                SceneLoader.NextScene = GameNames.GameTypes.MiniPizza;
                Application.LoadLevelAdditive(GameNames.Scenes.Loader);
            });
            Step("the pizza scene with its overlay", TransitionFrames, () =>
                SceneLoader.IsIdle && Application.loadedLevelName == GameNames.GameTypes.MiniPizza &&
                Object.FindObjectOfType(typeof(ResultOverlay)) != null, () =>
            {
                // The finished game's call.
                ((ResultOverlay)Object.FindObjectOfType(typeof(ResultOverlay))).Show(1);
            });
            After("the countdown is shown", 2, () =>
            {
                m_Countdown = (ResultCountdown)Object.FindObjectOfType(typeof(ResultCountdown));
                Count(m_Countdown != null && m_Countdown.enabled, "the countdown runs");
                Camera view = InputDispatcher.RayCamera;
                Count(view != null && view.gameObject.name == GameNames.Children.OverlayCamera, "presses go through the overlay's camera");
                GameObject button = GameObject.Find(GameNames.Children.StartButton);
                m_Button = view != null && button != null ? view.WorldToScreenPoint(button.transform.position) : Vector3.zero;
                Equal(0, m_Countdown.step, "waiting for the start button");
                Press(m_Button);
            });
            After("the start button is lifted", 1, () => Release(m_Button));
            Step("the countdown starts", 4, () => m_Countdown.step >= 2, null);
            Step("the countdown reaches zero", CountdownFrames, () => m_Countdown.step == 5, () =>
            {
                var timer = (CountdownTimer)Object.FindObjectOfType(typeof(CountdownTimer));
                Equal("00:00", timer.GetComponent<TextMesh>().text, "the clock at zero");
            });
            Step("the serving scene is up", EndFrames, () =>
                SceneLoader.IsIdle && Application.loadedLevelName == GameNames.Scenes.Serving, () =>
            {
                var document = new XmlDocument();
                document.Load(GameSaveFile.FilePath);
                Equal(0, Children(document, GameNamesFoundations.SaveFile.SeatedList), "the served customer left the saved floor");
                Equal(1, Children(document, GameNamesFoundations.SaveFile.WaitingList), "the waiting customer stays");
                XmlNode plates = document.DocumentElement.SelectSingleNode(GameNamesFoundations.SaveFile.PlateList);
                Count(plates != null && plates.ChildNodes.Count == 1 &&
                      ((XmlElement)plates.FirstChild).GetAttribute(GameNamesFoundations.SaveFile.PlateId) == ServedChair.ToString(),
                      "a plate on the served customer's chair");
                Exists(GameNames.Scenes.Serving, "the serving scene's root");
            });
        }
    }
}

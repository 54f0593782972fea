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
        const GastrovellClientBehaviour.GameType Served = GastrovellClientBehaviour.GameType.MiniPizza;

        ResultCountdown m_Countdown;
        Vector3 m_Button;

        protected override void Prepare()
        {
            Random.seed = Seed;
            Step("the floor is up", FloorFrames, () => Application.loadedLevelName == GameNames.Scenes.Floor, () =>
            {
                // The floor as the served customer left it: seated on its chair, another one waiting.
                GameSaveFile.SavedCustomer waiting = MiniGameDriveSave.Seated(1, MiniGameAnimalType.Dog, Served, WaitingId, -1);
                waiting.spot = 1;
                MiniGameDriveSave.Write(MiniGameDriveSave.Seated(0, MiniGameAnimalType.Cat, Served, ServedId, ServedChair), waiting);
                MiniGameDriveSave.Serve(Served, MiniGameAnimalType.Cat, ServedId, ServedChair);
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
                Equal(0, MiniGameDriveSave.SeatedIds().Count, "the served customer left the saved floor");
                Equal(1, MiniGameDriveSave.WaitingIds().Count, "the waiting customer stays");
                List<int> plates = MiniGameDriveSave.PlateChairs();
                Count(plates.Count == 1 && plates[0] == ServedChair, "a plate on the served customer's chair");
                Exists(GameNames.Scenes.Serving, "the serving scene's root");
            });
        }
    }
}

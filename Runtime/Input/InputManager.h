#pragma once
// The input manager: a global settings manager (manager-table slot 1) holding the project's named input
// axes and the per-frame input state. Keys, mouse buttons and joystick buttons share one key-code space
// of kKeyCodeCount codes; the platform layer writes key states, the mouse position and delta before the
// player loop, the player loop runs ProcessInput (axes) and later InputEndFrame (per-frame bits), and
// scripts read keys, mouse buttons, the mouse position, the composition string and the two flags.
//
// Key codes arriving from scripts or the platform are checked against the table: a query outside it
// answers false, a state change outside it is logged and ignored.
//
// Threading: main thread only, no lock. The key-name tables are built once per process and kept.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "core-math/Vector2.h"
#include "core-math/Vector3.h"

class InputManager;

enum
{
    kKeyCodeCount = 570,
    // 32-bit words of one key bit set.
    kKeyWordCount = (kKeyCodeCount + 31) / 32,
    kMouseButtonFirstKey = 323,
    kMouseButtonCount = 7,
    kJoystickButtonFirstKey = 330,
    kJoystickButtonsPerRow = 20,
    // Row 0 stands for all joysticks, rows 1 to 11 for one joystick each.
    kJoystickRowCount = 12,
    kJoystickAxisCount = 20,
};

// One named input axis. Persistent fields as stored, then the two runtime fields. The button fields
// hold key codes in memory and key names in files.
class InputAxis
{
public:
    enum Type
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis();
    explicit InputAxis(const std::string& name);
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;
    virtual ~InputAxis() = default;

    // One frame of the axis: reads keys, mouse delta or joystick values of input; deltaTime in seconds.
    virtual void Update(const InputManager& input, float deltaTime);
    // Moves a key axis toward 0 by gravity x deltaTime without crossing it.
    void ApplyGravity(float deltaTime);

    // Type version 3; key codes move as key names. Instantiated for the four engine transfers.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "InputAxis"; }

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int negativeButton;
    int positiveButton;
    int altNegativeButton;
    int altPositiveButton;
    // Units per second.
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
    int type;
    // Mouse: 0 x, 1 y, other scroll wheel; joystick: axis index.
    int axis;
    // Joystick row: 0 all joysticks combined, 1 to 11 one joystick.
    int joyNum;

    float value;
    float rawValue;
};

class InputManager : public GlobalGameManager
{
public:
    // The default axes, cleared key bits, zero mouse and joystick state, both flags clear.
    explicit InputManager(MemoryLabel label);

    int GetClassID() const override;
    // Exactly the default axes; the composition string is emptied.
    void Reset() override;
    // After loading: the input state starts from rest.
    void CheckConsistency() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Appends the 15 default axes.
    void MakeDefaultAxes();
    // Axis values, key bits, joystick values and the mouse delta to zero.
    void ResetInputState();
    // Once per frame: combines the joystick rows into row 0, then updates every axis in order with the
    // time manager's delta time (0 when there is no time manager).
    void ProcessInput();
    // After rendering: clears the down and up bits, the mouse delta and the typed text.
    void InputEndFrame();

    // Codes outside 0 to 569 are logged and ignored.
    void SetKeyState(int code, bool down);
    // Held, or went down this frame. False for codes outside 0 to 569.
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    // The key queries on code 323 + button; false for buttons outside 0 to 6.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    // 0 for a row outside 0 to 11 or an axis outside 0 to 19.
    float GetJoystickPosition(int row, int axis) const;
    // Rows 1 to 11 (row 0 is recomputed each frame, but may be set); outside the table logged and ignored.
    void SetJoystickPosition(int row, int axis, float value);

    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    // x, y, and the scroll wheel in z.
    const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }
    const std::string& GetInputString() const { return m_InputString; }
    void SetInputString(const std::string& text) { m_InputString = text; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool focused) { m_TextFieldInput = focused; }
    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool quit) { m_QuitRequested = quit; }

    // Valid until the axes are replaced (Reset, a read, or the caller's own change).
    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    // The GlobalGameManager base, then "m_Axes" (vector of InputAxis, meta flag 2048).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_InputManager; }
    static const char* GetClassStringStatic() { return "InputManager"; }

private:
    std::vector<InputAxis> m_Axes;
    uint32_t m_KeysHeld[kKeyWordCount];
    uint32_t m_KeysDownThisFrame[kKeyWordCount];
    uint32_t m_KeysUpThisFrame[kKeyWordCount];
    Vector3f m_MouseDelta;
    Vector2f m_MousePosition;
    float m_JoystickAxes[kJoystickRowCount][kJoystickAxisCount];
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    bool m_QuitRequested;
};

// Builds the key-name tables on first call; later calls do nothing. Thread-safe.
void InitKeyNames();
// The key's lower-case name, or "" for an unnamed code or one outside 0 to 569. The reference stays
// valid for the whole process.
const std::string& KeyToString(int code);
// The code of a name (exact, case-sensitive), or 0 for an unknown or empty name.
int StringToKey(const std::string& name);

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_InputManager();

/*
 * Holds the key-name tables, evaluates the named input axes and keeps the per-frame key, mouse and
 * joystick state. The setters record what happened, ProcessInput then merges the joysticks and
 * lets each axis read keys, mouse delta or joystick values back through the manager, and
 * InputEndFrame drops what belongs to one frame only. That order matters: axes updated after
 * InputEndFrame would see no mouse movement and miss a press already released. Axis buttons are
 * codes in memory and names in stored data, with the tables converting between them.
 */
#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kInputManagerFile = "Runtime/Input/InputManager";

typedef std::map<std::string, int, std::less<std::string>, STLAllocator<std::pair<const std::string, int>>>
    NameToKeyMap;

// Both directions of the key naming: the array answers code to name, the map name to code. Unnamed
// codes keep an empty string in the array and have no map entry.
struct KeyNames
{
    KeyNames() : byName(std::less<std::string>(), STLAllocator<int>(kMemPermanent)) {}

    std::string byCode[kKeyCodeCount];
    NameToKeyMap byName;
};

// Kept for the whole process: names handed out by reference must outlive every caller.
KeyNames* MakeKeyNames()
{
    KeyNames* names = HALVO_NEW(KeyNames, kMemPermanent)();
    std::string* byCode = names->byCode;
    const struct
    {
        int code;
        const char* name;
    } kSingles[] = {{8, "backspace"}, {9, "tab"},     {12, "clear"}, {13, "return"},
                    {19, "pause"},    {27, "escape"}, {32, "space"}};
    for (const auto& entry : kSingles)
        byCode[entry.code] = entry.name;
    // Printable ASCII names itself; '%' has no name, nor have the upper-case letters.
    for (int code = 33; code <= 64; ++code)
        if (code != 37)
            byCode[code] = std::string(1, static_cast<char>(code));
    for (int code = 91; code <= 122; ++code)
        byCode[code] = std::string(1, static_cast<char>(code));
    byCode[127] = "delete";
    char text[48];
    for (int code = 160; code <= 255; ++code)
    {
        std::snprintf(text, sizeof(text), "world %d", code - 160);
        byCode[code] = text;
    }
    for (int digit = 0; digit <= 9; ++digit)
    {
        std::snprintf(text, sizeof(text), "[%d]", digit);
        byCode[256 + digit] = text;
    }
    const char* const kFromKeypadDot[] = {"[.]",    "[/]", "[*]",     "[-]",      "[+]",  "enter",
                                          "equals", "up",  "down",    "right",    "left", "insert",
                                          "home",   "end", "page up", "page down"};
    // Position in the list fixes the code, so inserting a name would shift the later ones: "up" is
    // entry 7, code 273, and "page down" is entry 15, code 281, right before f1 at 282.
    for (size_t i = 0; i < sizeof(kFromKeypadDot) / sizeof(kFromKeypadDot[0]); ++i)
        byCode[266 + i] = kFromKeypadDot[i];
    for (int f = 1; f <= 15; ++f)
    {
        std::snprintf(text, sizeof(text), "f%d", f);
        byCode[281 + f] = text;
    }
    const char* const kFromNumlock[] = {
        "numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
        "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
        "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
        "break",       "menu",      "power",       "euro",        "undo"};
    for (size_t i = 0; i < sizeof(kFromNumlock) / sizeof(kFromNumlock[0]); ++i)
        byCode[300 + i] = kFromNumlock[i];
    for (int button = 0; button < kMouseButtonCount; ++button)
    {
        std::snprintf(text, sizeof(text), "mouse %d", button);
        byCode[kMouseButtonFirstKey + button] = text;
    }
    for (int row = 0; row < kJoystickRowCount; ++row)
    {
        for (int button = 0; button < kJoystickButtonsPerRow; ++button)
        {
            if (row == 0)
                std::snprintf(text, sizeof(text), "joystick button %d", button);
            else
                std::snprintf(text, sizeof(text), "joystick %d button %d", row, button);
            // Rows follow each other in blocks of 20: joystick 2 button 3 is 330 + 40 + 3 = 373.
            // The last one, joystick 11 button 19, is 569, the highest code in the table.
            byCode[kJoystickButtonFirstKey + kJoystickButtonsPerRow * row + button] = text;
        }
    }
    names->byName.clear();
    // Skipping empty names keeps "" out of the map, so StringToKey answers 0 for it. insert keeps
    // an existing entry, so if two codes shared a name the lower would win.
    for (int code = 0; code < kKeyCodeCount; ++code)
        if (!byCode[code].empty())
            names->byName.insert(std::make_pair(byCode[code], code));
    return names;
}

const KeyNames& GetKeyNames()
{
    static const KeyNames* names = MakeKeyNames();
    return *names;
}

const std::string& EmptyKeyName()
{
    static const std::string* empty = HALVO_NEW(std::string, kMemPermanent)();
    return *empty;
}

bool IsKeyCode(int code)
{
    return code >= 0 && code < kKeyCodeCount;
}

// The upper bits pick the 32-bit word and the low five the bit in it: code 323 is word 10, bit 3.
// There is no range check here, so callers test IsKeyCode first.
bool TestBit(const uint32_t* bits, int code)
{
    return (bits[code >> 5] & (1u << (code & 31))) != 0;
}

void SetBit(uint32_t* bits, int code)
{
    bits[code >> 5] |= 1u << (code & 31);
}

void ClearBit(uint32_t* bits, int code)
{
    bits[code >> 5] &= ~(1u << (code & 31));
}

void ClearBits(uint32_t* bits)
{
    std::memset(bits, 0, sizeof(uint32_t) * kKeyWordCount);
}

// Only the type-tree visitor records versions.
template <class TransferFunction> void SetTypeVersion(TransferFunction&, int) {}
void SetTypeVersion(TypeTreeTransfer& transfer, int version)
{
    transfer.SetVersion(version);
}

// A key code in memory, its name in the data.
template <class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int& code, const char* name, int metaFlags)
{
    std::string keyName;
    // A code without a name is written as "" and comes back as 0, as does a name the table lacks.
    // Stored names must therefore keep matching the table exactly.
    if (TransferFunction::IsWriting())
        keyName = KeyToString(code);
    transfer.Transfer(keyName, name, metaFlags);
    transfer.Align();
    if (TransferFunction::IsReading())
        code = StringToKey(keyName);
}

struct DefaultAxis
{
    const char* name;
    int type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
    int axis;
};

// Horizontal, Vertical, Fire1 to Fire3 and Jump occur twice, once for keys or mouse buttons and
// once for the joystick, so a name does not identify a single axis.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 3.0f, 0.001f, 3.0f, true, false, 0},
    {"Vertical", 0, "up", "down", "w", "s", 3.0f, 0.001f, 3.0f, true, false, 0},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Jump", 0, "space", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Mouse X", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 0},
    {"Mouse Y", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 1},
    {"Mouse ScrollWheel", 1, "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, 2},
    {"Horizontal", 2, "", "", "", "", 0.0f, 0.19f, 1.0f, false, false, 0},
    {"Vertical", 2, "", "", "", "", 0.0f, 0.19f, 1.0f, false, true, 1},
    {"Fire1", 0, "joystick button 0", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire2", 0, "joystick button 1", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Fire3", 0, "joystick button 2", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
    {"Jump", 0, "joystick button 3", "", "", "", 1000.0f, 0.001f, 1000.0f, false, false, 0},
};
} // namespace

void InitKeyNames()
{
    GetKeyNames();
}

const std::string& KeyToString(int code)
{
    if (!IsKeyCode(code))
        return EmptyKeyName();
    return GetKeyNames().byCode[code];
}

int StringToKey(const std::string& name)
{
    const NameToKeyMap& byName = GetKeyNames().byName;
    NameToKeyMap::const_iterator found = byName.find(name);
    return found != byName.end() ? found->second : 0;
}

InputAxis::InputAxis() : InputAxis(std::string()) {}

InputAxis::InputAxis(const std::string& name)
    : m_Name(name), negativeButton(0), positiveButton(0), altNegativeButton(0), altPositiveButton(0),
      gravity(0.0f), dead(0.001f), sensitivity(0.1f), snap(false), invert(false), type(kKeyOrMouseButton),
      axis(0), joyNum(0), value(0.0f), rawValue(0.0f)
{
}

// With gravity 3 and frames of 0.02 s, a value of 0.1 goes to 0.04 and then to 0, because the
// overshoot to -0.02 is cut off. Gravity 1000 makes the step 20, emptying the axis in one frame;
// gravity 0 leaves the value where it was.
void InputAxis::ApplyGravity(float deltaTime)
{
    if (gravity == 0.0f)
        return;
    const float step = gravity * deltaTime;
    if (value > 0.0f)
    {
        value -= step;
        if (value < 0.0f)
            value = 0.0f;
    }
    else if (value < 0.0f)
    {
        value += step;
        if (value > 0.0f)
            value = 0.0f;
    }
}

// Key axes carry value from frame to frame and move it at a rate; mouse and joystick axes compute
// it afresh. rawValue gets no smoothing, sensitivity or dead zone, only the inversion at the end.
void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // Undoes last frame's inversion, so key axes keep smoothing on the uninverted value.
    if (invert)
        value = -value;

    switch (type)
    {
    case kKeyOrMouseButton:
    {
        // An unassigned button holds 0 and is queried like other codes, so it reads as released as
        // long as no state is set for code 0.
        const bool pos = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool neg = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        rawValue = 0.0f;
        // Opposite buttons cancel in rawValue, while value stays where it was: gravity does not
        // act either.
        if (pos && neg)
            break;
        if (pos)
        {
            // Snapping spends this frame on the jump to 0; the move in the new direction begins
            // with the next.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                // With sensitivity 3 and 0.02 s each frame adds 0.06, so the axis rises from 0 to
                // 1 in 17 frames. While the value is still negative gravity helps: at gravity 3,
                // -0.5 becomes -0.44 and then -0.38.
                value += sensitivity * deltaTime;
                if (value < 0.0f)
                    value += gravity * deltaTime;
            }
            if (value > 1.0f)
                value = 1.0f;
            rawValue = 1.0f;
        }
        else if (neg)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= sensitivity * deltaTime;
                if (value > 0.0f)
                    value -= gravity * deltaTime;
            }
            if (value < -1.0f)
                value = -1.0f;
            rawValue = -1.0f;
        }
        else
            ApplyGravity(deltaTime);
        break;
    }
    case kMouseMovement:
    {
        const Vector3f& delta = input.GetMouseDelta();
        const float d = axis == 0 ? delta.x : (axis == 1 ? delta.y : delta.z);
        rawValue = d;
        // Neither clamped to -1 to 1 nor multiplied by deltaTime, since the delta is already one
        // frame's movement.
        value = d * sensitivity;
        break;
    }
    case kJoystickAxis:
    {
        const float v = input.GetJoystickPosition(joyNum, axis);
        rawValue = v;
        // Sensitivity applies before the clamp and the dead zone. Outside the dead zone the
        // remaining range is stretched, so the value starts from 0 at the edge instead of jumping:
        // with dead 0.19, 0.5 becomes 0.31 / 0.81, about 0.38.
        const float c = v * sensitivity;
        if (c > 1.0f)
            value = 1.0f;
        else if (c < -1.0f)
            value = -1.0f;
        else if (-dead < c && c < dead)
            value = 0.0f;
        else if (c > 0.0f)
            value = (c - dead) / (1.0f - dead);
        else
            value = (c + dead) / (1.0f - dead);
        break;
    }
    default:
        break;
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

// The call order gives the stored layout for writing and reading alike; value and rawValue are
// left out because they are runtime state.
template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    SetTypeVersion(transfer, 3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Align();
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    transfer.Align();
    TransferKeyName(transfer, negativeButton, "negativeButton", 2048);
    TransferKeyName(transfer, positiveButton, "positiveButton", 2048);
    TransferKeyName(transfer, altNegativeButton, "altNegativeButton", 0);
    TransferKeyName(transfer, altPositiveButton, "altPositiveButton", 0);
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", 2048);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", 2048);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

template void InputAxis::Transfer(BinaryWriteTransfer&);
template void InputAxis::Transfer(BinaryReadTransfer&);
template void InputAxis::Transfer(PPtrRemapTransfer&);
template void InputAxis::Transfer(TypeTreeTransfer&);

InputManager::InputManager(MemoryLabel label)
    : GlobalGameManager(label), m_TextFieldInput(false), m_QuitRequested(false)
{
    InitKeyNames();
    MakeDefaultAxes();
    // The bit sets and the joystick table are plain arrays without initial values of their own, so
    // they must be cleared before the first query.
    ClearBits(m_KeysHeld);
    ClearBits(m_KeysDownThisFrame);
    ClearBits(m_KeysUpThisFrame);
    std::memset(m_JoystickAxes, 0, sizeof(m_JoystickAxes));
}

int InputManager::GetClassID() const
{
    return CLASS_InputManager;
}

// Key bits, joystick values and the mouse delta stay as they are; ResetInputState clears those.
// Emptying m_Axes first matters, as MakeDefaultAxes appends and would otherwise add its 15 axes to
// the old ones.
void InputManager::Reset()
{
    GlobalGameManager::Reset();
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

void InputManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    ResetInputState();
}

void InputManager::MakeDefaultAxes()
{
    for (const DefaultAxis& entry : kDefaultAxes)
    {
        InputAxis axis(entry.name);
        axis.type = entry.type;
        axis.positiveButton = StringToKey(entry.positive);
        axis.negativeButton = StringToKey(entry.negative);
        axis.altPositiveButton = StringToKey(entry.altPositive);
        axis.altNegativeButton = StringToKey(entry.altNegative);
        axis.gravity = entry.gravity;
        axis.dead = entry.dead;
        axis.sensitivity = entry.sensitivity;
        axis.snap = entry.snap;
        axis.invert = entry.invert;
        axis.axis = entry.axis;
        m_Axes.push_back(axis);
    }
}

// A key still pressed at this point reads as released until it is reported down again, which then
// counts as a new press; its release alone sets no up bit. Mouse position, typed text and both
// flags are kept.
void InputManager::ResetInputState()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    ClearBits(m_KeysHeld);
    ClearBits(m_KeysDownThisFrame);
    ClearBits(m_KeysUpThisFrame);
    std::memset(m_JoystickAxes, 0, sizeof(m_JoystickAxes));
    m_MouseDelta = Vector3f();
}

void InputManager::ProcessInput()
{
    float* combined = m_JoystickAxes[0];
    // Row 0 is rebuilt from zero, so a value set there earlier is lost. The sign is kept: -0.8 on
    // joystick 1 and 0.5 on joystick 2 give -0.8. A NaN never wins, since its comparison is false.
    for (int i = 0; i < kJoystickAxisCount; ++i)
        combined[i] = 0.0f;
    // The strictly larger magnitude wins; on a tie the earlier joystick keeps the value.
    for (int row = 1; row < kJoystickRowCount; ++row)
        for (int i = 0; i < kJoystickAxisCount; ++i)
            if (std::fabs(m_JoystickAxes[row][i]) > std::fabs(combined[i]))
                combined[i] = m_JoystickAxes[row][i];

    TimeManager* time = GetTimeManager();
    // With a delta of 0 key axes stop ramping, though their rawValue still follows the buttons.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::InputEndFrame()
{
    ClearBits(m_KeysDownThisFrame);
    ClearBits(m_KeysUpThisFrame);
    m_MouseDelta = Vector3f();
    m_InputString.clear();
}

// Down and up bits mark changes: a repeated down for a held key sets no new down bit, and an up
// for a key not held sets no up bit. A quick tap within one frame leaves both bits set and the
// held bit clear.
void InputManager::SetKeyState(int code, bool down)
{
    if (!IsKeyCode(code))
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Key code %d is outside 0 to %d and was ignored.", code,
                      kKeyCodeCount - 1);
        LogMessage(message, 0, kInputManagerFile, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    const bool wasHeld = TestBit(m_KeysHeld, code);
    if (down)
    {
        SetBit(m_KeysHeld, code);
        if (!wasHeld)
            SetBit(m_KeysDownThisFrame, code);
    }
    else
    {
        if (wasHeld)
            SetBit(m_KeysUpThisFrame, code);
        ClearBit(m_KeysHeld, code);
    }
}

bool InputManager::GetKey(int code) const
{
    if (!IsKeyCode(code))
        return false;
    // A press released inside the same frame still counts as held for that frame.
    return TestBit(m_KeysHeld, code) || TestBit(m_KeysDownThisFrame, code);
}

bool InputManager::GetKeyDown(int code) const
{
    return IsKeyCode(code) && TestBit(m_KeysDownThisFrame, code);
}

bool InputManager::GetKeyUp(int code) const
{
    return IsKeyCode(code) && TestBit(m_KeysUpThisFrame, code);
}

// Buttons past 6 would alias the joystick buttons' codes.
bool InputManager::GetMouseButton(int button) const
{
    return button >= 0 && button < kMouseButtonCount && GetKey(kMouseButtonFirstKey + button);
}

bool InputManager::GetMouseButtonDown(int button) const
{
    return button >= 0 && button < kMouseButtonCount && GetKeyDown(kMouseButtonFirstKey + button);
}

bool InputManager::GetMouseButtonUp(int button) const
{
    return button >= 0 && button < kMouseButtonCount && GetKeyUp(kMouseButtonFirstKey + button);
}

// InputAxis::Update passes joyNum and axis as stored, so this check keeps a setting outside the
// table from reading past the array. Unlike SetJoystickPosition, it logs nothing.
float InputManager::GetJoystickPosition(int row, int axis) const
{
    if (row < 0 || row >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickAxes[row][axis];
}

void InputManager::SetJoystickPosition(int row, int axis, float value)
{
    if (row < 0 || row >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
    {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "Joystick %d axis %d is outside the %d joysticks of %d axes and was ignored.", row,
                      axis, kJoystickRowCount, kJoystickAxisCount);
        LogMessage(message, 0, kInputManagerFile, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    m_JoystickAxes[row][axis] = value;
}

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    // The base's fields come first. Key, mouse and joystick state is not stored, so
    // CheckConsistency has to start it from rest.
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Axes, "m_Axes", 2048);
}

// A virtual method cannot be a template, so the four overrides pass their transfer on to the
// shared code.
void InputManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void InputManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void InputManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void InputManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_InputManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_InputManager, CLASS_GlobalGameManager, "InputManager",
                          static_cast<int>(sizeof(InputManager)), &ProduceObject<InputManager>, false);
}

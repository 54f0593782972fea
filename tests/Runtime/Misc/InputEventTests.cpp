/*
 * Checks that each InputEvent owns its command name through copying, assignment and
 * SetCommandName. MakeFilledEvent gives every compared field a value that differs from the
 * default, so a copy that skips a field fails in ExpectSameFields. The tests then destroy or
 * overwrite the source and read the name again, which shows whether two events share one text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Runtime/Misc/InputEvent.h"

namespace
{
InputEvent MakeFilledEvent(const char* command)
{
    InputEvent event;
    event.type = 4;
    event.mousePosition = Vector2f(10.5f, -3.0f);
    event.delta = Vector2f(1.0f, 2.0f);
    event.button = 2;
    event.modifiers = 0x5;
    event.pressure = 0.75f;
    event.clickCount = 3;
    event.character = 0x20AC;
    event.keyCode = 273;
    event.SetCommandName(command);
    return event;
}

void ExpectSameFields(const InputEvent& a, const InputEvent& b)
{
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.mousePosition, b.mousePosition);
    EXPECT_EQ(a.delta, b.delta);
    EXPECT_EQ(a.button, b.button);
    EXPECT_EQ(a.modifiers, b.modifiers);
    EXPECT_EQ(a.pressure, b.pressure);
    EXPECT_EQ(a.clickCount, b.clickCount);
    EXPECT_EQ(a.character, b.character);
    EXPECT_EQ(a.keyCode, b.keyCode);
    // With a null on either side the pointers themselves are compared, so two nulls match and null
    // against a text fails. Otherwise the characters count, since a copy keeps its text at another
    // address.
    if (a.commandName == nullptr || b.commandName == nullptr)
        EXPECT_EQ(a.commandName, b.commandName);
    else
        EXPECT_STREQ(a.commandName, b.commandName);
}

TEST(InputEvent, DefaultEventHasTypeElevenAndNothingElse)
{
    const InputEvent event;
    EXPECT_EQ(event.type, 11);
    EXPECT_EQ(event.mousePosition, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(event.delta, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(event.button, 0);
    EXPECT_EQ(event.modifiers, 0);
    EXPECT_EQ(event.pressure, 0.0f);
    EXPECT_EQ(event.clickCount, 0);
    EXPECT_EQ(event.character, 0);
    EXPECT_EQ(event.keyCode, 0);
    EXPECT_EQ(event.commandName, nullptr);
}

TEST(InputEvent, CopyOwnsItsCommandNameAfterTheSourceIsGone)
{
    std::unique_ptr<InputEvent> source(new InputEvent(MakeFilledEvent("Copy")));
    const InputEvent copy(*source);
    ExpectSameFields(copy, *source);
    // Equal text at different addresses shows that the copy has its own buffer before the source
    // is destroyed.
    EXPECT_NE(copy.commandName, source->commandName);
    source.reset();
    EXPECT_STREQ(copy.commandName, "Copy");

    InputEvent assigned;
    {
        // The inner scope ends the temporary's life before the last check reads the assigned name.
        const InputEvent temporary = MakeFilledEvent("Paste");
        assigned = temporary;
        ExpectSameFields(assigned, temporary);
    }
    EXPECT_STREQ(assigned.commandName, "Paste");
}

TEST(InputEvent, AssignmentReplacesOrClearsTheOldCommandName)
{
    // The sanitizers see the old text leak or be used after it is freed.
    InputEvent target = MakeFilledEvent("SelectAll");
    target = MakeFilledEvent("Delete");
    EXPECT_STREQ(target.commandName, "Delete");

    const InputEvent withoutCommand;
    target = withoutCommand;
    EXPECT_EQ(target.commandName, nullptr);
    ExpectSameFields(target, withoutCommand);

    InputEvent copyOfNone(withoutCommand);
    EXPECT_EQ(copyOfNone.commandName, nullptr);
}

TEST(InputEvent, SurvivesSelfAssignmentAndItsOwnText)
{
    InputEvent event = MakeFilledEvent("Duplicate");
    const char* before = event.commandName;
    InputEvent& alias = event;
    event = alias;
    // Self-assignment must keep the very same buffer, not just an equal text.
    EXPECT_EQ(event.commandName, before);
    EXPECT_STREQ(event.commandName, "Duplicate");
    EXPECT_EQ(event.keyCode, 273);

    // A name taken from the event's own text is copied before the old text goes.
    event.SetCommandName(event.commandName + 3);
    // Skipping three characters of "Duplicate" leaves "licate".
    EXPECT_STREQ(event.commandName, "licate");
    event.SetCommandName(event.commandName);
    EXPECT_STREQ(event.commandName, "licate");
    event.SetCommandName(nullptr);
    EXPECT_EQ(event.commandName, nullptr);
}
} // namespace

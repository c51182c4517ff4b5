// Reading a number from an edit field: what each text gives, when the field is rewritten, and
// what the answer says of the user's typing.
#include "platform/vcl/StdCtrls.h"
#include "tests/support/TestSupport.h"
#include "ui/ClampedInt.h"

#include <gtest/gtest.h>

#include <string>

TEST(ClampedIntTest, TextsGiveTheirNumberWithinTheRangeOrTheFallback)
{
    struct Case {
        const char* text;
        int value;
        const char* shown;   // the field's text afterwards
        bool rewritten;
    };
    // Range 1..32000, fallback 7.
    const Case cases[] = {
        {"", 1, "1", true},
        {"-", 1, "1", true},
        {"-0", 1, "1", true},
        {"0", 1, "1", true},
        {"-12", 1, "1", true},
        {"abc", 7, "7", true},
        {"12a", 7, "7", true},
        {"1 2", 7, "7", true},
        {"40000", 32000, "32000", true},
        {"99999999999999999999999", 32000, "32000", true},
        {"250", 250, "250", false},
        {"+250", 250, "+250", false},
        {"32000", 32000, "32000", false},
        {"1", 1, "1", false},
    };
    for (const Case& c : cases) {
        for (bool typed : {false, true}) {
            TEdit edit;
            edit.SetText(c.text);
            edit.SetModified(typed);
            int value = -99;
            const bool modified = readClampedInt(edit, value, 1, 32000, 7);
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
            EXPECT_EQ(edit.Text(), c.shown) << '"' << c.text << '"';
            // A rewrite marks the field as typed into; otherwise the flag stays as it was.
            EXPECT_EQ(modified, c.rewritten || typed) << '"' << c.text << '"' << typed;
            EXPECT_EQ(edit.Modified(), modified);
        }
    }
}

TEST(ClampedIntTest, AnEmptyTextIsZeroWhereZeroIsAllowed)
{
    TEdit edit;
    edit.SetText("");
    int value = -1;
    EXPECT_FALSE(readClampedInt(edit, value, 0, 10, 5));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(edit.Text(), "") << "in range, so left as typed";
}

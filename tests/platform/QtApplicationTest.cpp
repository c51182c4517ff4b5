// The process's one Qt application and the C library's conventions for numbers.
#include "platform/win32/QtApplication.h"

#include <gtest/gtest.h>

#include <clocale>

#include "tests/support/TestSupport.h"

TEST(QtApplication, NumbersKeepTheCConventionsOnceTheApplicationExists) {
    // Qt hands the user's locale to the C library as it starts. Settings, templates and texts are
    // written and read with printf and strtod, so a user whose locale writes "0,5" would write
    // files that read back as 0 elsewhere (and read "0.5" as 0 himself): numbers must keep the C
    // conventions, while the character set stays the user's.
    const pmtest::ScopedEnv locale("LC_ALL", "C.UTF-8");
    ASSERT_TRUE(ensureQtApplication());
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
}

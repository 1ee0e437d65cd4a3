// Whether Qt will find a display, told before a Qt application is made.
#include "app/zusingleapplication.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* name;
    QStringList arguments;
    QStringList environment; // NAME=value
    // Empty when the program may start; else the variables the message names.
    const char* missing;
};

// Splits each entry at its first '=' only, so a value may contain more of them. "DISPLAY=" gives a
// variable that is set but empty, which differs from one that is absent. The environment starts
// empty and takes nothing from the machine running the test.
QProcessEnvironment environmentOf(const QStringList& entries)
{
    QProcessEnvironment environment;
    for (const QString& entry : entries)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    return environment;
}

} // namespace

TEST(DisplayCheck, TellsWhenQtWouldFindNoDisplay)
{
    const QStringList program{QStringLiteral("orvanta")};
    // The rows fix the precedence: a -platform or --platform argument beats QT_QPA_PLATFORM, and
    // with neither the X display is needed. In a list separated by ';' one usable platform is
    // enough; if none is usable, the message names the variables in list order, as in
    // "WAYLAND_DISPLAY and DISPLAY are not set".
    const Case cases[] = {
        {"nothing set", program, {}, "DISPLAY is not set"},
        {"X display", program, {"DISPLAY=:0"}, ""},
        {"empty X display", program, {"DISPLAY="}, "DISPLAY is not set"},
        {"only Wayland: Qt 5 starts on X", program, {"WAYLAND_DISPLAY=wayland-0"}, "DISPLAY is not set"},
        {"offscreen", program, {"QT_QPA_PLATFORM=offscreen"}, ""},
        {"minimal with options", program, {"QT_QPA_PLATFORM=minimal:enable_fonts"}, ""},
        {"xcb named", program, {"QT_QPA_PLATFORM=xcb"}, "DISPLAY is not set"},
        {"Wayland named", program, {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-0"}, ""},
        {"Wayland named, none running", program, {"QT_QPA_PLATFORM=wayland-egl", "DISPLAY=:0"},
         "WAYLAND_DISPLAY is not set"},
        {"list, second works", program, {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:0"}, ""},
        {"list, none works", program, {"QT_QPA_PLATFORM=wayland;xcb"},
         "WAYLAND_DISPLAY and DISPLAY are not set"},
        {"argument wins", {"orvanta", "-platform", "offscreen"}, {"QT_QPA_PLATFORM=xcb"}, ""},
        {"double-dash argument", {"orvanta", "--platform", "xcb"}, {"QT_QPA_PLATFORM=offscreen"},
         "DISPLAY is not set"},
        {"argument without value", {"orvanta", "-platform"}, {}, "DISPLAY is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = ZuSingleApplication::missingDisplayMessage(c.arguments, environmentOf(c.environment));
        // A program that may start must get no message at all, so the checks for the advice below
        // apply only to the failing cases.
        if (!*c.missing) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
            continue;
        }
        EXPECT_TRUE(message.contains(QLatin1String(c.missing))) << message.toStdString();
        // How to run it instead.
        EXPECT_TRUE(message.contains(QLatin1String("scripts/run"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("QT_QPA_PLATFORM=offscreen"))) << message.toStdString();
    }
}

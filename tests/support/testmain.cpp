// Test main: an isolated HOME, an offscreen QApplication and the box
// responder, then GoogleTest.
#include "controls/fontsubstitutions.h"
#include "support/testboxes.h"
#include "support/testenv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    orvanta::test::isolateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!(orvantaTestWithoutApplication && orvantaTestWithoutApplication()))
        app = std::make_unique<QApplication>(argc, argv);
    // The settings store is named after the application, as in the program.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    orvanta::test::installBoxResponder();
    installFontSubstitutions();
    return RUN_ALL_TESTS();
}

// Boxes asked for before any widget application exists answer instead of aborting.
#include "framework/zuboxresponder.h"
#include "framework/zuutilities.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMessageBox>

extern "C" bool orvantaTestWithoutApplication()
{
    return true;
}

TEST(BoxesWithoutApplication, AnswerNoButtonAndNoText)
{
    ZuBoxResponder::setHandler({}); // the modal path, as in the program
    int argc = 0;
    for (const bool core : {false, true}) {
        std::unique_ptr<QCoreApplication> app;
        if (core)
            app = std::make_unique<QCoreApplication>(argc, nullptr);
        EXPECT_EQ(showMessageBox(QMessageBox::Question, nullptr, "Q", "?", QMessageBox::Yes, QMessageBox::No), 0);
        EXPECT_EQ(showWarningMessage(nullptr, "Failed", "x", QMessageBox::Ok), 0);
        EXPECT_EQ(getTextInput(nullptr, "Forgot password", "Email address"), QString());
    }
}

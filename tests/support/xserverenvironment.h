#pragma once

#include "support/testxserver.h"

#include <gtest/gtest.h>

class QApplication;

// A test program whose tests need real X windows: its private X server and,
// on it, the program's QApplication. The program's main makes none of its
// own (the program defines orvantaTestWithoutApplication to answer true).
namespace orvanta::test {

class XServerEnvironment : public ::testing::Environment
{
public:
    // programName: the application's argv[0]; kept, not copied.
    explicit XServerEnvironment(const char* programName);

    void SetUp() override;
    void TearDown() override;

    // Null before set-up, or when the server did not start.
    static TestXServer* server();
    static QApplication* application();

private:
    const char* m_programName;
};

} // namespace orvanta::test

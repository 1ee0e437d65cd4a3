/*
 * Starts the X server, points Qt at it and only then makes the application. Tear-down runs in
 * reverse, so the application leaves while its display still exists.
 */
#include "support/xserverenvironment.h"

#include <QApplication>

namespace orvanta::test {

namespace {

TestXServer* s_server = nullptr;
QApplication* s_application = nullptr;

} // namespace

XServerEnvironment::XServerEnvironment(const char* programName) : m_programName(programName) {}

void XServerEnvironment::SetUp()
{
    s_server = new TestXServer;
    // A failure returns from here, before any QApplication is made.
    ASSERT_TRUE(s_server->start()) << s_server->error().toStdString();
    s_server->useForQt();
    // Static because QApplication keeps referring to both for its whole life.
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(m_programName), nullptr};
    s_application = new QApplication(argc, argv);
}

void XServerEnvironment::TearDown()
{
    delete s_application;
    s_application = nullptr;
    delete s_server;
    s_server = nullptr;
}

TestXServer* XServerEnvironment::server()
{
    return s_server;
}

QApplication* XServerEnvironment::application()
{
    return s_application;
}

} // namespace orvanta::test

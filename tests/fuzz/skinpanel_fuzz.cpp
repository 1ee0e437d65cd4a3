// Skin panels: any text is built as a skin on a panel without owner. The
// first line names the panel, the rest is the skin. Every input starts
// from an empty registry, so templates of one input never reach the next.
#include "fuzzsetup.h"

#include "controls/zuguipanel.h"
#include "framework/zuresourcebundle.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>

#include <cstddef>
#include <cstdlib>
#include <cstdint>

namespace {

// Longer first lines are skin text, not a panel name.
constexpr int kMaxPanelName = 64;

QApplication* s_application = nullptr;

} // namespace

extern "C" void orvantaFuzzSetUp()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "skinpanel_fuzz";
    static char* argv[] = {name, nullptr};
    s_application = new QApplication(argc, argv);
    registerResourceBundle();
    // Qt's font database and font cache are made on first use and go before
    // anything registered earlier at exit: made now, they outlive the
    // application, which then lets their fonts go as it does in main().
    QFontMetrics(QFont()).height();
    std::atexit([] {
        delete s_application;
        s_application = nullptr;
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const int end = input.indexOf('\n');
    QString panelName;
    QByteArray skin = input;
    if (end >= 0 && end <= kMaxPanelName) {
        panelName = QString::fromUtf8(input.left(end));
        skin = input.mid(end + 1);
    }
    {
        ZuGuiPanel panel(nullptr);
        if (panel.buildFromSkin(skin, panelName, false))
            panel.buildFromSkin(skin, panelName, true);
    }
    ZuGuiPanel::releaseSkinCache();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

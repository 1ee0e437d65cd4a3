// The stand-alone bench's reference: a bare Qt window with the log-in
// page's kind of widgets (a background, a title, two labelled fields, a
// check box, a button, a status line and a logo text), a program of its own
// that links Qt Widgets alone. An optional argument names a library to load
// before the Qt application is made, as the launcher loads hooks.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <dlfcn.h>

namespace {

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 730;
constexpr int kTitlePixels = 40;

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && !dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL)) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(kWindowWidth, kWindowHeight);
    window.setStyleSheet(QStringLiteral("background-color: rgb(37, 40, 45); color: rgb(220, 220, 220);"));
    auto* title = new QLabel(QStringLiteral("Log in to Orvanta"), &window);
    title->setGeometry(300, 90, 424, 60);
    QFont big = title->font();
    big.setPixelSize(kTitlePixels);
    big.setBold(true);
    title->setFont(big);
    (new QLabel(QStringLiteral("E-Mail"), &window))->setGeometry(332, 198, 200, 16);
    auto* user = new QLineEdit(&window);
    user->setGeometry(332, 220, 360, 26);
    (new QLabel(QStringLiteral("Password"), &window))->setGeometry(332, 268, 200, 16);
    auto* password = new QLineEdit(&window);
    password->setEchoMode(QLineEdit::Password);
    password->setGeometry(332, 290, 360, 26);
    (new QCheckBox(QStringLiteral("Save Credentials"), &window))->setGeometry(560, 330, 140, 20);
    auto* button = new QPushButton(QStringLiteral("Log In"), &window);
    button->setGeometry(332, 400, 360, 36);
    button->setStyleSheet(QStringLiteral("background-color: rgb(140, 142, 146); color: black;"));
    (new QLabel(QString(), &window))->setGeometry(270, 681, 484, 35);
    (new QLabel(QStringLiteral("Orvanta"), &window))->setGeometry(884, 680, 120, 36);
    window.move(0, 0);
    window.show();
    return application.exec();
}

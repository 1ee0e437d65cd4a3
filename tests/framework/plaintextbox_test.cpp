// Message boxes show their text as plain text: texts of the cloud service
// and of other users reach them, and none may turn into markup.
#include "framework/zuboxresponder.h"
#include "framework/zuutilities.h"
#include "support/testboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(PlainTextBox, ShowsMarkupAsText)
{
    // The real box this once: it closes itself from its own loop.
    ZuBoxResponder::setHandler({});
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                format = box->textFormat();
                shown = box->text();
                box->done(QMessageBox::Ok);
            }
        }
    });
    const QString text = QStringLiteral("<b>545</b> <a href=\"x\">y</a>");
    showMessageBox(QMessageBox::Warning, nullptr, QStringLiteral("Network Message"), text, QMessageBox::Ok);
    orvanta::test::installBoxResponder();
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

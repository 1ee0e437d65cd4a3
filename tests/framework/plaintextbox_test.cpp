// Message boxes show their text as plain text: texts of the cloud service
// and of other users reach them, and none may turn into markup. Only the
// rich-text warning, for texts whose arguments were escaped, shows markup.
#include "framework/zuboxresponder.h"
#include "framework/zuutilities.h"
#include "support/testboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the real box this once, closed from its own loop; the format and
// text it showed.
void showRealBox(const std::function<void()>& show, Qt::TextFormat* format, QString* shown)
{
    ZuBoxResponder::setHandler({});
    *format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                *format = box->textFormat();
                *shown = box->text();
                box->done(QMessageBox::Ok);
            }
        }
    });
    show();
    orvanta::test::installBoxResponder();
}

const QString kMarkup = QStringLiteral("<b>545</b> <a href=\"x\">y</a>");

} // namespace

TEST(PlainTextBox, ShowsMarkupAsText)
{
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    showRealBox([] { showMessageBox(QMessageBox::Warning, nullptr, QStringLiteral("Network Message"), kMarkup,
                                    QMessageBox::Ok); },
                &format, &shown);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, kMarkup);
}

TEST(PlainTextBox, OnlyTheRichWarningShowsMarkup)
{
    struct Case
    {
        const char* what;
        std::function<int()> show;
        Qt::TextFormat format;
    };
    const Case cases[] = {
        {"warning", [] { return showWarningMessage(nullptr, QStringLiteral("T"), kMarkup, QMessageBox::Ok); },
         Qt::PlainText},
        {"rich warning", [] { return showRichWarningMessage(nullptr, QStringLiteral("T"), kMarkup, QMessageBox::Ok); },
         Qt::RichText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        showRealBox([&c] { c.show(); }, &format, &shown);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(shown, kMarkup);

        // The responder is told which kind of box it answers.
        orvanta::test::answerNextBox(QMessageBox::Ok);
        EXPECT_EQ(c.show(), int(QMessageBox::Ok));
        EXPECT_EQ(orvanta::test::shownBoxes().last().richText, c.format == Qt::RichText);
    }
}

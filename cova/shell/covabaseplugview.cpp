#include "cova/shell/covabaseplugview.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

CovaBasePlugView::CovaBasePlugView(ZuObject* owner)
    : ZuGenericPlugView(owner)
{
}

void CovaBasePlugView::createUserInterface()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(central);
    layout->addWidget(m_tabs);
    setCentralWidget(central);
    statusBar();
}

void CovaBasePlugView::decorateAboutView(QWidget* aboutView)
{
    auto* version = new QLabel(QCoreApplication::applicationName() + QLatin1Char(' ') +
                                   QCoreApplication::applicationVersion(),
                               aboutView);
    version->setTextFormat(Qt::PlainText);
    version->adjustSize();
}

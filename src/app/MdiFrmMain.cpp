/*
 * The main MDI frame and its lazily created single instance. That instance is held in a QPointer,
 * which becomes null once the frame is deleted; the frame deletes itself on close. After that,
 * MainWindow builds and loads a fresh frame, while ExistingMainWindow returns null.
 */
#include "app/MdiFrmMain.h"

#include "app/Startup.h"
#include "app/Texts.h"

#include <QMdiArea>
#include <QPointer>

namespace app {

namespace {
QPointer<MdiFrmMain> mainWindow;
}

MdiFrmMain::MdiFrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MdiFrmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kClientTitle));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);
    resize(1024, 720);
}

MdiFrmMain::~MdiFrmMain() = default;

void MdiFrmMain::MDIForm_Load() { LoadCaptions(this); }

void MdiFrmMain::setInterval() {}

MdiFrmMain* MainWindow()
{
    // Loading runs right after creation, so callers always get a captioned frame.
    if (!mainWindow) {
        mainWindow = new MdiFrmMain;
        mainWindow->MDIForm_Load();
    }
    return mainWindow;
}

MdiFrmMain* ExistingMainWindow() { return mainWindow; }

} // namespace app

#pragma once

#include <QMainWindow>

class QMdiArea;

namespace app {

// The main frame: every work window is an MDI child of it.
class MdiFrmMain final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MdiFrmMain)

public:
    explicit MdiFrmMain(QWidget* parent = nullptr);
    ~MdiFrmMain() override;

    void MDIForm_Load();
    // Starts or stops the safety-stock warning from belowSafety.
    void setInterval();

    QMdiArea* mdiArea() const { return m_mdiArea; }

private:
    QMdiArea* m_mdiArea = nullptr;
};

// The main window, created and loaded on first use.
MdiFrmMain* MainWindow();
// The main window if it exists, without creating it.
MdiFrmMain* ExistingMainWindow();

} // namespace app

#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace shell {

// The start-up window: a picture and the progress bar that runs while the client starts.
class frmSplash final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSplash)

public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* picture = nullptr;
    QProgressBar* prgBar = nullptr;
};

} // namespace shell

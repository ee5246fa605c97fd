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
    // The picture's texts are in `langIndex` (1 English, 2 simplified, 3 traditional Chinese): the
    // splash shows before the text table can be read.
    explicit frmSplash(short langIndex = 2, QWidget* parent = nullptr);

    QLabel* picture = nullptr;
    QProgressBar* prgBar = nullptr;
};

} // namespace shell

/*
 * Paints the splash picture in code and stacks it above a progress bar with no margins or spacing.
 * splashTexts picks one of three fixed text pairs by language index. splashPicture draws a
 * gradient, a small pyramid of boxes, the client title, the subtitle and a starting line onto a
 * 480×260 pixmap. The constructor sizes the window to fit and centres it on its screen.
 */
#include "frmSplash.h"

#include "base/Titles.h"

#include "ui/Widgets.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace shell {

namespace {

struct SplashTexts {
    const char* subtitle;
    const char* starting;
};

// Index 1 picks English and 3 picks traditional Chinese. Any other value, 2 or an unknown one,
// falls back to simplified Chinese. The texts are function-local statics, so the returned
// reference stays valid for the program's life.
const SplashTexts& splashTexts(short langIndex) {
    static const SplashTexts english{"Spare-parts stock ledger", "Starting, please wait..."};
    static const SplashTexts simplified{"备件库存管理系统", "正在启动，请稍候……"};
    static const SplashTexts traditional{"備件庫存管理系統", "正在啟動，請稍候……"};
    return langIndex == 1 ? english : langIndex == 3 ? traditional : simplified;
}

QPixmap splashPicture(short langIndex) {
    const SplashTexts& texts = splashTexts(langIndex);
    QPixmap picture(480, 260);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, picture.height());
    sky.setColorAt(0.0, QColor(18, 62, 110));
    sky.setColorAt(1.0, QColor(40, 120, 170));
    painter.fillRect(picture.rect(), sky);
    // A few stacked boxes: the store.
    painter.setPen(QPen(QColor(255, 255, 255, 90), 2));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col <= row; ++col) {
            // Row r holds r+1 boxes, six in all. Row 0 is the single top box at (392, 86). Row 2
            // is the base of three at x 352, 392 and 432, y 166. Each box is 38 wide on a 40
            // pitch, which leaves a 2-pixel gap. The fill's alpha rises from 60 at the top to 140
            // at the base.
            const QRectF box(392 + col * 40 - row * 20, 196 - (2 - row) * 40 - 30, 38, 38);
            painter.fillRect(box, QColor(255, 190, 80, 60 + row * 40));
            painter.drawRect(box);
        }
    }
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(24);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(28, 40, 440, 44), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromLatin1(core::kClientTitle));
    // The subtitle font is copied from the bold 24-point title font and turned back to regular.
    // The small font below then inherits that regular weight.
    QFont subtitle = painter.font();
    subtitle.setPointSize(15);
    subtitle.setBold(false);
    painter.setFont(subtitle);
    painter.drawText(QRect(30, 92, 440, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(texts.subtitle));
    QFont small = painter.font();
    small.setPointSize(9);
    painter.setFont(small);
    painter.setPen(QColor(220, 230, 240));
    painter.drawText(QRect(30, 220, 420, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(texts.starting));
    return picture;
}

} // namespace

frmSplash::frmSplash(short langIndex, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QString::fromLatin1(core::kClientTitle));
    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(splashPicture(langIndex));
    prgBar = new QProgressBar(this);
    prgBar->setObjectName(QStringLiteral("prgBar"));
    prgBar->setRange(0, 100);
    prgBar->setValue(0);
    prgBar->setTextVisible(false);
    prgBar->setFixedHeight(ui::twips(180));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picture);
    layout->addWidget(prgBar);
    adjustSize();
    // Centring comes after adjustSize, so rect() already has its final size. Without a screen the
    // window keeps its default position.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace shell

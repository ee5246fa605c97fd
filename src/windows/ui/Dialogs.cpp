/*
 * Routes every message, input, save-as and print request of the client through one replaceable
 * Dialogs object. The free helpers at the end build a request and hand it to dialogs(). That
 * returns the implementation installed with setDialogs, or else a function-local QtDialogs. The Qt
 * implementation turns the request's enums into QMessageBox values and parents each dialog to
 * visibleOwner, so it opens over a window that is on screen. It then turns the pressed button back
 * into a MsgResult.
 */
#include "ui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>

namespace ui {

namespace {

// Covers every MsgResult; the return after the switch is reached only by a value outside the
// enumerators.
QMessageBox::StandardButton toQt(MsgResult result) {
    switch (result) {
    case MsgResult::Ok:
        return QMessageBox::Ok;
    case MsgResult::Cancel:
        return QMessageBox::Cancel;
    case MsgResult::Yes:
        return QMessageBox::Yes;
    case MsgResult::No:
        return QMessageBox::No;
    case MsgResult::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

// Each choice becomes an OR of Qt flags, e.g. YesNoCancel gives three buttons.
QMessageBox::StandardButtons buttonsOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Qt has no exclamation icon, so Exclamation shows QMessageBox::Warning.
QMessageBox::Icon iconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A window still being built (a work window loading before its frame shows it) has no place on
// the screen yet; a box centred on it would open in a corner.
QWidget* visibleOwner(QWidget* parent) {
    // Tests the parent's top-level window, not the parent itself, because a visible child can sit
    // in a window that is not shown yet.
    if (parent && parent->window()->isVisible())
        return parent;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // The first visible QMainWindow found among the top-level widgets is used.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && qobject_cast<QMainWindow*>(window))
            return window;
    }
    // When no window is shown at all, the given parent (possibly null or hidden) is kept.
    return parent;
}

class QtDialogs final : public Dialogs {
public:
    MsgResult message(QWidget* parent, const MessageRequest& request) override {
        // The unique_ptr deletes the box when message returns, whether or not it had a parent.
        const std::unique_ptr<QMessageBox> box = newMessageBox(parent, request);
        switch (box->exec()) {
        case QMessageBox::Cancel:
            return MsgResult::Cancel;
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        case QMessageBox::Retry:
            return MsgResult::Retry;
        default:
            // Ok, and any button code not listed above, come back as MsgResult::Ok.
            return MsgResult::Ok;
        }
    }

    std::optional<QString> input(QWidget* parent, const InputRequest& request) override {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(visibleOwner(parent), request.title, request.prompt,
                                  QLineEdit::Normal, request.defaultText, &ok);
        // ok is false only on cancel, so an accepted empty text still returns an empty string
        // rather than nothing.
        if (!ok)
            return std::nullopt;
        return answer;
    }

    std::optional<QString> saveFileName(QWidget* parent, const SaveFileRequest& request) override {
        const QString path = QFileDialog::getSaveFileName(visibleOwner(parent), request.title,
                                                          request.suggestedPath, request.filter);
        // QFileDialog answers a cancel with an empty path.
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }

    bool choosePrinter(QWidget* parent, QPrinter& printer) override {
        // The user's choices are written straight into `printer`, so a caller keeps them only when
        // this returns true.
        QPrintDialog dialog(&printer, visibleOwner(parent));
        return dialog.exec() == QDialog::Accepted;
    }
};

QtDialogs& qtDialogs() {
    // Built on the first call and reused afterwards.
    static QtDialogs instance;
    return instance;
}

// Not owned; null means the Qt implementation answers.
Dialogs* installed = nullptr;

} // namespace

// The default for implementations without files: behave as if the user cancelled.
std::optional<QString> Dialogs::saveFileName(QWidget*, const SaveFileRequest&) {
    return std::nullopt;
}

// The default: as if cancelled, with `printer` left as it was.
bool Dialogs::choosePrinter(QWidget*, QPrinter&) {
    return false;
}

std::unique_ptr<QMessageBox> newMessageBox(QWidget* parent, const MessageRequest& request) {
    auto box = std::make_unique<QMessageBox>(iconOf(request.icon), request.title, request.text,
                                             buttonsOf(request.buttons), visibleOwner(parent));
    box->setDefaultButton(toQt(request.defaultButton));
    // Set only when there is text, so the details button appears only for requests that carry
    // details.
    if (!request.details.isEmpty())
        box->setDetailedText(request.details);
    return box;
}

Dialogs& dialogs() {
    // The installed object must outlive its installation; setDialogs(nullptr) has to run before it
    // is destroyed.
    return installed ? *installed : qtDialogs();
}

void setDialogs(Dialogs* implementation) {
    installed = implementation;
}

MsgResult msgBox(QWidget* parent, const QString& text, const QString& title, MsgIcon icon,
                 MsgButtons buttons, MsgResult defaultButton) {
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = icon;
    request.buttons = buttons;
    // `details` stays empty, so this box has no details button.
    request.defaultButton = defaultButton;
    return dialogs().message(parent, request);
}

MsgResult msgBoxWithDetails(QWidget* parent, const QString& text, const QString& details,
                            const QString& title, MsgIcon icon) {
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = icon;
    // `buttons` keeps its default, so the box offers only OK.
    request.details = details;
    return dialogs().message(parent, request);
}

std::optional<QString> saveFileBox(QWidget* parent, const QString& title,
                                   const QString& suggestedPath, const QString& filter) {
    return dialogs().saveFileName(parent, SaveFileRequest{title, suggestedPath, filter});
}

bool printDialogBox(QWidget* parent, QPrinter& printer) {
    return dialogs().choosePrinter(parent, printer);
}

std::optional<QString> inputBox(QWidget* parent, const QString& prompt, const QString& title,
                                const QString& defaultText) {
    return dialogs().input(parent, InputRequest{prompt, title, defaultText});
}

} // namespace ui

#pragma once

#include <QString>

#include <memory>
#include <optional>

class QMessageBox;
class QPrinter;
class QWidget;

namespace ui {

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgResult { Ok, Cancel, Yes, No, Retry };

struct MessageRequest {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgResult defaultButton = MsgResult::Ok;
    // Shown behind the box's details button: what only a technician needs (a driver's text).
    QString details;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

struct SaveFileRequest {
    QString title;
    QString suggestedPath;
    QString filter; // e.g. "PDF (*.pdf)"
};

// Every message box, input box, save-as and print dialog of the client goes through this interface,
// so tests can see what was shown and answer it.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgResult message(QWidget* parent, const MessageRequest& request) = 0;
    // The typed answer, or nothing when the user cancelled.
    virtual std::optional<QString> input(QWidget* parent, const InputRequest& request) = 0;
    // The chosen file, or nothing when the user cancelled (what an implementation without
    // files answers).
    virtual std::optional<QString> saveFileName(QWidget* parent, const SaveFileRequest& request);
    // Lets the user choose and set up the printer; false when cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer);
};

// The installed implementation; the Qt one unless a test installed another.
Dialogs& dialogs();
// Installs an implementation (not owned); nullptr restores the Qt one.
void setDialogs(Dialogs* implementation);

// The box the Qt implementation shows for a request, not yet shown. It belongs to the visible
// window of `parent` (or to the active window when `parent` has none yet), so that it opens
// centred on the program's window rather than somewhere on the screen.
std::unique_ptr<QMessageBox> newMessageBox(QWidget* parent, const MessageRequest& request);

MsgResult msgBox(QWidget* parent, const QString& text, const QString& title,
                 MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                 MsgResult defaultButton = MsgResult::Ok);

// An OK box whose text says what happened and whose details button holds `details`.
MsgResult msgBoxWithDetails(QWidget* parent, const QString& text, const QString& details,
                            const QString& title, MsgIcon icon);

std::optional<QString> saveFileBox(QWidget* parent, const QString& title,
                                   const QString& suggestedPath, const QString& filter);
bool printDialogBox(QWidget* parent, QPrinter& printer);

std::optional<QString> inputBox(QWidget* parent, const QString& prompt, const QString& title,
                                const QString& defaultText = {});

} // namespace ui

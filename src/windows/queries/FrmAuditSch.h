#pragma once

#include "session/Session.h"

#include "queries/QueryForm.h"

namespace queries {

// The audit of changes to the books for administrators: the lines the server wrote for every
// change of parts, ledger, rates, users, the time limit and the archives, by user, by group of
// tables and by day, with export and print.
class FrmAuditSch final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmAuditSch)

public:
    explicit FrmAuditSch(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    QStringList& Captions() override;

protected:
    void FillCaptions() override;
};

} // namespace queries

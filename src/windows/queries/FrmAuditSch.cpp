#include "queries/FrmAuditSch.h"

#include "session/Session.h"
#include "ui/Texts.h"

#include <QPushButton>

#include <iterator>

namespace queries {

namespace {

// Message rows of the column captions, in column order: time, user, account, what, change, row,
// changed fields, then the raw values kept for the export.
constexpr int kCaptionIds[] = {9400, 9401, 9402, 9403, 9404, 9405, 9426, 9406, 9407};
constexpr int kCaptionCount = static_cast<int>(std::size(kCaptionIds));

QueryDefinition auditDefinition() {
    QueryDefinition def;
    def.windowName = QStringLiteral("FrmAuditSch");
    def.caption = QStringLiteral("审计记录");
    def.filters = {
        {FilterId::User, QStringLiteral("用户")},
        {FilterId::Date, QStringLiteral("日期")},
    };
    def.optionCaptions = {QStringLiteral("物品资料"), QStringLiteral("库存流水"),
                          QStringLiteral("汇率"), QStringLiteral("用户与改错时限"),
                          QStringLiteral("全部")};
    def.optionsTitle = QStringLiteral("记录类别");
    def.initialOption = 4;
    def.kind = QueryKind::Audit;
    def.checks = {{FilterId::User, 310, false}, {FilterId::Date, 311, false}};
    def.columns = {{1900}, {900}, {1800}, {1400}, {700, true}, {1000}, {4500}, {2500}, {2500}};
    def.resizeMarginTwips = 200;
    def.widthTwips = 15000;
    def.heightTwips = 8000;
    return def;
}

} // namespace

FrmAuditSch::FrmAuditSch(core::Session& session, QWidget* parent)
    : QueryForm(session, auditDefinition(), parent) {}

QStringList& FrmAuditSch::Captions() {
    static QStringList captions(kCaptionCount);
    return captions;
}

void FrmAuditSch::FillCaptions() {
    QStringList& captions = Captions();
    for (int i = 0; i < kCaptionCount; ++i)
        captions[i] = ui::msgText(m_session, kCaptionIds[i]);
}

void FrmAuditSch::Form_Load() {
    QueryForm::Form_Load();
    // Only administrators reach the window from the menu, and only they may read the audit.
    cmdSch->setEnabled(core::canReadAudit(m_session.role()));
}

} // namespace queries

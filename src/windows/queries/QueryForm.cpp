/*
 * Implements the shared query window that every query kind builds from a QueryDefinition. It has a
 * conditions tab with one check box and input per declared filter, plus optional action options; a
 * results tab with a read-only grid; and search, export, print and close buttons. A search runs
 * BeforeSearch, CheckFilterInput and filterFromInputs, then startSearch hands both statements to a
 * worker run. The window waits under a busy indicator for the first screen, then either shows the
 * whole result at once or binds the first screen and lets searchNews swap in the full result. m_rs
 * holds the last complete result, and export, print, sorting and a stopped or failed search all
 * work from it. The m_searching, m_exporting and m_run states keep searches and exports from
 * overlapping and hold off closing during a wait or an export.
 */
#include "queries/QueryForm.h"

#include "base/Clock.h"
#include "base/Titles.h"
#include "data/CancellableRun.h"
#include "data/DbError.h"
#include "ledger/Posting.h"
#include "queries/CaptionArrays.h"
#include "queries/ExportToExcel.h"
#include "queries/QueryReports.h"
#include "queries/QueryRules.h"
#include "queries/RecordsetModel.h"
#include "report/ReportPreview.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "ui/BusyWait.h"
#include "ui/Dialogs.h"
#include "ui/GridColumns.h"
#include "ui/QtLanguage.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace queries {

namespace {

using ui::named;

// Export and print work on the last search's rows: before one there is nothing to take.
constexpr int kSearchBeforeExport = 9330;
constexpr int kSearchBeforePrint = 9331;

// Rows a search shows before the rest is in: more than one screen of the grid.
constexpr int kScreenRows = 100;

// One shared text, passed through queryText at each use, so the busy indicator and the result
// label follow the current language.
const QString& searchingText() {
    static const QString text = QStringLiteral("正在查询，请稍候……");
    return text;
}

// How a filter's input looks.
enum class FilterInput : std::uint8_t { None, PartBox, Text, Users, Dates };

} // namespace

// One filter as the window builds it: its check box with the box's name, member and click
// handler, and the input the box enables (a text input with its name and member).
struct QueryForm::FilterDeclaration {
    FilterId filter;
    const char* checkName;
    // Member pointers let one static table create each box into its member, find it again by
    // filter and connect its handler.
    QCheckBox* QueryForm::*check;
    void (QueryForm::*clicked)();
    FilterInput input = FilterInput::None;
    const char* textName = nullptr;
    // Left null for the part box, the user list, the dates and the plain boxes; textInputOf and
    // EnableFilterInputs skip filters without one.
    QLineEdit* QueryForm::*text = nullptr;
};

// Nine filters, built once. The order of rows in a window follows the definition's filter list,
// not this table.
std::span<const QueryForm::FilterDeclaration> QueryForm::filterDeclarations() {
    static const FilterDeclaration kFilters[] = {
        {FilterId::PartNo, "chkPartNo", &QueryForm::chkPartNo, &QueryForm::chkPartNo_Click,
         FilterInput::PartBox},
        {FilterId::PartName, "chkPartName", &QueryForm::chkPartName, &QueryForm::chkPartName_Click,
         FilterInput::Text, "txtPartName", &QueryForm::txtPartName},
        {FilterId::PartMkName, "chkPartMkName", &QueryForm::chkPartMkName,
         &QueryForm::chkPartMkName_Click, FilterInput::Text, "txtPartMkName",
         &QueryForm::txtPartMkName},
        {FilterId::MchMod, "chkMchMod", &QueryForm::chkMchMod, &QueryForm::chkMchMod_Click,
         FilterInput::Text, "txtMchMod", &QueryForm::txtMchMod},
        {FilterId::Location, "chkLocation", &QueryForm::chkLocation, &QueryForm::chkLocation_Click,
         FilterInput::Text, "txtLocation", &QueryForm::txtLocation},
        {FilterId::User, "chkUser", &QueryForm::chkUser, &QueryForm::chkUser_Click,
         FilterInput::Users},
        {FilterId::Date, "chkDate", &QueryForm::chkDate, &QueryForm::chkDate_Click,
         FilterInput::Dates},
        {FilterId::More, "chkMore", &QueryForm::chkMore, &QueryForm::chkMore_Click},
        {FilterId::Less, "chkLess", &QueryForm::chkLess, &QueryForm::chkLess_Click},
    };
    return kFilters;
}

// A linear search over nine entries. FilterId::Action has no entry, so it gets no box and isTicked
// reports it unticked.
const QueryForm::FilterDeclaration* QueryForm::declarationOf(FilterId filter) {
    for (const FilterDeclaration& declared : filterDeclarations()) {
        if (declared.filter == filter)
            return &declared;
    }
    return nullptr;
}

// The window's own caption list starts with one empty caption per declared column, for example
// eight for the money list.
QueryForm::QueryForm(core::Session& session, QueryDefinition def, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_def(std::move(def))
    , m_captions(static_cast<int>(m_def.columns.size())) {
    setObjectName(m_def.windowName);
    setWindowTitle(m_def.caption);
    buildControls();
    // Sizes are declared in twips and converted here, for example 13000 by 7000 for the money
    // list.
    resize(ui::twips(m_def.widthTwips), ui::twips(m_def.heightTwips));
}

QueryForm::~QueryForm() {
    // The grid must let go of the recordset before it is freed.
    m_model->setRecordset(nullptr);
    // A search still reading stops here: its worker is done before the window's parts go.
    m_run.reset();
}

// ---------------------------------------------------------------- building the window

void QueryForm::buildControls() {
    // Tab 0 holds the conditions and tab 1 the results; ResultTab and m_tabBeforeRun store these
    // indices.
    SSTab1 = named(new QTabWidget(this), "SSTab1");
    SSTab1->addTab(buildConditionsTab(), QStringLiteral("查询条件"));

    auto* resultPage = new QWidget(SSTab1);
    DataGrid1 = named(new QTableView(resultPage), "DataGrid1");
    // The model belongs to the window and serves whichever is bound, the full result or a search's
    // first screen.
    m_model = new RecordsetModel(this);
    DataGrid1->setModel(m_model);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setWordWrap(false);
    DataGrid1->setSortingEnabled(false);
    // Fixed row heights keep a grid of many thousand rows as cheap as one screen of them.
    DataGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DataGrid1->verticalHeader()->setDefaultSectionSize(ui::twips(300));
    DataGrid1->verticalHeader()->hide();
    DataGrid1->horizontalHeader()->setSectionsClickable(true);
    DataGrid1->horizontalHeader()->setHighlightSections(false);
    // GridColumns fits the grid's columns; setFitting in bindRows tells it which width changes
    // come from the program.
    m_columns = new ui::GridColumns(DataGrid1);
    lblResult = ui::newLabel(resultPage, "lblResult", {});
    auto* resultLayout = new QVBoxLayout(resultPage);
    resultLayout->addWidget(DataGrid1, 1);
    resultLayout->addWidget(lblResult);
    SSTab1->addTab(resultPage, QStringLiteral("查询结果"));

    cmdSch = ui::newButton(this, "cmdSch", QStringLiteral("查询"));
    cmdExl = ui::newButton(this, "cmdExl", QStringLiteral("导出"));
    cmdDrjc = ui::newButton(this, "cmdDrjc", QStringLiteral("打印"));
    cmdCancel = ui::newButton(this, "cmdCancel", QStringLiteral("关闭"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {cmdSch, cmdExl, cmdDrjc, cmdCancel})
        buttons->addWidget(button);
    buttons->addStretch(1);
    // Kept so that addCommandButton can place a window's own buttons above Close.
    m_commands = buttons;

    auto* layout = new QHBoxLayout(this);
    // The margin is at least 200 twips, even for a definition declaring 0. The bottom takes the
    // odd pixel, so a 13-pixel margin gives 6 on three sides and 7 below.
    const int margin = ui::twips(std::max(m_def.resizeMarginTwips, 200));
    layout->setContentsMargins(margin / 2, margin / 2, margin / 2, margin - margin / 2);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);

    connect(cmdSch, &QPushButton::clicked, this, &QueryForm::cmdSch_Click);
    connect(cmdExl, &QPushButton::clicked, this, &QueryForm::cmdExl_Click);
    connect(cmdDrjc, &QPushButton::clicked, this, &QueryForm::cmdDrjc_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QueryForm::cmdCancel_Click);
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &QueryForm::DataGrid1_HeadClick);
    // The base double-click does nothing; subclasses override it.
    connect(DataGrid1, &QTableView::doubleClicked, this, &QueryForm::DataGrid1_DblClick);
}

QWidget* QueryForm::buildConditionsTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    int row = 0;
    // Each input goes into the row of its check box and spans columns 1 to 3; the date pair uses
    // columns 1 and 3 with the label between them.
    const auto addInput = [&](const FilterDeclaration& declared) {
        switch (declared.input) {
        case FilterInput::None:
            break;
        case FilterInput::PartBox:
            Combo1 = named(new QComboBox(page), "Combo1");
            Combo1->setEditable(true);
            // The list only offers numbers; what is typed stays as typed.
            Combo1->setInsertPolicy(QComboBox::NoInsert);
            Combo1->setCompleter(nullptr);
            Combo1->setMinimumWidth(ui::twips(3000));
            // Key releases on the box reach Combo1_KeyUp through eventFilter.
            Combo1->installEventFilter(this);
            grid->addWidget(Combo1, row, 1, 1, 3);
            break;
        case FilterInput::Text: {
            QLineEdit* box = ui::newBox(page, declared.textName);
            box->setMinimumWidth(ui::twips(3000));
            // Stores the new box in the member that the table names, so later lookups find it.
            this->*declared.text = box;
            grid->addWidget(box, row, 1, 1, 3);
            break;
        }
        case FilterInput::Users:
            cmbUsers = named(new QComboBox(page), "cmbUsers");
            cmbUsers->setMinimumWidth(ui::twips(3000));
            grid->addWidget(cmbUsers, row, 1, 1, 3);
            break;
        case FilterInput::Dates:
            DTPicker1 = named(new QDateEdit(page), "DTPicker1");
            lblTo = ui::newLabel(page, "lblTo", QStringLiteral("至"));
            DTPicker2 = named(new QDateEdit(page), "DTPicker2");
            for (QDateEdit* picker : {DTPicker1, DTPicker2}) {
                picker->setCalendarPopup(true);
                picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
                picker->setMinimumWidth(ui::twips(1800));
            }
            grid->addWidget(DTPicker1, row, 1);
            grid->addWidget(lblTo, row, 2, Qt::AlignCenter);
            grid->addWidget(DTPicker2, row, 3);
            break;
        }
    };
    for (const FilterControl& control : m_def.filters) {
        const FilterDeclaration* declared = declarationOf(control.filter);
        // A filter without a declaration gets no box and no grid row.
        if (!declared)
            continue;
        QCheckBox* box = named(new QCheckBox(control.caption, page), declared->checkName);
        this->*declared->check = box;
        addInput(*declared);
        // Connected to toggled, so a setChecked from code, as in the More and Less exclusion, runs
        // the same handler as a click.
        connect(box, &QCheckBox::toggled, this, declared->clicked);
        grid->addWidget(box, row, 0);
        ++row;
    }
    grid->setRowStretch(row, 1);
    // Column 4 takes the spare width, which keeps the inputs at their minimum sizes on the left.
    grid->setColumnStretch(4, 1);

    auto* layout = new QHBoxLayout(page);
    layout->addLayout(grid, 1);
    if (!m_def.optionCaptions.isEmpty()) {
        Frame1 = named(new QGroupBox(m_def.optionsTitle, page), "Frame1");
        auto* options = new QVBoxLayout(Frame1);
        // Captions beyond the size of the option array get no button.
        for (int i = 0; i < m_def.optionCaptions.size() && i < int(Option1.size()); ++i) {
            // The members of the option array share one name, and so one caption row.
            Option1[static_cast<std::size_t>(i)] =
                named(new QRadioButton(m_def.optionCaptions[i], Frame1), "Option1");
            options->addWidget(Option1[static_cast<std::size_t>(i)]);
        }
        options->addStretch(1);
        layout->addWidget(Frame1, 0, Qt::AlignTop);
    }
    return page;
}

void QueryForm::addCommandButton(QPushButton* button) {
    // Needs buildControls to have run. The button also joins m_ownCommands, so searches disable
    // and restore it along with the built-in buttons.
    m_commands->insertWidget(m_commands->indexOf(cmdCancel), button);
    m_ownCommands << button;
}

// ---------------------------------------------------------------- loading and closing

void QueryForm::Form_Load() {
    // Form_Load runs once after construction. A disabled export button stays disabled through
    // searches, because setLoading restores each button's earlier state.
    if (!core::canExport(m_session.role()))
        cmdExl->setEnabled(false);
    ui::captionsFollowLanguage(m_session, this, [this] { RetranslateOwnTexts(); });
    // Every input starts disabled, then the inputs whose box is ticked are enabled; inputs this
    // window never built are null and skipped.
    for (QWidget* input :
         std::initializer_list<QWidget*>{Combo1, txtPartName, txtPartMkName, txtMchMod, txtLocation,
                                         cmbUsers, DTPicker1, DTPicker2}) {
        if (input)
            input->setEnabled(false);
    }
    EnableFilterInputs();
    SSTab1->setCurrentIndex(0);
    if (cmbUsers) {
        cmbUsers->addItems(activeUserIds(m_session.db()));
        // No user is chosen at first, so a ticked user filter left alone fails the empty check.
        cmbUsers->setCurrentIndex(-1);
    }
    if (DTPicker1) {
        // Both pickers start on the clock's today, so a ticked date filter left unchanged covers
        // one day.
        const QDate today = core::clock().now().date();
        DTPicker1->setDate(today);
        DTPicker2->setDate(today);
    }
    // Opened on a chosen action (all, mostly): the same rows as no option, but it is visible.
    if (m_def.initialOption >= 0)
        Option1[static_cast<std::size_t>(m_def.initialOption)]->setChecked(true);
    // The conditions tab comes back at each resize until a search succeeds.
    ResultTab = 0;
}

void QueryForm::cmdCancel_Click() {
    UnloadWindow();
}

void QueryForm::UnloadWindow() {
    ui::closeWorkWindow(this);
}

void QueryForm::closeEvent(QCloseEvent* event) {
    // The export reads the result row by row while it lets events run; a search runs on.
    if (m_exporting || m_searching) {
        // m_searching covers the busy waits of startSearch and runBusy, while only the first
        // screen is awaited or a report reads. A run already fetching the rest in the background
        // does not hold the window open.
        event->ignore();
        return;
    }
    // Rows still coming are not wanted any more: the search stops with the window.
    abandonSearch();
    QWidget::closeEvent(event);
}

void QueryForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A zero margin, as in the movement list, leaves the tab as it is on resize.
    if (m_def.resizeMarginTwips > 0)
        Form_Resize();
}

// Selects the tab that a search last settled on, so a resize does not leave the user on a
// different tab.
void QueryForm::Form_Resize() {
    // The layout keeps the tab control the declared margin lower than the window.
    SSTab1->setCurrentIndex(ResultTab);
}

// ---------------------------------------------------------------- filters

QCheckBox* QueryForm::checkBoxOf(FilterId filter) const {
    const FilterDeclaration* declared = declarationOf(filter);
    // Null both for an undeclared filter and for one this window did not build.
    return declared ? this->*declared->check : nullptr;
}

QLineEdit* QueryForm::textInputOf(FilterId filter) const {
    const FilterDeclaration* declared = declarationOf(filter);
    return declared && declared->text ? this->*declared->text : nullptr;
}

bool QueryForm::isTicked(FilterId filter) const {
    const QCheckBox* box = checkBoxOf(filter);
    return box && box->isChecked();
}

// The part box, user list and date pickers are built in the same step as their check boxes, so a
// box that exists has its input. Unticking a text filter clears its box, so the typed text is gone
// if the filter is ticked again.
void QueryForm::EnableFilterInputs() {
    if (chkDate) {
        DTPicker1->setEnabled(chkDate->isChecked());
        DTPicker2->setEnabled(chkDate->isChecked());
    }
    if (chkPartNo)
        Combo1->setEnabled(chkPartNo->isChecked());
    if (chkUser)
        cmbUsers->setEnabled(chkUser->isChecked());
    for (const FilterDeclaration& declared : filterDeclarations()) {
        QLineEdit* input = declared.text ? this->*declared.text : nullptr;
        if (!input)
            continue;
        const bool ticked = isTicked(declared.filter);
        input->setEnabled(ticked);
        input->setFrame(ticked);
        if (!ticked)
            input->clear();
    }
}

void QueryForm::textFilterClicked(QCheckBox* box, QWidget* input) {
    EnableFilterInputs();
    // Focus goes to the input only when the filter is ticked.
    if (box->isChecked())
        input->setFocus(Qt::OtherFocusReason);
}

void QueryForm::chkPartNo_Click() {
    textFilterClicked(chkPartNo, Combo1);
}
void QueryForm::chkPartName_Click() {
    textFilterClicked(chkPartName, txtPartName);
}
void QueryForm::chkPartMkName_Click() {
    textFilterClicked(chkPartMkName, txtPartMkName);
}
void QueryForm::chkMchMod_Click() {
    textFilterClicked(chkMchMod, txtMchMod);
}
void QueryForm::chkLocation_Click() {
    textFilterClicked(chkLocation, txtLocation);
}
void QueryForm::chkUser_Click() {
    // The user list and the dates get no focus when ticked.
    EnableFilterInputs();
}
void QueryForm::chkDate_Click() {
    EnableFilterInputs();
}

void QueryForm::chkMore_Click() {
    // More and Less exclude each other. Unticking the other box fires its handler, which then sees
    // its own box unticked and does nothing.
    if (chkMore->isChecked() && chkLess && chkLess->isChecked())
        chkLess->setChecked(false);
}

void QueryForm::chkLess_Click() {
    if (chkLess->isChecked() && chkMore && chkMore->isChecked())
        chkMore->setChecked(false);
}

// Returns the index of the first ticked option, or -1 when none is ticked, as in windows without
// options; null slots are skipped.
int QueryForm::ChosenOption() const {
    for (std::size_t i = 0; i < Option1.size(); ++i) {
        if (Option1[i] && Option1[i]->isChecked())
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------- input check

bool QueryForm::CheckNotEmpty(const QString& text, const QString& message) {
    if (!text.isEmpty())
        return true;
    // The empty-input message appears under the client's full title, unlike search errors.
    ui::msgBox(this, message, QString::fromLatin1(core::kClientTitle), ui::MsgIcon::Exclamation);
    return false;
}

bool QueryForm::CheckFilterInput() {
    // Checks run in the definition's order, and the first failure stops the search with its
    // message. Filters that are unticked, or missing from the checks, pass untested.
    for (const CheckLine& line : m_def.checks) {
        if (!isTicked(line.filter))
            continue;
        switch (line.filter) {
        case FilterId::PartNo:
            // Only the part box is trimmed before the empty test.
            if (!CheckNotEmpty(Combo1->currentText().trimmed(),
                               ui::msgText(m_session, line.messageId)))
                return false;
            if (line.clean)
                Combo1->setEditText(core::registeredText(Combo1->currentText()));
            break;
        case FilterId::PartName:
        case FilterId::PartMkName:
        case FilterId::MchMod:
        case FilterId::Location: {
            QLineEdit* input = textInputOf(line.filter);
            if (!CheckNotEmpty(input->text(), ui::msgText(m_session, line.messageId)))
                return false;
            if (line.clean)
                input->setText(core::registeredText(input->text()));
            break;
        }
        case FilterId::User:
            if (!CheckNotEmpty(cmbUsers->currentText(), ui::msgText(m_session, line.messageId)))
                return false;
            break;
        case FilterId::Date:
            // Equal days pass; only a start day after the end day fails.
            if (DTPicker1->date() > DTPicker2->date()) {
                ui::ShowMsgById(m_session, this, line.messageId, ui::MsgIcon::Exclamation);
                return false;
            }
            break;
        case FilterId::More:
        case FilterId::Less:
        case FilterId::Action:
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- search

QueryFilter QueryForm::filterFromInputs() const {
    // Unticked filters stay empty optionals; ticked ones carry their text as it stands after the
    // checks and cleaning.
    QueryFilter filter;
    const auto typed = [this](FilterId id, const QString& text) {
        return isTicked(id) ? std::optional<QString>(text) : std::nullopt;
    };
    if (chkPartNo)
        filter.partNo = typed(FilterId::PartNo, Combo1->currentText());
    if (chkUser)
        filter.user = typed(FilterId::User, cmbUsers->currentText());
    for (auto [id, value] : {std::pair{FilterId::PartName, &filter.partName},
                             std::pair{FilterId::PartMkName, &filter.makerName},
                             std::pair{FilterId::MchMod, &filter.model},
                             std::pair{FilterId::Location, &filter.location}}) {
        // Text filters this window did not build keep their default values.
        if (const QLineEdit* input = textInputOf(id))
            *value = typed(id, input->text());
    }
    if (isTicked(FilterId::Date))
        filter.days = DayRange{DTPicker1->date(), DTPicker2->date()};
    filter.atOrAboveSafety = isTicked(FilterId::More);
    filter.belowSafety = isTicked(FilterId::Less);
    // This is -1 when no option is ticked.
    filter.action = ChosenOption();
    filter.language = m_session.langIndex();
    return filter;
}

void QueryForm::showSearchError(const QString& description) {
    // Silent only for windows that declare it, as stock status does.
    if (m_def.silentSearchErrors)
        return;
    // Database errors of a search are shown under the client's short name.
    ui::msgBox(this, description, QString::fromLatin1(core::kShortTitle), ui::MsgIcon::Critical);
}

void QueryForm::cmdSch_Click() {
    // A search is refused during an export, during a busy wait, or while an earlier run still
    // fetches the rest.
    if (m_exporting || m_searching || m_run)
        return;
    try {
        // BeforeSearch runs before the checks, so a window writes its captions even when a check
        // fails.
        BeforeSearch();
        if (!CheckFilterInput())
            return;
        const QueryFilter filter = filterFromInputs();
        // A failed or stopped search leaves the previous result, grid and tab as they were.
        startSearch(searchStatement(m_def.kind, filter),
                    firstRowsStatement(m_def.kind, filter, kScreenRows), true);
    } catch (const data::DbError& error) {
        // The search's rule: the driver's text under the short title; the old result stays.
        showSearchError(error.description());
    }
}

// Reads one statement on the session's connection under the busy indicator; the report uses it.
// Null means the user cancelled. The scope guard clears m_searching on every exit, including a
// throw.
std::unique_ptr<data::Recordset> QueryForm::runBusy(const data::Statement& statement) {
    m_searching = true;
    const auto done = qScopeGuard([this] { m_searching = false; });
    data::Connection& conn = m_session.db();
    try {
        // The design's Chinese cancel caption; Qt's own caption in the other languages.
        const QString cancel = m_session.langIndex() == 2 ? QStringLiteral("取消") : QString();
        ui::BusyIndicator busy(this, QStringLiteral("busySearch"),
                               queryText(m_session, searchingText()), {}, cancel);
        return std::make_unique<data::Recordset>(data::runCancellable(
            conn, [&conn, &statement] { return runSearch(conn, statement); }, ui::kBusyQuietMs,
            busy.waiting()));
    } catch (const data::RunCancelled&) {
        return nullptr;
    }
}

// Takes one of two paths. If the run finishes within the first wait, everything is shown at once.
// Otherwise the run stays in m_run with its statements, and the first screen is shown until
// searchNews takes over. m_rs is untouched on the second path, so the old result can come back.
void QueryForm::startSearch(const data::Statement& statement, const data::Statement& firstRows,
                            bool toResultTab) {
    m_searching = true;
    const auto done = qScopeGuard([this] { m_searching = false; });
    // The worker's news reaches the window on its own thread; the window waits for the worker
    // before it goes, so `this` outlives every call.
    auto run = std::make_unique<SearchRun>(
        m_session.db().linkSettings(), firstRows, statement, kScreenRows, [this] {
            QMetaObject::invokeMethod(
                this, [this] { searchNews(); }, Qt::QueuedConnection);
        });
    // An optional hook that is handed to the run before it starts.
    if (m_beforeRestOfRows)
        run->setBeforeRest(m_beforeRestOfRows);
    run->start();
    // A stop asked during the wait changes nothing, and the local run is released on return.
    if (!waitForFirstRows(*run))
        return;
    if (run->finished()) {
        // The error reaches the handler in cmdSch_Click; no result has been replaced yet.
        if (std::optional<data::DbError> failure = run->failure())
            throw *failure;
        // A reread keeps the current tab and does not record its statements again.
        if (toResultTab) {
            LastSql = statement;
            m_lastFirstRows = firstRows;
            ResultTab = 1;
            SSTab1->setCurrentIndex(1);
        }
        showRows(run->takeAllRows());
        return;
    }
    // The partial path: the first screen is kept in m_firstRows and bound, while m_rs still holds
    // the previous result.
    m_firstRows = run->takeFirstRows();
    m_run = std::move(run);
    m_runStatement = statement;
    m_runFirstRows = firstRows;
    m_runSetsLastSql = toResultTab;
    // Saved so that a stopped or failed run can return the user to the tab shown before it.
    m_tabBeforeRun = ResultTab;
    if (toResultTab) {
        ResultTab = 1;
        SSTab1->setCurrentIndex(1);
    }
    bindRows(m_firstRows.get());
    lblResult->setText(queryText(m_session, searchingText()));
    // Buttons and header clicks stay off until the full result or a failure comes in.
    setLoading(true);
    // The end may have come while the first screen was taken: its news is not lost.
    QMetaObject::invokeMethod(
        this, [this] { searchNews(); }, Qt::QueuedConnection);
}

// Polls every 20 ms. The indicator is asked only after ui::kBusyQuietMs; a refusal asks the run to
// stop, but the loop still waits until the run's own wait succeeds. Returns false whenever a stop
// was asked, even if rows came.
bool QueryForm::waitForFirstRows(SearchRun& run) {
    // The design's Chinese cancel caption; Qt's own caption in the other languages.
    const QString cancel = m_session.langIndex() == 2 ? QStringLiteral("取消") : QString();
    ui::BusyIndicator busy(this, QStringLiteral("busySearch"),
                           queryText(m_session, searchingText()), {}, cancel);
    QElapsedTimer waited;
    waited.start();
    while (!run.waitForFirstRows(20)) {
        if (waited.elapsed() >= ui::kBusyQuietMs && !busy.keepWaiting(data::RunPhase::Running))
            run.stop();
    }
    return !run.stopAsked();
}

void QueryForm::searchNews() {
    // Called both by the worker's queued news and by the queued call from startSearch. Until the
    // run ends, and after its rows have been taken, it does nothing. For example, if both calls
    // arrive after the end, the first takes the rows and the second finds m_run empty.
    if (!m_run || !m_run->finished())
        return;
    std::unique_ptr<data::Recordset> all = m_run->takeAllRows();
    const std::optional<data::DbError> failure = m_run->failure();
    m_run.reset();
    setLoading(false);
    // No rows means a stop or a failure; the previous result and tab come back before any message.
    if (!all) {
        showPreviousResult();
        if (failure)
            showSearchError(failure->description());
        return;
    }
    // Only a run started by the search button records its statements for reread and print.
    if (m_runSetsLastSql) {
        LastSql = m_runStatement;
        m_lastFirstRows = m_runFirstRows;
    }
    // The first screen is the start of the whole result: the clerk stays where he was in it.
    const int scrolled = DataGrid1->verticalScrollBar()->value();
    const QModelIndex current = DataGrid1->currentIndex();
    showRows(std::move(all));
    m_firstRows.reset();
    // The current cell's row and column are set again at the same indices in the full result.
    if (current.isValid())
        DataGrid1->setCurrentIndex(m_model->index(current.row(), current.column()));
    DataGrid1->verticalScrollBar()->setValue(scrolled);
}

void QueryForm::abandonSearch() {
    // Without a run in progress there is nothing to drop.
    if (!m_run)
        return;
    m_run.reset();
    setLoading(false);
    showPreviousResult();
}

// Rebinding hides the sort arrow, so a single-key sort that still applies to m_rs is shown again.
// With no earlier result, the count label is cleared.
void QueryForm::showPreviousResult() {
    ResultTab = m_tabBeforeRun;
    SSTab1->setCurrentIndex(ResultTab);
    bindRows(m_rs.get());
    if (m_rs) {
        ShowResultCount();
        // A sorted result comes back sorted: its header says so again.
        const QList<data::SortKey>& sort = m_rs->sort();
        // Only a single-key sort gets an arrow; several keys or none leave it hidden.
        const int column = sort.size() == 1 ? m_rs->columnIndex(sort.front().column) : -1;
        if (column >= 0) {
            DataGrid1->horizontalHeader()->setSortIndicatorShown(true);
            DataGrid1->horizontalHeader()->setSortIndicator(
                column, sort.front().descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    } else {
        lblResult->clear();
    }
    m_firstRows.reset();
}

QList<QPushButton*> QueryForm::commandButtons() const {
    // The order is fixed, so the states saved when loading starts line up with the buttons when it
    // ends.
    return QList<QPushButton*>{cmdSch, cmdExl, cmdDrjc} + m_ownCommands;
}

void QueryForm::setLoading(bool loading) {
    const QList<QPushButton*> buttons = commandButtons();
    if (loading) {
        m_enabledBeforeLoading.clear();
        for (QPushButton* button : buttons) {
            m_enabledBeforeLoading.push_back(button->isEnabled());
            button->setEnabled(false);
        }
    } else {
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            // States are restored only for the buttons that were saved; a button added during
            // loading keeps its own state.
            if (static_cast<std::size_t>(i) < m_enabledBeforeLoading.size())
                buttons[i]->setEnabled(m_enabledBeforeLoading[static_cast<std::size_t>(i)]);
        }
        m_enabledBeforeLoading.clear();
    }
    // A header click sorts the whole result, so it waits for all of it.
    DataGrid1->horizontalHeader()->setSectionsClickable(!loading);
}

// Repeats the last search's statements without moving to the results tab. It needs an earlier
// result, and nothing else may be running.
void QueryForm::rereadRows() {
    if (m_exporting || m_searching || m_run || !m_rs)
        return;
    startSearch(LastSql, m_lastFirstRows, false);
}

void QueryForm::showRows(std::unique_ptr<data::Recordset> rows) {
    // The grid lets go of the old result before it is freed.
    m_model->setRecordset(nullptr);
    m_rs = std::move(rows);
    bindRows(m_rs.get());
    ShowResultCount();
}

// Binds either a full result or a first screen, and refills the captions and widths each time,
// since caption arrays may be shared and rewritten by other windows.
void QueryForm::bindRows(const data::Recordset* rows) {
    // Binding and formatting are the program's changes, not the user's column widths.
    m_columns->setFitting(true);
    const auto fitted = qScopeGuard([this] { m_columns->setFitting(false); });
    // Unbound first, so the model drops any old rows before the new ones arrive.
    m_model->setRecordset(nullptr);
    // A fresh result is in the statement's order; an arrow from an earlier sort would lie.
    DataGrid1->horizontalHeader()->setSortIndicatorShown(false);
    // Bound even without rows: the header row still says what the search would have shown.
    m_model->setRecordset(rows);
    FillCaptions();
    SetGridCaptionWidth();
}

void QueryForm::ShowResultCount() {
    // Shows 0 when there is no result.
    lblResult->setText(queryText(m_session, QStringLiteral("找到　%1 条记录."))
                           .arg(m_rs ? m_rs->recordCount() : 0));
}

void QueryForm::RetranslateOwnTexts() {
    for (const FilterControl& control : std::as_const(m_def.filters)) {
        if (QCheckBox* box = checkBoxOf(control.filter))
            box->setText(queryText(m_session, control.caption));
    }
    if (Frame1)
        Frame1->setTitle(queryText(m_session, m_def.optionsTitle));
    if (DTPicker1) {
        ui::useQtLanguageIn(DTPicker1);
        ui::useQtLanguageIn(DTPicker2);
    }
    for (int i = 0; i < m_def.optionCaptions.size() && i < int(Option1.size()); ++i) {
        if (QRadioButton* option = Option1[static_cast<std::size_t>(i)])
            option->setText(queryText(m_session, m_def.optionCaptions[i]));
    }
    // A search still fetching keeps its waiting text, now in the new language.
    if (m_run)
        lblResult->setText(queryText(m_session, searchingText()));
    // A result on show takes the new language's captions and count at once.
    if (m_rs && m_model->recordset() == m_rs.get()) {
        ShowResultCount();
        FillCaptions();
        SetGridCaptionWidth();
    }
}

QStringList& QueryForm::Captions() {
    // Returns the definition's shared array when it names one, otherwise this window's own list.
    return m_def.captionArray ? m_def.captionArray() : m_captions;
}

// With neither a fill function nor own captions, the list keeps whatever it held, which is empty
// captions at first.
void QueryForm::FillCaptions() {
    if (m_def.fillCaptions) {
        m_def.fillCaptions(m_session);
    } else if (!m_def.ownCaptions.isEmpty()) {
        m_captions = m_def.ownCaptions;
        for (QString& caption : m_captions)
            caption = queryText(m_session, caption);
    }
}

// Columns beyond the declared ones stay shown, with no caption set here. A declared width becomes
// a minimum, and a column tied to options shows only when the chosen option's bit is set.
void QueryForm::SetGridCaptionWidth() {
    const QStringList& captions = Captions();
    const int option = ChosenOption();
    QHash<int, int> minimumWidths;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (column >= m_def.columns.size()) {
            DataGrid1->setColumnHidden(column, false);
            continue;
        }
        const GridColumn& look = m_def.columns[column];
        bool shown = look.shown;
        if (shown && look.onlyForOptions != 0)
            shown = option >= 0 && (look.onlyForOptions & (1u << option)) != 0;
        m_model->setCentred(column, look.centred);
        if (look.widthTwips > 0)
            minimumWidths.insert(column, ui::twips(look.widthTwips));
        // A caption list shorter than the columns gives an empty caption.
        if (look.captioned && shown)
            m_model->setCaption(column, captions.value(column));
        DataGrid1->setColumnHidden(column, !shown);
    }
    // The row height is set again at each layout.
    DataGrid1->verticalHeader()->setDefaultSectionSize(ui::twips(300));
    // The declared widths are the least a column gets; header and content may ask for more.
    m_columns->fit(minimumWidths);
}

// ---------------------------------------------------------------- grid

void QueryForm::DataGrid1_HeadClick(int column) {
    // A click before any search, or on a grid without rows, does nothing. The sort works on the
    // result's own columns in memory, so nothing here can fail on the data.
    if (m_exporting || !m_rs || m_model->recordset() != m_rs.get() || column < 0 ||
        column >= m_rs->columnCount())
        return;
    // The sort key is the column's name in the result, not its position.
    const QString field = m_rs->columnName(column);
    const QList<data::SortKey>& current = m_rs->sort();
    // First click ascending, then the direction alternates while the column stays the same.
    const bool descending =
        current.size() == 1 && current.front().column == field && !current.front().descending;
    // Example: a first click on column 2 sorts it ascending, a second descending, a third
    // ascending again; a click on another column starts ascending.
    m_rs->setSort({data::SortKey{field, descending}});
    // The model is told that the rows moved; the result itself is not read again.
    m_model->rowsReordered();
    DataGrid1->horizontalHeader()->setSortIndicatorShown(true);
    DataGrid1->horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder
                                                                       : Qt::AscendingOrder);
}

void QueryForm::DataGrid1_DblClick() {}

// ---------------------------------------------------------------- export and report

void QueryForm::cmdExl_Click() {
    // Export takes the full last result, never a first screen. It is refused while a run fetches
    // the rest and for roles without the export right.
    if (m_exporting || m_run || !core::canExport(m_session.role()))
        return;
    if (!m_rs) {
        ui::ShowMsgById(m_session, this, kSearchBeforeExport, ui::MsgIcon::Exclamation);
        return;
    }
    // Captions are refilled first, since a shared array may hold another window's texts.
    FillCaptions();
    // Set for the length of the export, so closing and searching wait for it.
    m_exporting = true;
    ExportToExcel(this, *m_rs, exportHeaders(*DataGrid1, Captions()), QStringLiteral("schResult"));
    m_exporting = false;
}

void QueryForm::cmdDrjc_Click() {
    // No printing while a run fetches the rest.
    if (m_exporting || m_run)
        return;
    if (!m_rs) {
        ui::ShowMsgById(m_session, this, kSearchBeforePrint, ui::MsgIcon::Exclamation);
        return;
    }
    ShowReport();
}

// The report follows the window's name, and windows without a report print nothing. It reads from
// LastSql, the statement of the last search that completed from the search button.
void QueryForm::ShowReport() {
    QueryReportKind kind{};
    if (!reportOfWindow(m_def.windowName, kind) || m_searching)
        return;
    // The report reads under the same busy indicator as a search; Cancel shows no report.
    const RowReader readBusy = [this](const data::Statement& statement) {
        // A cancelled read becomes RunCancelled, which is caught below.
        std::unique_ptr<data::Recordset> rows = runBusy(statement);
        if (!rows)
            throw data::RunCancelled{};
        return std::move(*rows);
    };
    try {
        // A page-high preview would reach below a small screen's edge.
        if (QWidget* preview = showQueryReport(kind, m_session, LastSql, this, readBusy))
            ui::fitOnScreen(preview);
    } catch (const data::RunCancelled&) {
        // Stopped on request: nothing to show.
    }
}

// ---------------------------------------------------------------- part-number box

bool QueryForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Combo1 && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Combo1_KeyUp(key->key(), static_cast<int>(key->modifiers()));
    }
    // After the key handler has run, the event goes on to the base class filter.
    return QWidget::eventFilter(watched, event);
}

// An empty answer leaves the list and the typed text as they were and returns focus to the box.
void QueryForm::fillPartList(const QString& text) {
    const QStringList numbers = ledger::partNumbersStartingWith(m_session.db(), text);
    if (numbers.isEmpty()) {
        Combo1->setFocus(Qt::OtherFocusReason);
        return;
    }
    Combo1->clear();
    Combo1->addItems(numbers);
    // Filling the list must not replace what was typed.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(text);
    Combo1->showPopup();
}

// Up or Down with six or more characters checks that the number exists, showing message 296 when
// it does not. Return or Enter with six or more characters does the same. With shorter text,
// Return or Enter lists the numbers starting with it, for example all numbers beginning with 12
// for '12'. Other keys do nothing.
void QueryForm::Combo1_KeyUp(int key, int shift) {
    Q_UNUSED(shift)
    try {
        const QString text = Combo1->currentText();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (text.size() >= 6 && !ledger::findPart(m_session.db(), text))
                ui::ShowMsgById(m_session, this, 296, ui::MsgIcon::Critical);
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (text.size() > 5) {
                if (!ledger::findPart(m_session.db(), text))
                    ui::ShowMsgById(m_session, this, 296, ui::MsgIcon::Critical);
            } else {
                fillPartList(text);
            }
        }
    } catch (const data::DbError&) {
        // The lookup box's rule: a failing lookup ends without a message.
    }
}

} // namespace queries

#pragma once

#include "session/Session.h"

#include "data/Recordset.h"
#include "data/Statement.h"
#include "queries/QueryRules.h"
#include "queries/SearchRun.h"
#include "ui/WorkWindows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace ui {
class GridColumns;
}

namespace queries {

class RecordsetModel;

// A filter the window shows, with its check box's caption.
struct FilterControl {
    FilterId filter;
    QString caption;
};

// One line of the input check: run when the filter is ticked; `messageId` is shown on failure.
// `clean` replaces the text in its box by its cleaned form once it passed.
struct CheckLine {
    FilterId filter;
    int messageId = 0;
    bool clean = false;
};

// How the grid shows one column of the result.
struct GridColumn {
    int widthTwips = 0;
    bool centred = false;
    // False: the header keeps the field name instead of the caption array's slot.
    bool captioned = true;
    bool shown = true;
    // Bits of Option1 indexes: when not 0 the column shows only while one of them is chosen.
    std::uint8_t onlyForOptions = 0;
};

// Everything a query window declares; the behaviour around it is the same for all of them.
struct QueryDefinition {
    QString windowName;
    QString caption;
    QList<FilterControl> filters;                      // in the order they are laid out
    QStringList optionCaptions;                        // Option1(0..n); empty: no action options
    QString optionsTitle = QStringLiteral("操作类型"); // the options' frame
    // The option chosen when the window opens; -1: none.
    int initialOption = -1;
    QueryKind kind = QueryKind::Catalogue; // the statement the search runs
    QList<CheckLine> checks;               // in the order they run
    QList<GridColumn> columns;             // the columns the caption routine formats, from column 0
    // Where the grid's captions and the export's header row come from: a caption array shared
    // with other windows and the routine that fills it, or else the window's own fixed captions.
    QStringList& (*captionArray)() = nullptr;
    void (*fillCaptions)(const core::Session& session) = nullptr;
    QStringList ownCaptions;
    // A database error ends the search without a message (the grid keeps what it showed).
    bool silentSearchErrors = false;
    // Tab height = window height less this many twips; 0: the window has no resize handler.
    int resizeMarginTwips = 200;
    int widthTwips = 15000;
    int heightTwips = 8000;
};

// The query window design written once: filter check boxes and their inputs, the input check,
// the statement built from the declared pieces with every typed value bound, the result grid
// over the client-side recordset with header sorting, the count label, export and close.
class QueryForm : public QWidget, public ui::RowsView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueryForm)

public:
    ~QueryForm() override;

    virtual void Form_Load();
    // Runs LastSql again and shows its rows, keeping the window's filters as they are.
    void rereadRows() override;

    // The last statement the search ran, with its bound values: the printed report runs it again.
    const data::Statement& lastStatement() const { return LastSql; }
    // The tab shown after the next resize: 0 after loading, 1 after a search.
    int resultTab() const { return ResultTab; }
    // The result of the last search; null before the first one.
    const data::Recordset* Result() const { return m_rs.get(); }
    // The caption array of this window: grid captions and the export's header row.
    virtual QStringList& Captions();
    // Index of the chosen action option, or -1.
    int ChosenOption() const;
    // A search has shown its first screen and the rest of its rows is still coming: meanwhile
    // the grid shows that screen, and search, sort, export, print and the window's own commands
    // wait for the whole result.
    bool isLoadingRows() const { return m_run != nullptr; }
    // Test hook: runs off the window's thread between a search's first screen and the rest.
    void setBeforeRestOfRows(std::function<void()> hook) { m_beforeRestOfRows = std::move(hook); }

protected:
    core::Session& m_session;
    explicit QueryForm(core::Session& session, QueryDefinition def, QWidget* parent = nullptr);

    void cmdSch_Click();
    virtual void DataGrid1_DblClick();

    // Start of every search, before the input check.
    virtual void BeforeSearch() {}
    // Fills the caption array where the window fills it lazily (after a search, before export).
    virtual void FillCaptions();
    // Widths, alignment, row height, captions and hidden columns of the grid.
    virtual void SetGridCaptionWidth();
    // The texts the window sets itself, in the session's language; runs at load and at every
    // change of the language, before the captions of the text table.
    virtual void RetranslateOwnTexts();
    // The window's printed report (by the window's name); it re-runs LastSql.
    virtual void ShowReport();

    // Adds a command button to the column of buttons, above Close.
    void addCommandButton(QPushButton* button);

    void EnableFilterInputs();
    bool CheckFilterInput();
    bool CheckNotEmpty(const QString& text, const QString& message);
    // Closes the window (its frame inside the main window, if any).
    void UnloadWindow();

    const QueryDefinition& definition() const { return m_def; }
    RecordsetModel* model() const { return m_model; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QTabWidget* SSTab1 = nullptr;
    QTableView* DataGrid1 = nullptr;
    QPushButton* cmdSch = nullptr;
    std::array<QRadioButton*, 5> Option1{};

private:
    // How the window builds one filter's check box and input (QueryForm.cpp).
    struct FilterDeclaration;
    static std::span<const FilterDeclaration> filterDeclarations();
    // Null for the action options, which have a frame of their own.
    static const FilterDeclaration* declarationOf(FilterId filter);

    void Form_Resize();
    void cmdExl_Click();
    void cmdDrjc_Click();
    void cmdCancel_Click();
    void DataGrid1_HeadClick(int column);
    void Combo1_KeyUp(int key, int shift);

    void chkPartNo_Click();
    void chkPartName_Click();
    void chkPartMkName_Click();
    void chkMchMod_Click();
    void chkLocation_Click();
    void chkUser_Click();
    void chkDate_Click();
    void chkMore_Click();
    void chkLess_Click();

    data::Statement LastSql;
    data::Statement m_lastFirstRows; // LastSql's first screen
    int ResultTab = 0;

    QLabel* lblResult = nullptr;
    QPushButton* cmdExl = nullptr;
    QPushButton* cmdDrjc = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Filter controls; null when the window does not offer that filter.
    QCheckBox* chkPartNo = nullptr;
    QComboBox* Combo1 = nullptr;
    QCheckBox* chkPartName = nullptr;
    QLineEdit* txtPartName = nullptr;
    QCheckBox* chkPartMkName = nullptr;
    QLineEdit* txtPartMkName = nullptr;
    QCheckBox* chkMchMod = nullptr;
    QLineEdit* txtMchMod = nullptr;
    QCheckBox* chkLocation = nullptr;
    QLineEdit* txtLocation = nullptr;
    QCheckBox* chkUser = nullptr;
    QComboBox* cmbUsers = nullptr;
    QCheckBox* chkDate = nullptr;
    QDateEdit* DTPicker1 = nullptr;
    QLabel* lblTo = nullptr;
    QDateEdit* DTPicker2 = nullptr;
    QCheckBox* chkMore = nullptr;
    QCheckBox* chkLess = nullptr;
    QGroupBox* Frame1 = nullptr;

    void buildControls();
    QWidget* buildConditionsTab();
    QCheckBox* checkBoxOf(FilterId filter) const;
    QLineEdit* textInputOf(FilterId filter) const;
    bool isTicked(FilterId filter) const;
    // The values of the ticked filters and the chosen option, as typed.
    QueryFilter filterFromInputs() const;
    void textFilterClicked(QCheckBox* box, QWidget* input);
    void fillPartList(const QString& text);
    void showSearchError(const QString& description);
    void ShowResultCount();
    // Puts a new result in place of the old one: grid, count and captions.
    void showRows(std::unique_ptr<data::Recordset> rows);
    // Binds `rows` to the grid with the window's captions and column formats.
    void bindRows(const data::Recordset* rows);
    // Runs a statement; past half a second a busy indicator offers to stop it. Null when the
    // user stopped it.
    std::unique_ptr<data::Recordset> runBusy(const data::Statement& statement);
    // Runs a search on a link of its own: waits, under the busy indicator past half a second,
    // until its first screen or its end is in, shows it and returns; the rest follows. A failure
    // before that is thrown; a stop leaves everything as it was. `toResultTab`: a search from
    // the search button, which shows the result tab.
    void startSearch(const data::Statement& statement, const data::Statement& firstRows,
                     bool toResultTab);
    // False when the clerk stopped the search while waiting.
    bool waitForFirstRows(SearchRun& run);
    // The running search has news: when it has ended, its whole result replaces the first screen,
    // or, when it failed, the previous result comes back.
    void searchNews();
    // Ends the running search at once and shows the previous result again.
    void abandonSearch();
    // Shows the last complete result (or nothing) again, as before the search began.
    void showPreviousResult();
    // The commands wait while rows are coming; afterwards each is as it was.
    void setLoading(bool loading);
    QList<QPushButton*> commandButtons() const;

    QueryDefinition m_def;
    QStringList m_captions;
    std::unique_ptr<data::Recordset> m_rs;
    RecordsetModel* m_model = nullptr;
    ui::GridColumns* m_columns = nullptr;
    QVBoxLayout* m_commands = nullptr;
    QList<QPushButton*> m_ownCommands; // added by the window, above Close
    bool m_exporting = false;
    bool m_searching = false;

    // The search whose rest is still coming, with what it will become and what it replaces.
    std::unique_ptr<SearchRun> m_run;
    std::unique_ptr<data::Recordset> m_firstRows;
    data::Statement m_runStatement;
    data::Statement m_runFirstRows;
    bool m_runSetsLastSql = false;
    int m_tabBeforeRun = 0;
    std::vector<bool> m_enabledBeforeLoading;
    std::function<void()> m_beforeRestOfRows;
};

} // namespace queries

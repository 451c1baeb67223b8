#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;
class TransactionJournal;
struct TransactionRecord;

// The 交易记录 window: the newest transactions of the journal, one row each
// with time, path, order number, state, result code and message. A row cut
// off by the end of the program stands out: only the terminal's own records
// tell how it ended.
class TransactionListDialog : public QDialog
{
    Q_OBJECT

public:
    // How many of the newest transactions the list shows.
    static constexpr int kShownRows = 200;

    explicit TransactionListDialog(TransactionJournal* journal, QWidget* parent = nullptr);

    // Reads the newest rows from the journal again.
    void refresh();

    // The text of the state column for a journal state.
    static QString stateText(const QString& state);

private:
    void initTable();
    void fillRow(int row, const TransactionRecord& record);

    TransactionJournal* const m_journal;
    QTableWidget* m_table = nullptr;
    QLabel* m_notice = nullptr;
};

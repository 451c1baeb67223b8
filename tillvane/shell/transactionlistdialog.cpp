#include "transactionlistdialog.h"

#include "transactionjournal.h"

#include <QDateTime>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

enum Column { TimeColumn, PathColumn, OrderColumn, StateColumn, CodeColumn, MessageColumn, ColumnCount };

// An interrupted transaction: dark red on a light red ground.
const QColor kInterruptedText(0x9c, 0x1c, 0x1c);
const QColor kInterruptedGround(0xfd, 0xe2, 0xe2);

QString messageOf(const QString& answer)
{
    return QJsonDocument::fromJson(answer.toUtf8()).object().value(QStringLiteral("msg")).toString();
}

} // namespace

TransactionListDialog::TransactionListDialog(TransactionJournal* journal, QWidget* parent)
    : QDialog(parent)
    , m_journal(journal)
{
    setObjectName(QStringLiteral("transactionListDialog"));
    setWindowTitle(QStringLiteral("交易记录"));
    // A plain table: the padded, rounded look of the settings form (whose
    // style sheet a child window inherits) would clip the header and cells.
    setStyleSheet(QStringLiteral("QWidget { padding: 0px; border-radius: 0px; }"
                                 "QHeaderView::section { padding: 2px 6px; }"
                                 "QPushButton { padding: 4px 16px; }"));
    resize(900, 480);
    initTable();
    refresh();
}

void TransactionListDialog::initTable()
{
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("tw_transactions"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("时间"), QStringLiteral("路径"),
        QStringLiteral("订单号"), QStringLiteral("状态"), QStringLiteral("结果码"), QStringLiteral("消息") });
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lab_journalNotice"));
    m_notice->setWordWrap(true);

    auto* reload = new QPushButton(QStringLiteral("刷新"), this);
    reload->setObjectName(QStringLiteral("btn_refresh"));
    connect(reload, &QPushButton::clicked, this, &TransactionListDialog::refresh);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_notice);
    layout->addWidget(m_table);
    layout->addWidget(reload, 0, Qt::AlignRight);
}

void TransactionListDialog::refresh()
{
    const std::optional<QList<TransactionRecord>> rows = m_journal->newest(kShownRows);
    m_table->setRowCount(0);
    if (!rows) {
        m_notice->setText(QStringLiteral("交易记录不可用，详见日志。"));
        return;
    }
    m_table->setRowCount(rows->size());
    bool anyInterrupted = false;
    for (int row = 0; row < rows->size(); ++row) {
        fillRow(row, rows->at(row));
        anyInterrupted = anyInterrupted || rows->at(row).state == TransactionState::interrupted;
    }
    m_table->resizeColumnsToContents();
    m_notice->setText(anyInterrupted
            ? QStringLiteral("标红的交易在执行中被中断，结果未知：请在终端上核对后再决定是否重做。")
            : QString());
}

void TransactionListDialog::fillRow(int row, const TransactionRecord& record)
{
    const QString texts[ColumnCount] = {
        QDateTime::fromMSecsSinceEpoch(record.startedMs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
        record.path,
        record.order,
        stateText(record.state),
        record.code ? QString::number(*record.code) : QString(),
        messageOf(record.answer),
    };
    const bool interrupted = record.state == TransactionState::interrupted;
    for (int column = 0; column < ColumnCount; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        if (interrupted) {
            item->setForeground(kInterruptedText);
            item->setBackground(kInterruptedGround);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        m_table->setItem(row, column, item);
    }
}

QString TransactionListDialog::stateText(const QString& state)
{
    if (state == TransactionState::running)
        return QStringLiteral("进行中");
    if (state == TransactionState::answered)
        return QStringLiteral("已应答");
    if (state == TransactionState::interrupted)
        return QStringLiteral("已中断，请核对终端");
    return state;
}

/*
 * Wraps one prepared SQLite statement: build it on a database, chain bind calls, then step or run
 * it and read its columns. A failed prepare leaves the statement null, and step then returns
 * SQLITE_MISUSE without calling SQLite.
 */
#include "sqlitestatement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

bool SqliteStatement::isValid() const
{
    return m_statement != nullptr;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text)
{
    // A null QString is stored as SQL NULL, while an empty but non-null string is stored as empty
    // text.
    if (text.isNull())
        return bindNull(index);
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this function returns.
    sqlite3_bind_text(m_statement, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
    return *this;
}

int SqliteStatement::step()
{
    return m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE;
}

bool SqliteStatement::run()
{
    // Steps past any result rows and ignores them; true only when SQLite reports SQLITE_DONE, so
    // an error or an invalid statement gives false.
    int rc = step();
    while (rc == SQLITE_ROW)
        rc = step();
    return rc == SQLITE_DONE;
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    // A NULL column gives a null QString, which keeps it apart from empty text.
    if (isNull(column))
        return QString();
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // An empty text column is empty, not null.
    return QString::fromUtf8(bytes ? bytes : "", sqlite3_column_bytes(m_statement, column));
}

#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement of an open SQLite database, finalised when it goes.
// Parameters are numbered from 1 and columns from 0, as in SQLite itself.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // False when the statement could not be prepared; step() then fails.
    bool isValid() const;

    // A null text binds SQL NULL.
    SqliteStatement& bind(int index, const QString& text);
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bindNull(int index);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Runs the statement to its end; whether it finished without error.
    bool run();

    bool isNull(int column) const;
    qint64 integer(int column) const;
    QString text(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
};

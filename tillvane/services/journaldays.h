#pragma once

#include <QString>

// How many days the transaction journal keeps its rows: key "JournalDays" of
// section "SYS" in the settings file at path (default 90; 0 keeps every row).
// A value below 0 or not a number keeps every row as well.
int journalDaysIn(const QString& settingsPath);

constexpr int kDefaultJournalDays = 90;

#pragma once

class QObject;

// What both ways of running do once the application object exists: create
// the user's folders when the program's own folder cannot be written, say in
// the log which folders are in use, and keep the log folder to "LogDays" days
// (removing old daily files now and once a day, for as long as parent lives).
void prepareProgramFiles(QObject* parent);

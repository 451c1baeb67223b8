#pragma once

class TillvaneDialog;

// What the program does once its window is built. The autostart entry is
// written or removed to match the saved start-with-system switch (on unless
// server.ini says otherwise). When both settings files existed the service
// starts listening at once and the window stays in the tray (it is shown when
// the desktop has no tray to reach it from, or when listening fails); on a
// first run the window is shown, with the service not yet started.
void startUp(TillvaneDialog& dialog);

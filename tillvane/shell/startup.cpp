#include "startup.h"

#include "autostart.h"
#include "tillvanedialog.h"

void startUp(TillvaneDialog& dialog)
{
    // An entry written by an earlier run must not outlive an unchecked box.
    setAutoStart(dialog.startsWithOS());
    if (dialog.settingsFilesFound()) {
        dialog.on_btn_start_clicked();
        if (!dialog.systemTrayAvailable())
            dialog.show();
    } else {
        dialog.show();
    }
}

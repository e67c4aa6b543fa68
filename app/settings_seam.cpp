/*
 * Builds a new settings dialog per call and runs it.
 */
#include "app/settings_seam.h"

#include "dialogs/settings_dlg.h"

void RunSettingsDialog()
{
    CSettingsDlg dialog;
    dialog.DoModal();
}

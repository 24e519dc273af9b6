#pragma once
// The suite's secure file dialog: the platform's file dialog, through which file-access
// security sees what the user picks. With security off it is the plain dialog.
#include <ionwright/platform/windows/framework/FileDialog.h>

class CFileDialogS : public CFileDialog {
    DECLARE_DYNAMIC(CFileDialogS)
public:
    using CFileDialog::CFileDialog;
};

/*
 * Supplies the run-time class data that ties CFileDialogS to its base CFileDialog.
 */
#include <ionwright/outside/FileDialogS.h>

IMPLEMENT_DYNAMIC(CFileDialogS, CFileDialog)

// The experiment's report text: minimal base versions until the method report lands.
#include <ionwright/method/AcquisitionExperiment.h>

void CAcquisitionExperiment::Print(CWnd*) {}

CString CAcquisitionExperiment::GetPrintTitle() { return "MS Method Report"; }

CArray<CString, CString>* CAcquisitionExperiment::GetPrintContents(long* page, CString* title) {
    if (page) *page = 0;
    if (title) title->Empty();
    m_pParamStrings.reset();
    return nullptr;
}

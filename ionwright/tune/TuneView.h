#pragma once
// The tabbed tune window: a tab form view on template 10701 whose tabs are tune pages. A host
// derives from it and adds its pages in Initialise.
#include <ionwright/outside/controls/ReadbackState.h>
#include <ionwright/tune/TabFormView.h>

class CTunePage;

class CTuneView : public CTabFormView {
    DECLARE_DYNAMIC(CTuneView)
public:
    enum { IDD = 10701 };
    explicit CTuneView(UINT nIDTemplate = IDD);
    ~CTuneView() override;

    // Adds the host's tune pages (addTabObject or addNewTab); the base tells the host to.
    virtual void Initialise();
    virtual int SetTunePages() { return 1; }
    virtual void SettingsClosing() {}
    virtual void SetReadbackState(ReadbackState) {}
    virtual void EnableMUXControls(int, int) {}
    virtual void EnableLockSprayControls() {}
    virtual void UpdateWithLastTransferValues() {}
    virtual void EnableControls() {}

    // The tune pages in the strip, in strip order.
    CTunePage* GetTunePage(int position) const;

    void OnInitialUpdate() override;
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnWMSetSliderLimits(WPARAM wParam, LPARAM lParam);
    void OnSettingsClose();

protected:
    DECLARE_MESSAGE_MAP()
};

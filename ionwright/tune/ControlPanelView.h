#pragma once
// A form view holding one tune page: the single-page form of the tune window.
#include <ionwright/outside/controls/ReadbackState.h>
#include <ionwright/platform/windows/framework/FormView.h>

class CTunePage;

class CControlPanelView : public CFormView {
    DECLARE_DYNAMIC(CControlPanelView)
public:
    explicit CControlPanelView(UINT nIDTemplate);
    ~CControlPanelView() override; // destroys and deletes the page

    virtual void SettingsClosing() {}
    virtual void SetReadbackState(ReadbackState state);
    // Creates the page (m_pPage); the base has none.
    virtual void Initialise() {}
    virtual void UpdateWithLastTransferValues();
    virtual void EnableControls(int enable);

    CTunePage* GetPage() const { return m_pPage; }

    void OnInitialUpdate() override;
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnWMSetSliderLimits(WPARAM wParam, LPARAM lParam);
    void OnSettingsClose();

protected:
    CTunePage* m_pPage = nullptr;
    DECLARE_MESSAGE_MAP()
};

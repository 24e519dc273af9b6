/*
 * Gives a form view bound instrument controls by holding one TuneControls, whose bindings, control
 * properties, control client and modification switch the inline accessors read and set directly. A
 * derived form overrides Initialise and binds its controls there through the Initialise...Control
 * methods. The user's changes have their own virtual handlers, one for each kind of control, so a
 * form can replace the handling of one kind and leave the rest alone.
 */
#pragma once
// A form view with bound controls of its own, initialised and routed as a tune page's are.
#include <ionwright/platform/windows/framework/FormView.h>
#include <ionwright/tune/TuneControls.h>

class CTuneForm : public CFormView {
    DECLARE_DYNAMIC(CTuneForm)
public:
    explicit CTuneForm(UINT nIDTemplate);
    ~CTuneForm() override;

    // Set by any user change on a form whose modification switch is on (apart from the pages').
    static int m_bModified;

    // The empty body means that a form which doesn't override this binds nothing and still works
    // as a plain form view.
    virtual void Initialise() {}
    virtual void UpdateWithLastTransferValues();
    virtual void UpdateDynamicData() {}
    virtual void InitialiseSliderControl(int id, const char* setting, const char* readback,
                                         const char* limits, BOOL readbackFlag, BOOL keepEnabled,
                                         int decimalPlaces, float increment,
                                         PolarityRelation polarity, InstrumentIonMode ionMode);
    // Differs from the overload above only in its last parameter. A call that leaves that argument
    // out can only mean this one, with flags 2; passing an InstrumentIonMode selects the other. A
    // derived class that overrides one overload hides the rest unless it adds a using declaration.
    virtual void InitialiseSliderControl(int id, const char* setting, const char* readback,
                                         const char* limits, BOOL readbackFlag, BOOL keepEnabled,
                                         int decimalPlaces, float increment,
                                         PolarityRelation polarity, DWORD flags = 2);
    // Takes no readbackFlag, and keepEnabled moves to the end, so arguments can't be copied over
    // in order from the overloads above.
    virtual int InitialiseSliderControl(CInstMonClient* client, int id, const char* setting,
                                        const char* readback, const char* limits, int decimalPlaces,
                                        float increment, PolarityRelation polarity, DWORD flags,
                                        BOOL keepEnabled);
    virtual int InitialiseEditControl(CInstMonClient* client, int id, const char* setting,
                                      const char* readback, const char* limits, int decimalPlaces,
                                      PolarityRelation polarity, DWORD flags, BOOL keepEnabled);
    virtual int InitialiseReadbackControl(CInstMonClient* client, int id, const char* symbol,
                                          int decimalPlaces, PolarityRelation polarity, DWORD flags,
                                          const char* tooltip);
    virtual int InitialiseGasFlowControl(CInstMonClient* client, int id, const char* symbol);
    virtual void OnSliderMove(UINT id);
    virtual void OnEditMove(UINT id);
    virtual void OnCommandButtonClick(UINT id);
    virtual void OnCheckboxButtonClick(UINT id);

    void AddControlProperties(int id, BOOL readback, BOOL keepEnabled);
    void EnableControls(int enable);
    void SetReadbackState(ReadbackState state);
    void SetSliderLimits(int id, double minimum, double maximum);
    void SliderCtlSetLimits(CSliderCtl* slider, const char* limits);
    void EditCtlSetLimits(CEditCtl* edit, const char* limits);
    static int GetMode(InstrumentIonMode mode, int positive);

    // The client pointer starts out null, so GetInstCtlClient can return null until this has been
    // called.
    void SetInstCtlClient(CInstCtlClient* client) { m_Controls.ctlClient = client; }
    CInstCtlClient* GetInstCtlClient() const { return m_Controls.ctlClient; }
    void SetModificationSwitch(int on) { m_Controls.modificationSwitch = on; }
    int GetBindingCount() const { return m_Controls.bindings->GetCount(); }
    // Refers to the form's own array, not a copy: it must not outlive the form, and adding an
    // entry can move the elements.
    const CArray<sControlPropertiesStruct, const sControlPropertiesStruct&>&
    GetControlProperties() const {
        return m_Controls.controlProperties;
    }

    void OnInitialUpdate() override;

    void OnDestroy();

protected:
    void MarkModified();
    // Held by value, so it is built and destroyed with the form. TuneControls forbids copying,
    // which makes the form uncopyable too.
    ionwright::TuneControls m_Controls;
    DECLARE_MESSAGE_MAP()
};

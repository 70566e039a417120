// The "Decoding Options" page that both deliverables carry, on their own settings object and
// with their own dialog and control ids.
#pragma once

#include "qxAnalysisEdits.h"

struct qxDecodingOptionsIds
{
    const QxDialogTemplate* dialog;
    int searchLimitLabel, searchLimit;
    int cacheOff, cacheOn;
    int trackingLabel, tracking;
    int enable;
    int branch, condition, subtract, common, rotateShift, trap, compare, specialPurpose;
    int exceptionDecoding, prefixLabel, prefix;
    int endian;
};

template <class Settings> class qxDecodingOptionsPage : public CPropertyPage
{
public:
    qxDecodingOptionsPage(Settings* settings, const qxDecodingOptionsIds& ids);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnBnClickedCacheOff();
    void OnBnClickedCacheOn();
    void OnBnClickedSimplifiedEnable();
    void OnBnClickedExceptionDecoding();

protected:
    void LoadFromSettings();
    void UpdateControlStates();

    const qxDecodingOptionsIds& m_ids;
    Settings* m_settings;
    CString m_searchLimit, m_tracking, m_prefix;
    CStatic m_trackingLabel, m_prefixLabel;
    CqxHexEdit m_trackingEdit, m_prefixEdit;
    // Enable, then the eight groups in the order of the bit table.
    int m_enable = 0;
    int m_group[8] = {};
    CButton m_groupBox[8];
    CWnd* m_cacheOn = nullptr;
    CWnd* m_cacheOff = nullptr;
    CWnd* m_endian = nullptr;
    CWnd* m_exception = nullptr;
};

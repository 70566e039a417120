// The Decoding Options page's behaviour; each deliverable instantiates it on its settings.
#pragma once

#include "qxDecodingOptionsPage.h"

#include <platform/wcrt.h>

namespace qxDecodingOptionsDetail
{
// The simplified-mnemonic bit of each group box, in the order of m_group.
constexpr DWORD kGroupBits[8] = {0x10, 0x20, 0x4, 0x100, 0x2, 0x40, 0x8, 0x80};

// Gives the control id for index i of m_group. The order must match kGroupBits: index 2 is
// Subtract here and bit 0x4 there. i is not checked and must be 0 to 7.
inline int GroupId(const qxDecodingOptionsIds& ids, int i)
{
    const int order[8] = {ids.branch,      ids.condition, ids.subtract, ids.common,
                          ids.rotateShift, ids.trap,      ids.compare,  ids.specialPurpose};
    return order[i];
}

// Asks the button itself, so the answer is current without UpdateData. A null window counts as not
// checked.
inline bool Checked(CWnd* w)
{
    return w && w->SendMessage(BM_GETCHECK) == BST_CHECKED;
}
} // namespace qxDecodingOptionsDetail

// ids.dialog is dereferenced here and must already be set. The page keeps a reference to ids and a
// plain pointer to settings, so both must outlive it.
template <class Settings>
qxDecodingOptionsPage<Settings>::qxDecodingOptionsPage(Settings* settings, const qxDecodingOptionsIds& ids)
    : CPropertyPage(*ids.dialog), m_ids(ids), m_settings(settings)
{
    using Page = qxDecodingOptionsPage<Settings>;
    ON_BN_CLICKED(ids.cacheOff, &Page::OnBnClickedCacheOff);
    ON_BN_CLICKED(ids.cacheOn, &Page::OnBnClickedCacheOn);
    ON_BN_CLICKED(ids.enable, &Page::OnBnClickedSimplifiedEnable);
    ON_BN_CLICKED(ids.exceptionDecoding, &Page::OnBnClickedExceptionDecoding);
}

// The cache radio buttons, the endian list and the exception box are not exchanged here; the other
// methods read and set them by message.
template <class Settings> void qxDecodingOptionsPage<Settings>::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Text(dx, m_ids.searchLimit, m_searchLimit);
    DDV_MaxChars(dx, m_searchLimit, 8);
    DDX_Control(dx, m_ids.trackingLabel, m_trackingLabel);
    DDX_Control(dx, m_ids.tracking, m_trackingEdit);
    DDX_Text(dx, m_ids.tracking, m_tracking);
    // Eight characters hold any 32-bit value in hexadecimal, here and for the prefix.
    DDV_MaxChars(dx, m_tracking, 8);
    DDX_Check(dx, m_ids.enable, m_enable);
    for (int i = 0; i < 8; ++i)
    {
        DDX_Control(dx, qxDecodingOptionsDetail::GroupId(m_ids, i), m_groupBox[i]);
        DDX_Check(dx, qxDecodingOptionsDetail::GroupId(m_ids, i), m_group[i]);
    }
    DDX_Control(dx, m_ids.prefixLabel, m_prefixLabel);
    DDX_Control(dx, m_ids.prefix, m_prefixEdit);
    DDX_Text(dx, m_ids.prefix, m_prefix);
    DDV_MaxChars(dx, m_prefix, 8);
}

template <class Settings> BOOL qxDecodingOptionsPage<Settings>::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members. The window pointers
    // must be fetched before LoadFromSettings sends messages through them.
    CDialog::OnInitDialog();
    m_cacheOn = GetDlgItem(m_ids.cacheOn);
    m_cacheOff = GetDlgItem(m_ids.cacheOff);
    m_endian = GetDlgItem(m_ids.endian);
    m_exception = GetDlgItem(m_ids.exceptionDecoding);
    LoadFromSettings();
    return TRUE;
}

template <class Settings> void qxDecodingOptionsPage<Settings>::LoadFromSettings()
{
    m_endian->SendMessage(CB_SETCURSEL, m_settings->GetEndianMode(), 0);
    m_tracking.Format(u"%X", m_settings->GetTrackingAddress());
    m_searchLimit.Format(u"%d", static_cast<int32_t>(m_settings->GetBackState()));
    m_prefix.Format(u"%X", m_settings->GetExceptionPrefix());
    // A word of 0x15 is 0x1 + 0x4 + 0x10 and ticks Enable, Subtract and Branch.
    DWORD word = 0;
    m_settings->GetSimplifiedMnemonics(word);
    m_enable = (word & 0x1) ? 1 : 0;
    for (int i = 0; i < 8; ++i)
        m_group[i] = (word & qxDecodingOptionsDetail::kGroupBits[i]) ? 1 : 0;
    // Pushes the members into the controls before UpdateControlStates decides what is greyed.
    UpdateData(FALSE);
    bool cache = m_settings->GetCacheMode();
    m_cacheOn->SendMessage(BM_SETCHECK, cache ? BST_CHECKED : BST_UNCHECKED);
    m_cacheOff->SendMessage(BM_SETCHECK, cache ? BST_UNCHECKED : BST_CHECKED);
    m_exception->SendMessage(BM_SETCHECK, m_settings->GetExceptionDecoding() ? BST_CHECKED : BST_UNCHECKED);
    UpdateControlStates();
}

template <class Settings> void qxDecodingOptionsPage<Settings>::UpdateControlStates()
{
    // The cache and exception states are read from the buttons, but the group boxes follow the
    // member m_enable, so a caller must have brought that up to date. Greying a box does not clear
    // it.
    BOOL tracking = qxDecodingOptionsDetail::Checked(m_cacheOn);
    m_trackingLabel.EnableWindow(tracking);
    m_trackingEdit.EnableWindow(tracking);
    for (CButton& box : m_groupBox)
        box.EnableWindow(m_enable != 0);
    BOOL prefix = qxDecodingOptionsDetail::Checked(m_exception);
    m_prefixLabel.EnableWindow(prefix);
    m_prefixEdit.EnableWindow(prefix);
}

template <class Settings> void qxDecodingOptionsPage<Settings>::OnBnClickedCacheOff()
{
    // Clears the partner by hand, so that one button of the pair is set. BM_SETCHECK raises no
    // click, so the two handlers don't call each other.
    m_cacheOn->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    UpdateControlStates();
}

template <class Settings> void qxDecodingOptionsPage<Settings>::OnBnClickedCacheOn()
{
    m_cacheOff->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    UpdateControlStates();
}

template <class Settings> void qxDecodingOptionsPage<Settings>::OnBnClickedSimplifiedEnable()
{
    // UpdateControlStates looks at m_enable, which still holds the state from before the click
    // until this call.
    UpdateData(TRUE);
    UpdateControlStates();
}

template <class Settings> void qxDecodingOptionsPage<Settings>::OnBnClickedExceptionDecoding()
{
    UpdateData(TRUE);
    UpdateControlStates();
}

template <class Settings> void qxDecodingOptionsPage<Settings>::OnOK()
{
    // The texts come from the members and not from the edits, so an UpdateData(TRUE) must have run
    // since the last typing. An empty text is saved as 0.
    m_settings->SetCacheMode(qxDecodingOptionsDetail::Checked(m_cacheOn), wcstoul(m_tracking, nullptr, 16));
    m_settings->SetEndianMode(static_cast<DWORD>(m_endian->SendMessage(CB_GETCURSEL)));
    m_settings->SetExceptionDecoding(qxDecodingOptionsDetail::Checked(m_exception),
                                     wcstoul(m_prefix, nullptr, 16));
    m_settings->SetBackState(wcstoul(m_searchLimit, nullptr, 10));
    // Builds the word anew from Enable and the eight group bits, so any bit outside 0x1FF is
    // dropped. Ticked groups are saved even while Enable is off.
    DWORD word = m_enable ? 0x1 : 0;
    for (int i = 0; i < 8; ++i)
    {
        if (m_group[i])
            word |= qxDecodingOptionsDetail::kGroupBits[i];
    }
    m_settings->SetSimplifiedMnemonics(word);
    CPropertyPage::OnOK();
}

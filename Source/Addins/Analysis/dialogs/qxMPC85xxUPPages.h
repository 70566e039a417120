// The local-bus property sheet's pages.
#pragma once

#include "qxDecodingOptionsPage.h"
#include "qxMPC85xxUPTemplates.h"
#include "qxOpcodeSourcePage.h"

class qxGPCMProperties;

class qxMPC85xxUPDecodingOptions : public qxDecodingOptionsPage<qxGPCMProperties>
{
public:
    explicit qxMPC85xxUPDecodingOptions(qxGPCMProperties* settings);
};

class qxMPC85xxUPOpcodeSource : public qxOpcodeSourcePage
{
public:
    explicit qxMPC85xxUPOpcodeSource(qxGPCMProperties* settings);
};

class qxMPC85xxUPMemoryMap : public CPropertyPage
{
public:
    explicit qxMPC85xxUPMemoryMap(qxGPCMProperties* settings);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBnClickedChipSelectEnable(UINT id);

private:
    void LoadFromSettings();
    void EnableWidthCombos();

    // Working copy of the enable boxes, nonzero for enabled. It is an int array because DDX_Check
    // exchanges an int, and the settings see it only in OnOK.
    int m_enable[kMemoryMapChipSelects] = {};
    qxGPCMProperties* m_settings;
    // Null until OnInitDialog looks the combo boxes up; the dialog owns them, so they are not
    // deleted here.
    CComboBox* m_width[kMemoryMapChipSelects] = {};
};

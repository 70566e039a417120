// The "Opcode Source" page that both deliverables carry: the image file tracking mode reads
// instruction words from, and its relocation. It works on the settings' opcode source.
#pragma once

#include "qxAnalysisEdits.h"

class qxAnalysisOpcodeSource;

struct qxOpcodeSourceIds
{
    const QxDialogTemplate* dialog;
    int imageFile;
    int fileNameLabel, fileName, browse;
    int relocationGroup, relocation;
    int relocatedBaseLabel, relocatedBase;
    int imageBaseLabel, imageBase;
    // The local-bus page takes what was typed before a click on the image-file box resets the
    // controls; the memory-bus page does not.
    bool keepTypedOnImageClick;
};

class qxOpcodeSourcePage : public CPropertyPage
{
public:
    qxOpcodeSourcePage(qxAnalysisOpcodeSource* opcodeSource, const qxOpcodeSourceIds& ids);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnBnClickedBrowse();
    void OnBnClickedImageFile();
    void OnBnClickedRelocation();

protected:
    void UpdateControlStates();
    void ShowFileType();
    CString ImageBaseText() const;

    const qxOpcodeSourceIds& m_ids;
    qxAnalysisOpcodeSource* m_opcodeSource;
    DWORD m_fileType = 0;
    int m_image = 0;
    int m_relocation = 0;
    CString m_fileName, m_relocatedBase, m_imageBase;
    CButton m_imageCheck, m_browseButton, m_relocationGroup, m_relocationCheck;
    CStatic m_fileNameLabel, m_relocatedBaseLabel, m_imageBaseLabel;
    CEdit m_fileNameEdit;
    CqxHexEdit m_relocatedBaseEdit, m_imageBaseEdit;
    CFileDialog m_fileDialog;
};

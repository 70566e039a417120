/*
 * Runs a property page that edits an opcode source through three stages: the source's settings,
 * the page's member fields and the controls. OnInitDialog copies the settings into the fields and
 * pushes them to the controls, the click handlers keep fields and controls in step, and OnOK
 * writes the fields back. UpdateControlStates is the shared last step of opening and of the click
 * handlers, and because it rewrites the controls from the fields, a handler must first pull in
 * whatever typed text it wants to keep.
 */
#include "qxOpcodeSourcePage.h"

#include <qxAnalysisOpcodeSource.h>

#include <platform/wcrt.h>

namespace
{
// By the opcode source's file type.
const WCHAR* const kImageCaptions[] = {u"Image File (No file selected)", u"Image File (File type is ELF)",
                                       u"Image File (File type is S-Record)"};
// Also the last valid index into kImageCaptions, so a new file type needs both a caption and a new
// bound in ShowFileType.
constexpr DWORD kSRecordFile = 2;
} // namespace

// Keeps a reference to ids, so the table must outlive the page.
qxOpcodeSourcePage::qxOpcodeSourcePage(qxAnalysisOpcodeSource* opcodeSource, const qxOpcodeSourceIds& ids)
    : CPropertyPage(*ids.dialog), m_ids(ids), m_opcodeSource(opcodeSource),
      m_fileDialog(TRUE, nullptr, u"", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                   u"Srecord file(*.srec)|*.srec|Elf/Dwarf file(*.elf)|*.elf||", nullptr, 0, TRUE)
{
    ON_BN_CLICKED(ids.browse, &qxOpcodeSourcePage::OnBnClickedBrowse);
    ON_BN_CLICKED(ids.imageFile, &qxOpcodeSourcePage::OnBnClickedImageFile);
    ON_BN_CLICKED(ids.relocation, &qxOpcodeSourcePage::OnBnClickedRelocation);
}

void qxOpcodeSourcePage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, m_ids.imageFile, m_imageCheck);
    DDX_Check(dx, m_ids.imageFile, m_image);
    DDX_Control(dx, m_ids.fileNameLabel, m_fileNameLabel);
    DDX_Control(dx, m_ids.fileName, m_fileNameEdit);
    DDX_Text(dx, m_ids.fileName, m_fileName);
    DDX_Control(dx, m_ids.browse, m_browseButton);
    DDX_Control(dx, m_ids.relocationGroup, m_relocationGroup);
    DDX_Control(dx, m_ids.relocation, m_relocationCheck);
    DDX_Check(dx, m_ids.relocation, m_relocation);
    DDX_Control(dx, m_ids.relocatedBaseLabel, m_relocatedBaseLabel);
    DDX_Control(dx, m_ids.relocatedBase, m_relocatedBaseEdit);
    DDX_Text(dx, m_ids.relocatedBase, m_relocatedBase);
    // Eight hex digits are the most a 32-bit address needs.
    DDV_MaxChars(dx, m_relocatedBase, 8);
    DDX_Control(dx, m_ids.imageBaseLabel, m_imageBaseLabel);
    DDX_Control(dx, m_ids.imageBase, m_imageBaseEdit);
    DDX_Text(dx, m_ids.imageBase, m_imageBase);
}

// A type beyond the table falls back to the first caption: 2 shows S-Record, 3 shows "No file
// selected".
void qxOpcodeSourcePage::ShowFileType()
{
    m_imageCheck.SetWindowText(kImageCaptions[m_fileType <= kSRecordFile ? m_fileType : 0]);
}

// Gives eight hex digits, so a base of 0x1000 reads "00001000"; a source that reports no base
// reads "00000000".
CString qxOpcodeSourcePage::ImageBaseText() const
{
    DWORD base = 0;
    if (!m_opcodeSource->GetImageBase(base))
        base = 0;
    CString text;
    text.Format(u"%.8x", base);
    return text;
}

BOOL qxOpcodeSourcePage::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_opcodeSource)
    {
        m_image = m_opcodeSource->GetEnabled() ? 1 : 0;
        m_fileType = m_opcodeSource->GetFileType();
        m_fileName = m_opcodeSource->GetFileName();
        m_relocation = m_opcodeSource->GetRelocationEnabled() ? 1 : 0;
        m_relocatedBase.Format(u"%.8x", m_opcodeSource->GetRelocationValue());
    }
    ShowFileType();
    UpdateData(FALSE);
    // Must follow UpdateData, since it reads the check boxes from the controls and not from the
    // fields.
    UpdateControlStates();
    return TRUE;
}

// The check states are taken before UpdateData(FALSE), which sets the boxes and edits back to the
// field values.
void qxOpcodeSourcePage::UpdateControlStates()
{
    BOOL image = m_imageCheck.GetCheck() == BST_CHECKED;
    BOOL relocation = m_relocationCheck.GetCheck() == BST_CHECKED;
    m_fileNameEdit.EnableWindow(image);
    m_browseButton.EnableWindow(image);
    m_relocationCheck.EnableWindow(image);
    m_relocationGroup.EnableWindow(image);
    m_fileNameLabel.EnableWindow(image);
    m_imageBase = ImageBaseText();
    UpdateData(FALSE);
    m_relocatedBaseEdit.EnableWindow(image && relocation);
    m_relocatedBaseLabel.EnableWindow(image && relocation);
    // The image base applies to a relocated S-Record only; with an ELF file the field stays
    // disabled.
    BOOL imageBase = image && relocation && m_fileType == kSRecordFile;
    m_imageBaseEdit.EnableWindow(imageBase);
    m_imageBaseLabel.EnableWindow(imageBase);
}

void qxOpcodeSourcePage::OnBnClickedBrowse()
{
    m_fileDialog.m_ofn.lpstrTitle = u"Select image file";
    if (m_fileDialog.DoModal() != IDOK)
        return;
    m_fileName = m_fileDialog.GetPathName();
    UpdateData(FALSE);
    // Loaded at once, and kept even when the sheet is then cancelled.
    m_opcodeSource->Load(m_fileName);
    // Read after Load, because the caption and the image base field depend on the new file's type.
    m_fileType = m_opcodeSource->GetFileType();
    ShowFileType();
    m_imageBaseEdit.SetWindowText(ImageBaseText());
    UpdateControlStates();
}

void qxOpcodeSourcePage::OnBnClickedRelocation()
{
    // Pulls the click and any typed address into the fields first, or UpdateControlStates would
    // overwrite them.
    UpdateData(TRUE);
    UpdateControlStates();
}

void qxOpcodeSourcePage::OnBnClickedImageFile()
{
    if (m_ids.keepTypedOnImageClick)
        UpdateData(TRUE);
    // Taken straight from the box, so the click survives UpdateControlStates even when the other
    // fields were not pulled in.
    m_image = m_imageCheck.GetCheck();
    UpdateControlStates();
}

void qxOpcodeSourcePage::OnOK()
{
    m_opcodeSource->SetEnabled(m_image != 0);
    if (m_image)
    {
        // Loading clears the relocation; a subtracting one from the stored setup stays so.
        bool negative = m_opcodeSource->GetNegativeOffset();
        m_opcodeSource->Load(m_fileName);
        // The address is parsed as hex, so "00001000" gives 0x1000 and an empty field gives 0.
        m_opcodeSource->SetRelocation(m_relocation != 0, wcstoul(m_relocatedBase, nullptr, 16), negative);
    }
    CPropertyPage::OnOK();
}

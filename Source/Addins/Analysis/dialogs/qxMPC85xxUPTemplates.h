// The local-bus deliverable's dialogs: templates and control ids.
#pragma once

#include "qxDecodingOptionsPage.h"
#include "qxOpcodeSourcePage.h"

#include <platform/afxdlg.h>

enum qxMPC85xxUPDialogId : UINT
{
    IDD_MPC85XXUP_DECODING_OPTIONS = 107,
    IDD_MPC85XXUP_OPCODE_SOURCE = 108,
    IDD_MPC85XXUP_MEMORY_MAP = 109,
};

constexpr int IDC_GPCM_CS_ENABLE = 1027; // + chip select
constexpr int IDC_GPCM_CS_WIDTH = 1035;  // + chip select
constexpr int kMemoryMapChipSelects = 8;

extern const QxDialogTemplate kMPC85xxUPMemoryMapTemplate;
extern const qxDecodingOptionsIds kMPC85xxUPDecodingOptionsIds;
extern const qxOpcodeSourceIds kMPC85xxUPOpcodeSourceIds;

// Integer and floating-point loads and stores: D forms, multiple, indexed with their e forms, string,
// reservation and byte-reversed stores, and the DE forms of opcodes 58 and 62.
#include "qxAnalysisMnemonicDecoder.h"

#include <qxAnalysisUtilities.h>

namespace
{

using P = qxOperandPattern;

struct LoadStoreForm
{
    std::u16string_view base; // empty: "illegal opcode"
    qxOperandPattern pattern;
};

// Opcode 58 by bits 3..1.
constexpr LoadStoreForm kExtendedIntegerForms[8] = {
    {u"lbz", P::rD_DE_rA}, {u"lhz", P::rD_DE_rA}, {u"lha", P::rD_DE_rA}, {u"lwz", P::rD_DE_rA},
    {u"stb", P::rD_DE_rA}, {u"sth", P::rD_DE_rA}, {u"", P::rD_DE_rA},    {u"stw", P::rD_DE_rA},
};

// Opcode 62 by bits 3..1.
constexpr LoadStoreForm kExtendedFloatOrDoublewordForms[8] = {
    {u"ld", P::rD_DE_rA},  {u"", P::rD_DE_rA}, {u"lfs", P::frD_DE_rA},  {u"lfd", P::frD_DE_rA},
    {u"std", P::rD_DE_rA}, {u"", P::rD_DE_rA}, {u"stfs", P::frD_DE_rA}, {u"stfd", P::frD_DE_rA},
};

// Opcode-31 indexed loads by bits 10..9, then bit 7.
constexpr LoadStoreForm kIndexedLoadForms[4][2] = {
    {{u"lwz", P::rD_rA_rB}, {u"lbz", P::rD_rA_rB}},
    {{u"lhz", P::rD_rA_rB}, {u"lha", P::rD_rA_rB}},
    {{u"lfs", P::frD_rA_rB}, {u"lfd", P::frD_rA_rB}},
    {{u"ld", P::rD_rA_rB}, {u"", P::rD_rA_rB}},
};

// Opcode-31 indexed stores by bits 10..9.
constexpr LoadStoreForm kIndexedStoreForms[4] = {
    {u"stw", P::rD_rA_rB},
    {u"sth", P::rD_rA_rB},
    {u"stfs", P::frD_rA_rB},
    {u"std", P::rD_rA_rB},
};

bool Update(const uint32_t& word)
{
    return TestBit(word, 6);
}
bool Extended(const uint32_t& word)
{
    return TestBit(word, 4);
}

// A D-form: the base name, "u" for the update opcodes.
void DForm(qxAnalysisMnemonicDecoder& decoder, const uint32_t& word, std::u16string_view base,
           qxOperandPattern pattern)
{
    decoder.AppendMnemonic(base);
    if (TestBit(word, 26))
        decoder.AppendMnemonic(u"u");
    decoder.FormatOperands(word, pattern);
}

// A DE-form of opcode 58 or 62: the base name, "u" by bit 0, then "e" always.
void DeForm(qxAnalysisMnemonicDecoder& decoder, const uint32_t& word, const LoadStoreForm (&forms)[8])
{
    const LoadStoreForm& form = forms[GetBitField(word, 3, 1)];
    if (form.base.empty())
        return decoder.AppendIllegal();
    decoder.AppendMnemonic(form.base);
    if (TestBit(word, 0))
        decoder.AppendMnemonic(u"u");
    decoder.AppendMnemonic(u"e");
    decoder.FormatOperands(word, form.pattern);
}

// An indexed form: the base name, "u" by bit 6, "x", then "e" by bit 4 or always.
void IndexedForm(qxAnalysisMnemonicDecoder& decoder, const uint32_t& word, const LoadStoreForm& form,
                 bool alwaysExtended)
{
    if (form.base.empty())
        return decoder.AppendIllegal();
    decoder.AppendMnemonic(form.base);
    if (Update(word))
        decoder.AppendMnemonic(u"u");
    decoder.AppendMnemonic(alwaysExtended || Extended(word) ? u"xe" : u"x");
    decoder.FormatOperands(word, form.pattern);
}

// A name and an "e" by bit 4, then the operands.
void ExtendedByBit4(qxAnalysisMnemonicDecoder& decoder, const uint32_t& word, std::u16string_view base,
                    qxOperandPattern pattern)
{
    decoder.AppendMnemonic(base);
    if (Extended(word))
        decoder.AppendMnemonic(u"e");
    decoder.FormatOperands(word, pattern);
}

} // namespace

void qxAnalysisMnemonicDecoder::DecodeLoadWordOrHalfword(const uint32_t& word)
{
    DForm(*this, word, TestBit(word, 29) ? u"lhz" : u"lwz", P::rD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeLoadByteOrHalfwordAlgebraic(const uint32_t& word)
{
    DForm(*this, word, TestBit(word, 29) ? u"lha" : u"lbz", P::rD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeStoreWord(const uint32_t& word)
{
    DForm(*this, word, u"stw", P::rD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeStoreByte(const uint32_t& word)
{
    DForm(*this, word, u"stb", P::rD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeStoreHalfword(const uint32_t& word)
{
    DForm(*this, word, u"sth", P::rD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeLoadMultipleWord(const uint32_t& word)
{
    AppendMnemonic(u"lmw");
    FormatOperands(word, P::rD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeStoreMultipleWord(const uint32_t& word)
{
    AppendMnemonic(u"stmw");
    FormatOperands(word, P::rD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeLoadFloatSingle(const uint32_t& word)
{
    DForm(*this, word, u"lfs", P::frD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeLoadFloatDouble(const uint32_t& word)
{
    DForm(*this, word, u"lfd", P::frD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeStoreFloatSingle(const uint32_t& word)
{
    DForm(*this, word, u"stfs", P::frD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeStoreFloatDouble(const uint32_t& word)
{
    DForm(*this, word, u"stfd", P::frD_D_rA);
}

void qxAnalysisMnemonicDecoder::DecodeExtendedLoadStore(const uint32_t& word)
{
    DeForm(*this, word, kExtendedIntegerForms);
}

void qxAnalysisMnemonicDecoder::DecodeExtendedFloatOrDoubleword(const uint32_t& word)
{
    DeForm(*this, word, kExtendedFloatOrDoublewordForms);
}

void qxAnalysisMnemonicDecoder::DecodeLoadWordReserve(const uint32_t& word)
{
    // Bits 10..9 are not looked at.
    ExtendedByBit4(*this, word, u"lwarx", P::rD_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeLoadString(const uint32_t& word)
{
    if (GetBitField(word, 10, 9) != 2)
        return AppendIllegal();
    if (TestBit(word, 7))
    {
        AppendMnemonic(u"lswi");
        return FormatOperands(word, P::rD_rA_NB);
    }
    AppendMnemonic(u"lswx");
    FormatOperands(word, P::rD_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeLoadIndexed(const uint32_t& word)
{
    const uint32_t group = GetBitField(word, 10, 9);
    // The doubleword loads exist only in their e forms.
    IndexedForm(*this, word, kIndexedLoadForms[group][TestBit(word, 7)], group == 3);
}

void qxAnalysisMnemonicDecoder::DecodeStoreStringIndexed(const uint32_t& word)
{
    if (GetBitField(word, 10, 9) != 2)
        return AppendIllegal();
    AppendMnemonic(u"stswx");
    FormatOperands(word, P::rD_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeStoreConditionalOrByteReversed(const uint32_t& word)
{
    switch (GetBitField(word, 10, 9))
    {
    case 0:
        // Bit 0 is not looked at: the store conditional is always a record form.
        AppendMnemonic(u"stwcx");
        if (Extended(word))
            AppendMnemonic(u"e");
        AppendMnemonic(u".");
        return FormatOperands(word, P::rD_rA_rB);
    case 1:
        // This slot alone has its own text, capital and trailing blank included.
        return AppendMnemonic(u"Illegal opcode ");
    case 2:
        return ExtendedByBit4(*this, word, u"stwbrx", P::rD_rA_rB);
    default:
        return ExtendedByBit4(*this, word, u"sthbrx", P::rD_rA_rB);
    }
}

void qxAnalysisMnemonicDecoder::DecodeStoreIndexed(const uint32_t& word)
{
    const uint32_t group = GetBitField(word, 10, 9);
    // The doubleword stores exist only in their e forms.
    IndexedForm(*this, word, kIndexedStoreForms[group], group == 3);
}

void qxAnalysisMnemonicDecoder::DecodeStoreStringImmediate(const uint32_t& word)
{
    if (GetBitField(word, 10, 9) != 2)
        return AppendIllegal();
    AppendMnemonic(u"stswi");
    FormatOperands(word, P::rD_rA_NB);
}

void qxAnalysisMnemonicDecoder::DecodeStoreByteIndexed(const uint32_t& word)
{
    switch (GetBitField(word, 10, 9))
    {
    case 0:
        return IndexedForm(*this, word, {u"stb", P::rD_rA_rB}, false);
    case 2:
        return IndexedForm(*this, word, {u"stfd", P::frD_rA_rB}, false);
    case 3:
        // Bit 6 is not looked at.
        return ExtendedByBit4(*this, word, u"stfiwx", P::frD_rA_rB);
    default:
        if (!Update(word))
        {
            AppendMnemonic(u"ldarxe");
            return FormatOperands(word, P::rD_rA_rB);
        }
        if (!TestBit(word, 0))
            return AppendIllegal();
        AppendMnemonic(u"stdcxe.");
        return FormatOperands(word, P::rD_rA_rB);
    }
}

// Parsing and querying the XML document: a setup document of the size the settings write,
// and a 5 MB document.
#include "qxXmlDocumentHandle.h"

#include <benchmark/benchmark.h>

namespace
{
// About 5 KB, shaped like the settings' answers: sections of attributes and a region list.
CString BuildSetup(int regions)
{
    qxXmlDocumentHandle h;
    h.AddElement(u"Properties", nullptr);
    h.AddChildElement(u"DDRBusOptions", nullptr);
    // CS0 to CS2 are enabled and CS3 is not; row bits run from 12 to 15 and bases from 0 to
    // 0x30000000, so cs 1 gives 13 bits at 0x10000000.
    for (int cs = 0; cs < 4; ++cs)
    {
        CString name;
        name.Format(u"CS%dEnable", cs);
        h.SetChildAttributeBool(name, cs != 3);
        name.Format(u"CS%dRowBits", cs);
        h.SetChildAttributeInt(name, 12 + cs);
        name.Format(u"CS%dBase", cs);
        h.SetChildAttributeHex32(name, 0x10000000u * static_cast<uint32_t>(cs));
    }
    h.AddChildElement(u"DecodingOptions", nullptr);
    h.SetChildAttribute(u"Endian", u"Big");
    h.SetChildAttributeInt(u"Mnemonics", 0x7FF);
    h.AddChildElement(u"OpcodeSource", nullptr);
    // An XML attribute can hold this ampersand only in escaped form, so the document also
    // exercises that conversion.
    h.SetChildAttribute(u"ImageFile", u"/home/user/projects/board/firmware & tools/u-boot.elf");
    h.AddChildElement(u"Regions", nullptr);
    // Steps into Regions so that each Region becomes its child; the matching LeaveElement follows
    // the loop.
    h.EnterElement();
    for (int i = 0; i < regions; ++i)
    {
        CString name;
        name.Format(u"Region %d", i);
        h.AddChildElement(u"Region", nullptr);
        h.SetChildAttribute(u"Name", name);
        h.SetChildAttributeBool(u"Instruction", i % 2 == 0);
        // The unsigned sum wraps past 32 bits from region 256 on, whose base is 0. Region 1 spans
        // 0xFFF01000 to 0xFFF01FFF, and region 49999 starts at 0x0C24F000.
        h.SetChildAttributeHex32(u"IDBaseAddress", 0xFFF00000u + static_cast<uint32_t>(i) * 0x1000u);
        h.SetChildAttributeHex32(u"IDEndAddress", 0xFFF00FFFu + static_cast<uint32_t>(i) * 0x1000u);
    }
    h.LeaveElement();
    return h.GetDocument()->GetText();
}

const CString& Setup()
{
    // Built on the first call and kept until the program ends. Callers take the reference before
    // their timed loop, so the building is not measured.
    static const CString text = BuildSetup(40);
    return text;
}

const CString& Large()
{
    // Regions count from 0, so the last one is "Region 49999", the name BM_QueryLarge searches
    // for; the two numbers must change together.
    static const CString text = BuildSetup(50000);
    return text;
}

// The settings reader: sections in order, attributes inside each.
int ReadSetup(const CString& text)
{
    qxXmlDocumentHandle h(text);
    // The sum gives the reads a result to return: 1 for CS0Enable, 13 for CS1RowBits and 1 for
    // each region read make 54 for 40 regions. Text that does not parse gives -1 instead.
    int sum = 0;
    if (!h.IsWellFormed())
        return -1;
    int value = 0;
    bool flag = false;
    uint32_t address = 0;
    if (h.FindChildElement(u"DDRBusOptions") && h.EnterElement())
    {
        sum += h.GetAttributeBool(CString(u"CS0Enable"), &flag) && flag;
        sum += h.GetAttributeInt(CString(u"CS1RowBits"), &value) ? value : 0;
        h.LeaveElement();
    }
    if (h.FindChildElement(u"Regions") && h.EnterElement())
    {
        // Each call moves on to the next Region, and the loop ends when none is left.
        while (h.FindElement(u"Region"))
            sum += h.GetAttributeRadix(CString(u"IDBaseAddress"), &address) ? 1 : 0;
        h.LeaveElement();
    }
    return sum;
}

void BM_ParseSetup(benchmark::State& state)
{
    const CString& text = Setup();
    for (auto _ : state)
    {
        qxXmlDocument doc(text);
        benchmark::DoNotOptimize(doc.IsWellFormed());
    }
    // GetLength counts UTF-16 units, hence two bytes for each.
    state.SetBytesProcessed(state.iterations() * text.GetLength() * 2);
    state.counters["chars"] = text.GetLength();
}
BENCHMARK(BM_ParseSetup);

void BM_ReadSetup(benchmark::State& state)
{
    const CString& text = Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSetup(text));
}
BENCHMARK(BM_ReadSetup);

void BM_BuildSetup(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildSetup(40).GetLength());
}
BENCHMARK(BM_BuildSetup);

void BM_ParseLarge(benchmark::State& state)
{
    const CString& text = Large();
    for (auto _ : state)
    {
        qxXmlDocument doc(text);
        benchmark::DoNotOptimize(doc.IsWellFormed());
    }
    state.SetBytesProcessed(state.iterations() * text.GetLength() * 2);
    state.counters["chars"] = text.GetLength();
}
BENCHMARK(BM_ParseLarge)->Unit(benchmark::kMillisecond);

void BM_QueryLarge(benchmark::State& state)
{
    qxXmlDocument doc(Large());
    for (auto _ : state)
    {
        // Puts the search back at the start, since the previous iteration left the position on its
        // match, the last region.
        doc.SetPositions(0, 0, 0);
        // A predicate search over every region: tag names and attributes read back from the text.
        benchmark::DoNotOptimize(doc.FindElement(u"//Region[@Name='Region 49999']"));
    }
}
BENCHMARK(BM_QueryLarge)->Unit(benchmark::kMillisecond);

void BM_ReadLarge(benchmark::State& state)
{
    const CString& text = Large();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSetup(text));
}
BENCHMARK(BM_ReadLarge)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();

// The writer against the document it stands in for: the same calls on an empty document and on
// the writer give the same text and the same answers, call by call.
#include <qxXmlDocumentHandle.h>
#include <qxXmlWriter.h>

#include <platform/unicode.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One value for each editing call the document and the writer have in common. A new value needs
// its own case in Both::Run, or the step calls neither side and still passes.
enum class Op
{
    Add,
    AddChild,
    Enter,
    Leave,
    Set,
    SetChild,
    SetChildBool,
    SetChildInt,
};

// One step of a script. The defaults let a step name only what its op reads, so {Enter} is
// complete and {SetChildInt, u"Base", nullptr, 7} skips the value. The strings are borrowed, so
// they must outlive the Run that uses them.
struct Call
{
    Op op;
    const char16_t* name = nullptr;
    const char16_t* value = nullptr;
    // Read by the int and bool ops alone; for the bool op anything but 0 means true.
    int number = 0;
};

// Holds the two sides of the comparison. Both keep what earlier calls built, so each script needs
// a fresh one.
struct Both
{
    qxXmlDocumentHandle document;
    qxXmlWriter writer;

    // Makes the same call on both sides, then compares the answers and the whole text. No expected
    // result is stored: the document's behaviour is the expectation, refusals included.
    void Run(const Call& c)
    {
        // Both start false, so an op without a case would compare equal and go unnoticed.
        bool a = false, b = false;
        switch (c.op)
        {
        case Op::Add:
            a = document.AddElement(c.name, nullptr);
            b = writer.AddElement(c.name);
            break;
        case Op::AddChild:
            a = document.AddChildElement(c.name, nullptr);
            b = writer.AddChildElement(c.name);
            break;
        case Op::Enter:
            a = document.EnterElement();
            b = writer.EnterElement();
            break;
        case Op::Leave:
            a = document.LeaveElement();
            b = writer.LeaveElement();
            break;
        case Op::Set:
            a = document.SetAttribute(c.name, c.value);
            b = writer.SetAttribute(c.name, c.value);
            break;
        case Op::SetChild:
            a = document.SetChildAttribute(c.name, c.value);
            b = writer.SetChildAttribute(c.name, c.value);
            break;
        case Op::SetChildBool:
            a = document.SetChildAttributeBool(c.name, c.number != 0);
            b = writer.SetChildAttributeBool(c.name, c.number != 0);
            break;
        case Op::SetChildInt:
            a = document.SetChildAttributeInt(c.name, c.number);
            b = writer.SetChildAttributeInt(c.name, c.number);
            break;
        }
        EXPECT_EQ(a, b);
        // Compared after every call and not just at the end, so the texts must also agree while
        // elements are entered and not yet left.
        EXPECT_EQ(Utf16ToUtf8(writer.GetText().View()),
                  Utf16ToUtf8(document.GetDocument()->GetText().View()));
    }
};

TEST(XmlWriter, WritesWhatTheDocumentsEditingWrites)
{
    using enum Op;
    // A script and the words that name it in a failure message.
    struct Case
    {
        const char* what;
        std::vector<Call> calls;
    };
    // Order matters within a script, since each call acts on what the earlier ones left. In the
    // second, x is set to "1" and gets a longer value only after c has been added, so text already
    // written has to change. The lowest int is spelled -2147483647 - 1 because 2147483648 does not
    // fit an int literal.
    const Case cases[] = {
        {"a settings answer: root, sections, children with attributes, a nested group",
         {{Add, u"Properties"},
          {Enter},
          {Add, u"Bus"},
          {Set, u"Own", u"On"},
          {AddChild, u"CAS", nullptr},
          {SetChild, u"Latency", u"15"},
          {SetChild, u"Type", u"Sequential"},
          {AddChild, u"ChipSelect"},
          {SetChild, u"Number", u"0"},
          {Enter},
          {AddChild, u"Region"},
          {SetChild, u"Region", u"0"},
          {AddChild, u"Region"},
          {SetChildInt, u"Base", nullptr, -2147483647 - 1},
          {Leave},
          {AddChild, u"ChipSelect"},
          {SetChildBool, u"Enable", nullptr, 1},
          {SetChildBool, u"Other", nullptr, 0},
          {Add, u"Sibling"},
          {Set, u"A", u"1"},
          {Add, u"Sibling"},
          {Leave}}},
        {"an attribute of an element written before its children, and one set twice",
         {{Add, u"r"},
          {Set, u"x", u"1"},
          {AddChild, u"c"},
          {Set, u"y", u"2"},
          {SetChild, u"z", u"3"},
          {Set, u"x", u"a longer value"},
          {SetChild, u"z", u""},
          {Enter},
          {AddChild, u"d"},
          {Leave},
          {Set, u"y", nullptr}}},
        {"values escaped, quotes and all",
         {{Add, u"r"}, {Set, u"v", u"a<b>&'\"c"}, {AddChild, u"c"}, {SetChild, u"w", u"C:\\x y\tz\r\n"}}},
        {"names that would not read back, and calls with nothing to act on",
         {{SetChild, u"x", u"1"},
          {Set, u"x", u"1"},
          {AddChild, u"c"},
          {Enter},
          {Leave},
          {Add, u"1r"},
          {Add, u"r r"},
          {Add, u""},
          {Add, u"r"},
          {Set, u"a b", u"1"},
          {Set, u"a=b", u"1"},
          {Set, u"", u"1"},
          {SetChild, u"x", u"1"},
          {SetChildInt, u"x", nullptr, 5},
          {Enter},
          {Set, u"x", u"1"},
          {Leave},
          {Leave}}},
        {"names refused wherever the character stands, names of one length told apart, text beyond ASCII",
         {{Add, u"r"},
          {Add, u"r["},
          {Add, u"!r"},
          {Add, u"r\u00e9?"},
          {Add, u"_r:\u00e9"},
          {Set, u"ab", u"1"},
          {Set, u"ba", u"2"},
          {Set, u"ac", u"3"},
          {Set, u"ba", u"4\u00e9<"},
          {Set, u"[a", u"5"},
          {Set, u"a]", u"5"},
          {Set, u"a/b", u"5"},
          {Set, u"a&", u"5"},
          {Set, u"\u00e9", u"\U0001F600>&"},
          {Set, u"ab", u">"}}},
        {"a second root after the first, and an element entered twice over",
         {{Add, u"a"},
          {Add, u"b"},
          {AddChild, u"c"},
          {Enter},
          {AddChild, u"d"},
          {Enter},
          {AddChild, u"e"},
          {Leave},
          {Leave},
          {AddChild, u"f"}}},
    };
    for (const Case& c : cases)
    {
        // Together with the index below, this names the script and the zero-based step in a
        // failure. The expectations do not stop the run, so the first step reported is the one to
        // look at; later ones may only follow from it.
        SCOPED_TRACE(c.what);
        Both both;
        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            SCOPED_TRACE(i);
            both.Run(c.calls[i]);
        }
    }
}

// Walks a start tag up to XML_MAX_START_TAG and past it. As Run checks only that the two sides
// agree, the limit itself is not asserted here.
TEST(XmlWriter, RefusesAStartTagTooLongForItsRecord)
{
    Both both;
    both.Run({Op::Add, u"r"});
    // «<r a='…'/>» with b='12345' fills the start tag to the last character.
    const std::u16string huge(XML_MAX_START_TAG - 19, u'v');
    // The 19 taken off the length is 6 for <r a=' and 1 for its closing quote, 10 for b with its
    // leading space, and 2 for the end of the tag. With a alone the tag is 10 short of the limit.
    both.Run({Op::Set, u"a", huge.c_str()});
    both.Run({Op::Set, u"b", u"12345"});
    // With b in place no character is left, and this would need 11 more.
    both.Run({Op::Set, u"c", u"123456"});
    // Replaces a value instead of adding one: a single extra character takes the full tag to one
    // over the limit. The temporary string lives until Run returns, so its pointer holds for the
    // call.
    both.Run({Op::Set, u"a", (huge + u"x").c_str()});
}
} // namespace

// SPDX-License-Identifier: Apache-2.0
#include "platform/Exceptions.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pins the behaviour of TStringList: order under edits, index errors, lookup, splitting and
// joining of text, and name=value entries. This helper builds both the starting lists and the
// expected ones through Add, so one equality check covers length, order and contents. Index errors
// and line breaks are driven by tables, where a row is an action with its message or a text with
// its lines; the other tests edit one list step by step, so their statements depend on the order
// they run in.
TStringList listOf(std::initializer_list<const char*> lines)
{
    TStringList list;
    for (const char* line : lines)
        list.Add(QString::fromUtf8(line));
    return list;
}

TEST(StringList, AddInsertDeleteKeepOrder)
{
    TStringList list;
    // Add returns the index of the new entry, which is the count before the call.
    EXPECT_EQ(list.Add(QStringLiteral("b")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("d")), 1);
    list.Insert(0, QStringLiteral("a"));
    // The list is a, b, d at this point, so inserting at 2 puts c before d.
    list.Insert(2, QStringLiteral("c"));
    list.Insert(list.Count(), QStringLiteral("e"));   // at the end is allowed
    EXPECT_EQ(list, listOf({"a", "b", "c", "d", "e"}));
    // The last entry goes first; deleting index 0 beforehand would shift it to 3.
    list.Delete(4);
    list.Delete(0);
    EXPECT_EQ(list, listOf({"b", "c", "d"}));
    list.SetStrings(1, QStringLiteral("x"));
    EXPECT_EQ(list[1], QStringLiteral("x"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

struct IndexCase {
    const char* name;
    // A callable lets one table hold reads, writes and deletions, run on a fresh list for each
    // case.
    std::function<void(TStringList&)> action;
    const char* message;
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

// The list under test has two entries, so 2 is the first bad index for reading, writing and
// deleting. Insert accepts 2, meaning the end, and first fails at 3.
const IndexCase kIndexErrors[] = {
    {"read_past_end", [](TStringList& l) { (void)l[2]; }, "List index out of bounds (2)"},
    {"read_negative", [](TStringList& l) { (void)l.Strings(-1); }, "List index out of bounds (-1)"},
    {"delete_past_end", [](TStringList& l) { l.Delete(2); }, "List index out of bounds (2)"},
    {"insert_beyond_end", [](TStringList& l) { l.Insert(3, "x"); }, "List index out of bounds (3)"},
    {"write_past_end", [](TStringList& l) { l.SetStrings(2, "x"); }, "List index out of bounds (2)"},
    {"names_past_end", [](TStringList& l) { (void)l.Names(5); }, "List index out of bounds (5)"},
};

class StringListIndex : public testing::TestWithParam<IndexCase> {};

TEST_P(StringListIndex, RaisesPlatformMessage)
{
    TStringList list = listOf({"a", "b"});
    try {
        GetParam().action(list);
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below sees only what the action raised.
        FAIL() << "no exception";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().message));
    }
    // A refused operation must leave the list as it was, with no half-done insertion or removal.
    EXPECT_EQ(list, listOf({"a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(Errors, StringListIndex, testing::ValuesIn(kIndexErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringList, IndexOfIgnoresCaseAndFindsFirst)
{
    const TStringList list = listOf({"Uno", "dos", "UNO", "Ñandú"});
    // "Uno" and "UNO" both match, and the lower index is returned.
    EXPECT_EQ(list.IndexOf(QStringLiteral("uno")), 0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("DOS")), 1);
    // Ñ and ú must fold too, so comparing ASCII letters alone would not find this entry.
    EXPECT_EQ(list.IndexOf(QString::fromUtf8("ñANDÚ")), 3);
    EXPECT_EQ(list.IndexOf(QStringLiteral("tres")), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("uno ")), -1);   // no trimming
}

struct TextCase {
    const char* name;
    const char* text;
    // An initializer_list only refers to its array, and the copies GoogleTest makes of a case
    // refer to the same one. The table therefore has to stay at namespace scope, where the arrays
    // outlive the tests.
    std::initializer_list<const char*> lines;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// A break ends a line and does not start another: "a\n" is one line, "\n" is one empty line, and
// "" is none. CR followed by LF counts once, so "a\r\r\nb" is a, ended by the first CR, then an
// empty line ended by CR LF, then b.
const TextCase kTexts[] = {
    {"empty", "", {}},
    {"one_line_no_break", "a", {"a"}},
    {"final_break_adds_no_line", "a\n", {"a"}},
    {"crlf", "a\r\nb\r\n", {"a", "b"}},
    {"cr_only", "a\rb", {"a", "b"}},
    {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"blank_lines_kept", "a\n\n\nb", {"a", "", "", "b"}},
    {"lone_break", "\n", {""}},
    {"cr_then_crlf", "a\r\r\nb", {"a", "", "b"}},
};

class StringListText : public testing::TestWithParam<TextCase> {};

TEST_P(StringListText, SetTextSplitsLines)
{
    TStringList list;
    // This entry must vanish, since SetText replaces the contents.
    list.Add(QStringLiteral("old"));
    list.SetText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(list, listOf(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(Breaks, StringListText, testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringList, TextEndsEveryLineWithLineFeed)
{
    // Three lines give three line feeds, the last one included. SetText adds no line for that
    // final break, which is why the round trip below keeps its count.
    EXPECT_EQ(listOf({"a", "", "b"}).Text(), QStringLiteral("a\n\nb\n"));
    EXPECT_EQ(TStringList().Text(), QString());
    TStringList roundTrip;
    roundTrip.SetText(listOf({"x", "y"}).Text());
    EXPECT_EQ(roundTrip, listOf({"x", "y"}));
}

TEST(StringList, NamesAndValuesSplitAtFirstEquals)
{
    TStringList list = listOf({"Server=db1", "conn=a=b;c", "plain", "=anon", "Empty="});
    EXPECT_EQ(list.Names(0), QStringLiteral("Server"));
    EXPECT_EQ(list.Names(1), QStringLiteral("conn"));
    // An entry without an equals sign has no name, and neither has one that starts with it, as the
    // next check shows.
    EXPECT_EQ(list.Names(2), QString());
    EXPECT_EQ(list.Names(3), QString());
    EXPECT_EQ(list.Values(QStringLiteral("SERVER")), QStringLiteral("db1"));
    EXPECT_EQ(list.Values(QStringLiteral("conn")), QStringLiteral("a=b;c"));
    EXPECT_EQ(list.Values(QStringLiteral("plain")), QString());
    EXPECT_EQ(list.Values(QStringLiteral("missing")), QString());
    // "Empty=" is found by name although its value is empty. Values returns an empty string for a
    // missing name too, so only IndexOfName separates the two.
    EXPECT_EQ(list.IndexOfName(QStringLiteral("empty")), 4);
    EXPECT_EQ(list.ValueFromIndex(1), QStringLiteral("a=b;c"));

    list.SetValues(QStringLiteral("server"), QStringLiteral("db2"));
    // The entry is rewritten in place with the caller's spelling: "Server=db1" becomes
    // "server=db2", still at index 0.
    EXPECT_EQ(list[0], QStringLiteral("server=db2"));
    list.SetValues(QStringLiteral("New"), QStringLiteral("1"));
    // A name not yet present is appended at the end.
    EXPECT_EQ(list[list.Count() - 1], QStringLiteral("New=1"));
    list.SetValues(QStringLiteral("conn"), QString());   // an empty value removes the entry
    EXPECT_EQ(list.IndexOfName(QStringLiteral("conn")), -1);
}

}  // namespace

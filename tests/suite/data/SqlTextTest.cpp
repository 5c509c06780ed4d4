// SPDX-License-Identifier: Apache-2.0
#include "suite/data/SqlText.h"

#include <gtest/gtest.h>

namespace {

// Pins down what SqlText does to SQL as plain text, with no database involved: finding named
// parameters, turning them into positional or numbered ones, keeping the conditional blocks of one
// driver, and telling queries from other statements. Most checks are tables: a case holds a name,
// the part that varies and the expected result, and one test body runs for each case. The
// conversion to placeholders has a test of its own because it returns both a text and a list.
struct NamesCase {
    const char* name;
    const char* sql;
    QStringList expected;
};

class ParameterNamesTest : public testing::TestWithParam<NamesCase> {};

TEST_P(ParameterNamesTest, FindsOnlyRealParameters)
{
    EXPECT_EQ(SqlText::ParameterNames(QString::fromUtf8(GetParam().sql)), GetParam().expected);
}

// Names compare without regard to case and the first spelling is kept, so :X, :x and :Y give X and
// Y. A colon inside a literal, a quoted name or a comment is skipped, and so is a double colon: "C
// = :P::INTEGER" gives just P. The doubled quote in 'it''s :NOPE' does not end the literal. The
// case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    SqlText, ParameterNamesTest,
    testing::Values(
        NamesCase{"MovementRange", "WHERE (FEC_PROC >= :P_FEC_INIC) AND\r\n(FEC_PROC <= :P_FEC_FINA)",
                  {"P_FEC_INIC", "P_FEC_FINA"}},
        NamesCase{"RepeatedNameOnce", "A = :X OR B = :x OR C = :Y", {"X", "Y"}},
        NamesCase{"StringLiteralIgnored", "WHERE A = ':NOPE' AND B = :SI", {"SI"}},
        NamesCase{"DoubledQuoteInLiteral", "WHERE A = 'it''s :NOPE' AND B = :SI", {"SI"}},
        NamesCase{"QuotedNameIgnored", "SELECT \":NOPE\" FROM T WHERE A = :SI", {"SI"}},
        NamesCase{"PostgresCastIgnored", "SELECT A::TEXT, B FROM T WHERE C = :P::INTEGER", {"P"}},
        NamesCase{"LineCommentIgnored", "SELECT 1 -- :NOPE\nWHERE A = :SI", {"SI"}},
        NamesCase{"BlockCommentIgnored", "SELECT /* :NOPE */ 1 WHERE A = :SI", {"SI"}},
        NamesCase{"TimeLiteralIgnored", "WHERE H = '10:30' AND D = :PDT_FEC_PROC", {"PDT_FEC_PROC"}},
        NamesCase{"LoneColon", "SELECT : FROM T", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqlText, ToPositionalNumbersEveryOccurrence)
{
    QStringList order;
    // The list gets one entry per question mark, repeats included, so that values can be bound by
    // position.
    const QString out = SqlText::ToPositional(QStringLiteral("A = :X AND B = ':X' AND C = :Y OR D = :X"), order);
    EXPECT_EQ(out, QStringLiteral("A = ? AND B = ':X' AND C = ? OR D = ?"));
    EXPECT_EQ(order, (QStringList{"X", "Y", "X"}));
    // PostgreSQL's numbered form: a "?" of the text is left as it stands.
    const QString numbered =
        SqlText::ToNumbered(QStringLiteral("A = :X AND B = '?' AND C = :Y OR D = :X::int"), order);
    // Numbers follow occurrences, not names: the second X becomes $3 rather than $1 again. The
    // cast after it is kept.
    EXPECT_EQ(numbered, QStringLiteral("A = $1 AND B = '?' AND C = $2 OR D = $3::int"));
    // The same list is passed a second time and still ends with three entries, so the call must
    // discard what it held before.
    EXPECT_EQ(order, (QStringList{"X", "Y", "X"}));
}

struct EscapeCase {
    const char* name;
    const char* driver;
    const char* expected;
};

class ConditionalEscapesTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(ConditionalEscapesTest, KeepsOnlyTheDriversBlock)
{
    // One text serves all the cases: it has two MSSQL blocks, one ORA block and tags in both
    // letter cases, with plain text and a line break between them that must survive.
    const QString sql = QStringLiteral(
        "SELECT {IF MSSQL}TOP 1 {fi}A FROM T{IF ORA} WHERE ROWNUM = 1{fi}\r\n{if mssql}OPTION{FI}");
    EXPECT_EQ(SqlText::ApplyConditionalEscapes(sql, QString::fromLatin1(GetParam().driver)),
              QString::fromLatin1(GetParam().expected));
}

// MSSQL keeps the bodies of both its blocks, including the blank after "TOP 1". PG and SQLite have
// no block of their own, so all three go and "SELECT A FROM T" remains with its line break. The
// driver name matches in either letter case.
INSTANTIATE_TEST_SUITE_P(
    SqlText, ConditionalEscapesTest,
    testing::Values(EscapeCase{"MSSQL", "MSSQL", "SELECT TOP 1 A FROM T\r\nOPTION"},
                    EscapeCase{"MssqlLowerCase", "mssql", "SELECT TOP 1 A FROM T\r\nOPTION"},
                    EscapeCase{"ORA", "ORA", "SELECT A FROM T WHERE ROWNUM = 1\r\n"},
                    EscapeCase{"PG", "PG", "SELECT A FROM T\r\n"},
                    EscapeCase{"SQLite", "SQLite", "SELECT A FROM T\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct QueryCase {
    const char* name;
    const char* sql;
    bool isQuery;
};

class IsQueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(IsQueryTest, TellsQueriesFromOtherStatements)
{
    EXPECT_EQ(SqlText::IsQuery(QString::fromLatin1(GetParam().sql)), GetParam().isQuery);
}

// The first whole word decides, after blanks, comments and an opening parenthesis are passed over.
// So "SELECTED" is no query, a SELECT within a comment does not turn a DELETE into one, and an
// empty text is no query.
INSTANTIATE_TEST_SUITE_P(
    SqlText, IsQueryTest,
    testing::Values(QueryCase{"Select", "SELECT 1", true},
                    QueryCase{"LowerCaseAfterBlanks", " \r\n select * from t", true},
                    QueryCase{"With", "WITH x AS (SELECT 1) SELECT * FROM x", true},
                    QueryCase{"AfterComments", "-- note\n/* more */ SELECT 1", true},
                    QueryCase{"Parenthesised", "(SELECT 1)", true},
                    QueryCase{"Delete", "DELETE FROM NM_NCMOV", false},
                    QueryCase{"DeleteBehindComment", "/* SELECT */ DELETE FROM T", false},
                    QueryCase{"SelectIntoPrefixWord", "SELECTED FROM T", false},
                    QueryCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

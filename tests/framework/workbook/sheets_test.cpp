// One workbook file serves many pupils: one worksheet per name, rows
// appended to a pupil's sheet across saves and reopenings.
#include <gtest/gtest.h>

#include "framework/workbook/template.h"
#include "platform/codepage.h"
#include "workbook_fixture.h"

using namespace workbook_test;

class WorkbookSheets : public WorkbookTest {};

TEST_F(WorkbookSheets, NewFileIsTheTemplatePlusOneWorksheet)
{
    {
        IMWorkbook book(WidePath("new.xls"), L"Маша");
        EXPECT_FALSE(Exists(DiskPath("new.xls"))); // nothing is written before Save
        ASSERT_TRUE(book.Save());
    }
    const std::string file = ReadBytes(DiskPath("new.xls"));
    const std::string prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" "
                               "?><?mso-application progid=\"Excel.Sheet\"?>";
    ASSERT_EQ(file.rfind(prolog + "<Workbook xmlns=", 0), 0u) << file.substr(0, 200);
    // The root's start tag is the writer's (attributes one space apart); from
    // there on the template stands as it is, the worksheet before its end.
    const std::string t(workbook::kTemplate, workbook::kTemplateLength);
    const size_t rootEnd = file.find('>', prolog.size()) + 1;
    EXPECT_EQ(file.substr(prolog.size(), rootEnd - prolog.size()).find('\t'), std::string::npos);
    const size_t inside = t.find('>', t.find("<Workbook")) + 1;
    EXPECT_EQ(file.substr(rootEnd),
              t.substr(inside, t.rfind("</Workbook>") - inside) + "<Worksheet ss:Name=\"" +
                  platform::WideToUtf8(L"Маша") +
                  "\"><Table>"
                  "<Column ss:AutoFitWidth=\"0\" ss:Index=\"1\" ss:Width=\"240\"/>"
                  "<Column ss:AutoFitWidth=\"0\" ss:Width=\"96\"/>"
                  "</Table></Worksheet></Workbook>");
}

TEST_F(WorkbookSheets, EachPupilHasASheetAndRowsAppendAcrossSaveAndReopen)
{
    for (const wchar_t* pupil : {L"Петя", L"Вася", L"Петя", L"петя", L"Петя"}) {
        IMWorkbook book(WidePath("w.xls"), pupil);
        book.AddRow(L"Забег", pupil, L"String");
        book.AddEmptyRow();
        ASSERT_TRUE(book.Save());
    }
    IMWorkbook book(WidePath("w.xls"), L"Петя");
    EXPECT_EQ(SheetNames(book), (std::vector<std::wstring>{L"Петя", L"Вася", L"петя"}));
    const Row run = {{L"String", L"Забег"}, {L"String", L"Петя"}};
    EXPECT_EQ(RowsOf(book), (std::vector<Row>{run, {}, run, {}, run, {}}));
}

TEST_F(WorkbookSheets, FileNameIsUtf8OnDiskAndCyrillicTextsComeBackIntact)
{
    const std::string name = u8"07342 Тренажер «Кварлоп».xls";
    const std::wstring label = L"Время начала работы с упражнением";
    const std::wstring value = L"07-March-2011 09:05 — «Ёлка» №5";
    {
        IMWorkbook book(WidePath(name), L"Ёжикова Мария");
        book.AddRow(label, value, L"String");
        ASSERT_TRUE(book.Save());
    }
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{name});
    const std::string file = ReadBytes(DiskPath(name));
    EXPECT_NE(file.find(platform::WideToUtf8(label)), std::string::npos);
    EXPECT_NE(file.find(platform::WideToUtf8(value)), std::string::npos);
    EXPECT_NE(file.find(u8"ss:Name=\"Ёжикова Мария\""), std::string::npos);

    IMWorkbook book(WidePath(name), L"Ёжикова Мария");
    EXPECT_EQ(book.GetFileName(), WidePath(name));
    EXPECT_EQ(RowsOf(book), (std::vector<Row>{{{L"String", label}, {L"String", value}}}));
}

// LibreOffice, saving the file again, calls the first worksheet "Sheet1" when
// it refuses that name as a sheet's (and any worksheet may come first once
// others are deleted or moved): a pupil's new sheet gets a name it keeps, and
// the pupil's later runs find that sheet. A sheet named exactly as the pupil,
// in a file written before, is still the pupil's.
TEST_F(WorkbookSheets, ANewSheetGetsANameLibreOfficeKeepsAndThePupilFindsItAgain)
{
    WriteBytes(DiskPath("w.xls"), u8"<Workbook><Worksheet ss:Name=\"Б:В\"><Table/></Worksheet>"
                                  u8"<Worksheet ss:Name=\"Б_В\"/></Workbook>");
    const std::vector<std::pair<std::wstring, std::wstring>> pupils = {
        {L"Б:В", L"Б:В"},
        {L"A:B", L"A_B"},
        {L"x/y?", L"x_y_"},
        {L"[1] a\\b*c", L"_1_ a_b_c"},
        {L"\"Петя\"", L"_Петя_"}, // narrowed to 'Петя' first
        {L"Ли 李", L"Ли _"},      // the same: 'Ли ?'
        {L"О'Нил", L"О'Нил"},
        {L"  ", L"  "},
        {L"Ёжикова-Преображенская Мария Александровна",
         L"Ёжикова-Преображенская Мария Александровна"},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [typed, made] : pupils) {
            IMWorkbook book(WidePath("w.xls"), typed);
            book.AddRow(L"Забег", std::to_wstring(pass), L"Number");
            book.AddEmptyRow();
            ASSERT_TRUE(book.Save());
        }
    }
    IMWorkbook book(WidePath("w.xls"), L"A:B");
    std::vector<std::wstring> made = {L"Б:В", L"Б_В"};
    for (std::size_t i = 1; i < pupils.size(); ++i)
        made.push_back(pupils[i].second);
    EXPECT_EQ(SheetNames(book), made);
    const Row first = {{L"String", L"Забег"}, {L"Number", L"0"}};
    const Row second = {{L"String", L"Забег"}, {L"Number", L"1"}};
    EXPECT_EQ(RowsOf(book), (std::vector<Row>{first, {}, second, {}}));
    book.SelectSheet(L"Б:В");
    EXPECT_EQ(workbook::XmlToWide(book.Sheet()->getAttribute(u"ss:Name")), L"Б:В");
    EXPECT_EQ(RowsOf(book), (std::vector<Row>{first, {}, second, {}}));
}

// A file at the workbook's path that is not a workbook is never used and
// never overwritten: the results go to a new file beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "workbook_fixture.h"

using namespace workbook_test;

class WorkbookDamagedFile : public WorkbookTest {
protected:
    // Opens a workbook at name, adds a row and saves; returns the file it chose.
    std::wstring RunOnce(const std::string& name, std::string* report = nullptr)
    {
        testing::internal::CaptureStderr();
        std::wstring chosen;
        {
            IMWorkbook book(WidePath(name), L"Петя");
            book.AddRow(L"Промахи", L"1", L"Number");
            EXPECT_TRUE(book.Save());
            chosen = book.GetFileName();
        }
        std::string text = testing::internal::GetCapturedStderr();
        if (report)
            *report = text;
        return chosen;
    }
};

TEST_F(WorkbookDamagedFile, TextFileIsLeftAsItIsAndTheResultsGoBesideIt)
{
    WriteBytes(DiskPath("Итоги.xls"), "not a spreadsheet at all");
    std::string report;
    EXPECT_EQ(RunOnce("Итоги.xls", &report), WidePath("Итоги (новый).xls"));
    EXPECT_EQ(ReadBytes(DiskPath("Итоги.xls")), "not a spreadsheet at all");
    EXPECT_NE(report.find(u8"Итоги (новый).xls"), std::string::npos) << report;
    EXPECT_EQ(RowsOf(IMWorkbook(WidePath("Итоги (новый).xls"), L"Петя")).size(), 1u);
}

TEST_F(WorkbookDamagedFile, EveryKindOfNonWorkbookIsLeftUntouched)
{
    // Nested far deeper than any workbook: the writer would overflow the stack.
    std::string deep = "<Workbook><Worksheet ss:Name=\"Петя\">";
    for (int i = 0; i < 75000; ++i)
        deep += "<a>";
    for (int i = 0; i < 75000; ++i)
        deep += "</a>";
    deep += "</Worksheet></Workbook>";
    // Names by the ten thousand, which the XML library would take half a
    // minute to read: attributes of one element, elements, declared entities.
    std::string attributes = "<Workbook><Worksheet ss:Name=\"Петя\"><Table><Row";
    std::string elements = "<Workbook><Worksheet ss:Name=\"Петя\"><Table>";
    std::string entities = "<!DOCTYPE Workbook [";
    for (int i = 0; i < 50000; ++i) {
        const std::string n = std::to_string(i);
        attributes += " a" + n + "=\"\"";
        elements += "<c" + n + "/>";
        entities += "<!ENTITY e" + n + " \"\">";
    }
    attributes += "/></Table></Worksheet></Workbook>";
    elements += "</Table></Worksheet></Workbook>";
    entities += "]><Workbook><Worksheet ss:Name=\"Петя\"/></Workbook>";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"deep.xls", deep},
        {"attributes.xls", attributes},
        {"elements.xls", elements},
        {"entities.xls", entities},
        // Rows after the last row a spreadsheet program reads would make the
        // whole file unreadable to it.
        {"far.xls", "<Workbook><Worksheet ss:Name=\"Петя\"><Table><Row ss:Index=\"999999999\">"
                    "<Cell><Data ss:Type=\"Number\">1</Data></Cell></Row></Table></Worksheet>"
                    "</Workbook>"},
        {"empty.xls", ""},
        {"html.xls", "<html><body>report</body></html>"},
        {"truncated.xls", "<?xml version=\"1.0\"?><Workbook><Worksheet ss:Name=\"A\"><Table><Row>"},
        {"binary.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\x3E\0", 12)},
        {"prefixed.xls", "<ss:Workbook xmlns:ss=\"urn:x\"/>"},
        {"results", "no extension"},
    };
    for (const auto& [name, bytes] : files) {
        WriteBytes(DiskPath(name), bytes);
        EXPECT_NE(RunOnce(name), WidePath(name)) << name;
        EXPECT_EQ(ReadBytes(DiskPath(name)), bytes) << name;
    }
    EXPECT_EQ(Listing(dir_).size(), 2 * files.size());
    EXPECT_TRUE(Exists(DiskPath(u8"results (новый)")));
}

TEST_F(WorkbookDamagedFile, FolderAtThePathIsLeftAlone)
{
    ASSERT_EQ(mkdir(DiskPath("w.xls").c_str(), 0755), 0);
    EXPECT_EQ(RunOnce("w.xls"), WidePath("w (новый).xls"));
    struct stat st;
    ASSERT_EQ(stat(DiskPath("w.xls").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(WorkbookDamagedFile, NextNamesAreTriedAndLaterRunsExtendTheFileChosen)
{
    WriteBytes(DiskPath("w.xls"), "junk");
    WriteBytes(DiskPath("w (новый).xls"), "more junk");
    EXPECT_EQ(RunOnce("w.xls"), WidePath("w (новый 2).xls"));
    EXPECT_EQ(RunOnce("w.xls"), WidePath("w (новый 2).xls"));
    EXPECT_EQ(ReadBytes(DiskPath("w (новый).xls")), "more junk");
    // The second run's row is set apart from the first's by an empty row.
    EXPECT_EQ(RowsOf(IMWorkbook(WidePath("w (новый 2).xls"), L"Петя")).size(), 3u);
    EXPECT_EQ(Listing(dir_).size(), 3u);
}

// Near the bound on distinct names, a save adds names of the workbook's own
// (a worksheet, its table, columns and rows): whatever file it writes, it
// reads again, and a file it can extend it extends.
TEST_F(WorkbookDamagedFile, EveryFileTheWorkbookWritesNearTheBoundOnNamesReadsAgain)
{
    std::string names = "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">";
    for (int i = 0; i < 4070; ++i)
        names += "<c" + std::to_string(i) + "/>";
    for (int more = 0; more <= 25; ++more) { // 4073 to 4098 names
        const std::string name = "w" + std::to_string(more) + ".xls";
        WriteBytes(DiskPath(name), names + "</Workbook>");
        names += "<d" + std::to_string(more) + "/>";
        const std::wstring saved = RunOnce(name);
        if (more == 0) {
            EXPECT_EQ(saved, WidePath(name));
        }
        testing::internal::CaptureStderr();
        IMWorkbook again(saved, L"Петя");
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(again.GetFileName(), saved) << name << ": " << report;
        EXPECT_EQ(RowsOf(again).size(), 1u) << name;
    }
}

// The line on standard error is the program's, in UTF-8 throughout: the
// names it quotes come as the file has them, not in the code page the
// document's texts are narrowed to.
TEST_F(WorkbookDamagedFile, TheReportIsTheProgramsLineInUtf8)
{
    WriteBytes(DiskPath(u8"Итоги.xls"),
               u8"<Workbook><Worksheet ss:Name=\"Ёжик «5А»\"><Table><Row ss:Index=\"1048576\"/>"
               u8"</Table></Worksheet></Workbook>");
    std::string report;
    RunOnce(u8"Итоги.xls", &report);
    EXPECT_EQ(report.rfind("kvarlop: ", 0), 0u) << report;
    EXPECT_NE(report.find(u8"\"Ёжик «5А»\""), std::string::npos) << report;
    EXPECT_NE(report.find(u8"Итоги (новый).xls"), std::string::npos) << report;

    WriteBytes(DiskPath("broken.xls"), u8"<Workbook><Лист></Workbook>");
    RunOnce("broken.xls", &report);
    EXPECT_EQ(report.rfind("kvarlop: ", 0), 0u) << report;
    EXPECT_NE(report.find(u8"Лист"), std::string::npos) << report;
}

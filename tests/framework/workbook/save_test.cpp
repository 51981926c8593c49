// Saving: to the own file or another, atomically, and never at the cost of
// the rows in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "workbook_fixture.h"

using namespace workbook_test;

class WorkbookSave : public WorkbookTest {};

// Saving under another path writes only that path: own.xls stays unwritten until Save(L"") writes
// the book's own file, which then holds rows a and b, while the copy holds only a.
TEST_F(WorkbookSave, EmptyPathAfterSaveAsWritesTheOwnFile)
{
    IMWorkbook book(WidePath("own.xls"), L"П");
    book.AddRow(L"a", L"1", L"Number");
    ASSERT_TRUE(book.Save(WidePath("copy.xls")));
    EXPECT_FALSE(Exists(DiskPath("own.xls")));
    book.AddRow(L"b", L"2", L"Number");
    ASSERT_TRUE(book.Save(L""));
    EXPECT_EQ(book.GetFileName(), WidePath("own.xls"));
    EXPECT_EQ(RowsOf(IMWorkbook(WidePath("own.xls"), L"П")).size(), 2u);
    EXPECT_EQ(RowsOf(IMWorkbook(WidePath("copy.xls"), L"П")).size(), 1u);
}

// A name with quotes, Cyrillic, an accented letter and CJK goes to disk as UTF-8 and comes back
// unchanged from GetFileName; a listing of exactly two files also shows that neither save left a
// temporary file.
TEST_F(WorkbookSave, PathsKeepEveryCharacterOnTheWayToDisk)
{
    IMWorkbook book(WidePath("Итоги \"5А\" José.xls"), L"П");
    EXPECT_EQ(book.GetFileName(), WidePath("Итоги \"5А\" José.xls"));
    ASSERT_TRUE(book.Save());
    ASSERT_TRUE(book.Save(WidePath(u8"日本.xls")));
    EXPECT_TRUE(Exists(DiskPath(u8"Итоги \"5А\" José.xls")));
    EXPECT_TRUE(Exists(DiskPath(u8"日本.xls")));
    EXPECT_EQ(Listing(dir_).size(), 2u);
}

// Each of the three saves fails on a different path: a missing folder, a plain file used as a
// folder, and a folder where the file should be.
TEST_F(WorkbookSave, FailedSaveIsReportedLeavesNoTraceAndKeepsEveryRow)
{
    WriteBytes(DiskPath("plain.txt"), "keep");
    ASSERT_EQ(mkdir(DiskPath("folder.xls").c_str(), 0755), 0);
    IMWorkbook book(WidePath("missing/folder/w.xls"), L"П");
    book.AddRow(L"Промахи", L"2", L"Number");
    book.AddEmptyRow();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(book.Save());
    EXPECT_FALSE(book.Save(WidePath("plain.txt/w.xls"))); // a file on the way
    EXPECT_FALSE(book.Save(WidePath("folder.xls")));      // a folder at the name
    const std::string report = testing::internal::GetCapturedStderr();
    // Only the first report is checked; it must name the missing part of the path so the user can
    // tell where the save failed.
    EXPECT_NE(report.find("missing/folder"), std::string::npos) << report;
    EXPECT_EQ(ReadBytes(DiskPath("plain.txt")), "keep");
    EXPECT_EQ(Listing(dir_).size(), 2u); // no temporary file left behind

    // After the three failures the book still holds Промахи, the empty row and now Время, which
    // makes 3 rows in the rescued file.
    book.AddRow(L"Время", L"40", L"Number");
    ASSERT_TRUE(book.Save(WidePath("rescued.xls")));
    EXPECT_EQ(RowsOf(IMWorkbook(WidePath("rescued.xls"), L"П")).size(), 3u);
}

TEST_F(WorkbookSave, InterruptedSaveLeavesThePreviousFileWhole)
{
    IMWorkbook book(WidePath("w.xls"), L"П");
    book.AddRow(L"первый", L"1", L"Number");
    ASSERT_TRUE(book.Save());
    const std::string before = ReadBytes(DiskPath("w.xls"));

    book.AddRow(L"второй", L"2", L"Number");
    std::string seenTemp;
    // The hook runs once the temporary file is written and before it replaces w.xls; returning
    // false stops the save there.
    book.SetBeforeReplace([&](const std::string& temp) {
        seenTemp = temp;
        // The new document is complete beside the old one, which is as it was.
        EXPECT_NE(ReadBytes(temp).find(platform::WideToUtf8(L"второй")), std::string::npos);
        EXPECT_EQ(ReadBytes(DiskPath("w.xls")), before);
        return false;
    });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(book.Save());
    testing::internal::GetCapturedStderr();
    // rfind with start 0 matches only at position 0, so this passes only when the temporary file's
    // path begins with the test folder.
    EXPECT_EQ(seenTemp.rfind(dir_ + "/", 0), 0u); // in the same folder
    EXPECT_EQ(ReadBytes(DiskPath("w.xls")), before);
    // The listing shows only w.xls, so the stopped save removed its temporary file.
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"w.xls"});

    book.SetBeforeReplace(nullptr);
    ASSERT_TRUE(book.Save());
    EXPECT_EQ(RowsOf(IMWorkbook(WidePath("w.xls"), L"П")).size(), 2u);
}

// The save goes through link.xls: the link is still a symbolic link afterwards, and real.xls has
// the new row and keeps mode 0640.
TEST_F(WorkbookSave, ReplacedFileKeepsItsPermissionsAndALinkStaysALink)
{
    {
        IMWorkbook real(WidePath("real.xls"), L"П");
        ASSERT_TRUE(real.Save());
    }
    ASSERT_EQ(chmod(DiskPath("real.xls").c_str(), 0640), 0);
    ASSERT_EQ(symlink("real.xls", DiskPath("link.xls").c_str()), 0);
    IMWorkbook book(WidePath("link.xls"), L"П");
    book.AddRow(L"a", L"1", L"Number");
    ASSERT_TRUE(book.Save());
    struct stat st;
    ASSERT_EQ(lstat(DiskPath("link.xls").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(DiskPath("real.xls").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(RowsOf(IMWorkbook(WidePath("real.xls"), L"П")).size(), 1u);
}

// Once w.xls holds plain text instead of a workbook, the save succeeds without touching it: it
// writes "w (новый).xls", makes that the book's own file and names it on standard error.
TEST_F(WorkbookSave, OwnFileReplacedByAnotherKindOfFileIsLeftAlone)
{
    IMWorkbook book(WidePath("w.xls"), L"П");
    book.AddRow(L"a", L"1", L"Number");
    ASSERT_TRUE(book.Save());
    WriteBytes(DiskPath("w.xls"), "a letter, not results");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(book.Save());
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadBytes(DiskPath("w.xls")), "a letter, not results");
    EXPECT_EQ(book.GetFileName(), WidePath("w (новый).xls"));
    EXPECT_NE(report.find(u8"w (новый).xls"), std::string::npos) << report;
    EXPECT_EQ(RowsOf(IMWorkbook(WidePath("w (новый).xls"), L"П")).size(), 1u);
}

// Wherever the workbook's own path fits the system's limit on a path, its
// save works, though the temporary file's path beside it would not fit; a
// temporary file a killed save left there goes too. A name typed in Save As
// that fits the limit on one name gets a temporary file whose name fits it.
TEST_F(WorkbookSave, ASaveWorksWhereverTheFilesOwnPathFits)
{
    const std::string file = "w.xls";
    std::string folder = dir_;
    // Folders of at most 200 'd' characters are nested until folder + "/" + "w.xls" is PATH_MAX -
    // 1 characters long; for a PATH_MAX of 4096 that is a 4095-character path, the longest one the
    // limit allows.
    while (folder.size() < PATH_MAX - 1 - file.size() - 1) {
        const std::size_t room = PATH_MAX - 1 - file.size() - 1 - folder.size() - 1;
        folder += "/" + std::string(std::min<std::size_t>(room, 200), 'd');
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder.size();
    }
    const std::string path = folder + "/" + file;
    ASSERT_EQ(path.size(), std::size_t(PATH_MAX - 1));
    // The child exits at once and is reaped, which gives a process id that is no longer running;
    // the temporary name built from it looks like one left by a killed save.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = ".w.xls." + std::to_string(child) + "-3.tmp";
    const int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(at, 0);
    // The temporary file is made relative to the folder's descriptor because its full path, longer
    // than "w.xls" in its last part, would go past PATH_MAX.
    const int temp = openat(at, dead.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(temp, 0);
    close(temp);

    IMWorkbook book(platform::Utf8ToWide(path), L"П");
    book.AddRow(L"Промахи", L"2", L"Number");
    EXPECT_TRUE(book.Save()) << platform::WideToUtf8(book.LastError());
    book.AddRow(L"Время", L"40", L"Number");
    EXPECT_TRUE(book.Save()) << platform::WideToUtf8(book.LastError());
    EXPECT_EQ(RowsOf(IMWorkbook(platform::Utf8ToWide(path), L"П")).size(), 2u);
    struct stat st;
    // fstatat fails because the dead save's temporary file was removed by one of the two saves.
    EXPECT_NE(fstatat(at, dead.c_str(), &st, 0), 0);
    close(at);

    // 246 letters plus ".xls" make a 250-character name.
    const std::string longest = std::string(246, 'n') + ".xls";
    EXPECT_TRUE(book.Save(WidePath(longest))) << platform::WideToUtf8(book.LastError());
    EXPECT_EQ(RowsOf(IMWorkbook(WidePath(longest), L"П")).size(), 2u);
}

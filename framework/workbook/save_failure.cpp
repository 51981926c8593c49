/*
 * Turns a save failure into a short Russian message for the user, from its errno or the program's
 * own cause, with the save step and the failing path choosing the wording where one code has
 * several meanings.
 */
#include "framework/workbook/save_failure.h"

#include <cerrno>
#include <climits>

namespace workbook {

namespace {

// Whether the last name of the path is longer than a folder takes.
bool LastNameTooLong(const std::string& path)
{
    // The length after the last slash: "dir/abc" gives 3; a path without a slash is measured
    // whole.
    const std::string::size_type slash = path.find_last_of('/');
    const std::size_t length = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    return length > NAME_MAX;
}

} // namespace

std::wstring SaveFailureWords(const SaveFailure& failure)
{
    const SaveStep step = failure.step;
    switch (failure.error) {
    // A cause of 0 means no failure and gives no words.
    case 0:
        return std::wstring();
    case ENOSPC:
        return L"на диске нет места";
    case EDQUOT:
        return L"на диске нет места (исчерпана квота)";
    case EFBIG:
        return L"файл слишком большой";
    case EACCES:
    case EPERM:
        // The same permission codes name what was refused by the step: making a folder, reading,
        // or otherwise writing into the folder.
        if (step == SaveStep::MakeFolder)
            return L"нет прав, чтобы создать папку";
        if (step == SaveStep::Read)
            return L"нет прав, чтобы прочитать файл";
        return L"нет прав на запись в эту папку";
    case EROFS:
        return L"диск защищён от записи";
    case ENOENT:
        return L"папки нет";
    case ENOTDIR:
        return L"на месте папки стоит файл";
    case EISDIR:
        return L"на месте файла стоит папка";
    case EBUSY:
    case ETXTBSY:
    // A save that waited too long for another program's save reports EWOULDBLOCK, so it reads as a
    // busy file.
    case EWOULDBLOCK:
        return L"файл занят другой программой";
    case EIO:
        return L"диск неисправен или отключён";
    case ENAMETOOLONG:
        // The file's own name, or the path to its folder (a name of the path
        // too long, or the whole path).
        if (step != SaveStep::MakeFolder && LastNameTooLong(failure.where))
            return L"слишком длинное имя файла";
        return L"слишком длинный путь к папке";
    case EINVAL:
    case EILSEQ:
        return L"такое имя файла здесь недопустимо";
    case ENOMEM:
        return L"не хватает памяти";
    case EMFILE:
    case ENFILE:
        return L"открыто слишком много файлов";
    case ELOOP:
        return L"путь к файлу зациклен";
    case ENODEV:
    case ENXIO:
        return L"диск отключён";
    case ETIMEDOUT:
    case EHOSTDOWN:
    case ENOTCONN:
        return L"сетевой диск не отвечает";
    // The program's own causes share this switch with errno values, so each has to differ from
    // every errno listed here, or the duplicate case labels would not compile.
    case kNotAWorkbook:
        return L"файл повреждён или это не таблица результатов";
    case kNotAFile:
        return L"это не обычный файл";
    case kNoFreeName:
        return L"рядом нет свободного имени для нового файла";
    case kNoFolder:
        return L"нет папки для данных программы";
    case kInterrupted:
        return L"сохранение прервано";
    case kExists:
        return L"файл уже есть";
    case kInternal:
        return L"внутренняя ошибка программы";
    default:
        // Any other code is shown by its number.
        return L"ошибка системы № " + std::to_wstring(failure.error);
    }
}

} // namespace workbook

// The names of the worksheets the workbook adds. LibreOffice, reading a
// workbook of this format, gives the first worksheet its name only when that
// would do for a sheet typed in by hand: not empty, no ': \ / ? * [ ]', no
// apostrophe at either end; otherwise it calls the sheet "Sheet1" and saves
// it so. Later worksheets keep their names, whatever they are, and letter
// case tells two names apart. Which worksheet comes first changes as sheets
// are deleted or moved, so every sheet added gets a name that would do first.
#pragma once

#include <string>

namespace workbook {

// The name a pupil's new worksheet gets, from the name as the document holds
// it: the same name when it would do first; otherwise each refused character
// and an apostrophe at either end become '_', and an empty name becomes "_".
// The same name always gives the same result.
std::u16string SheetNameKept(const std::u16string& name);

} // namespace workbook

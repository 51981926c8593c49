/*
 * Gives a worksheet name that would be accepted as the first sheet's, changing each refused
 * character and an apostrophe at either end to '_'.
 */
#include "framework/workbook/sheet_name.h"

#include <string_view>

namespace workbook {

namespace {

constexpr char16_t kStandIn = u'_';

bool Refused(char16_t c)
{
    return std::u16string_view(u":\\/?*[]").find(c) != std::u16string_view::npos;
}

} // namespace

std::u16string SheetNameKept(const std::u16string& name)
{
    if (name.empty())
        return std::u16string(1, kStandIn);
    std::u16string kept = name;
    for (char16_t& c : kept) {
        if (Refused(c))
            c = kStandIn;
    }
    // These run after the replacement, so a name of one apostrophe becomes "_" and "'a'" becomes
    // "_a_".
    if (kept.front() == u'\'')
        kept.front() = kStandIn;
    if (kept.back() == u'\'')
        kept.back() = kStandIn;
    return kept;
}

} // namespace workbook

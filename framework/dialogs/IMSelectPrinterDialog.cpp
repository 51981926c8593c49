/*
 * Builds a 360 x 250 dialog in which a local printer queue is picked, and explains why printing is
 * not possible. The constructor lays out the controls and then calls FillList. FillList reads the
 * queues from the print service, selects the one the profile names as default, and records whether
 * the service timed out. That flag lets the constructor, and later FailureText, give a reason for
 * an empty list. The owner then calls CreatePrinterDC for the selection and passes the resulting
 * error code to FailureText and ShowFailure.
 */
#include "framework/dialogs/IMSelectPrinterDialog.h"

#include "framework/dialogs/dialog_parts.h"
#include "platform/gdi32.h"
#include "platform/kernel32.h"
#include "platform/winspool.h"

#include <boost/bind/bind.hpp>

#include <vector>

namespace {

const RECT kPlace{220, 125, 580, 375};
const DWORD kOpaqueBlack = 0xFF000000u;
// Enough for any queue name the print service allows.
const DWORD kProfileBuffer = 512;
// What stands between the name and the port in the profile's "device" entry.
const wchar_t* const kDriverField = L",winspool,";

} // namespace

IMSelectPrinterDialog::IMSelectPrinterDialog(IMDialogBase* parent)
    : IMDialogBase<IMEmptyView>(parent, &kPlace, 0),
      background(nullptr),
      printButton(nullptr),
      closeButton(nullptr),
      list(nullptr),
      failureLine(nullptr),
      listUnanswered(false)
{
    background = dialogs::AddBackgroundAndFrame(this);
    if (IMStaticText* caption = IMStaticText::Create(this, 30, 38, L"Выберите принтер:", 0))
        caption->SetTextColor(kOpaqueBlack);
    list = new IMList(this);
    list->SetRect(RECT{30, 58, 330, 158});
    printButton = dialogs::AddSkinnedButton(this, 30, 179, L"PrintButton");
    closeButton = dialogs::AddSkinnedButton(this, 221, 179, L"CloseButton");
    if (closeButton)
        closeButton->ConnectClicked(boost::bind(&IMControl::Close, static_cast<IMControl*>(this)));
    FillList();
    // An empty list is said at once: why there is nothing to choose.
    if (list->GetItems().empty())
        ShowFailure(L"Печать недоступна: " + EmptyListReason());
}

IMSelectPrinterDialog::~IMSelectPrinterDialog() = default;

std::wstring IMSelectPrinterDialog::DefaultPrinterName(const std::wstring& deviceEntry)
{
    const size_t driver = deviceEntry.find(kDriverField);
    // Worked: "Office, 2nd floor,winspool,Ne01:" gives "Office, 2nd floor". The default ",,," has
    // no ",winspool,", so the cut is at the first comma and the result is empty.
    return deviceEntry.substr(0, driver != std::wstring::npos ? driver : deviceEntry.find(L','));
}

void IMSelectPrinterDialog::FillList()
{
    DWORD needed = 0;
    DWORD count = 0;
    // This first call only asks for the buffer size. Any failure other than a timeout, such as the
    // usual too-small buffer, leaves listUnanswered false.
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count))
        listUnanswered = GetLastError() == ERROR_TIMEOUT;
    // When needed is 0 the buffer stays empty, the second call is skipped and count stays 0, so
    // the list ends up empty.
    std::vector<BYTE> buffer(needed);
    count = 0;
    // Only a successful call's count describes the buffer.
    if (needed != 0 &&
        !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) {
        listUnanswered = GetLastError() == ERROR_TIMEOUT;
        count = 0;
    }
    // This guard stops a count that claims more records than the buffer can hold from being walked
    // past its end.
    if (static_cast<size_t>(count) * sizeof(PRINTER_INFO_2W) > buffer.size())
        count = 0;

    std::vector<wchar_t> entry(kProfileBuffer, L'\0');
    // With no "device" entry the ",,," default applies, which names no default printer, so nothing
    // gets selected.
    GetProfileStringW(L"windows", L"device", L",,,", entry.data(), kProfileBuffer);
    const std::wstring defaultName = DefaultPrinterName(entry.data());

    const PRINTER_INFO_2W* records = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        // A record without a name is skipped, so the list can be shorter than count.
        if (!records[i].pPrinterName)
            continue;
        const std::wstring name = records[i].pPrinterName;
        IMList::Item* item = list->AddItem(name);
        // Only an exact, non-empty name match is selected; a failed AddItem adds nothing.
        if (item && !defaultName.empty() && name == defaultName)
            list->SelectItem(item);
    }
}

HDC IMSelectPrinterDialog::CreatePrinterDC() const
{
    // A null return from here or from CreateDCW leaves the reason to GetLastError, which the
    // caller passes to FailureText.
    const IMList::Item* selected = list ? list->GetSelectedItem() : nullptr;
    if (!selected)
        return nullptr;
    const std::wstring name = selected->GetText();
    return CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
}

void IMSelectPrinterDialog::ShowFailure(const std::wstring& text)
{
    // At y 161 the line sits between the list, which ends at 158, and the buttons, which start at
    // 179.
    dialogs::ShowFailureLine(this, &failureLine, 30, 161, text);
}

std::wstring IMSelectPrinterDialog::EmptyListReason() const
{
    return listUnanswered ? L"служба печати не отвечает" : L"принтер не настроен";
}

std::wstring IMSelectPrinterDialog::FailureText(DWORD lastError) const
{
    const std::wstring failed = L"Не удалось напечатать";
    const std::wstring because = failed + L": ";
    // The checks run in order: an empty list first, then a missing selection, and only then the
    // error code.
    if (!list || list->GetItems().empty())
        return because + EmptyListReason();
    if (!list->GetSelectedItem())
        return because + L"выберите принтер";
    switch (lastError) {
    case ERROR_TIMEOUT:
        return because + L"служба печати не отвечает";
    case RPC_S_SERVER_UNAVAILABLE:
        return because + L"служба печати недоступна";
    case ERROR_INVALID_PRINTER_NAME:
        return because + L"принтер не найден";
    case ERROR_NOT_READY:
        return because + L"принтер не принимает задания";
    case ERROR_ACCESS_DENIED:
        return because + L"нет прав на печать";
    case ERROR_NOT_ENOUGH_MEMORY:
        return because + L"не хватает памяти";
    case ERROR_GEN_FAILURE:
        return because + L"принтер отклонил задание";
    // For any other code the text gives no reason at all.
    default:
        return failed;
    }
}

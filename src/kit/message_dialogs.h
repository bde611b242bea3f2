// Modal message dialogs built on StandardDialog: a message with an optional
// icon and a set of buttons, answering as the platform's message boxes do
// (1 OK, 2 cancel, 6 yes, 7 no), and a choice among labelled buttons.
//
// The owner (may be null) is the window the dialog belongs to. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Corvan::Widget {
class Host;
class StandardDialog;
}  // namespace Corvan::Widget

namespace Corvan::Widget::Kit {

enum class MessageButtons : int32_t { Ok = 0, OkCancel = 1, YesNo = 2, YesNoCancel = 3 };
enum class MessageIcon : int32_t { None = 0, Information = 1, Warning = 2, Error = 3, Question = 4 };

namespace MessageResult {
constexpr int32_t Ok = 1;
constexpr int32_t Cancel = 2;
constexpr int32_t Yes = 6;
constexpr int32_t No = 7;
}  // namespace MessageResult

void ShowInfo(Host* owner, const std::u16string& title, const std::u16string& message);
void ShowError(Host* owner, const std::u16string& title, const std::u16string& message);
// The default button is the first, or the second with `defaultSecond`. Closing
// the dialog without a button answers No for Yes/No, OK for OK alone, and Cancel
// otherwise.
int32_t ShowMessage(Host* owner, const std::u16string& title, const std::u16string& message, MessageButtons buttons,
                    MessageIcon icon = MessageIcon::None, bool defaultSecond = false);
// One button per label; the one at `defaultIndex` is the default and the last
// one answers Escape. The index of the chosen label, or -1.
int32_t ShowChoice(Host* owner, const std::u16string& title, const std::u16string& message,
                   const std::vector<std::u16string>& labels, int32_t defaultIndex,
                   MessageIcon icon = MessageIcon::None);

// The content every message dialog shares: the icon (none for None) beside the
// wrapping message, put into `dialog`'s content column.
void AddMessageContent(StandardDialog& dialog, const std::u16string& message, MessageIcon icon);

}  // namespace Corvan::Widget::Kit

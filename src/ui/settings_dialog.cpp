/*
 * Builds the settings dialog's widget tree from a Settings record and reads the user's choices
 * back into it. The constructor fills a two-column grid with the search locations and the skipped
 * folders, then a general section of check boxes and notes, then adds OK and Cancel. The stored
 * widget pointers are the ones AddChild and AddCheckBox hand back, and they are used later to read
 * the state. RunSettingsDialog gathers the start-with-Windows state and the index size, shows the
 * dialog modally, and on OK applies the choices, saves them and syncs the registration.
 */
#include "ui/settings_dialog.h"

#include "app/messages.h"
#include "platform/folder_bytes.h"
#include "widget/grid.h"
#include "widget/host.h"
#include "widget/stack.h"
#include "widget/toolkit_text.h"

namespace Corvan::Search::App {

namespace W = ::Corvan::Widget;

namespace {

// One MiB in bytes (2^20), the unit IndexSizeText rounds to.
constexpr uint64_t kMiB = 1048576;

std::unique_ptr<W::Label> Heading(std::u16string text) {
  auto label = std::make_unique<W::Label>(std::move(text));
  label->SetBold(true);
  return label;
}

std::unique_ptr<W::Label> Note(std::u16string text) {
  auto label = std::make_unique<W::Label>(std::move(text), W::LabelStyle::Caption);
  label->SetWrap(true);
  label->SetColorKind(W::ColorKind::TextSecondary);
  return label;
}

// Each radio gets the same u"where" argument, the checked state the caller works out and a start
// alignment.
std::unique_ptr<W::RadioButton> Radio(Str text, const char16_t* id, bool checked) {
  auto radio = std::make_unique<W::RadioButton>(Text(text), u"where");
  radio->SetAutomationId(id);
  radio->SetHorizontalAlignment(W::Alignment::Start);
  radio->SetChecked(checked);
  return radio;
}

}  // namespace

std::u16string IndexSizeText(uint64_t bytes, std::u16string_view folder) {
  // Adding half a MiB before the integer division rounds to the nearest MiB. For example, 524287
  // gives 0, 524288 gives 1, 1572864 gives 2, and 2097152000 gives 2000, which GroupDigits shows
  // as "2,000".
  return Format(Str::SettingsIndexSize, {GroupDigits((bytes + kMiB / 2) / kMiB), folder});
}

SettingsDialog::SettingsDialog(const Settings& settings, bool hotkeyConflict, bool startWithWindows,
                               std::u16string indexSize) {
  // Locations are built first, so the grid sits above the general section in the content stack.
  BuildLocations(settings);
  BuildGeneral(settings, hotkeyConflict, startWithWindows, std::move(indexSize));
  W::Button* ok = frame_.AddButton(std::u16string(W::ToolkitText(W::ToolkitTextId::Ok)), kOk, true);
  W::Button* cancel = frame_.AddButton(std::u16string(W::ToolkitText(W::ToolkitTextId::Cancel)), kCancel, false, true);
  ok->SetAutomationId(u"settings.ok");
  cancel->SetAutomationId(u"settings.cancel");
  // Called last because it reads chosen_, which BuildLocations sets; with all disks chosen, the
  // folder list therefore opens disabled.
  UpdateEnabling();
}

void SettingsDialog::BuildLocations(const Settings& settings) {
  auto grid = std::make_unique<W::Grid>();
  grid->AddRow(W::GridLength::Auto());
  grid->SetColumns({W::GridLength::Star(1), W::GridLength::Star(1)});
  grid->SetSpacing(0, 24);

  // An empty folder list counts as all disks even when allDisks is false. "Only these folders"
  // therefore opens checked only when at least one folder is listed.
  const bool everywhere = settings.allDisks || settings.folders.empty();
  auto where = std::make_unique<W::Stack>(true, 8);
  where->AddChild(Heading(Text(Str::SettingsLocations)));
  allDisks_ = where->AddChild(Radio(Str::SettingsAllDisks, u"settings.allDisks", everywhere));
  chosen_ = where->AddChild(Radio(Str::SettingsOnlyFolders, u"settings.chosenFolders", !everywhere));
  // Entries are copied before Build so the list shows them from the start.
  folders_.entries = settings.folders;
  where->AddChild(folders_.Build(Text(Str::SettingsOnlyFolders), u"settings.folders"));
  // Both radios reread chosen_ rather than use the flag passed in, since checking either one
  // changes which list is live.
  allDisks_->onCheckedChanged = [this](bool) { UpdateEnabling(); };
  chosen_->onCheckedChanged = [this](bool) { UpdateEnabling(); };
  grid->AddCell(std::move(where), 0, 0);

  auto skip = std::make_unique<W::Stack>(true, 8);
  skip->AddChild(Heading(Text(Str::SettingsSkipped)));
  skipped_.entries = settings.skipped;
  skip->AddChild(skipped_.Build(Text(Str::SettingsSkipped), u"settings.skipped"));
  // The note text is picked once from the record's allFiles, and no handler here updates it when
  // the box is toggled.
  skippedNote_ = skip->AddChild(Note(Text(settings.allFiles ? Str::SettingsNameOnlyNote : Str::SettingsSkippedNote)));
  grid->AddCell(std::move(skip), 0, 1);

  frame_.Content()->AddChild(std::move(grid));
}

void SettingsDialog::BuildGeneral(const Settings& settings, bool hotkeyConflict, bool startWithWindows,
                                  std::u16string indexSize) {
  W::Stack* content = frame_.Content();
  // The top margin of 14 separates the general section from the grid above it.
  content->AddChild(Heading(Text(Str::SettingsGeneral)))->SetMargin({0, 14, 0, 0});
  startWithWindows_ = frame_.AddCheckBox(Text(Str::SettingsStartWithWindows), startWithWindows);
  startWithWindows_->SetAutomationId(u"settings.startWithWindows");
  hotkey_ = frame_.AddCheckBox(Text(Str::SettingsHotkey), settings.hotkey);
  hotkey_->SetAutomationId(u"settings.hotkey");
  allFiles_ = frame_.AddCheckBox(Text(Str::SettingsAllFiles), settings.allFiles);
  allFiles_->SetAutomationId(u"settings.allFiles");
  // The note appears only when the shortcut is wanted and taken; otherwise hotkeyNote_ stays null.
  if (hotkeyConflict && settings.hotkey) {
    hotkeyNote_ = content->AddChild(Note(Text(Str::SettingsHotkeyTaken)));
    hotkeyNote_->SetAutomationId(u"settings.hotkeyTaken");
  }
  usageStats_ = frame_.AddCheckBox(Text(Str::SettingsUsageStats), settings.usageStats);
  usageStats_->SetAutomationId(u"settings.usageStats");
  content->AddChild(Note(Text(Str::SettingsUsageNote)));
  indexSize_ = content->AddChild(Note(std::move(indexSize)));
  indexSize_->SetMargin({0, 8, 0, 0});
  indexSize_->SetAutomationId(u"settings.indexSize");
}

// The folder list follows the "only these folders" radio, and the skipped list stays enabled in
// either mode.
void SettingsDialog::UpdateEnabling() {
  folders_.SetEnabled(chosen_->checked());
  skipped_.SetEnabled(true);
}

// Only CheckState::Set counts as checked; any other state reads as false.
bool SettingsDialog::startWithWindowsChecked() const { return startWithWindows_->checkState() == W::CheckState::Set; }

bool SettingsDialog::Apply(Settings& settings) const {
  const Settings before = settings;
  // An empty list forces allDisks even with the chosen radio checked, for example chosen with no
  // folders stores allDisks true. The folders are still copied, so a list the user built survives
  // under "all disks".
  settings.allDisks = allDisks_->checked() || folders_.entries.empty();
  settings.folders = folders_.entries;
  settings.skipped = skipped_.entries;
  settings.hotkey = hotkey_->checkState() == W::CheckState::Set;
  settings.allFiles = allFiles_->checkState() == W::CheckState::Set;
  settings.usageStats = usageStats_->checkState() == W::CheckState::Set;
  // Hotkey and usage statistics are left out of the answer, so changing only those saves without
  // restarting the indexer.
  return settings.allDisks != before.allDisks || settings.allFiles != before.allFiles ||
         settings.folders != before.folders || settings.skipped != before.skipped;
}

int32_t SettingsDialog::ShowModal(W::Host* owner) { return frame_.ShowModal(owner, Text(Str::SettingsTitle)); }

bool RunSettingsDialog(W::Host* owner, Settings& settings, bool hotkeyConflict,
                       const SettingsDialogServices& services) {
  // A null store reads as not registered, and a null env gives a size of 0.
  const bool startWithWindows = services.store && services.store->IsStartWithWindows();
  const uint64_t indexBytes = services.env ? Platform::FolderBytes(*services.env, services.indexFolder, true) : 0;
  SettingsDialog dialog(settings, hotkeyConflict, startWithWindows, IndexSizeText(indexBytes, services.indexFolder));
  // Any result other than kOk, such as Cancel or Escape, leaves the record and the store
  // untouched.
  if (dialog.ShowModal(owner) != SettingsDialog::kOk) return false;

  // Captured before Apply overwrites the field, so only an on-to-off change triggers the stop.
  const bool usageWasOn = settings.usageStats;
  const bool restart = dialog.Apply(settings);
  if (usageWasOn && !settings.usageStats && services.stopUsageStats) services.stopUsageStats();
  if (services.store) {
    services.store->Save(settings);
    // The registration is toggled only when the box differs from the state read at open; at that
    // point !startWithWindows equals the box.
    if (dialog.startWithWindowsChecked() != startWithWindows) services.store->SetStartWithWindows(!startWithWindows);
  }
  return restart;
}

}  // namespace Corvan::Search::App

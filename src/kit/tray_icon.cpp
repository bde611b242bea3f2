/*
 * Keeps one notification-area icon's description and turns each change into a shell record sent
 * through the backend, unless shell calls are disabled. Shell events arrive through OnShellEvent.
 * When a double-click handler is set, a single click is held back by a backend timer for the
 * double-click time, and OnClickTimer delivers it. A balloon's click handler is kept until the
 * balloon is clicked, hidden or timed out, or until the icon is removed. The menu host comes from
 * the factory on first use and is reused afterwards.
 */
#include "kit/tray_icon.h"

#include "base/utf.h"

namespace Corvan::Widget::Kit {

namespace {

// Limits in UTF-16 units for what each text field may carry to the shell.
constexpr size_t kTooltipUnits = 127;
constexpr size_t kBalloonTitleUnits = 63;
constexpr size_t kBalloonTextUnits = 255;
constexpr uint32_t kBalloonInfoIcon = 1;
constexpr uint32_t kBalloonErrorIcon = 3;
// Message | Icon | Tip | State | ShowTip, which is 0x8F.
constexpr uint32_t kAddFlags = TrayFlag::Message | TrayFlag::Icon | TrayFlag::Tip | TrayFlag::State | TrayFlag::ShowTip;

}  // namespace

// Cuts by code units, then drops a high surrogate left at the end so that a pair is never split.
// Example: 126 'a' plus one pair is 128 units; at 127 the last kept unit is the high surrogate, so
// 126 units are kept.
std::u16string CutForShell(std::u16string_view text, size_t maxUnits) {
  if (text.size() <= maxUnits) return std::u16string(text);
  size_t keep = maxUnits;
  // `keep > 0` guards a limit of zero, for which the result is empty.
  if (keep > 0 && IsHighSurrogate(text[keep - 1])) --keep;
  return std::u16string(text.substr(0, keep));
}

TrayIcon::TrayIcon(std::unique_ptr<ITrayBackend> backend) : backend_(std::move(backend)) {}

TrayIcon::~TrayIcon() { Remove(); }

bool TrayIcon::Add(const TrayIconDescription& description) {
  // A re-add first sends Delete for the icon already in place.
  if (added_) Remove();
  // When the window cannot be made, no shell call is made and the old state is kept.
  if (!backend_->EnsureWindow(*this)) return false;
  // Remembers whether the icon is the backend's default, since only that one is reloaded on
  // display changes.
  defaultIcon_ = description.icon == nullptr;
  icon_ = defaultIcon_ ? backend_->DefaultIcon() : description.icon;
  tooltip_ = description.tooltip;
  hidden_ = description.hidden;
  shellEnabled_ = description.shellEnabled;
  added_ = SendAdd();
  return added_;
}

void TrayIcon::Remove() {
  // Repeated calls send only one Delete.
  if (!added_) return;
  Shell(TrayShellCall::Delete, Record(0));
  Trace(u"tray delete");
  added_ = false;
  // A BalloonClick that arrives after removal then runs nothing.
  balloonClick_ = nullptr;
}

void TrayIcon::SetTooltip(std::u16string_view text) {
  // The text is stored even when the icon is not added; the next Add takes its tooltip from its
  // description instead.
  tooltip_ = std::u16string(text);
  if (!added_) return;
  Shell(TrayShellCall::Modify, Record(TrayFlag::Tip | TrayFlag::ShowTip));
  Trace(u"tray modify tip");
}

bool TrayIcon::Balloon(const BalloonDescription& balloon, std::function<void()> click) {
  if (!added_) return false;
  // The handler is stored before the shell call and is kept even when that call fails.
  balloonClick_ = std::move(click);
  // The trace carries the full title, not the cut one.
  Trace(u"tray balloon " + balloon.title);
  TrayShellRecord record = Record(TrayFlag::Info);
  record.balloonTitle = CutForShell(balloon.title, kBalloonTitleUnits);
  record.balloonText = CutForShell(balloon.text, kBalloonTextUnits);
  record.balloonIcon = balloon.error ? kBalloonErrorIcon : kBalloonInfoIcon;
  return Shell(TrayShellCall::Modify, record);
}

void TrayIcon::ShowMenu(ITrayMenu& menu, ScreenPoint point, std::function<void()> closed) {
  // The host is created once; with neither a host nor a factory the menu is not opened and
  // `closed` never runs.
  if (!menuHost_ && menuHostFactory_) menuHost_ = menuHostFactory_();
  if (!menuHost_) return;
  menuHost_->MoveToMonitorOf(point);
  menuHost_->ShowInForeground();
  ITrayMenuHost* host = menuHost_.get();
  // The host is hidden before the caller's `closed` runs; a null `closed` only hides the host.
  menu.SetOnClosed([host, closed = std::move(closed)] {
    host->Hide();
    if (closed) closed();
  });
  menu.OpenAt(*host, point);
}

void TrayIcon::OnShellEvent(uint32_t event, ScreenPoint point) {
  switch (event) {
    case TrayEvent::Select:
      // Without a double-click handler there is nothing to wait for, so the click fires at once.
      if (!doubleClick_) {
        if (click_) click_(point);
        break;
      }
      // The second click of a double click selects again; it is part of the double click.
      if (hadDoubleClick_ && backend_->TickMs() - lastDoubleClick_ < backend_->DoubleClickTimeMs()) break;
      pendingPoint_ = point;
      clickPending_ = true;
      // Holds the click until the timer fires; a DoubleClick in the meantime cancels it.
      backend_->StartClickTimer(backend_->DoubleClickTimeMs());
      break;
    case TrayEvent::KeySelect:
      if (click_) click_(point);
      break;
    case TrayEvent::DoubleClick:
      // Cancels the pending single click, so a double click never also gives a click.
      backend_->StopClickTimer();
      clickPending_ = false;
      lastDoubleClick_ = backend_->TickMs();
      hadDoubleClick_ = true;
      if (doubleClick_) doubleClick_(point);
      break;
    case TrayEvent::ContextMenu:
      if (contextMenu_) contextMenu_(point);
      break;
    case TrayEvent::MouseMove:
      if (hover_) hover_(point);
      break;
    case TrayEvent::BalloonClick: {
      // The handler is cleared before it runs, so a second BalloonClick finds nothing, while a
      // balloon shown from inside the action keeps its own handler.
      auto action = std::move(balloonClick_);
      balloonClick_ = nullptr;
      if (action) action();
      break;
    }
    case TrayEvent::BalloonHide:
    case TrayEvent::BalloonTimeout: balloonClick_ = nullptr; break;
    default: break;
  }
}

void TrayIcon::OnClickTimer() {
  // The timer is one-shot: it is stopped before anything else.
  backend_->StopClickTimer();
  if (!clickPending_) return;
  clickPending_ = false;
  if (click_) click_(pendingPoint_);
}

void TrayIcon::OnShellRestarted() {
  // Sends the same record again; `added_` stays as it is whatever the result.
  if (added_) SendAdd();
}

void TrayIcon::OnDisplayChanged() {
  // An icon supplied by the program is left as it is; only the default icon is loaded again.
  if (!added_ || !defaultIcon_) return;
  icon_ = backend_->DefaultIcon();
  Shell(TrayShellCall::Modify, Record(TrayFlag::Icon));
  Trace(u"tray modify icon");
}

bool TrayIcon::SendAdd() {
  // A Delete is never sent first, only an Add.
  bool ok = Shell(TrayShellCall::Add, Record(kAddFlags));
  // A re-added icon needs the version again, or its events come in the old form.
  if (ok) Shell(TrayShellCall::SetVersion, Record(0));
  Trace(std::u16string(u"tray add hidden=") + (hidden_ ? u"1" : u"0") + u" ok=" + (ok ? u"1" : u"0"));
  return ok;
}

// `flags` tells the shell which fields to read. The tooltip is cut again on each call, so
// `tooltip_` keeps the full text.
TrayShellRecord TrayIcon::Record(uint32_t flags) const {
  TrayShellRecord record;
  record.flags = flags;
  record.icon = icon_;
  record.tooltip = CutForShell(tooltip_, kTooltipUnits);
  record.hidden = hidden_;
  return record;
}

bool TrayIcon::Shell(TrayShellCall call, const TrayShellRecord& record) {
  // With the shell disabled nothing is sent and every call reports success.
  if (!shellEnabled_) return true;
  return backend_->Shell(call, record);
}

void TrayIcon::Trace(std::u16string_view text) {
  if (trace_) trace_(text);
}

}  // namespace Corvan::Widget::Kit

/*
 * Shows toast notifications as popup windows stacked upward from the bottom right of the screen's
 * work area. BuildToast turns a ToastSpec into a widget tree whose buttons call ToastHandlers, and
 * Toasts wires those handlers back to itself by toast id through a weak pointer, so a click after
 * the entry or the Toasts object is gone does nothing. Show prepares an entry, and Layout opens as
 * many entries as fit, with the oldest at the top, while the rest wait for earlier ones to close.
 * Expiring toasts count down once shown, pause while hovered or while their menu is open, and
 * report a close reason to onClosed.
 */
#include "kit/toasts.h"

#include <algorithm>
#include <cmath>

#include "widget/accessibility.h"
#include "widget/animator.h"
#include "widget/application.h"
#include "widget/button.h"
#include "widget/grid.h"
#include "widget/host.h"
#include "widget/icon.h"
#include "widget/input/context_menu.h"
#include "widget/label.h"
#include "widget/platform_services.h"
#include "widget/stack.h"
#include "widget/toolkit_text.h"
#include "widget/window_services.h"

namespace Corvan::Widget::Kit {

namespace {

// Buttons past the third are dropped, both in Show and in BuildToast.
constexpr size_t kMaxButtons = 3;
// Seconds a toast gets at least once a pause ends, however little time was left.
constexpr double kLeastAfterPause = 2;
constexpr float kImageSide = 64;
constexpr char32_t kCloseGlyph = 0xE711;
constexpr char32_t kMoreGlyph = 0xE712;

// The toast's picture, drawn at 64 x 64 DIPs.
class ToastImage : public Widget {
 public:
  // Skipped by keyboard focus, and drawn at a fixed size whatever the picture's own size.
  explicit ToastImage(std::shared_ptr<PixelImage> image) : image_(std::move(image)) { SetRole(Role::Image); }
  bool IsTabStop() const override { return false; }

 protected:
  Size MeasureOverride(Size) override { return {kImageSide, kImageSide}; }
  void OnRender(Canvas& canvas) override {
    // Scales the whole picture into the 64 x 64 square with linear filtering.
    canvas.DrawImage(*image_, {}, {0, 0, kImageSide, kImageSide}, 1, ImageQuality::Linear);
  }

 private:
  std::shared_ptr<PixelImage> image_;
};

struct SeverityGlyph {
  char32_t codePoint;
  ColorKind color;
};

// Information and any value outside the switch get the default glyph.
SeverityGlyph GlyphOf(ToastSeverity severity) {
  switch (severity) {
    case ToastSeverity::Success: return {0xE73E, ColorKind::Success};
    case ToastSeverity::Warning: return {0xE7BA, ColorKind::Caution};
    case ToastSeverity::Error: return {0xEA39, ColorKind::Critical};
    case ToastSeverity::Information: break;
  }
  return {0xE946, ColorKind::Accent};
}

// Sets frame.title and frame.body to the labels it makes, and leaves each untouched when its text
// is empty.
std::unique_ptr<Widget> TextColumn(const ToastSpec& toastSpec, ToastFrame& frame) {
  auto column = std::make_unique<Stack>(true, 4);
  if (!toastSpec.title.empty()) {
    // A grid rather than a row, so that a long title wraps beside its icon.
    auto row = std::make_unique<Grid>();
    row->SetColumns({GridLength::Auto(), GridLength::Star(1)});
    row->SetSpacing(0, 8);
    SeverityGlyph glyph = GlyphOf(toastSpec.severity);
    row->AddCell(std::make_unique<Icon>(glyph.codePoint, 16, glyph.color), 0, 0)
        ->SetVerticalAlignment(Alignment::Center);
    frame.title = row->AddCell(std::make_unique<Label>(toastSpec.title), 0, 1);
    frame.title->SetBold(true);
    frame.title->SetWrap(true);
    frame.title->SetVerticalAlignment(Alignment::Center);
    column->AddChild(std::move(row));
  }
  if (!toastSpec.body.empty()) {
    frame.body = column->AddChild(std::make_unique<Label>(toastSpec.body));
    frame.body->SetWrap(true);
    frame.body->SetColorKind(ColorKind::TextSecondary);
  }
  return column;
}

}  // namespace

// ---- ToastFrame ----

void ToastFrame::OnPointerEnter(const PointerEvent&) {
  // Hover goes to the handler, which for toasts made by Toasts pauses or resumes the countdown.
  if (onHover_) onHover_(true);
}

void ToastFrame::OnPointerLeave() {
  if (onHover_) onHover_(false);
}

// The first grid row has image, text and close columns; the action buttons and the more button
// share a second row that spans all three.
std::unique_ptr<ToastFrame> BuildToast(const ToastSpec& toastSpec, float width, ToastHandlers handlers) {
  auto frame = std::make_unique<ToastFrame>(handlers.hover);
  frame->SetPadding({14, 12, 14, 12});
  frame->SetBackground(BorderBackground::SurfaceBackground);
  frame->SetBorder(BorderOutline::ControlStroke, 1);
  frame->SetCornerRadius(8);
  frame->SetWidth(width);
  frame->SetHorizontalAlignment(Alignment::Start);
  frame->SetVerticalAlignment(Alignment::Start);
  frame->SetRole(Role::Pane);
  // The title doubles as the pane's accessible name.
  frame->SetName(toastSpec.title);

  auto grid = std::make_unique<Grid>();
  grid->SetColumns({GridLength::Auto(), GridLength::Star(1), GridLength::Auto()});
  grid->AddRow(GridLength::Auto());
  grid->AddRow(GridLength::Auto());
  if (toastSpec.image && !toastSpec.image->Empty()) {
    auto* image = grid->AddCell(std::make_unique<ToastImage>(toastSpec.image), 0, 0);
    image->SetMargin({0, 0, 12, 0});
    image->SetVerticalAlignment(Alignment::Start);
  }
  grid->AddCell(TextColumn(toastSpec, *frame), 0, 1);
  // A toast that never expires always gets a close button so it can be dismissed; an expiring one
  // gets it only when it has an onDismissed callback.
  if (toastSpec.onDismissed || toastSpec.displayTime <= 0) {
    auto close = std::make_unique<Button>(std::u16string(), ButtonStyle::Subtle);
    close->SetIcon(kCloseGlyph, 12);
    close->SetWidth(28);
    close->SetHeight(28);
    close->SetMinWidth(28);
    // Negative margins pull the button out into the frame's padding toward the top right corner.
    close->SetMargin({8, -4, -6, 0});
    close->SetVerticalAlignment(Alignment::Start);
    close->SetName(std::u16string(ToolkitText(ToolkitTextId::Close)));
    close->onClick = handlers.close;
    frame->closeButton = grid->AddCell(std::move(close), 0, 2);
  }
  size_t kept = std::min(toastSpec.buttons.size(), kMaxButtons);
  if (kept > 0 || !toastSpec.moreItems.empty()) {
    auto row = std::make_unique<Stack>(false, 8);
    row->SetMargin({0, 12, 0, 0});
    row->SetHorizontalAlignment(Alignment::Start);
    for (size_t i = 0; i < kept; ++i) {
      const ToastButton& b = toastSpec.buttons[i];
      auto* button =
          row->AddChild(std::make_unique<Button>(b.label, b.primary ? ButtonStyle::Accent : ButtonStyle::Standard));
      // Captures the index rather than the button, so the handler looks the choice up again in the
      // stored spec.
      button->onClick = [button = handlers.button, i] {
        if (button) button(i);
      };
      frame->buttons.push_back(button);
    }
    if (!toastSpec.moreItems.empty()) {
      auto more = std::make_unique<Button>();
      more->SetIcon(kMoreGlyph, 14);
      more->SetName(std::u16string(ToolkitText(ToolkitTextId::MoreOptions)));
      Button* anchor = more.get();
      // The handler gets the button as an anchor so the menu can open below it.
      more->onClick = [open = handlers.more, anchor] {
        if (open) open(anchor);
      };
      frame->moreButton = row->AddChild(std::move(more));
    }
    grid->AddCell(std::move(row), 1, 0, 1, 3);
  }
  frame->AddChild(std::move(grid));
  return frame;
}

// ---- Toasts ----

struct Toasts::Entry {
  // Unique per Show call, failed calls included.
  uint64_t id = 0;
  ToastSpec toastSpec;
  // Its host owns the widget tree that frame points into.
  std::unique_ptr<IPopupSurface> popup;
  ToastFrame* frame = nullptr;
  std::unique_ptr<Input::ContextMenu> more;
  // Measured size in device pixels, used by Layout to stack the toasts.
  Size pixels;
  Rect rect;
  bool shown = false;
  // True when displayTime is positive.
  bool expiring = false;
  bool hovered = false;
  bool menuOpen = false;
  bool paused = false;
  // Clock time in seconds when the toast expires; set on showing and set again when a pause ends.
  double expiry = 0;
  // Seconds that were left when the pause began.
  double remaining = 0;
  // The host's timer id, or 0 when no timer is armed.
  uint64_t timer = 0;
};

Toasts& Toasts::Instance() {
  // Never destroyed: its windows must not outlive the window system at exit.
  static Toasts* instance = new Toasts();
  return *instance;
}

Toasts::Toasts(ToastOptions options, ToastHooks hooks)
    : options_(options), hooks_(std::move(hooks)), self_(std::make_shared<Toasts*>(this)) {
  // Each empty hook gets a default, so tests can supply their own theme, screen and clock.
  if (!hooks_.theme) hooks_.theme = [] { return ChooseTheme(); };
  if (!hooks_.screen) {
    hooks_.screen = []() -> std::optional<ToastScreen> {
      std::optional<MonitorInfo> monitor = PlatformServices().PrimaryMonitor();
      // Without a primary monitor the screen is unknown: Prepare then uses 96 dpi, and Layout
      // places nothing.
      if (!monitor) return std::nullopt;
      return ToastScreen{monitor->workArea, monitor->dpi};
    };
  }
  if (!hooks_.clock) hooks_.clock = MonotonicSeconds;
}

// Clears the slot first so that callbacks fired while menus close and entries are destroyed find
// no Toasts.
Toasts::~Toasts() {
  *self_ = nullptr;
  for (auto& entry : entries_) {
    if (entry->more) entry->more->Close();
  }
  entries_.clear();
}

double Toasts::Now() const { return hooks_.clock(); }

Toasts::Entry* Toasts::Find(uint64_t id) const {
  for (const auto& entry : entries_) {
    if (entry->id == id) return entry.get();
  }
  return nullptr;
}

uint64_t Toasts::Show(ToastSpec toastSpec) {
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  // Trimmed here as well, so button indexes in the handlers match the stored spec.
  if (toastSpec.buttons.size() > kMaxButtons) toastSpec.buttons.resize(kMaxButtons);
  entry->toastSpec = std::move(toastSpec);
  entry->expiring = entry->toastSpec.displayTime > 0;
  // Answers 0 when no popup can be made; the id already taken is not handed out again.
  if (!Prepare(*entry, hooks_.screen(), hooks_.theme())) return 0;
  uint64_t id = entry->id;
  entries_.push_back(std::move(entry));
  // The new toast joins the end of the list, so it shows only if it fits beside those already
  // there.
  Layout();
  return id;
}

bool Toasts::Prepare(Entry& entry, const std::optional<ToastScreen>& screen, const Theme& theme) {
  IWindowServices* services = WindowServices();
  if (!services) return false;
  entry.popup = services->MakePopup(nullptr);
  if (!entry.popup) return false;
  std::weak_ptr<Toasts*> weak = self_;
  uint64_t id = entry.id;
  // Runs a call on the Toasts only while the weak pointer locks and the slot still holds a
  // pointer.
  auto with = [weak](auto&& call) {
    if (auto self = weak.lock(); self && *self) call(**self);
  };
  ToastHandlers handlers;
  handlers.close = [with, id] {
    with([id](Toasts& toasts) {
      Entry* e = toasts.Find(id);
      if (!e) return;
      // The dismiss callback runs before the toast closes, and onClosed then gets Dismissed.
      if (auto dismissed = e->toastSpec.onDismissed) dismissed();
      toasts.CloseWith(id, ToastClosed::Dismissed);
    });
  };
  handlers.button = [with, id](size_t index) {
    with([id, index](Toasts& toasts) {
      Entry* e = toasts.Find(id);
      // An index past the stored buttons is ignored.
      if (!e || index >= e->toastSpec.buttons.size()) return;
      if (auto action = e->toastSpec.buttons[index].action) action();
      toasts.CloseWith(id, ToastClosed::Action);
    });
  };
  handlers.more = [with, id](Button* anchor) { with([id, anchor](Toasts& toasts) { toasts.OpenMore(id, anchor); }); };
  handlers.hover = [with, id](bool hovered) {
    with([id, hovered](Toasts& toasts) { toasts.SetHovered(id, hovered); });
  };

  Host& host = entry.popup->host();
  float dpi = screen ? screen->dpi : 96;
  host.SetDpi(dpi);
  host.SetTheme(theme);
  entry.frame = host.SetRoot(BuildToast(entry.toastSpec, options_.width, std::move(handlers)));
  // Measured at the configured width with unlimited height, so wrapped text sets the height.
  Size size = entry.frame->Measure({options_.width, INFINITY});
  float scale = dpi / 96;
  // DIPs are scaled by dpi / 96 and rounded up: 97.3 DIP high at 144 dpi is 145.95, so 146 pixels.
  entry.pixels = {std::ceil(size.width * scale), std::ceil(size.height * scale)};
  return true;
}

void Toasts::Layout() {
  std::optional<ToastScreen> screen = hooks_.screen();
  if (!screen) return;
  float scale = screen->dpi / 96;
  const Rect& work = screen->workArea;
  float margin = options_.margin * scale;
  float spacing = options_.spacing * scale;
  // Counts how many entries, starting from the oldest, fit in the work area's height less a margin
  // at top and bottom; the first that does not fit ends the count, even if a later one would fit.
  float usable = work.height - 2 * margin;
  size_t fitting = 0;
  float used = 0;
  for (const auto& entry : entries_) {
    // A toast taller than the usable height is cut to it, so the oldest toast always fits.
    float height = std::min(entry->pixels.height, usable);
    float needed = used + (fitting > 0 ? spacing : 0) + height;
    if (needed > usable) break;
    used = needed;
    ++fitting;
  }
  // At 144 dpi with a width of 360 and a margin of 16, the toast is 540 pixels wide and its right
  // edge sits 24 pixels inside the work area.
  float width = std::min(options_.width * scale, work.width - 2 * margin);
  float x = work.Right() - margin - width;
  float bottom = work.Bottom() - margin;
  double now = Now();
  // Walks from the newest back so placing starts at the bottom: the newest fitting toast is lowest
  // and the oldest highest, and entries past the count are closed to wait.
  for (size_t i = entries_.size(); i-- > 0;) {
    Entry& entry = *entries_[i];
    if (i >= fitting) {
      if (entry.shown) entry.popup->Close();
      entry.shown = false;
      continue;
    }
    float height = std::min(entry.pixels.height, usable);
    entry.rect = {x, bottom - height, width, height};
    bottom -= height + spacing;
    bool wasShown = entry.shown;
    entry.shown = entry.popup->Open(entry.rect);
    // The countdown starts, or starts over, each time a toast goes from hidden to shown, so time
    // spent waiting off screen does not count.
    if (entry.shown && !wasShown && entry.expiring) {
      entry.expiry = now + entry.toastSpec.displayTime;
      ArmTimer(entry);
    }
  }
}

void Toasts::ArmTimer(Entry& entry) {
  Host& host = entry.popup->host();
  if (entry.timer) host.KillTimer(entry.timer);
  entry.timer = 0;
  // Any earlier timer is dropped first, and none is armed for a hidden, non-expiring or paused
  // toast.
  if (!entry.shown || !entry.expiring || entry.paused) return;
  std::weak_ptr<Toasts*> weak = self_;
  // Fires once after the time left until expiry, or at once if that time has already passed.
  entry.timer = host.SetTimer(
      entry.frame, std::max(0.0, entry.expiry - Now()),
      [weak, &entry] {
        // Cleared before OnTimer runs, so OnTimer sees this entry as needing a new timer.
        entry.timer = 0;
        if (auto self = weak.lock(); self && *self) (*self)->OnTimer();
      },
      false);
}

void Toasts::OnTimer() {
  double now = Now();
  std::vector<uint64_t> expired;
  for (const auto& entry : entries_) {
    // Ids are gathered first because CloseWith removes entries from the list being walked.
    if (entry->shown && entry->expiring && !entry->paused && entry->expiry <= now) expired.push_back(entry->id);
  }
  for (uint64_t id : expired) CloseWith(id, ToastClosed::TimedOut);
  // A timer that ran ahead of the clock is armed again.
  for (const auto& entry : entries_) {
    if (!entry->timer) ArmTimer(*entry);
  }
  Layout();
}

void Toasts::CloseWith(uint64_t id, ToastClosed reason) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
  if (it == entries_.end()) return;
  // A shared pointer, so the task posted below keeps the entry, its popup and its widget tree
  // alive until that task runs.
  std::shared_ptr<Entry> closed = std::move(*it);
  entries_.erase(it);
  if (closed->timer) closed->popup->host().KillTimer(closed->timer);
  closed->timer = 0;
  if (closed->more) closed->more->Close();
  closed->popup->Close();
  // Destroyed outside the window's own message handling.
  Application::Instance().Post([closed] {});
  // onClosed runs after the window has closed, and Layout then brings in toasts that were waiting.
  if (auto onClosed = closed->toastSpec.onClosed) onClosed(reason);
  Layout();
}

void Toasts::OpenMore(uint64_t id, Button* anchor) {
  Entry* entry = Find(id);
  if (!entry || !anchor) return;
  // Built on first use and reused each time the more button is pressed.
  if (!entry->more) {
    entry->more = std::make_unique<Input::ContextMenu>();
    std::weak_ptr<Toasts*> weak = self_;
    for (size_t i = 0; i < entry->toastSpec.moreItems.size(); ++i) {
      // Item ids are the item's index plus one; onInvoke subtracts one to find the item again.
      entry->more->items.push_back(Input::MenuItem::Command(entry->toastSpec.moreItems[i].label, int32_t(i + 1)));
    }
    entry->more->onInvoke = [weak, id](const Input::MenuItem& item) {
      auto self = weak.lock();
      if (!self || !*self) return;
      Entry* e = (*self)->Find(id);
      size_t index = size_t(item.id - 1);
      if (!e || index >= e->toastSpec.moreItems.size()) return;
      if (auto action = e->toastSpec.moreItems[index].action) action();
      (*self)->CloseWith(id, ToastClosed::Action);
    };
    entry->more->onClosed = [weak, id] {
      if (auto self = weak.lock(); self && *self) (*self)->SetMenuOpen(id, false);
    };
  }
  // Counted as open only when the menu really showed; its onClosed clears the flag and so ends the
  // pause.
  if (entry->more->ShowBelow(&entry->popup->host(), anchor->ScreenBounds(), false)) SetMenuOpen(id, true);
}

void Toasts::SetHovered(uint64_t id, bool hovered) {
  if (Entry* entry = Find(id)) {
    entry->hovered = hovered;
    UpdatePause(*entry);
  }
}

void Toasts::SetMenuOpen(uint64_t id, bool open) {
  if (Entry* entry = Find(id)) {
    entry->menuOpen = open;
    UpdatePause(*entry);
  }
}

void Toasts::UpdatePause(Entry& entry) {
  // Hovered with 0.5 s left, remaining becomes 0.5 and leaving sets expiry to now + 2; with 5 s
  // left it becomes now + 5.
  bool paused = entry.hovered || entry.menuOpen;
  if (paused == entry.paused) return;
  entry.paused = paused;
  // A pause on a hidden or non-expiring toast only records the flag; Layout sets the expiry once
  // the toast is shown.
  if (!entry.expiring || !entry.shown) return;
  double now = Now();
  if (paused) {
    entry.remaining = std::max(0.0, entry.expiry - now);
  } else {
    entry.expiry = now + std::max(kLeastAfterPause, entry.remaining);
  }
  ArmTimer(entry);
}

// ---- State ----

std::vector<uint64_t> Toasts::Ids() const {
  std::vector<uint64_t> ids;
  for (const auto& entry : entries_) ids.push_back(entry->id);
  return ids;
}

bool Toasts::IsShown(uint64_t id) const {
  Entry* entry = Find(id);
  return entry && entry->shown;
}

bool Toasts::IsPaused(uint64_t id) const {
  Entry* entry = Find(id);
  return entry && entry->paused;
}

Rect Toasts::WindowRect(uint64_t id) const {
  Entry* entry = Find(id);
  // An empty Rect for a waiting or unknown toast.
  return entry && entry->shown ? entry->rect : Rect{};
}

ToastFrame* Toasts::Frame(uint64_t id) const {
  Entry* entry = Find(id);
  return entry ? entry->frame : nullptr;
}

IPopupSurface* Toasts::Popup(uint64_t id) const {
  Entry* entry = Find(id);
  return entry ? entry->popup.get() : nullptr;
}

Input::ContextMenu* Toasts::MoreMenu(uint64_t id) const {
  Entry* entry = Find(id);
  return entry ? entry->more.get() : nullptr;
}

}  // namespace Corvan::Widget::Kit

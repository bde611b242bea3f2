// ListView's keyboard, type-ahead and pointer handling.
#include <algorithm>
#include <cmath>

#include "widget/host.h"
#include "widget/list/list_header.h"
#include "widget/list/list_view.h"
#include "widget/list/type_ahead.h"
#include "widget/platform_services.h"

namespace Corvan::Widget::List {

namespace {

constexpr uint32_t kKeyA = 0x41;
constexpr uint32_t kKeyApps = 0x5D;
constexpr uint32_t kKeyF2 = 0x71;
constexpr uint32_t kKeyF10 = 0x79;
// Left and Right scroll the columns by 48 DIPs per press.
constexpr float kHorizontalKeyStep = 48;
// The pointer must move more than 4 DIPs on either axis from the press before a drag is requested.
constexpr float kDragDistance = 4;
constexpr double kBandTickSeconds = 0.016;
constexpr float kBandZone = 24;
// At full speed one tick of 0.016 s scrolls 1.5 * 16 = 24 DIPs.
constexpr float kBandMaxSpeed = 1.5;  // DIPs per ms
constexpr float kCheckBoxAreaStart = 6;
// The check-box hit strip runs from 6 to 36 DIPs past the column's left edge, cut short by the
// column's width.
constexpr float kCheckBoxAreaEnd = 36;

}  // namespace

// ---- Keyboard ----

bool ListView::OnKeyDown(const KeyEvent& e) {
  // Any key press cancels a pending slow-click rename.
  CancelRename();
  bool ctrl = e.modifiers & Modifier::Ctrl;
  bool shift = e.modifiers & Modifier::Shift;
  // Any Alt combination is left unhandled.
  if (e.modifiers & Modifier::Alt) return false;
  switch (e.key) {
    case Key::Enter:
      // Enter is consumed even when no row has focus.
      if (selection_->focus() >= 0 && onActivate) onActivate(selection_->focus());
      return true;
    case Key::Escape:
      // Escape first ends an edit. Otherwise it clears the type-ahead prefix and stays unhandled.
      if (editedRow_ >= 0) {
        CancelEdit();
        return true;
      }
      typeAhead_.Clear();
      return false;
    case Key::Space:
      // While a type-ahead search is running, Space does not change the selection.
      if (TypeAheadRunning()) return false;
      if (selection_->focus() < 0) return false;
      if (ctrl) {
        selection_->Toggle(selection_->focus());
      } else {
        selection_->SelectOnly(selection_->focus());
      }
      return true;
    case Key::Up:
    case Key::Down:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown: return MoveFocusRow(e.key, e.modifiers);
    case Key::Left:
    case Key::Right:
      SetHorizontalOffset(columnModel_.offset() + (e.key == Key::Left ? -kHorizontalKeyStep : kHorizontalKeyStep));
      return true;
    case kKeyA:
      if (!ctrl || shift) return false;
      selection_->SelectAll();
      return true;
    case kKeyF2:
      if (ctrl || shift) return false;
      // F2 edits the focused row's type-ahead column; BeginEdit refuses a row of -1, but the key
      // is still consumed.
      BeginEdit(selection_->focus(), typeAheadColumn_);
      return true;
    case kKeyF10:
      if (!shift || ctrl) return false;
      RequestContextFromKeyboard();
      return true;
    case kKeyApps: RequestContextFromKeyboard(); return true;
    default: return false;
  }
}

bool ListView::MoveFocusRow(uint32_t key, uint8_t modifiers) {
  int64_t last = RowCount() - 1;
  // In an empty list the navigation key is consumed and nothing happens.
  if (last < 0) return true;
  int64_t f = selection_->focus();
  int64_t v = std::max<int64_t>(0, rows().FirstVisibleRow());
  int64_t page = rows().PageRows();
  // A page step keeps one row of overlap: with 10 rows per page it is 9.
  int64_t step = std::max<int64_t>(1, page - 1);
  int64_t t = 0;
  if (f < 0) {
    // With no focus, Down, Home and PageDown start at row 0; Up, End and PageUp start at the last
    // row.
    t = key == Key::Down || key == Key::Home || key == Key::PageDown ? 0 : last;
  } else {
    switch (key) {
      case Key::Up: t = f - 1; break;
      case Key::Down: t = f + 1; break;
      case Key::Home: t = 0; break;
      case Key::End: t = last; break;
      // PageUp first jumps to the top visible row. With v 20 and focus 25 it lands on 20; from 20
      // with step 9 it lands on 11.
      case Key::PageUp: t = f > v ? v : f - step; break;
      default: {
        int64_t lastVisible = std::min(last, v + page - 1);
        // PageDown mirrors this: with v 20 and page 10 it goes to 29 first, then from 29 to 38.
        t = f < lastVisible ? lastVisible : f + step;
      }
    }
  }
  // Clamping keeps Up at row 0 on row 0, and PageDown near the end on the last row.
  t = std::clamp<int64_t>(t, 0, last);
  bool ctrl = modifiers & Modifier::Ctrl;
  bool shift = modifiers & Modifier::Shift;
  // Ctrl+Shift adds the anchor-to-target range to the selection, Ctrl moves only the focus, Shift
  // extends from the anchor, and no modifier selects only the target.
  if (ctrl && shift) {
    selection_->AddRangeFromAnchor(t);
  } else if (ctrl) {
    selection_->SetFocusRow(t);
  } else if (shift) {
    selection_->ExtendTo(t);
  } else {
    selection_->SelectOnly(t);
  }
  ScrollIntoView(t, ScrollIntoViewMode::Minimal, true);
  return true;
}

void ListView::RequestContextFromKeyboard() {
  if (!onContextRequest) return;
  int64_t focus = selection_->focus();
  // The menu point sits 24 DIPs in from the left, at the bottom of the focused row. With no focus
  // it is 8 DIPs below the header. byKeyboard is 1.
  float y = focus >= 0 ? float(HeaderHeight() + rows().RowTop(focus) + rows().rowHeight()) : HeaderHeight() + 8;
  onContextRequest({focus, LocalToWindow({24, y}), 1});
}

// ---- Type-ahead ----

bool ListView::TypeAheadRunning() const { return host() && typeAhead_.Running(host()->Now() * 1000); }

bool ListView::OnChar(const CharEvent& e) {
  // Ctrl and system characters are left to others, as is everything when there is no source.
  if (!source_ || e.system || (e.modifiers & Modifier::Ctrl)) return false;
  if (RowCount() == 0) return false;
  char32_t c = e.codePoint;
  // Control characters in the C0 and C1 ranges are consumed but ignored.
  if (c < 32 || (c >= 127 && c <= 159)) return true;
  double now = host() ? host()->Now() * 1000 : 0;
  int64_t match =
      typeAheadColumn_ < 0 ? -1 : typeAhead_.Type(c, now, selection_->focus(), RowCount(), [this](int64_t row) {
        return source_->CellText(row, typeAheadColumn_);
      });
  if (match >= 0) {
    selection_->SelectOnly(match);
    ScrollIntoView(match, ScrollIntoViewMode::Minimal, true);
  }
  return true;
}

// ---- Pointer ----

Point ListView::ToContent(Point local) const {
  // The point is shifted into scrolled content. With header 32 and vertical offset 100, local y 40
  // becomes 108.
  return {float(local.x + columnModel_.offset()), float(local.y - HeaderHeight() + rows().offset())};
}

int64_t ListView::RowUnder(Point local) const {
  // Points right of the last column count as empty space, so a press there clears the selection or
  // starts a band.
  if (local.x + columnModel_.offset() >= columnModel_.TotalWidth()) return -1;
  return RowAtPoint(local);
}

bool ListView::InCheckboxArea(Point local) const {
  int32_t index = columnModel_.IndexOfId(checkboxColumn_);
  if (index < 0 || !columnModel_.At(index).visible) return false;
  // x is measured from the check-box column's left edge. For a 30-DIP column the hit strip is 6 to
  // 30.
  double x = local.x + columnModel_.offset() - columnModel_.LeftOf(index);
  double end = std::min<double>(kCheckBoxAreaEnd, columnModel_.At(index).width);
  return x >= kCheckBoxAreaStart && x < end;
}

void ListView::ClearPress() { press_ = {}; }

bool ListView::OnPointerDown(const PointerEvent& e) {
  // Focus and selection callbacks may destroy the list, so the link is checked after each of them.
  auto link = Link();
  press_ = {};
  press_.point = e.position;
  ShowScrollBars();
  CancelRename();
  int64_t row = RowUnder(e.position);
  Focus(FocusReason::Pointer);
  if (!link->widget) return true;
  if (e.button == PointerButton::Right) {
    // A right press on an unselected row selects only that row, while a selected row keeps the
    // whole selection. The context request waits for the release.
    if (row >= 0 && !selection_->IsSelected(row)) selection_->SelectOnly(row);
    press_.contextPending = true;
    return true;
  }
  if (e.button != PointerButton::Left) return false;
  bool ctrl = e.modifiers & Modifier::Ctrl;
  bool shift = e.modifiers & Modifier::Shift;
  bool inCheckbox = InCheckboxArea(e.position);
  if (row < 0) {
    if (!ctrl && !shift) selection_->ClearSelection();
    // In multiple mode a press on empty space starts a band. The band is additive with Ctrl or
    // Shift or inside the check-box strip.
    if (selection_->mode() == SelectionMode::Multiple) StartBand(e.position, ctrl || shift || inCheckbox);
    return true;
  }
  // A double click activates the row, except in the check-box strip, where each click toggles.
  if (e.clickCount >= 2 && !inCheckbox) {
    if (onActivate) onActivate(row);
    return true;
  }
  // A click in the check-box strip acts like Ctrl.
  bool toggle = ctrl || inCheckbox;
  if (shift) {
    if (toggle) {
      selection_->AddRangeFromAnchor(row);
    } else {
      selection_->ExtendTo(row);
    }
  } else if (toggle) {
    selection_->Toggle(row);
  } else if (selection_->IsSelected(row) && selection_->SelectedCount() > 1) {
    selection_->SetFocusRow(row);
    press_.deferredSelect = true;
  } else {
    // A rename is armed only when the row is already the sole selection, focused, and was the last
    // completed click.
    bool onlyFocusedLastClicked = selection_->Ranges() == std::vector<RowRange>{{row, row + 1}} &&
                                  selection_->focus() == row && lastClickedRow_ == row;
    selection_->SelectOnly(row);
    renamePending_ = onlyFocusedLastClicked && onBeginEdit != nullptr;
  }
  if (!link->widget) return true;
  ScrollIntoView(row, ScrollIntoViewMode::Minimal, false);
  press_.row = row;
  // A drag is possible only with a handler and only if the row is selected after this press; a row
  // toggled off cannot be dragged.
  press_.dragCandidate = onDragRequest && selection_->IsSelected(row);
  return true;
}

bool ListView::OnPointerMove(const PointerEvent& e) {
  if (band_.active) {
    band_.pointer = e.position;
    UpdateBand();
    return true;
  }
  // With no press, the pointer only tracks the hover row and stays unhandled.
  if (press_.row < 0) {
    SetHoverRow(RowUnder(e.position));
    ShowScrollBars();
    return false;
  }
  if (press_.dragCandidate && (std::fabs(e.position.x - press_.point.x) > kDragDistance ||
                               std::fabs(e.position.y - press_.point.y) > kDragDistance)) {
    ListDragRequest request{selection_->Ranges(), press_.row, LocalToWindow(press_.point)};
    // The press is cleared before the handler runs, so the later release finds no press and does
    // not apply the deferred SelectOnly.
    ClearPress();
    ReleasePointerCapture();
    if (onDragRequest) onDragRequest(request);
  }
  return true;
}

bool ListView::OnPointerUp(const PointerEvent& e) {
  auto link = Link();
  if (band_.active) EndBand();
  // The press is copied and then cleared, so nothing below sees stale press state.
  PressState press = press_;
  ClearPress();
  int64_t row = RowUnder(e.position);
  // A click completes only when the left button is released over the pressed row.
  if (e.button == PointerButton::Left && press.row >= 0 && row == press.row) {
    if (press.deferredSelect) selection_->SelectOnly(row);
    lastClickedRow_ = row;
    if (renamePending_) {
      // Waiting out the double-click time lets a double click activate instead.
      renameTimer_ = SetTimer(
          PlatformServices().DoubleClickSeconds(),
          [this, row] {
            renameTimer_ = 0;
            renamePending_ = false;
            // The callback checks that the row is still the sole selection. A key press, a new
            // press or a selection change cancels it through CancelRename.
            if (selection_->Ranges() == std::vector<RowRange>{{row, row + 1}}) BeginEdit(row, typeAheadColumn_);
          },
          false);
    }
  } else if (e.button == PointerButton::Right && press.contextPending && onContextRequest) {
    // The request uses the row under the release point, which may be -1, with byKeyboard 0.
    onContextRequest({row, LocalToWindow(e.position), 0});
  }
  // Returns false if the list was destroyed during the handlers.
  return link->widget != nullptr;
}

void ListView::OnPointerLeave() { SetHoverRow(-1); }

void ListView::OnCaptureLost() {
  // Losing capture ends the band and drops the press, so neither a deferred select nor a drag
  // happens.
  if (band_.active) EndBand();
  ClearPress();
}

// ---- Rubber band ----

void ListView::StartBand(Point local, bool additive) {
  band_.active = true;
  band_.additive = additive;
  // The selection at the start is kept so that an additive band can add to it on every update.
  band_.base = selection_->Ranges();
  // The start is held in content coordinates so it stays anchored while the band scrolls. The
  // pointer stays local and is converted on each update.
  band_.start = ToContent(local);
  band_.pointer = local;
  band_.timer = SetTimer(
      kBandTickSeconds, [this] { AutoScrollBand(); }, true);
}

void ListView::UpdateBand() {
  Point end = ToContent(band_.pointer);
  float left = std::min(band_.start.x, end.x);
  float right = std::max(band_.start.x, end.x);
  double top = std::min(band_.start.y, end.y);
  double bottom = std::max(band_.start.y, end.y);
  // A non-additive band replaces the selection outright.
  std::vector<RowRange> next = band_.additive ? band_.base : std::vector<RowRange>{};
  double h = rows().rowHeight();
  // The band must overlap the columns horizontally to select anything.
  bool overColumns = right >= 0 && left < columnModel_.TotalWidth();
  int64_t first = std::max<int64_t>(0, int64_t(std::floor(top / h)));
  // Rows run from floor(top / h) to ceil(bottom / h) - 1. With h 20, top 35 and bottom 70, that is
  // rows 1 to 3, stored as {1, 4}.
  int64_t last = std::min<int64_t>(RowCount() - 1, int64_t(std::ceil(bottom / h)) - 1);
  // Requiring bottom > 0 means a band lying wholly above the content selects nothing.
  if (overColumns && first <= last && bottom > 0) next.push_back({first, last + 1});
  selection_->SetSelection(next);
  InvalidateVisual();
}

void ListView::AutoScrollBand() {
  float y = band_.pointer.y - HeaderHeight();
  float viewport = float(rows().viewportHeight());
  float speed = 0;
  // Speed ramps linearly across the 24-DIP edge zone. At y 12 it is half speed, -0.75 DIPs/ms or
  // -12 DIPs per tick; beyond the edge it is capped at full speed.
  if (y < kBandZone) {
    speed = -std::min(1.0f, (kBandZone - y) / kBandZone) * kBandMaxSpeed;
  } else if (y > viewport - kBandZone) {
    speed = std::min(1.0f, (y - (viewport - kBandZone)) / kBandZone) * kBandMaxSpeed;
  }
  if (speed == 0) return;
  double before = rows().offset();
  SetVerticalOffset(before + speed * kBandTickSeconds * 1000, false);
  // The band is recomputed only if the offset really moved, which it does not at either end.
  if (rows().offset() != before) UpdateBand();
}

void ListView::EndBand() {
  // The timer stops and the band state resets, but the selection stays as the band left it.
  if (band_.timer) KillTimer(band_.timer);
  band_ = {};
  InvalidateVisual();
}

}  // namespace Corvan::Widget::List

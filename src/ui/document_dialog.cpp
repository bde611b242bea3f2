/*
 * Builds the whole-document dialog. SplitWholeDocument cuts stored text into capped lines carrying
 * the query's highlight ranges and a list of the matching lines, WholeDocumentViewerHeight sizes
 * the viewer from the owner's monitor, and WholeDocumentDialog assembles the widget tree around a
 * compact PreviewView. Both buttons and F3 step through GoTo, and the first GoTo waits for the
 * first arrangement that gives the viewer a nonzero viewport, since placing a line needs its
 * height. ShowModal makes the window once and moves the tree into it, after which the dialog
 * reaches its widgets through raw pointers and a link to the root.
 */
#include "ui/document_dialog.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "app/messages.h"
#include "base/utf.h"
#include "text/query.h"
#include "widget/border.h"
#include "widget/grid.h"
#include "widget/host.h"
#include "widget/input/tooltip_presenter.h"
#include "widget/platform_services.h"
#include "widget/standard_dialog.h"

namespace Corvan::Search::App {

namespace W = ::Corvan::Widget;

namespace {

// Viewer height in DIPs whenever the owner's monitor cannot be used.
constexpr float kDefaultViewerHeight = 520;
constexpr W::Thickness kMargin = {16, 14, 16, 14};

// The dialog's root: the keys no widget took (F3) and the moment after each
// arrangement, when the viewer knows its extent.
class DocumentRoot : public W::Grid {
 public:
  // Receives keys that no child handled and returns whether it used them.
  std::function<bool(const W::KeyEvent&)> onKey;
  std::function<void()> onArranged;

 protected:
  // With no callback set, the key is reported unhandled.
  bool OnKeyDown(const W::KeyEvent& e) override { return onKey && onKey(e); }
  // Calls back only after the grid has placed its children, so the viewer's viewport reflects this
  // pass.
  void ArrangeOverride(W::Size final) override {
    W::Grid::ArrangeOverride(final);
    if (onArranged) onArranged();
  }
};

}  // namespace

// `at` moves past each line feed, so a final feed starts no further line and text without one
// gives a single line. The limit is checked before a line is read, so truncation is marked only
// when text remains after 3000 lines.
WholeDocumentText SplitWholeDocument(std::u16string_view text, std::u16string_view query) {
  WholeDocumentText out;
  // The query's highlight words are worked out once, not per line.
  const std::vector<std::u16string> words = HighlightWords(query);
  size_t at = 0;
  while (at < text.size()) {
    if (out.lines.size() == kWholeDocumentLines) {
      out.truncated = true;
      break;
    }
    size_t end = text.find(u'\n', at);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.size() > kWholeDocumentLineLength) {
      size_t cut = kWholeDocumentLineLength;
      // A cut that would leave a high surrogate last moves back one unit: 3999 units followed by
      // an emoji give a 3999-unit line.
      if (IsHighSurrogate(line[cut - 1])) --cut;
      line = line.substr(0, cut);
    }
    // Highlights are looked for in the cut line, so every range lies within the kept snippet.
    MatchLine kept{std::u16string(line), FindHighlights(line, words)};
    // The index is taken before push_back, so `matching` stays ascending.
    if (!kept.ranges.empty()) out.matching.push_back(int32_t(out.lines.size()));
    out.lines.push_back(std::move(kept));
    at = end + 1;
  }
  return out;
}

float WholeDocumentViewerHeight(const W::Host* owner, bool ownerOnScreen) {
  if (!owner || !ownerOnScreen) return kDefaultViewerHeight;
  W::Size client = owner->clientSize();
  std::optional<W::MonitorInfo> monitor =
      W::PlatformServices().MonitorAt(owner->ToScreen({client.width / 2, client.height / 2}));
  if (!monitor || monitor->dpi <= 0) return kDefaultViewerHeight;
  // Converts the work area to DIPs at 96 per inch and subtracts 260: 900 at 144 DPI is 600 DIPs,
  // less 260 gives 340; 1040 at 96 gives 780, clamped to 760.
  return std::clamp(monitor->workArea.height * 96 / monitor->dpi - 260, 320.0f, 760.0f);
}

WholeDocumentDialog::WholeDocumentDialog(WholeDocumentText text, float viewerHeight) : text_(std::move(text)) {
  auto root = std::make_unique<DocumentRoot>();
  root->SetMargin(kMargin);
  root->SetSpacing(10, 0);
  // Two pixels more than the viewer, for the frame's one-pixel padding above and below.
  root->AddRow(W::GridLength::Pixel(viewerHeight + 2));
  root->AddRow(W::GridLength::Auto());
  root->AddRow(W::GridLength::Auto());

  auto viewer = std::make_unique<PreviewScroller>();
  viewer->SetAutomationId(u"whole.viewer");
  view_ = viewer->SetContent(std::make_unique<PreviewView>());
  view_->SetCompact(true);
  // The lines move into the view here; from now on only text_.matching is used, for navigation.
  view_->Show({}, {}, std::move(text_.lines), {}, {}, {});
  auto frame = std::make_unique<W::Border>();
  frame->SetBorder(W::BorderOutline::ControlStroke, 1);
  frame->SetCornerRadius(4);
  frame->SetPadding({1, 1, 1, 1});
  viewer_ = frame->AddChild(std::move(viewer));
  root->AddCell(std::move(frame), 0, 0);

  if (text_.truncated) {
    auto note = std::make_unique<W::Label>(Format(Str::OnlyFirstLines, {GroupDigits(kWholeDocumentLines)}),
                                           W::LabelStyle::Caption);
    note->SetWrap(true);
    note->SetColorKind(W::ColorKind::TextSecondary);
    note->SetAutomationId(u"whole.note");
    note_ = root->AddCell(std::move(note), 1, 0);
  }

  auto bar = std::make_unique<W::Grid>();
  bar->SetColumns({W::GridLength::Star(), W::GridLength::Auto(), W::GridLength::Auto()});
  bar->SetSpacing(0, 8);
  // Stays as the no-matches text until a GoTo replaces it.
  position_ = bar->AddCell(std::make_unique<W::Label>(Text(Str::NoMatchesShown)), 0, 0);
  position_->SetVerticalAlignment(W::Alignment::Center);
  position_->SetTrimming(true);
  position_->SetAutomationId(u"whole.position");
  previous_ = bar->AddCell(std::make_unique<W::Button>(Text(Str::Previous)), 0, 1);
  next_ = bar->AddCell(std::make_unique<W::Button>(Text(Str::Next)), 0, 2);
  previous_->SetAutomationId(u"whole.previous");
  next_->SetAutomationId(u"whole.next");
  for (W::Button* b : {previous_, next_}) {
    b->SetMinWidth(W::StandardDialog::kButtonMinWidth);
    // Stepping needs two matching lines; a single match is still made current by OnArranged.
    b->SetEnabled(MatchCount() >= 2);
  }
  previous_->onClick = [this] { Previous(); };
  next_->onClick = [this] { Next(); };
  root->AddCell(std::move(bar), 2, 0);

  root->onKey = [this](const W::KeyEvent& e) {
    // Only F3 alone or with Shift is taken; any other modifier, or no matching line, leaves the
    // key unhandled.
    if (e.key != kKeyF3 || (e.modifiers & ~W::Modifier::Shift) || MatchCount() == 0) return false;
    (e.modifiers & W::Modifier::Shift) ? Previous() : Next();
    return true;
  };
  root->onArranged = [this] { OnArranged(); };
  // The link keeps root() answering after root_ moves into the window's host.
  rootLink_ = root->Link();
  root_ = std::move(root);
}

WholeDocumentDialog::~WholeDocumentDialog() = default;

void WholeDocumentDialog::OnArranged() {
  // Acts once, at the first arrangement with a nonzero viewport, because placing the line depends
  // on the viewport height.
  if (firstShown_ || viewer_->viewport().height <= 0) return;
  firstShown_ = true;
  if (MatchCount() > 0) GoTo(0);
}

void WholeDocumentDialog::GoTo(int32_t k) {
  const int32_t count = MatchCount();
  if (count == 0) return;
  // Wraps any k, negative ones too, into 0..count-1: with three matches, Previous from 0 calls
  // GoTo(2) and Next from 2 calls GoTo(3), which lands on 0.
  current_ = ((k % count) + count) % count;
  const int32_t line = text_.matching[size_t(current_)];
  view_->SetCurrentLine(line);
  // Lines above the target may get their real heights once laid out, which moves
  // it; every block gets its real height once, so the rounds end.
  const float viewport = viewer_->viewport().height;
  float y = 0;
  // Each round puts the line kLineMargin below the viewport's top, never above 0, and realizes
  // that window; it stops when Realize returns false, when LineTop turns negative, or after one
  // more round than there are blocks.
  for (size_t round = 0; round <= view_->blocks().size() && view_->LineTop(line) >= 0; ++round) {
    y = std::max(0.0f, view_->LineTop(line) - kLineMargin);
    if (!view_->Realize(y, y + viewport)) break;
  }
  // The viewer is refitted before ScrollTo, so the offset is set against the extent after
  // realization.
  viewer_->Refit();
  viewer_->ScrollTo(viewer_->offset().x, y);
  // The label counts from one: current_ 0 of 3 reads as 1 of 3.
  position_->SetText(Format(Str::MatchingLineOf, {GroupDigits(uint64_t(current_ + 1)), GroupDigits(uint64_t(count))}));
}

W::Host* WholeDocumentDialog::host() const { return window_ ? &window_->host() : nullptr; }

// The window is made on the first call only; later calls show the same window again. Returns 2
// without window services or when no dialog can be made.
int32_t WholeDocumentDialog::ShowModal(W::Host* owner, std::u16string title) {
  if (!window_) {
    W::IWindowServices* services = W::WindowServices();
    if (!services) return 2;
    W::WindowOptions options;
    options.title = std::move(title);
    options.clientSize = {kWidth, 100};
    options.resizable = false;
    options.minimizeBox = false;
    options.maximizeBox = false;
    window_ = services->MakeDialog(options);
    if (!window_) return 2;
    W::Host& host = window_->host();
    // The dialog takes the owner's theme when there is an owner.
    if (owner) host.SetTheme(owner->theme());
    host.SetRoot(std::move(root_));
    W::Input::InstallTooltipPresenter(host, {320, 4.0, {12, 20}});
  }
  window_->SetInitialFocus(viewer_);
  return window_->ShowModal(owner);
}

void OpenWholeDocument(W::Host* owner, bool ownerOnScreen, std::u16string_view path, std::u16string_view storedText,
                       std::u16string_view query) {
  // Empty stored text opens nothing.
  if (storedText.empty()) return;
  WholeDocumentDialog dialog(SplitWholeDocument(storedText, query), WholeDocumentViewerHeight(owner, ownerOnScreen));
  dialog.ShowModal(owner, std::u16string(Platform::FileNameOf(path, Platform::kHostPathStyle)));
}

}  // namespace Corvan::Search::App

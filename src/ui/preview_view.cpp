/*
 * Draws the preview pane for a search result: the file name, its folder, the matching lines and a
 * note, with occurrences of the query's words highlighted. Show and ShowMessage store the content
 * and call Relayout, which clears layoutWidth_, so the next measure runs LayOut to build one Block
 * for each non-empty piece and stack them with PlaceFrom. In compact mode line blocks start with
 * estimated heights; Realize, called from ArrangeOverride for the visible span, builds their
 * layouts, corrects their heights, re-places the blocks below, and drops far-off line layouts once
 * their count exceeds a limit. The free functions turn a result row, its stored text and the query
 * into PreviewContent, and choose the message shown when nothing is selected.
 */
#include "ui/preview_view.h"

#include <algorithm>
#include <cmath>

#include "app/messages.h"
#include "text/query.h"
#include "text/terms.h"
#include "widget/accessibility.h"
#include "widget/host.h"

namespace Corvan::Search::App {

namespace W = ::Corvan::Widget;

namespace {

constexpr float kInset = 14;  // blocks start here, and the content ends this far below the last
// x of the vertical bar drawn beside each line block.
constexpr float kBarX = 6;
// Width used when the available width is unbounded.
constexpr float kUnboundedWidth = 360;
constexpr float kHighlightRadius = 3;
constexpr char16_t kEllipsis = 0x2026;
constexpr char16_t kIdeographicSpace = 0x3000;

// Moves a position of the text when [from, from + count) is cut out of it: a
// position inside the cut lands on its start.
uint64_t ShiftAfterCut(uint64_t position, uint64_t from, uint64_t count) {
  // Example: cutting [2, 5) moves position 7 to 4, position 3 to 2, and leaves position 1 alone.
  if (position >= from + count) return position - count;
  return std::min(position, from);
}

}  // namespace

HighlightRanges FindHighlights(std::u16string_view text, const std::vector<std::u16string>& words) {
  HighlightRanges ranges;
  if (text.empty()) return ranges;
  // The text is folded once; each word is squeezed before matching, and match positions are used
  // as ranges of the text.
  std::u16string folded(text);
  FoldText(folded);
  for (const std::u16string& word : words) {
    std::u16string squeezed = SqueezeForMatch(word);
    // A word that squeezes to nothing is skipped.
    if (squeezed.empty()) continue;
    for (size_t from = 0;;) {
      auto match = FindLooseSqueezed(folded, squeezed, from);
      if (!match) break;
      ranges.push_back({match->position, match->position + match->length});
      // Searching resumes at least one past the match start, so a zero-length match cannot repeat
      // forever.
      from = match->position + std::max<size_t>(match->length, 1);
    }
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const HighlightRange& a, const HighlightRange& b) { return a.start < b.start; });
  // Overlapping occurrences of two words are painted as one highlight.
  HighlightRanges merged;
  for (const HighlightRange& r : ranges) {
    // Only overlapping ranges merge; touching ones stay apart. Example: [0,4), [2,6), [6,8) become
    // [0,6), [6,8).
    if (!merged.empty() && r.start < merged.back().end) {
      merged.back().end = std::max(merged.back().end, r.end);
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

// ---- PreviewView ----

PreviewView::PreviewView() { SetRole(W::Role::Text); }

void PreviewView::Show(std::u16string name, std::u16string folder, std::vector<MatchLine> lines, std::u16string message,
                       HighlightRanges nameRanges, HighlightRanges folderRanges) {
  name_ = std::move(name);
  folder_ = std::move(folder);
  lines_ = std::move(lines);
  message_ = std::move(message);
  nameRanges_ = std::move(nameRanges);
  folderRanges_ = std::move(folderRanges);
  // Line indexes belong to the old lines, so the current line is cleared.
  currentLine_ = -1;
  std::u16string accessible = name_;
  // The accessible name joins the name, every snippet and the message with newlines; the folder is
  // not part of it.
  for (const MatchLine& line : lines_) accessible += u'\n' + line.snippet;
  if (!message_.empty()) accessible += u'\n' + message_;
  SetName(std::move(accessible));
  Relayout();
}

void PreviewView::ShowMessage(std::u16string text) {
  name_.clear();
  folder_.clear();
  lines_.clear();
  nameRanges_.clear();
  folderRanges_.clear();
  message_ = std::move(text);
  currentLine_ = -1;
  SetName(message_);
  Relayout();
}

void PreviewView::SetCurrentLine(int32_t index) {
  // Any index outside the lines means no current line.
  if (index < -1 || index >= int32_t(lines_.size())) index = -1;
  if (index == currentLine_) return;
  currentLine_ = index;
  InvalidateVisual();
}

float PreviewView::LineTop(int32_t index) const {
  // -1 for lines without a block (empty snippets) and for any index before a layout has placed
  // blocks.
  if (index < 0 || size_t(index) >= lineBlocks_.size() || lineBlocks_[size_t(index)] < 0) return -1;
  return blocks_[size_t(lineBlocks_[size_t(index)])].y;
}

void PreviewView::SetCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  Relayout();
}

void PreviewView::Relayout() {
  // -1 forces the next measure to lay out even at an unchanged width and disables the
  // unbounded-probe shortcut.
  layoutWidth_ = -1;
  InvalidateMeasure();
  if (host()) host()->RequestFrame();
}

W::Size PreviewView::MeasureOverride(W::Size available) {
  const bool bounded = std::isfinite(available.width) && available.width < W::kUnboundedLayoutLength;
  // Containers probe with an unbounded width before they give the real one: the
  // blocks laid out already answer the probe, so that it costs no second layout.
  if (!bounded && layoutWidth_ >= 0) return {kUnboundedWidth, contentHeight_};
  const float width = bounded ? available.width : kUnboundedWidth;
  // A measure at the width already laid out reuses the blocks.
  if (width != layoutWidth_) LayOut(width);
  return {width, contentHeight_};
}

W::FontSpec PreviewView::FontOf(BlockKind kind) const {
  const float body = CurrentTheme().bodyFontSize;
  switch (kind) {
    // The name is two points larger and weight 600; folder and message fall through to one point
    // smaller than body text.
    case BlockKind::Name: return {{}, body + 2, 600};
    case BlockKind::Line: return {{}, body, 400};
    case BlockKind::Folder:
    case BlockKind::Message: break;
  }
  return {{}, body - 1, 400};
}

W::TextLayout PreviewView::LayoutOf(const Block& block) const {
  const W::TextStyle wrapping{W::TextAlignment::Leading, W::ParagraphAlignment::Top, W::TextWrapping::WrapBreakWords,
                              W::TextTrimming::None};
  return W::TextLayout::Create(TextOf(block), FontOf(block.kind), {contentWidth_, W::kUnboundedLayoutLength}, wrapping);
}

float PreviewView::EstimatedHeight(const Block& block) const {
  const W::FontSpec font = FontOf(block.kind);
  float advance = 0;
  // Code units at or above U+1100 count a full font size, others 0.55 of it. Example: size 14, 100
  // Latin letters, width 300 gives 770 / 300, rounded up to 3 lines times estimatedLineHeight_.
  for (char16_t u : TextOf(block)) advance += u >= 0x1100 ? font.size : font.size * 0.55f;
  return std::max(1.0f, std::ceil(advance / contentWidth_)) * estimatedLineHeight_;
}

void PreviewView::LayOut(float width) {
  // Content width never drops below 40, however narrow the view.
  contentWidth_ = std::max(40.0f, width - 2 * kInset);
  blocks_.clear();
  // Maps each line index to its block index; lines with empty snippets keep -1.
  lineBlocks_.assign(lines_.size(), -1);
  liveLayouts_ = 0;
  auto add = [&](BlockKind kind, int32_t line, float gapAfter) {
    Block block;
    block.kind = kind;
    block.line = line;
    block.gapAfter = gapAfter;
    blocks_.push_back(std::move(block));
  };
  if (!name_.empty()) add(BlockKind::Name, -1, 2);
  if (!folder_.empty()) add(BlockKind::Folder, -1, 14);
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].snippet.empty()) continue;
    lineBlocks_[i] = int32_t(blocks_.size());
    add(BlockKind::Line, int32_t(i), compact_ ? 3 : 10);
  }
  // The last line block gets 4 more before the message.
  if (!blocks_.empty() && blocks_.back().kind == BlockKind::Line) blocks_.back().gapAfter += 4;
  if (!message_.empty()) add(BlockKind::Message, -1, 0);

  // A compact view may hold thousands of long lines: their layouts are made when
  // they come into view, and until then their heights are estimated.
  if (compact_) {
    // Measured only in compact mode, the only mode that estimates heights.
    estimatedLineHeight_ =
        W::TextLayout::Create(u"Ag", FontOf(BlockKind::Line), {contentWidth_, W::kUnboundedLayoutLength}, {})
            .Size()
            .height;
  }
  for (Block& block : blocks_) {
    // Outside compact mode every block is laid out and exact at once.
    if (compact_ && block.kind == BlockKind::Line) {
      block.height = EstimatedHeight(block);
    } else {
      block.layout = LayoutOf(block);
      block.height = block.layout.Size().height;
      block.exact = true;
      ++liveLayouts_;
    }
  }
  PlaceFrom(0);
  layoutWidth_ = width;
  if (onLayoutChanged) onLayoutChanged();
}

void PreviewView::PlaceFrom(size_t first) {
  // Placement resumes below the block before first, so a height change moves only the blocks after
  // it.
  float y = first == 0 ? kInset : blocks_[first - 1].y + blocks_[first - 1].height + blocks_[first - 1].gapAfter;
  for (size_t i = first; i < blocks_.size(); ++i) {
    blocks_[i].y = y;
    y += blocks_[i].height + blocks_[i].gapAfter;
  }
  // The content ends kInset below the last block; with no blocks it is 2 * kInset tall.
  contentHeight_ = blocks_.empty() ? 2 * kInset : blocks_.back().y + blocks_.back().height + kInset;
}

bool PreviewView::Realize(float top, float bottom) {
  if (blocks_.empty()) return false;
  // Blocks are in increasing y, which PlaceFrom keeps, so a binary search finds the first block
  // reaching past top.
  auto first = std::partition_point(blocks_.begin(), blocks_.end(),
                                    [&](const Block& b) { return b.y + b.height + b.gapAfter <= top; });
  bool changed = false;
  // The loop stops at the first block that starts below bottom.
  for (size_t i = size_t(first - blocks_.begin()); i < blocks_.size() && blocks_[i].y <= bottom; ++i) {
    Block& block = blocks_[i];
    if (block.layout.Empty()) {
      block.layout = LayoutOf(block);
      ++liveLayouts_;
    }
    // A block's height is corrected only once; later heights can change only through a new LayOut.
    if (!block.exact) {
      block.exact = true;
      const float height = block.layout.Size().height;
      if (height != block.height) {
        block.height = height;
        PlaceFrom(i + 1);
        changed = true;
      }
    }
  }
  // Trimming keeps a margin of kKeptDistance on both sides of the span just realised.
  if (liveLayouts_ > kLayoutLimit) DropLayoutsOutside(top - kKeptDistance, bottom + kKeptDistance);
  if (changed) {
    InvalidateMeasure();
    if (onLayoutChanged) onLayoutChanged();
  }
  return changed;
}

void PreviewView::DropLayoutsOutside(float top, float bottom) {
  for (Block& block : blocks_) {
    // Only line blocks lose their layouts; a dropped block keeps its exact height, so rebuilding
    // it later moves nothing.
    if (block.layout.Empty() || block.kind != BlockKind::Line) continue;
    if (block.y + block.height >= top && block.y <= bottom) continue;
    block.layout = {};
    --liveLayouts_;
  }
}

void PreviewView::ArrangeOverride(W::Size final) {
  W::Widget::ArrangeOverride(final);
  // Outside compact mode every block already has an exact layout.
  if (!compact_) return;
  auto [top, bottom] = VisibleSpan();
  Realize(top, bottom);
}

std::u16string_view PreviewView::TextOf(const Block& block) const {
  switch (block.kind) {
    case BlockKind::Name: return name_;
    case BlockKind::Folder: return folder_;
    case BlockKind::Line: return lines_[size_t(block.line)].snippet;
    case BlockKind::Message: break;
  }
  return message_;
}

const HighlightRanges& PreviewView::RangesOf(const Block& block) const {
  static const HighlightRanges none;
  switch (block.kind) {
    case BlockKind::Name: return nameRanges_;
    case BlockKind::Folder: return folderRanges_;
    case BlockKind::Line: return lines_[size_t(block.line)].ranges;
    case BlockKind::Message: break;
  }
  return none;
}

std::pair<float, float> PreviewView::VisibleSpan() const {
  if (auto* viewer = dynamic_cast<const W::ScrollViewer*>(parent())) {
    float top = viewer->offset().y;
    return {top, top + viewer->viewport().height};
  }
  // Without a scroll viewer parent, every block counts as visible.
  return {-INFINITY, INFINITY};
}

void PreviewView::OnRender(W::Canvas& canvas) {
  const W::Theme& theme = CurrentTheme();
  const bool dark = theme.mode == W::ThemeMode::Dark;
  auto [visibleTop, visibleBottom] = VisibleSpan();
  for (Block& block : blocks_) {
    // Estimated blocks are skipped, since building their layout here could change their height.
    if (block.y + block.height < visibleTop || block.y > visibleBottom || !block.exact) continue;
    // The layout may have been dropped by DropLayoutsOutside; it is rebuilt for drawing.
    if (block.layout.Empty()) {
      block.layout = LayoutOf(block);
      ++liveLayouts_;
    }
    const W::Size size{block.layout.Size().width, block.height};
    const bool current = block.kind == BlockKind::Line && block.line == currentLine_;
    const HighlightRanges& ranges = RangesOf(block);
    // Every line gets a bar in normal mode; in compact mode only the current line and lines with
    // highlights, the current one 3 wide in the accent colour.
    if (block.kind == BlockKind::Line && (!compact_ || current || !ranges.empty())) {
      canvas.FillRect({kBarX, block.y + 2, current ? 3.0f : 2.0f, std::max(2.0f, size.height - 4)},
                      current ? theme.accent : theme.dividerStroke);
    }
    const float alpha = current ? (dark ? 0.85f : 0.7f) : (dark ? 0.55f : 0.4f);
    const W::Color highlight = theme.accent.WithAlpha(alpha);
    const uint64_t length = TextOf(block).size();
    for (const HighlightRange& range : ranges) {
      // Ranges are clipped to the block's text; any left empty are skipped.
      uint64_t end = std::min(range.end, length);
      if (range.start >= end) continue;
      for (const W::Rect& r : block.layout.RangeRects(uint32_t(range.start), uint32_t(end - range.start))) {
        // Layout rects are shifted by the inset and widened by 1 on each side.
        canvas.FillRoundedRect({kInset + r.x - 1, block.y + r.y, r.width + 2, r.height}, kHighlightRadius, highlight);
      }
    }
    const bool secondary = block.kind == BlockKind::Folder || block.kind == BlockKind::Message;
    canvas.DrawTextLayout(block.layout, {kInset, block.y}, secondary ? theme.textSecondary : theme.textPrimary);
  }
}

// ---- PreviewScroller ----

PreviewScroller::PreviewScroller() { SetTabStop(true); }

void PreviewScroller::Refit() {
  const W::Size size = this->size();
  if (size.width <= 0 || size.height <= 0) return;
  // Re-measures and re-arranges at the current size and position; nothing happens while either
  // side is zero.
  Measure(size);
  Arrange({position().x, position().y, size.width, size.height});
}

bool PreviewScroller::OnKeyDown(const W::KeyEvent& e) {
  // Keys with Ctrl or Alt are left to other handlers.
  if (e.modifiers & (W::Modifier::Ctrl | W::Modifier::Alt)) return false;
  const float y = offset().y;
  switch (e.key) {
    // A page is the viewport height minus one key step, at least one key step, so a step of
    // overlap stays in view.
    case W::Key::PageUp: ScrollTo(offset().x, y - std::max(kKeyStep, viewport().height - kKeyStep)); return true;
    case W::Key::PageDown: ScrollTo(offset().x, y + std::max(kKeyStep, viewport().height - kKeyStep)); return true;
    case W::Key::Up: ScrollTo(offset().x, y - kKeyStep); return true;
    case W::Key::Down: ScrollTo(offset().x, y + kKeyStep); return true;
    case W::Key::Home: ScrollTo(offset().x, 0); return true;
    case W::Key::End: ScrollTo(offset().x, extent().height); return true;
    default: return false;
  }
}

// ---- Filling the pane ----

void TrimLeadingSpaces(MatchLine& line) {
  // A leading ellipsis is kept and the spaces after it are removed. Example: "…  foo" with range
  // [3,6) becomes "…foo" with range [1,4).
  const size_t from = !line.snippet.empty() && line.snippet[0] == kEllipsis ? 1 : 0;
  size_t end = from;
  while (end < line.snippet.size() && (line.snippet[end] == u' ' || line.snippet[end] == kIdeographicSpace)) ++end;
  const size_t count = end - from;
  if (count == 0) return;
  line.snippet.erase(from, count);
  HighlightRanges kept;
  for (const HighlightRange& r : line.ranges) {
    HighlightRange moved{ShiftAfterCut(r.start, from, count), ShiftAfterCut(r.end, from, count)};
    // Ranges that lay wholly inside the removed spaces collapse to nothing and are dropped.
    if (moved.end > moved.start) kept.push_back(moved);
  }
  line.ranges = std::move(kept);
}

std::u16string PreviewFolderOf(std::u16string_view path, Platform::PathStyle style) {
  std::u16string_view parent = Platform::ParentOf(path, style);
  // A bare drive such as "C:" is shown as "C:\".
  if (style == Platform::PathStyle::Windows && parent.size() == 2 && parent[1] == u':') {
    return std::u16string(parent) + u'\\';
  }
  // A Posix path with an empty parent that starts with '/' is in the root, which is shown as "/".
  if (style == Platform::PathStyle::Posix && parent.empty() && path.starts_with(u'/')) return std::u16string(1, u'/');
  return std::u16string(parent);
}

namespace {

// The occurrences in the folder's own name, placed within the whole folder path;
// none for a root.
HighlightRanges FolderHighlights(std::u16string_view folder, const std::vector<std::u16string>& words,
                                 Platform::PathStyle style) {
  // cut ends up just after the last separator. Example: "C:\Work\Docs" gives cut 8, so "Docs" is
  // searched and its ranges are shifted by 8.
  size_t cut = folder.size();
  while (cut > 0 && !Platform::IsPathSeparator(folder[cut - 1], style)) --cut;
  // No separator, or a trailing one as in a root, gives no highlights.
  if (cut == 0 || cut == folder.size()) return {};
  HighlightRanges ranges = FindHighlights(folder.substr(cut), words);
  for (HighlightRange& r : ranges) {
    r.start += cut;
    r.end += cut;
  }
  return ranges;
}

std::u16string NoteFor(const PreviewRow& row, bool anyLine, uint64_t remaining, bool textStored) {
  // The checks run in priority order: lines left unshown, a name-only row, shown lines, the
  // extraction outcome, and finally why there is no text.
  if (remaining > 0) return Format(Str::PreviewMoreLines, {GroupDigits(remaining)});
  if (row.id == -1) return Text(Str::PreviewNameOnly);
  if (anyLine) return {};
  switch (row.outcome) {
    case ExtractOutcome::NotReadable: return Text(Str::PreviewNotReadable);
    case ExtractOutcome::Encrypted: return Text(Str::PreviewEncrypted);
    case ExtractOutcome::Damaged: return Text(Str::PreviewDamaged);
    case ExtractOutcome::TooLarge: return Text(Str::PreviewTooLarge);
    case ExtractOutcome::OpenFailed: return Text(Str::PreviewOpenFailed);
    case ExtractOutcome::CloudOnly: return Text(Str::PreviewCloudOnly);
    case ExtractOutcome::Read: break;
  }
  // Text is stored yet no line matched, so the match came from the name.
  if (textStored) return Text(Str::PreviewFoundInName);
  return Text(row.kind == DocKind::Pdf ? Str::PreviewPdfNoText : Str::PreviewNoText);
}

}  // namespace

PreviewContent BuildPreviewContent(const PreviewRow& row, std::u16string_view storedText, std::u16string_view query,
                                   Platform::PathStyle style) {
  PreviewContent content;
  const ParsedQuery parsed = ParseQuery(query);
  const std::vector<std::u16string> words = HighlightWords(parsed);
  uint64_t remaining = 0;
  // Rows with id -1 and rows without stored text get no lines.
  if (row.id != -1 && !storedText.empty()) {
    content.lines = MatchingLines(storedText, parsed, kPreviewLines, kPreviewLineWidth, &remaining);
    for (MatchLine& line : content.lines) TrimLeadingSpaces(line);
  }
  content.message = NoteFor(row, !content.lines.empty(), remaining, !storedText.empty());
  content.name = std::u16string(Platform::FileNameOf(row.path, style));
  content.folder = PreviewFolderOf(row.path, style);
  content.nameRanges = FindHighlights(content.name, words);
  content.folderRanges = FolderHighlights(content.folder, words, style);
  return content;
}

void ShowPreviewContent(PreviewView& view, PreviewContent content) {
  view.Show(std::move(content.name), std::move(content.folder), std::move(content.lines), std::move(content.message),
            std::move(content.nameRanges), std::move(content.folderRanges));
}

std::u16string NoSelectionMessage(const PreviewSituation& situation) {
  // Priority: no query, results to select, active filters, paused indexing, unfinished indexing;
  // otherwise the PDF note alone.
  if (!situation.hasQuery) return std::u16string(Text(Str::SearchHelp)) + u"\n\n" + Text(Str::PdfSearched);
  if (situation.hasResults) return Text(Str::PreviewSelect);
  if (situation.filterActive) return Text(Str::FiltersHint);
  if (situation.paused) return Text(Str::ResumeHint);
  if (situation.indexingNotFinished) return Text(Str::IndexingGoesOn);
  return Text(Str::PdfSearched);
}

}  // namespace Corvan::Search::App
